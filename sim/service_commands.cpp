// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/service_commands.h"

#include <algorithm>
#include <cstdio>

namespace tavix::sim {
namespace {

constexpr std::uint8_t kWrite = 'W';
constexpr std::uint8_t kQuery = '?';
// The bus record starts at the same index in a 'G' 'W' frame and in the reply to a plain 'G'.
constexpr std::size_t kBusRecordOffset = 4;
constexpr std::size_t kFunctionRecordOffset = 5;
// Kind 1 ends its function parameter frame two bytes earlier: its record stops before
// byte 20.
constexpr std::size_t kKind1FunctionBytes = 15;

// Replies begin with an echo of the command's first bytes. A frame shorter than length is echoed
// whole, so nothing is read past its end.
std::vector<std::uint8_t> Start(const std::vector<std::uint8_t>& frame, std::size_t length) {
  return {frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(std::min(length, frame.size()))};
}

CommandOutcome NoReply(const char* summary) { return {false, {}, DeviceAction::None, summary}; }

}  // namespace

CommandOutcome ErrorReportCommand(const std::vector<std::uint8_t>& frame, const CableIdentity&, DeviceState& state) {
  CommandOutcome outcome{true, Start(frame, 3), DeviceAction::None, "'C' error report"};
  const std::vector<std::uint8_t>& report = state.service.errorReport;
  outcome.reply.insert(outcome.reply.end(), report.begin(), report.end());
  return outcome;
}

CommandOutcome BusSettingsCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                                  DeviceState& state) {
  ServiceRecords& service = state.service;
  if (!service.knowsBusSettings) {
    // Works on a copy, since the cable's identity is const and only this answer is to be made
    // without the extended version.
    CableIdentity plain = identity;
    plain.extendedVersion = false;
    return {true, VersionReply(plain, state.firmwareVersion), DeviceAction::None,
            "'G' unknown to this firmware: version frame"};
  }
  // Anything but a 'W' in byte 3 counts as a read, a frame that ends before that byte included.
  if (frame.size() > 3 && frame[3] == kWrite) {
    // A write needs 4 + 8 = 12 bytes. Checked before the copy, so a short frame changes neither
    // the record nor the counter; bytes after the twelfth are ignored.
    if (frame.size() < kBusRecordOffset + kBusRecordSize) return NoReply("'G' 'W' too short, no reply");
    std::copy_n(frame.begin() + kBusRecordOffset, kBusRecordSize, service.bus.begin());
    ++service.busWrites;
    return {true, Start(frame, 4), DeviceAction::None, "'G' 'W' bus settings written"};
  }
  CommandOutcome outcome{true, Start(frame, 3), DeviceAction::None, "'G' bus settings"};
  // Fills byte 3, where a write has its 'W', so that the record starts at byte 4 after the three
  // echoed ones.
  outcome.reply.push_back(0x00);
  outcome.reply.insert(outcome.reply.end(), service.bus.begin(), service.bus.end());
  return outcome;
}

CommandOutcome FunctionParametersCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                                         DeviceState& state) {
  ServiceRecords& service = state.service;
  if (frame.size() > 3 && frame[3] == kWrite) {
    // Kind 1 must send 5 + 15 = 20 bytes, the others 5 + 17 = 22. For kind 1 the last two bytes of
    // the stored record keep their old values, and the reply still carries all 17.
    const std::size_t count = identity.kind == 1 ? kKind1FunctionBytes : kFunctionRecordSize;
    if (frame.size() < kFunctionRecordOffset + count) return NoReply("'F' 'W' too short, no reply");
    std::copy_n(frame.begin() + kFunctionRecordOffset, count, service.functions.begin());
    ++service.functionWrites;
    // The answer carries the record as now kept: the TeleService switch reads its
    // state there.
    CommandOutcome outcome{true, Start(frame, 5), DeviceAction::None, "'F' 'W' function parameters written"};
    outcome.reply.resize(kFunctionRecordOffset, 0x00);
    outcome.reply.insert(outcome.reply.end(), service.functions.begin(), service.functions.end());
    return outcome;
  }
  // Unlike 'G', a bare 'F' is not taken as a read: without '?' or 'W' in byte 3 the cable stays
  // silent.
  if (frame.size() <= 3 || frame[3] != kQuery) return NoReply("'F' without '?' or 'W', no reply");
  CommandOutcome outcome{true, Start(frame, 5), DeviceAction::None, "'F' '?' function parameters"};
  // A query of just four bytes is echoed as four; the zero added here fills byte 4, so the record
  // starts at byte 5 and the reply has 22 bytes in any case.
  outcome.reply.resize(kFunctionRecordOffset, 0x00);
  outcome.reply.insert(outcome.reply.end(), service.functions.begin(), service.functions.end());
  return outcome;
}

}  // namespace tavix::sim
