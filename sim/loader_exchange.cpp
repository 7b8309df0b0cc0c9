// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/loader_exchange.h"

#include <cstdio>

#include "sim/loader_map.h"

namespace tavix::sim {
namespace {

constexpr std::uint8_t kReadCommand = 0x40;
constexpr std::uint8_t kWriteCommand = 0x80;
constexpr std::uint8_t kReadReplyCode = 0x40;  // '@'
// Where the loaders' block read serves the two configuration copies.
constexpr std::uint32_t kReadWindows[] = {0x083000, 0x087000};
constexpr std::uint32_t kConfigCopySize = 0x1000;

bool ServedByRead(std::uint32_t address) {
  for (std::uint32_t first : kReadWindows) {
    if (address >= first && address - first < kConfigCopySize && address % loader_map::kBlockSize == 0) return true;
  }
  return false;
}
// How long the loader waits for the program's verdict on a read reply.
constexpr std::chrono::milliseconds kVerdictTimeout{1000};

bool WantsAnswerLost(CDeviceCore& core) {
  if (!core.Faults().TakeLoseLoaderAnswer()) return false;
  core.WithState([](DeviceState& state) { ++state.stats.loaderUnanswered; });
  core.Trace("the answer is lost (fault)");
  return true;
}

}  // namespace

std::string Describe(const LoaderFrame& frame) {
  char text[48];
  std::snprintf(text, sizeof text, "loader command 0x%02X at %06X", frame.code, frame.address);
  return text;
}

void AnswerLoader(CDeviceCore& core, std::uint8_t answer) {
  if (WantsAnswerLost(core)) return;
  if (core.Faults().TakeCorruptLoaderAnswer()) {
    // Inverting all bits turns ACK 0x06 into 0xF9 and '!' 0x21 into 0xDE, so neither can be
    // mistaken for the other.
    answer = static_cast<std::uint8_t>(answer ^ 0xFF);
    core.Trace("the answer is changed on the line (fault)");
  }
  core.Line().WriteByte(answer);
}

void Acknowledge(CDeviceCore& core, const std::string& what) {
  core.Trace(what + ": ACK");
  AnswerLoader(core, kLoaderAck);
}

void Refuse(CDeviceCore& core, const std::string& why) {
  core.WithState([](DeviceState& state) { ++state.stats.loaderRefused; });
  core.Trace(why + ": '!'");
  AnswerLoader(core, kLoaderNak);
}

void LeaveUnanswered(CDeviceCore& core, const std::string& why) {
  core.WithState([](DeviceState& state) { ++state.stats.loaderUnanswered; });
  core.Trace(why + ": no answer");
}

void SendReadReply(CDeviceCore& core, const LoaderFrame& reply) {
  if (WantsAnswerLost(core)) return;
  std::vector<std::uint8_t> bytes = EncodeLoaderFrame(reply);
  if (core.Faults().TakeCorruptLoaderAnswer()) {
    // Only the low byte of the sum changes; address and data stay intact, and the mismatch shows
    // up in the receiver's sum check.
    bytes.back() = static_cast<std::uint8_t>(bytes.back() ^ 0xFF);
    core.Trace("the reply goes out with a wrong sum (fault)");
  }
  if (!core.Line().Write(bytes)) return;
  // The verdict must be consumed here, or the frame reader would take it as the code byte of the
  // next frame. It is only traced: a refused reply is not sent again.
  std::uint8_t verdict = 0;
  switch (core.Line().ReadByte(&verdict, kVerdictTimeout)) {
    case CSimLine::Result::Byte:
      core.Trace(verdict == kLoaderAck ? "read reply taken" : "read reply refused by the program");
      return;
    case CSimLine::Result::Timeout: core.Trace("read reply not answered"); return;
    case CSimLine::Result::Stopped: return;
  }
}

bool HandleConfigAccess(const LoaderFrame& frame, CDeviceCore& core) {
  const int kind = core.Identity().kind;
  if ((frame.code == kReadCommand || frame.code == kWriteCommand) && core.Faults().Refuses(frame.address)) {
    Refuse(core, Describe(frame) + ", a block the memory refuses (fault)");
    return true;
  }
  if (frame.code == kReadCommand) {
    if (!ServedByRead(frame.address)) {
      Refuse(core, Describe(frame) + ": no configuration copy is read there");
      return true;
    }
    LoaderFrame reply;
    reply.code = kReadReplyCode;
    reply.address = frame.address;
    const MemoryBlock block = core.WithState([&](DeviceState& state) { return state.memory.ReadBlock(frame.address); });
    reply.data.assign(block.begin(), block.end());
    core.Trace(Describe(frame) + ": read reply");
    SendReadReply(core, reply);
    return true;
  }
  if (frame.code != kWriteCommand) return false;
  const bool configBlock = frame.address % loader_map::kBlockSize == 0 &&
                           loader_map::IsConfigOffset(kind, frame.address);
  if (!configBlock) {
    Refuse(core, Describe(frame) + " outside the configuration copies");
    return true;
  }
  core.WithState([&](DeviceState& state) {
    state.burn.WriteBlock(state.memory, kind, frame.address, frame.data.data());
    state.burn.Log().configWrites.push_back(frame.address);
  });
  Acknowledge(core, Describe(frame) + ", configuration written");
  return true;
}

void StartFirmware(const LoaderFrame& frame, CDeviceCore& core) {
  // A started program does not answer.
  if (!core.WithState([](DeviceState& state) { return state.burn.FirmwareWhole(); })) {
    core.Trace(Describe(frame) + ": the firmware is not whole; it runs off and answers nothing");
    core.RequestMode(DeviceModeId::Unresponsive);
    return;
  }
  core.Trace(Describe(frame) + ": firmware starts");
  core.RequestMode(DeviceModeId::Firmware);
}

}  // namespace tavix::sim
