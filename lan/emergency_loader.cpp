// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/emergency_loader.h"

#include <array>

#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/emergency_frame.h"
#include "lan/emergency_layout.h"

namespace tavix {
namespace {

using namespace emergency;

const std::uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

CEmergencyLoader::CEmergencyLoader(EmergencyMessages messages, std::string firmwareDirectory,
                                   IProgressDisplay* progress)
    : socket_(std::move(messages)), progress_(progress) {
  socket_.SetFirmwareDirectory(std::move(firmwareDirectory));
}

bool CEmergencyLoader::Open() { return socket_.Open(1, 0, kCommandPort); }

// The presence question, asked twice at most; what answers it and from where is not
// looked at.
bool CEmergencyLoader::WakeAdapter() {
  // A failed send gives up at once, while a silent adapter costs the full receive timeout per
  // question, about 40 s for both.
  for (int ask = 0; ask < 2; ++ask) {
    if (!socket_.SendSubnetBroadcast(kAdapterPort, Bytes(kPresenceQuestion), kPresenceQuestion.size())) return false;
    std::array<std::uint8_t, kPresenceReadSize> answer{};
    if (socket_.ReceiveDatagram(answer.data(), answer.size()) >= 0) return true;
  }
  return false;
}

bool CEmergencyLoader::Transfer() {
  if (progress_) {
    progress_->SetLabel(LoadText(text_ids::kEmergencyTransferring));
    progress_->RepaintNow();
  }
  std::array<std::uint8_t, kBlockSize> block;
  block.fill(0xFF);
  if (!socket_.Exchange(kCommandReadMemory, kTypeCodeBlock, block.data())) return false;
  // The block starts at 0x3180, so index 34 is address 0x31A2. An unknown code stops here, before
  // any block is written.
  socket_.hardwareVariant = VariantOfTypeCode(block[kTypeCodeOffset]);
  if (socket_.hardwareVariant == 0) {
    socket_.Show(text_ids::kUnknownCable, MsgButtons::kOk, MsgIcon::kNone);
    return false;
  }
  // SelectFirmware returns early when a name is set, so clearing it forces a new search. If that
  // finds nothing, the name stays empty and LoadImage fails, which is why its result needs no
  // check here.
  socket_.firmwareFile.clear();
  socket_.SelectFirmware();
  if (!socket_.LoadImage()) {
    socket_.Show(text_ids::kFirmwareLoadError, MsgButtons::kOk, MsgIcon::kNone);
    return false;
  }
  // On failure the start command below is not sent, so an incomplete image is not started from
  // here.
  if (!socket_.TransferImage(progress_)) {
    socket_.Show(text_ids::kUdpUpdateError, MsgButtons::kOk, MsgIcon::kNone);
    return false;
  }
  // The adapter starts the new image; whether it answers the start decides nothing.
  socket_.Exchange(kCommandStart, kStartAfterTransfer, block.data());
  return true;
}

bool CEmergencyLoader::Run(bool startOnly) {
  if (!Open()) return false;
  socket_.SetSendTimeout(kSendTimeoutMs);
  socket_.SetReceiveTimeout(kPresenceTimeoutMs);
  bool ok = WakeAdapter();
  if (ok) {
    // The long timeout was for waking; from here each reply gets 1 s, so the retries in Exchange
    // stay short.
    socket_.SetReceiveTimeout(kReplyTimeoutMs);
    ok = socket_.SendSubnetBroadcast(kAdapterPort, Bytes(kBeginBlocks), kBeginBlocks.size());
  }
  if (ok) {
    std::array<std::uint8_t, kBlockSize> block{};
    // The start command carries no block, so the zeros in the array are not sent.
    ok = startOnly ? socket_.Exchange(kCommandStart, kStartMainProgram, block.data()) : Transfer();
  }
  socket_.Close();
  return ok;
}

}  // namespace tavix
