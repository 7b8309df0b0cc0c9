// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/tuning_options.h"

#include <algorithm>
#include <array>

#include "cable/cable_link.h"
#include "cable/link_protocol.h"

namespace tavix {
namespace {

using namespace tuning;

constexpr std::uint8_t kOn = 0xAA;
constexpr std::uint8_t kOff = 0x55;
constexpr std::uint8_t kFill = 0xFF;
constexpr std::uint8_t kShowErrorsOn = 0x53;  // 'S'
constexpr std::uint16_t kNoDelay = 0xFFFF;
constexpr std::uint8_t kWrite = 'W';
constexpr std::array<std::uint8_t, 4> kBootCodes{0xFF, 0xAA, 0x55, 0x88};  // by TuningBoot
// The record's last bytes: 22 and 23 hold DLE ETX, in the short frame already 20 and 21.
constexpr std::size_t kFrameSize = 24;
constexpr std::size_t kShortFrameSize = 22;
constexpr std::size_t kFirstDoubled = 5;
constexpr std::size_t kCopiedFirst = 12;
constexpr std::size_t kCopiedLast = 17;
constexpr std::size_t kKept6 = 6;
constexpr std::size_t kKept20 = 20;

// A short reply reads as 0 past its end, so decoding needs no length check of its own.
std::uint8_t At(std::span<const std::uint8_t> r, std::size_t i) { return i < r.size() ? r[i] : 0; }

}  // namespace

STuningValues TuningValuesOf(std::span<const std::uint8_t> r) {
  STuningValues values;
  const int delay = At(r, kDelay) + 256 * At(r, kDelay + 1);
  // The bytes E7 03 give 231 + 256 * 3 = 999, while FF FF stands for no delay and gives 0.
  values.delay = delay == kNoDelay ? 0 : delay;
  values.hmi = At(r, kHmi) == kOn;
  values.a20Available = At(r, kTeleService) == kOn;
  values.a20 = values.a20Available && At(r, kA20) == kOn;
  // The search skips entry 0, so 0xFF and unknown bytes alike give setting 0; 0x55 gives 2.
  const auto boot = std::find(kBootCodes.begin() + 1, kBootCodes.end(), At(r, kBoot));
  values.bootSetting = boot == kBootCodes.end() ? 0 : static_cast<int>(boot - kBootCodes.begin());
  // Bytes other than 0, 1 and 0xFF leave language at -1, none chosen.
  if (At(r, kLanguage) == 0 || At(r, kLanguage) == kFill) values.language = 0;
  if (At(r, kLanguage) == 1) values.language = 1;
  values.showErrors = At(r, kShowErrors) == kShowErrorsOn;
  return values;
}

Frame FunctionParametersWriteFrame(std::span<const std::uint8_t> r, const STuningValues& values, int kind) {
  std::array<std::uint8_t, kFrameSize> f{};
  std::fill(f.begin(), f.end(), kFill);
  f[0] = link::kServiceCable;
  f[1] = link::kCommandPrefix;
  f[2] = link::kCmdFunctionParameters;
  f[3] = kWrite;
  f[4] = 0;
  const bool teleService = At(r, kTeleService) == kOn;
  f[kTeleService] = teleService ? kOn : kOff;
  f[kKept6] = At(r, kKept6);
  const int delay = std::clamp(values.delay, 0, 0xFFFF);
  f[kDelay] = static_cast<std::uint8_t>(delay & 0xFF);
  f[kDelay + 1] = static_cast<std::uint8_t>(delay >> 8);
  f[kHmi] = values.hmi ? kOn : kOff;
  // Without the TeleService function the A20 option is off, whatever was chosen.
  const bool a20 = teleService && values.a20;
  f[kA20] = a20 ? kOn : kOff;
  const bool knownBoot = values.bootSetting >= 1 && values.bootSetting <= 3;
  f[kBoot] = knownBoot ? kBootCodes[static_cast<std::size_t>(values.bootSetting)] : kFill;
  for (std::size_t i = kCopiedFirst; i <= kCopiedLast; ++i) f[i] = At(r, i);
  f[kLanguage] = values.language == 0 || values.language == 1 ? static_cast<std::uint8_t>(values.language) : kFill;
  f[kShowErrors] = values.showErrors ? kShowErrorsOn : kFill;
  f[kKept20] = At(r, kKept20);
  const std::size_t size = ProfileOf(kind).shortTuningFrame ? kShortFrameSize : kFrameSize;

  Frame frame(f.begin(), f.begin() + kFirstDoubled);
  for (std::size_t i = kFirstDoubled; i < size - 2; ++i) AppendDoubled(frame, f[i]);
  AppendFrameEnd(frame);
  return frame;
}

STuningControls TuningControlsOf(int kind) { return ProfileOf(kind).tuningControls; }

int TuningWriteReceives(int kind) { return ProfileOf(kind).shortTuningFrame ? tuning::kShortFrameWriteReceives : 1; }

int ReadFunctionParameters(CCableLink& link, std::span<std::uint8_t> reply) {
  if (!link.SendFrame(ReadFunctionParametersFrame())) return 0;
  // After a failed send the buffer still holds its old content, so a result of 0 must be checked
  // before decoding.
  std::fill(reply.begin(), reply.end(), std::uint8_t{0});
  return link.ReceiveFrame(reply);
}

}  // namespace tavix
