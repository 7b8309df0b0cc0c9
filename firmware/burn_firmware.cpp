// The update of kinds 2 to 8 through the device's boot loader: a stub and the RAM loader
// go to RAM, the RAM loader restarts the line and runs the flash loader, which takes the
// regions of the main image section by section.
#include <algorithm>
#include <vector>

#include "cable/cable_link.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "firmware/burn_layout.h"
#include "firmware/burn_progress.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_text_ids.h"
#include "firmware/ram_loader.h"
#include "firmware/section_descriptor.h"

namespace tavix {
namespace {

using namespace burn;
using namespace link;

constexpr std::uint32_t kAddressMask = 0xFFFFFF;  // loader frames carry 24 address bits

bool Written(const SSection& section, int mode) {
  return section.level != kLevelEmpty && section.level <= mode;
}

// The device keeps its boot loader when it already runs the one in the file; the
// region still counts towards the progress.
bool KeptBootLoader(const SSection& section, int mode, bool bootIdDiffers) {
  return section.level == kLevelBootLoader && !bootIdDiffers && mode != kUpdateBootstrap;
}

// Every flash region the mode touches lies inside the main image, and so does the tag
// that each section descriptor carries.
bool MainImageCoversRegions(const CFirmwareImage& image, int mode) {
  std::size_t needed = kMainImageTag + kDescriptorTagSize;
  const SectionTable& table = image.GetSectionTable();
  for (int i = 1; i < kSectionCount; ++i) {
    const SSection& s = table[static_cast<std::size_t>(i)];
    if (Written(s, mode)) needed = std::max<std::size_t>(needed, std::size_t{s.address} + s.length);
  }
  return image.MainImage().size() >= needed;
}

}  // namespace

int CCableLink::BurnFirmware(CFirmwareImage& image, int mode, bool bootIdDiffers) {
  if (!channel_) return 0;
  const SectionTable& table = image.GetSectionTable();
  const SSection& ramLoader = table[0];
  if (ramLoader.level != kLevelRamLoader) return 0;  // a kind without sections
  std::vector<std::uint8_t>& loader = image.LoaderImage();
  if (loader.empty() || !PrepareRamLoader(loader, *channel_)) return 0;
  if (!image.HasMainImage() || !MainImageCoversRegions(image, mode)) return 0;
  std::vector<std::uint8_t>& main = image.MainImage();
  const std::uint32_t base = image.GetBase();
  const int kind = image.GetKind();

  // The stub goes to RAM first and is started there; the RAM loader follows.
  channel_->SetLoaderMode(0);
  channel_->Purge();
  LoaderSend(kLoaderWriteMemory, kStubAddress, kStub.data(), kind);
  Pause(kStubStartDelayMs);
  LoaderTransact(kLoaderStart, kStubAddress, nullptr, kStubStartReplyMs);

  // A frame the device only ever refused is not in its memory, however often the link
  // counts a refusal as done: the firmware would have a hole.
  auto taken = [this](std::uint8_t code, std::uint32_t address, std::uint8_t* data, int replyMs) {
    return LoaderTransact(code, address, data, replyMs) && !LoaderRefused();
  };

  CBurnProgress progress(progress_);
  progress.Start(image.GetTotalBytes(mode) + kBlockSize, text_ids::kBurnSendLoader);
  std::uint32_t done = 0;

  // The RAM loader goes below the kind's address base: the addresses wrap, and taken
  // as 24 bits they lie at the top of memory.
  const std::uint32_t ramFirst = ramLoader.address - base;
  for (std::uint32_t offset = 0; offset < ramLoader.length; offset += kBlockSize, done += kBlockSize) {
    const std::uint32_t a = ramFirst + offset;
    TheApp().PumpMessages();
    progress.SetBlock(done, (a + kBlockSize) & kAddressMask);
    if (!taken(kLoaderWriteMemory, a, loader.data() + kRamLoaderStart + done, kBlockReplyMs)) {
      progress.Hide();
      return 0;
    }
  }

  // The RAM loader restarts the line: reopen it the loader's way.
  progress.SetLabel(text_ids::kBurnStartLoader);
  progress.SetValue(0);
  LoaderSend(kLoaderStart, kRamLoaderStart, nullptr, kind);
  Close();
  channel_->SetLoaderMode(1);
  if (channel_->GetPortKind() == kPortUsb && kind != kKindWithoutUsbRestart) {
    Pause(kUsbReenumerateMs);
    progress.SetLabel(text_ids::kBurnConnect);
    Pause(kUsbSettleMs);
  }
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    if (Open()) break;
    progress.SetLabel(text_ids::kBurnStartLoader);
    Pause(kReopenPauseMs);
    progress.SetLabel(text_ids::kBurnConnect);
  }
  if (!WaitForGreeting()) {
    progress.Hide();
    return 0;
  }
  channel_->WriteByte(kFlashLoaderGo);
  Pause(kFlashLoaderGoPauseMs);
  const std::span<const std::uint8_t> tag(main.data() + kMainImageTag, kDescriptorTagSize);
  progress.SetLabel(text_ids::kBurnAddress);

  for (int i = 1; i < kSectionCount; ++i) {
    const SSection& section = table[static_cast<std::size_t>(i)];
    if (!Written(section, mode)) continue;
    const std::uint32_t end = section.address + section.length;
    if (KeptBootLoader(section, mode, bootIdDiffers)) {
      for (std::uint32_t a = section.address; a < end; a += kBlockSize, done += kBlockSize) {
        progress.SetBlock(done, a + kBlockSize);
      }
      continue;
    }
    TheApp().PumpMessages();
    progress.SetValue(section.address);
    progress.SetLabel(text_ids::kBurnAddress);
    SectionDescriptor descriptor = BuildSectionDescriptor(section.address, section.length, tag);
    if (!taken(kLoaderBeginSection, kSectionDescriptorAddress, descriptor.data(), kBlockReplyMs)) {
      progress.Hide();
      return 0;
    }
    for (std::uint32_t a = section.address; a < end; a += kBlockSize, done += kBlockSize) {
      int replyMs = kBlockReplyMs;
      if (a + kBlockSize == end) {
        // The device burns the whole section before it answers its last block.
        replyMs = kLastBlockReplyMs;
        progress.SetLabel(text_ids::kBurnBurning);
      }
      progress.SetBlock(done, a + kBlockSize);
      if (!taken(kLoaderProgramFlash, a, main.data() + a, replyMs)) {
        progress.Hide();
        return 0;
      }
    }
  }
  progress.Hide();
  return 1;
}

}  // namespace tavix
