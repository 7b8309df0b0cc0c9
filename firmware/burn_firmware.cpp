// SPDX-License-Identifier: GPL-3.0-or-later
// The update of kinds 2 to 8 through the device's boot loader: a stub and the RAM loader
// go to RAM, the RAM loader restarts the line and runs the flash loader, which takes the
// regions of the main image section by section.
#include <algorithm>
#include <vector>

#include "firmware/burn.h"

#include "cable/cable_link.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "core/progress_steps.h"
#include "firmware/burn_layout.h"
#include "firmware/firmware_image.h"
#include "firmware/ram_loader.h"
#include "firmware/section_descriptor.h"
#include "transport/com_channel.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

using namespace burn;
using namespace link;

constexpr std::uint32_t kAddressMask = 0xFFFFFF;  // loader frames carry 24 address bits

// Every started block counts whole on the bar.
std::int32_t BlockUnits(std::uint32_t length) {
  return static_cast<std::int32_t>((length + kBlockSize - 1) / kBlockSize * kBlockSize);
}

bool Written(const SSection& section, UpdateMode mode) {
  return section.level != kLevelEmpty && section.level <= mode;
}

// The device keeps its boot loader when it already runs the one in the file; the
// region still counts towards the progress.
bool KeptBootLoader(const SSection& section, UpdateMode mode, bool bootIdDiffers) {
  return section.level == kLevelBootLoader && !bootIdDiffers && mode != kUpdateBootstrap;
}

// Every flash region the mode touches lies inside the main image, and so does the tag
// that each section descriptor carries.
bool MainImageCoversRegions(const CFirmwareImage& image, UpdateMode mode) {
  std::size_t needed = kMainImageTag + kDescriptorTagSize;
  const SectionTable& table = image.GetSectionTable();
  for (int i = 1; i < kSectionCount; ++i) {
    const SSection& s = table[static_cast<std::size_t>(i)];
    if (Written(s, mode)) needed = std::max<std::size_t>(needed, std::size_t{s.address} + s.length);
  }
  return image.MainImage().size() >= needed;
}

// A frame the device only ever refused is not in its memory, however often the link
// counts a refusal as done: the firmware would have a hole.
UpdateCause Taken(CCableLink& link, std::uint8_t code, std::uint32_t address, std::uint8_t* data, int replyMs) {
  if (!link.LoaderTransact(code, address, data, replyMs)) return UpdateCause::kNoAnswer;
  return link.LoaderRefused() ? UpdateCause::kRefused : UpdateCause::kNone;
}

}  // namespace

bool ImageFitsBurn(const CFirmwareImage& image, UpdateMode mode) {
  if (image.GetSectionTable()[0].level != kLevelRamLoader) return false;  // a kind without sections
  if (image.LoaderImage().size() < kLoaderUsedSize) return false;
  return image.HasMainImage() && MainImageCoversRegions(image, mode);
}

namespace {

void Tell(IUpdatePhases* phases, UpdatePhase phase, int detail = -1) {
  if (phases) phases->Reached(phase, detail);
}

// The RAM loader's line rate as the journal keeps it: the serial loader rate, none on
// a line without one.
int RamLoaderRate(const CChannel& channel) {
  return channel.GetPortKind() == kPortCom ? com_channel::kLoaderModeBaud : 0;
}

// The RAM loader into the stub's window, started, and the line reopened the loader's
// way until the RAM loader greets and is told to go on.
UpdateOutcome SendRamLoader(CCableLink& link, CFirmwareImage& image, const SSection& ramLoader, std::uint32_t base,
                            int kind, CProgressSteps& progress) {
  CChannel* channel = link.Channel();
  std::vector<std::uint8_t>& loader = image.LoaderImage();
  // The RAM loader goes below the kind's address base: the addresses wrap, and taken
  // as 24 bits they lie at the top of memory.
  const std::uint32_t ramFirst = ramLoader.address - base;
  {
    const std::int32_t units = BlockUnits(ramLoader.length);
    CProgressSteps step = progress.Step(units, units);
    for (std::uint32_t offset = 0; offset < ramLoader.length; offset += kBlockSize) {
      const std::uint32_t a = ramFirst + offset;
      step.SetPosition(static_cast<std::int32_t>(offset), (a + kBlockSize) & kAddressMask);
      const UpdateCause cause = Taken(link, kLoaderWriteMemory, a, loader.data() + kRamLoaderStart + offset, kBlockReplyMs);
      if (cause != UpdateCause::kNone) return UpdateOutcome::Failed(UpdateStep::kStub, cause, a & kAddressMask);
    }
  }

  // The RAM loader restarts the line: reopen it the loader's way.
  progress.SetLabel(text_ids::kBurnStartLoader);
  progress.SetAddress(0);
  link.LoaderSend(kLoaderStart, kRamLoaderStart, nullptr, kind);
  link.Close();
  channel->SetLoaderMode(1);
  if (channel->GetPortKind() == kPortUsb && ProfileOf(kind).usbRestartAfterRamLoader) {
    link.Pause(kUsbReenumerateMs);
    progress.SetLabel(text_ids::kBurnConnect);
    link.Pause(kUsbSettleMs);
  }
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    if (link.Open()) break;
    progress.SetLabel(text_ids::kBurnStartLoader);
    link.Pause(kReopenPauseMs);
    progress.SetLabel(text_ids::kBurnConnect);
  }
  if (!link.WaitForGreeting()) return UpdateOutcome::Failed(UpdateStep::kReopen, UpdateCause::kNoAnswer);
  channel->WriteByte(kRamLoaderGo);
  link.Pause(kRamLoaderGoPauseMs);
  return UpdateOutcome{};
}

}  // namespace

