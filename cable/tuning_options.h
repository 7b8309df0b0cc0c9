// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The special options a cable keeps in its function parameter record (commands 'F' '?'
// and 'F' 'W'): send delay, HMI compatibility, A20 terminal protocol, error codes in
// the display, fixed boot setting and the display's language; the Tuning dialog's
// values over them and which of them a kind lets the user change.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cable/command_frame.h"
#include "cable/kind_profiles.h"

namespace tavix {

class CCableLink;

namespace tuning {
inline constexpr std::size_t kReplyBufferSize = 128;
inline constexpr std::size_t kTeleService = 5;
inline constexpr std::size_t kDelay = 7;  // 16-bit, low byte first
inline constexpr std::size_t kHmi = 9;
inline constexpr std::size_t kA20 = 10;
inline constexpr std::size_t kBoot = 11;
inline constexpr std::size_t kLanguage = 13;
inline constexpr std::size_t kShowErrors = 19;
inline constexpr int kMaxDelay = 999;
// A cable with the short frame needs up to this many receives for the answer to a write.
inline constexpr int kShortFrameWriteReceives = 8;
}  // namespace tuning

enum class TuningBoot { kAutomatic = 0, kMpi = 1, kPpiDirect = 2, kPpiMultimaster = 3 };

// The dialog's values. bootSetting and language are -1 while none is chosen.
struct STuningValues {
  int delay = 0;
  bool hmi = false;
  bool a20 = false;
  bool showErrors = false;
  int bootSetting = -1;
  int language = -1;  // 0 German, 1 English
  // The A20 option exists only with the TeleService function on.
  bool a20Available = false;
  bool operator==(const STuningValues&) const = default;
};

// What the cable's reply says (a reply as ReceiveFrame stored it).
STuningValues TuningValuesOf(std::span<const std::uint8_t> reply);

// The write frame for the values over the reply r of a fresh 'F' '?': 24 bytes (22 for
// a kind with the short frame, which ends at byte 20) before the 0x10 bytes are doubled.
Frame FunctionParametersWriteFrame(std::span<const std::uint8_t> r, const STuningValues& values, int kind);

// Which controls of the Tuning dialog a kind lets the user change.
STuningControls TuningControlsOf(int kind);

// How many receives the answer to a tuning or TeleService write of a cable of the kind
// may take.
int TuningWriteReceives(int kind);

// 'F' '?' on an open link into reply, cleared first: the stored count, 0 on failure.
int ReadFunctionParameters(CCableLink& link, std::span<std::uint8_t> reply);

}  // namespace tavix
