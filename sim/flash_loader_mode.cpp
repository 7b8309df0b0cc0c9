// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/flash_loader_mode.h"

#include <cstdio>

#include "sim/command_exchange.h"
#include "sim/loader_exchange.h"
#include "sim/loader_map.h"

namespace tavix::sim {
namespace {

// Time the RAM loader needs to set itself up before it greets; the program closes and
// reopens its port meanwhile.
constexpr std::chrono::milliseconds kStartTime{200};
constexpr std::chrono::milliseconds kRestartTime{50};
constexpr std::uint8_t kReady = 'n';
constexpr std::uint8_t kBootRequest = 'b';
constexpr std::uint8_t kProgramCommand = 0x01;
constexpr std::uint8_t kSectionCommand = 0x02;
constexpr std::uint8_t kWriteCommand = 0x80;

std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& data, std::size_t at) {
  // Each byte is widened before its shift; shifted as a plain int, a top byte of 0x80 or more
  // would reach the sign bit. The bytes 00 30 00 00 give 0x3000. The caller must have four bytes
  // from `at` on.
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

void Greet(CDeviceCore& core, const std::string& greeting) {
  core.Line().Write(std::vector<std::uint8_t>(greeting.begin(), greeting.end()));
}

}  // namespace

void CFlashLoaderMode::OnEnter(CDeviceCore& core) {
  upAt_ = SimClock::now() + kStartTime;
  core.Trace("RAM loader starting");
}

// Both OnByte and OnIdle call this, so the loader greets even on a silent line; the phase test
// keeps the greeting to one.
void CFlashLoaderMode::GreetWhenUp(CDeviceCore& core) {
  if (phase_ != Phase::Starting || SimClock::now() < upAt_) return;
  // Bytes sent while it was not up yet are lost.
  core.Line().DiscardInput();
  Greet(core, core.Identity().flashLoaderGreeting);
  core.Trace("flash loader greets");
  phase_ = Phase::AwaitingN;
}

void CFlashLoaderMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  switch (phase_) {
    case Phase::Starting:
      // Nobody listens yet: the byte is lost.
      GreetWhenUp(core);
      return;
    case Phase::AwaitingN:
    case Phase::AwaitingB: {
      // Only the byte awaited in this phase counts: a 'b' after the loader's own greeting is
      // ignored, as is an 'n' after a restart.
      const std::uint8_t awaited = phase_ == Phase::AwaitingN ? kReady : kBootRequest;
      if (byte == awaited) {
        core.Trace(std::string("'") + static_cast<char>(byte) + "': flash loader ready");
        phase_ = Phase::Ready;
      }
      return;
    }
    case Phase::Ready: CLoaderFrameMode::OnByte(byte, core); return;
  }
}

void CFlashLoaderMode::OnIdle(CDeviceCore& core) {
  GreetWhenUp(core);
  if (phase_ == Phase::Ready) CLoaderFrameMode::OnIdle(core);
}

void CFlashLoaderMode::OnFrame(const LoaderFrame& frame, CDeviceCore& core) {
  if (frame.code == kSectionCommand) return BeginSection(frame, core);
  if (frame.code == kProgramCommand) return ProgramBlock(frame, core);
  // A write to RAM is acknowledged as the boot loader acknowledges it; the RAM loader
  // has no use for the block.
  if (frame.code == kWriteCommand && frame.address == loader_map::kStubAddress) {
    return Acknowledge(core, Describe(frame) + ", written to RAM");
  }
  if (HandleConfigAccess(frame, core)) return;
  if (frame.code == kLoaderStart && frame.address == loader_map::kFirmwareStart) {
    return StartFirmware(frame, core);
  }
  Refuse(core, Describe(frame) + " not taken by the flash loader");
}

void CFlashLoaderMode::BeginSection(const LoaderFrame& frame, CDeviceCore& core) {
  namespace at = loader_map::descriptor;
  SectionRecord section;
  section.address = LittleEndian32(frame.data, at::kAddress);
  section.length = LittleEndian32(frame.data, at::kLength);
  std::copy_n(frame.data.begin() + at::kTag, section.tag.size(), section.tag.begin());
  // The sum is made in 64 bits: address 0xFFFFFF80 with length 0x100 would wrap to 0x80 in 32 bits
  // and pass the flash size test.
  const std::uint64_t end = static_cast<std::uint64_t>(section.address) + section.length;
  const bool fits = frame.address == loader_map::kSectionDescriptorAddress && section.length != 0 &&
                    section.address % loader_map::kBlockSize == 0 && section.length % loader_map::kBlockSize == 0 &&
                    end <= loader_map::FlashSize(core.Identity().kind);
  char text[64];
  std::snprintf(text, sizeof text, ": section %06X length %05X", section.address, section.length);
  if (!fits) {
    Refuse(core, Describe(frame) + text + " cannot be burnt");
    return;
  }
  core.WithState([&](DeviceState& state) { state.burn.BeginSection(state.memory, section); });
  // Set only after the checks, so a refused descriptor leaves the section opened earlier in place.
  section_ = section;
  Acknowledge(core, Describe(frame) + text + " erased");
}

void CFlashLoaderMode::ProgramBlock(const LoaderFrame& frame, CDeviceCore& core) {
  // The test for a lower address comes before the subtraction, which would otherwise wrap to a
  // huge unsigned value.
  const bool inSection = section_ && frame.address % loader_map::kBlockSize == 0 &&
                         frame.address >= section_->address &&
                         frame.address - section_->address < section_->length;
  if (!inSection) {
    Refuse(core, Describe(frame) + " outside the open section");
    return;
  }
  // The fault is taken after the address check, so a refused frame does not use one up, and before
  // the write, so the block that meets it is not stored.
  switch (core.Faults().TakeBlockFault()) {
    case BlockFault::None: break;
    case BlockFault::Restart: RestartInBurn(core); return;
    case BlockFault::PowerLoss:
      core.Trace(Describe(frame) + ": power lost (fault)");
      core.RequestMode(DeviceModeId::PoweredOff);
      return;
  }
  const int kind = core.Identity().kind;
  core.WithState([&](DeviceState& state) {
    state.burn.WriteBlock(state.memory, kind, frame.address, frame.data.data());
    ++state.burn.Log().blocksProgrammed;
  });
  // Address and length are whole blocks, so the last block meets the end exactly: with 128-byte
  // blocks, a section at 0x3000 of length 0x100 ends with the block at 0x3080. It is recognised by
  // address alone, not by counting the blocks received.
  if (frame.address + loader_map::kBlockSize == section_->address + section_->length) {
    // The last block: the loader burns the whole section before it answers.
    if (!PauseUnlessStopped(core, core.Identity().sectionBurnTime)) return;
    Acknowledge(core, Describe(frame) + ", section burnt");
    return;
  }
  Acknowledge(core, Describe(frame));
}

void CFlashLoaderMode::RestartInBurn(CDeviceCore& core) {
  core.WithState([](DeviceState& state) { ++state.stats.restarts; });
  core.Trace("restart in the middle of the burn (fault)");
  // If the wait is cut short by a stop, no greeting goes out and the phase stays as it was.
  if (!PauseUnlessStopped(core, kRestartTime)) return;
  core.Line().DiscardInput();
  Greet(core, core.Identity().greeting);
  phase_ = Phase::AwaitingB;
}

}  // namespace tavix::sim