UpdateOutcome BurnFirmware(CCableLink& link, CFirmwareImage& image, UpdateMode mode, bool bootIdDiffers,
                           const SBurnStart& start, IUpdatePhases* phases) {
  CChannel* channel = link.Channel();
  if (!channel) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  const UpdateOutcome unusable = UpdateOutcome::Failed(UpdateStep::kStub, UpdateCause::kImageUnusable);
  if (!ImageFitsBurn(image, mode)) return unusable;
  const SectionTable& table = image.GetSectionTable();
  const SSection& ramLoader = table[0];
  std::vector<std::uint8_t>& loader = image.LoaderImage();
  if (!PrepareRamLoader(loader, *channel)) return unusable;
  std::vector<std::uint8_t>& main = image.MainImage();
  const std::uint32_t base = image.GetBase();
  const int kind = image.GetKind();

  const bool fromBootLoader = start.phase == UpdatePhase::kBootLoaderHeld;
  const bool fromRamLoader = start.phase == UpdatePhase::kRamLoaderRunning || start.phase == UpdatePhase::kBurning;
  if (fromBootLoader) {
    // The stub goes to RAM first and is started there; the RAM loader follows.
    channel->SetLoaderMode(0);
    channel->Purge();
    link.LoaderSend(kLoaderWriteMemory, kStubAddress, kStub.data(), kind);
    link.Pause(kStubStartDelayMs);
    link.LoaderTransact(kLoaderStart, kStubAddress, nullptr, kStubStartReplyMs);
    // The burn goes on either way; the record says the stub runs only when its start
    // was not refused, so that a burn cut off next goes on from the boot loader.
    if (!link.LoaderRefused()) Tell(phases, UpdatePhase::kStubStarted);
  }

  CProgressSteps progress(link.Progress(), static_cast<std::int32_t>(image.GetTotalBytes(mode) + kBlockSize),
                          text_ids::kBurnSendLoader);
  if (fromRamLoader) {
    // The RAM loader runs already: its part of the bar is done.
    const std::int32_t units = BlockUnits(ramLoader.length);
    CProgressSteps step = progress.Step(units, units);
    step.SetPosition(units - static_cast<std::int32_t>(kBlockSize), 0);
  } else {
    const UpdateOutcome sent = SendRamLoader(link, image, ramLoader, base, kind, progress);
    if (!sent.Succeeded()) return sent;
    Tell(phases, UpdatePhase::kRamLoaderRunning, RamLoaderRate(*channel));
  }
  const std::span<const std::uint8_t> tag(main.data() + kMainImageTag, kDescriptorTagSize);
  progress.SetLabel(text_ids::kBurnAddress);

  for (int i = 1; i < kSectionCount; ++i) {
    const SSection& section = table[static_cast<std::size_t>(i)];
    if (!Written(section, mode)) continue;
    const std::uint32_t end = section.address + section.length;
    const std::int32_t units = BlockUnits(section.length);
    CProgressSteps step = progress.Step(units, units);
    auto blockOf = [&section](std::uint32_t a) { return static_cast<std::int32_t>(a - section.address); };
    // A section before the one an earlier burn was writing was burnt whole already.
    if (KeptBootLoader(section, mode, bootIdDiffers) || i < start.firstSection) {
      for (std::uint32_t a = section.address; a < end; a += kBlockSize) step.SetPosition(blockOf(a), a + kBlockSize);
      continue;
    }
    Tell(phases, UpdatePhase::kBurning, i);
    progress.SetAddress(section.address);
    progress.SetLabel(text_ids::kBurnAddress);
    SectionDescriptor descriptor = BuildSectionDescriptor(section.address, section.length, tag);
    const UpdateCause begun = Taken(link, kLoaderBeginSection, kSectionDescriptorAddress, descriptor.data(), kBlockReplyMs);
    if (begun != UpdateCause::kNone) return UpdateOutcome::Failed(UpdateStep::kSection, begun, section.address);
    for (std::uint32_t a = section.address; a < end; a += kBlockSize) {
      int replyMs = kBlockReplyMs;
      if (a + kBlockSize == end) {
        // The device burns the whole section before it answers its last block.
        replyMs = kLastBlockReplyMs;
        progress.SetLabel(text_ids::kBurnBurning);
      }
      step.SetPosition(blockOf(a), a + kBlockSize);
      const UpdateCause cause = Taken(link, kLoaderProgramFlash, a, main.data() + a, replyMs);
      if (cause != UpdateCause::kNone) return UpdateOutcome::Failed(UpdateStep::kBlock, cause, a);
    }
  }
  return UpdateOutcome{};
}

}  // namespace tavix
