// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/emergency_socket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "firmware/file_finder.h"
#include "firmware/image_file.h"
#include "firmware/regular_file.h"
#include "generated/text_ids.h"
#include "lan/emergency_frame.h"
#include "lan/emergency_layout.h"

namespace tavix {
namespace {

using namespace emergency;

constexpr std::uint8_t kErased = 0xFF;

// A ".upd" file is taken whole, without a trailer.
EImageRead ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* buffer) {
  buffer->clear();
  CRegularFile file;
  if (!file.Open(path)) return EImageRead::kCannotOpen;
  std::vector<std::uint8_t> bytes(ImageBufferSize(file.Size()), kErased);
  if (!file.ReadExactly(bytes.data(), file.Size())) return EImageRead::kReadFailed;
  *buffer = std::move(bytes);
  return EImageRead::kOk;
}

// "1.72" from a stem that ends in three digits; empty otherwise.
std::string VersionTextOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
  stem = stem.substr(0, stem.find_last_of('.'));
  if (stem.size() < 3) return {};
  const std::string tail = stem.substr(stem.size() - 3);
  if (!std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  return std::string(1, tail[0]) + "." + tail.substr(1);
}

}  // namespace

CEmergencySocket::CEmergencySocket(EmergencyMessages messages)
    : messages_(std::move(messages)),
      pause_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

void CEmergencySocket::Show(int textId, MsgButtons buttons, MsgIcon icon) const {
  if (messages_) messages_(textId, buttons, icon);
}

bool CEmergencySocket::SendPrefixed(std::uint16_t port, const std::uint8_t* frame, std::size_t length) {
  if (!IsOpen() || length > kLargestFrame || (!frame && length > 0)) return false;
  std::vector<std::uint8_t> datagram(kPrefix.begin(), kPrefix.end());
  if (length > 0) datagram.insert(datagram.end(), frame, frame + length);
  return SendBroadcast(port, datagram.data(), datagram.size());
}

bool CEmergencySocket::Send(std::uint8_t byte) { return SendPrefixed(kAdapterPort, &byte, 1); }

// What is left of a failed attempt goes, up to the adapter's refusal.
void CEmergencySocket::Drain() {
  pause_(kAfterFailureMs);
  std::uint8_t b = 0;
  while (Read(&b, 1) == 1 && b != kRefused) {
  }
}

bool CEmergencySocket::Exchange(std::uint8_t command, std::uint32_t address, std::uint8_t* block) {
  bool refused = false;
  const std::vector<std::uint8_t> frame = BuildRequestFrame(command, address, block);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!SendPrefixed(kAdapterPort, frame.data(), frame.size())) continue;
    std::uint8_t first = 0;
    if (Read(&first, 1) != 1) continue;
    const bool accepted = first == kAccepted || (command == kCommandWrite32 && first != kRefused);
    if (accepted) {
      if (!ReadsBlock(command)) return true;
      std::array<std::uint8_t, kReplyFrameSize> reply{};
      const int got = Read(reply.data(), reply.size());
      // The block is only taken from a reply whose sum was right: a damaged reply must
      // not reach the caller, even when a later attempt fails as well.
      const std::optional<ReplyData> data =
          got == static_cast<int>(reply.size()) ? CheckReplyFrame(reply) : std::nullopt;
      if (data) {
        if (data->carriesData && block) std::copy(data->data.begin(), data->data.end(), block);
        Send(kAccepted);
        pause_(kAfterReadAckMs);
        return true;
      }
      Send(kRefused);
    } else if (first == kRefused) {
      refused = true;
    }
    Drain();
  }
  // A block refused every time is not in the adapter's memory: going on would leave a
  // hole in the flash and still report success.
  if (refused) Show(text_ids::kMemoryInconsistent, MsgButtons::kOk, MsgIcon::kNone);
  return false;
}

void CEmergencySocket::SelectFirmware() {
  if (!firmwareFile.empty()) return;
  const std::string pattern =
      variantFiles == 0 ? std::string(kGenericPattern) : FilesOfVariant(hardwareVariant).firmwarePattern;
  // The file keeps the letter case it has on disk: names are told apart by case here.
  const std::string found = FindNewestFile(firmwareDirectory_, pattern, kNoImageStem);
  if (found.empty()) {
    Show(text_ids::kFirmwareLoadError, MsgButtons::kOk, MsgIcon::kError);
    return;
  }
  firmwareFile = found;
  firmwareVersion = VersionTextOf(found);
}

bool CEmergencySocket::LoadImage() {
  variantFiles = 1;
  CRegularFile loader;
  if (!loader.Open(firmwareDirectory_ + std::string(kLoaderFile))) {
    Show(text_ids::kLoaderUpdMissing, MsgButtons::kOk, MsgIcon::kError);
    return false;
  }
  std::vector<std::uint8_t> loaded;
  const EImageRead read = firmwareFile.empty() ? EImageRead::kCannotOpen
                          : HasTrailer(firmwareFile) ? ReadImageFile(firmwareFile, kErased, &loaded)
                                                     : ReadWholeFile(firmwareFile, &loaded);
  if (read == EImageRead::kBadTrailer) {
    Show(text_ids::kChecksumWrong, MsgButtons::kOk, MsgIcon::kNone);
    return false;
  }
  if (read != EImageRead::kOk) {
    Show(text_ids::kLoaderMissing, MsgButtons::kOk, MsgIcon::kError);
    return false;
  }
  image = std::move(loaded);
  // The boot loader file must be there and sound; its bytes take no part.
  std::vector<std::uint8_t> bootLoader;
  const std::string bootLoaderPath = firmwareDirectory_ + FilesOfVariant(hardwareVariant).bootLoaderFile;
  const EImageRead bootRead = ReadImageFile(bootLoaderPath, kErased, &bootLoader);
  if (bootRead == EImageRead::kBadTrailer) {
    Show(text_ids::kChecksumWrong, MsgButtons::kOk, MsgIcon::kNone);
    return false;
  }
  if (bootRead != EImageRead::kOk) {
    Show(text_ids::kLoaderMissing, MsgButtons::kOk, MsgIcon::kError);
    return false;
  }
  return true;
}

bool CEmergencySocket::TransferImage(IProgressDisplay* progress) {
  blocksWritten_ = 0;
  failedAt_.reset();
  const std::uint32_t size = FilesOfVariant(hardwareVariant).imageSize;
  if (image.size() < size) image.resize(size, kErased);
  bool whole = true;
  for (std::uint32_t offset = 0; offset + kBlockSize <= size; offset += kBlockSize) {
    if (progress) {
      progress->SetAddress(offset);
      progress->StepIt();
      progress->RepaintNow();
    }
    if (SkippedBlock(offset)) continue;
    if (!Exchange(kCommandWriteBlock, offset, image.data() + offset)) {
      failedAt_ = offset;
      whole = false;
      break;
    }
    ++blocksWritten_;
  }
  // This block goes last whatever happened before; its answer decides nothing.
  if (Exchange(kCommandWriteBlock, kLastBlock, image.data() + kLastBlock)) ++blocksWritten_;
  return whole;
}

}  // namespace tavix
