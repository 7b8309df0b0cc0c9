#include "cable/loader_probe.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "cable/kind_profiles.h"
#include "cable/loader_stub.h"

namespace tavix {
namespace {

using namespace link;
using Answer = CCableLink::LoaderAnswer;

// Longer than a loader waits before it drops a frame that stopped half-way, so each
// byte of the wake-up reaches it alone (a tenth of a second in the loaders we know;
// the margin is for slower ones).
constexpr std::chrono::milliseconds kSettle{400};
constexpr int kProbeReplyMs = 500;
// A refusal may be noise on the line; the stub refuses every read.
constexpr int kReadTries = 3;
constexpr std::size_t kHardwareTypeInBlock = kHardwareTypeReplyOffset - kReadReplyDataOffset;
constexpr std::size_t kKind1BlockSize = kLoaderAddressSize + kLoaderDataSize + kLoaderSumSize;

// The gap is what the loader needs to see, not a pause for the eye: it is waited for in
// full even where a test has made the link's pauses instant.
void SendAlone(CCableLink& link, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) link.Channel()->WriteByte(b);
  std::this_thread::sleep_for(kSettle);
}

// Puts every loader that may be waiting for a byte into the state where it reads
// frames. 'n' answers a RAM loader's greeting; 'b' holds a boot loader that greeted
// and waits; the block count opens the transfer of a kind-1 loader held before it got
// one ('n' comes first because after 'b' that loader takes every byte as the count).
// Loaders that already read frames drop each of these as a frame broken off.
void WakeLoaders(CCableLink& link) {
  link.Channel()->Purge();
  SendAlone(link, {kRamLoaderGo});
  SendAlone(link, {kBootRequest});
  SendAlone(link, {kKind1LastBlockHigh, kKind1LastBlockLow});
}

Answer ReadBlock(CCableLink& link, std::uint32_t address, std::uint8_t* block) {
  return link.LoaderProbe(kLoaderRead, address, block, kProbeReplyMs);
}

// The configuration image and the boot identity through loader reads, as 'R' reads
// them from the running firmware.
bool ReadIdentityInLoader(CCableLink& link, std::span<std::uint8_t, kConfigImageSize> configImage,
                          std::span<std::uint8_t, kBootIdentitySize> bootIdentity) {
  for (std::size_t offset = 0; offset < kConfigImageSize; offset += kConfigBlockSize) {
    if (ReadBlock(link, kConfigImageAddress + static_cast<std::uint32_t>(offset), configImage.data() + offset) !=
        Answer::kReply) {
      return false;
    }
  }
  std::array<std::uint8_t, kConfigBlockSize> block{};
  if (ReadBlock(link, kLoaderBootIdentityBlock, block.data()) != Answer::kReply) return false;
  std::copy_n(block.begin() + kBootIdentityOffset, kBootIdentitySize, bootIdentity.begin());
  return true;
}

// The loaders of kinds 2 to 8 read loader frames. The boot loader and the flash
// loader answer a read; the stub refuses it. Of the two that read, only the boot loader
// takes the stub (into RAM, where the next update writes it again anyway).
bool FindFrameLoader(CCableLink& link, LoaderFinding* finding, std::span<std::uint8_t, kConfigImageSize> configImage,
                     std::span<std::uint8_t, kBootIdentitySize> bootIdentity) {
  WakeLoaders(link);
  std::array<std::uint8_t, kConfigBlockSize> block{};
  Answer answer = ReadBlock(link, kHardwareTypeBlock, block.data());
  for (int tries = 1; tries < kReadTries && answer == Answer::kRefused; ++tries) {
    answer = ReadBlock(link, kHardwareTypeBlock, block.data());
  }
  switch (answer) {
    case Answer::kReply: break;
    case Answer::kRefused:
      finding->state = LoaderState::kLoaderStub;
      return true;
    default: return false;
  }
  finding->kind = KindOfHardwareType(block[kHardwareTypeInBlock]);
  std::array<std::uint8_t, kLoaderDataSize> stub = loader_stub::kCode;
  const Answer stubAnswer = link.LoaderProbe(kLoaderWriteMemory, loader_stub::kAddress, stub.data(), kProbeReplyMs);
  finding->state = stubAnswer == Answer::kAcknowledged ? LoaderState::kBootLoader : LoaderState::kRamLoader;
  finding->identityRead = ReadIdentityInLoader(link, configImage, bootIdentity);
  return true;
}

// Kind 1's loader answers a block with a wrong sum with '!' and writes nothing (its
// address lies outside the flash besides).
bool Kind1LoaderAnswers(CCableLink& link) {
  std::vector<std::uint8_t> block(kKind1BlockSize, 0);
  block[0] = kKind1LastBlockHigh;
  block[1] = kKind1LastBlockLow;
  block[kKind1BlockSize - 2] = 0xFF;  // the data sum to 0
  block[kKind1BlockSize - 1] = 0xFF;
  link.Channel()->Purge();
  link.Channel()->Write(block.data(), block.size());
  link.SetTimeouts(kProbeReplyMs);
  std::uint8_t answer = 0;
  return link.ReadOne(&answer) && answer == kLoaderNak;
}

}  // namespace

LoaderFinding ProbeLoader(CCableLink& link, std::span<std::uint8_t, kConfigImageSize> configImage,
                          std::span<std::uint8_t, kBootIdentitySize> bootIdentity) {
  CChannel* channel = link.Channel();
  LoaderFinding finding;
  if (!channel) return finding;
  // The boot loader and the stub speak at the port's rate, the RAM loader at the
  // loader's; kind 1 is asked last because its loader takes anything as block bytes.
  for (int mode : {0, 1}) {
    channel->SetLoaderMode(mode);
    COpenLink open(link);
    if (open && FindFrameLoader(link, &finding, configImage, bootIdentity)) {
      finding.loaderMode = mode;
      channel->SetLoaderMode(0);
      return finding;
    }
  }
  channel->SetLoaderMode(0);
  COpenLink open(link);
  if (open && Kind1LoaderAnswers(link)) {
    finding.state = LoaderState::kBlockLoader;
    finding.kind = kKindFinch;
  }
  return finding;
}

LoaderFinding ProbeLoader(CCableLink& link) {
  std::array<std::uint8_t, kConfigImageSize> configImage{};
  std::array<std::uint8_t, kBootIdentitySize> bootIdentity{};
  return ProbeLoader(link, configImage, bootIdentity);
}

void StartFirmwareFromLoader(CCableLink& link, const LoaderFinding& finding) {
  CChannel* channel = link.Channel();
  if (!channel) return;
  channel->SetLoaderMode(finding.loaderMode);
  if (link.Open()) link.Finish(true);
  channel->SetLoaderMode(0);
}

}  // namespace tavix
