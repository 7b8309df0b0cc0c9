// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records a cable keeps for the service commands: its error report ('C'), its bus
// settings ('G', 'G' 'W') and its function parameters ('F' '?', 'F' 'W').
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tavix::sim {

inline constexpr std::size_t kBusRecordSize = 8;          // reply bytes 4 to 11
inline constexpr std::size_t kFunctionRecordSize = 17;    // reply bytes 5 to 21
using BusRecord = std::array<std::uint8_t, kBusRecordSize>;
using FunctionRecord = std::array<std::uint8_t, kFunctionRecordSize>;

struct ServiceRecords {
  // The error report from reply byte 3 on: modem state, error code, detail number and
  // bytes, then the text entries.
  std::vector<std::uint8_t> errorReport;
  BusRecord bus{};
  // An old firmware does not know 'G' and answers it with its version frame.
  bool knowsBusSettings = true;
  FunctionRecord functions{};
  int busWrites = 0;        // 'G' 'W' frames taken
  int functionWrites = 0;   // 'F' 'W' frames taken
};

// What the firmware does with the TeleService parameter areas beyond the stored bytes,
// by query code: a status byte other than 0 (an area protected by a password), an area
// it does not answer at all (an old firmware), the bytes that have no home in the
// configuration copies, and the saves it took.
struct AreaRecords {
  std::map<std::uint8_t, std::uint8_t> status;
  std::map<std::uint8_t, bool> unanswered;
  std::map<std::uint8_t, std::vector<std::uint8_t>> sideStore;
  std::map<std::uint8_t, int> saves;
};

// What a cable of the kind keeps when nobody configured it.
ServiceRecords DefaultServiceRecords(int kind);

}  // namespace tavix::sim
