// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/ppi_boot_off.h"

#include <array>
#include <cstdint>

#include "cable/link_protocol.h"

namespace tavix {
namespace {

constexpr int kPpiBaud = 9600;
constexpr int kCommandBaud = 19200;
constexpr std::uint8_t kWake = '*';
constexpr std::array<int, 3> kWakePausesMs{300, 300, 100};
constexpr std::size_t kProbeReadCount = 4;
constexpr std::array<std::uint8_t, 3> kResetDles{link::kDle, link::kDle, link::kDle};
constexpr int kAfterDlesMs = 200;
constexpr int kPatternStepMs = 100;
// (DTR, RTS) in turn; the last pair ends the pattern without an STX.
constexpr std::array<std::array<bool, 2>, 5> kLinePattern{{{false, false}, {true, false}, {false, true}, {true, true},
                                                           {false, false}}};
constexpr std::array<std::uint8_t, 2> kGreeting{'S', 'S'};
constexpr std::uint8_t kGreetingAnswer = 'p';

void Write(ISerialLine& line, std::uint8_t byte) { line.Write(std::span<const std::uint8_t>(&byte, 1)); }

void WakeAt(ISerialLine& line, int baud) {
  if (!line.Open(baud, LineParity::kEven)) return;
  for (int pause : kWakePausesMs) {
    Write(line, kWake);
    line.Pause(pause);
  }
  line.Close();
}

enum class ProbeAnswer { kNone, kDle, kNak };

// Only the first byte decides, though four are asked for. A port that does not open gives kNone,
// the same as silence, so the run goes on to its next step.
ProbeAnswer Probe(ISerialLine& line) {
  if (!line.Open(kCommandBaud, LineParity::kOdd)) return ProbeAnswer::kNone;
  // Bytes left from before must not be taken for the answer to the STX.
  line.Purge();
  Write(line, link::kStx);
  const std::vector<std::uint8_t> answer = line.Read(kProbeReadCount);
  line.Close();
  if (answer.empty()) return ProbeAnswer::kNone;
  if (answer[0] == link::kDle) return ProbeAnswer::kDle;
  if (answer[0] == link::kNak) return ProbeAnswer::kNak;
  return ProbeAnswer::kNone;
}

// True when the probe ended the command.
bool ProbeAndCount(ISerialLine& line, SPpiBootOffReport& report) {
  switch (Probe(line)) {
    case ProbeAnswer::kDle:
      report.result = PpiBootOffResult::kResetTriggered;
      return true;
    case ProbeAnswer::kNak:
      ++report.naks;
      return false;
    case ProbeAnswer::kNone: break;
  }
  return false;
}

void SendLinePattern(ISerialLine& line) {
  if (!line.Open(kPpiBaud, LineParity::kEven)) return;
  line.Write(kResetDles);
  line.Pause(kAfterDlesMs);
  // Sends an STX under each of the first four pairs, 100 ms apart; the bound i + 1 < 5 leaves the
  // fifth pair to the lines after the loop.
  for (std::size_t i = 0; i + 1 < kLinePattern.size(); ++i) {
    line.SetControlLines(kLinePattern[i][0], kLinePattern[i][1]);
    Write(line, link::kStx);
    line.Pause(kPatternStepMs);
  }
  line.SetControlLines(kLinePattern.back()[0], kLinePattern.back()[1]);
  line.Pause(kPatternStepMs);
  line.Close();
}

bool AnswerGreeting(ISerialLine& line) {
  if (!line.Open(kCommandBaud, LineParity::kOdd)) return false;
  const std::vector<std::uint8_t> greeting = line.Read(kGreeting.size());
  // The size is compared first, since after a short read greeting[0] or greeting[1] would be out
  // of range.
  const bool greeted = greeting.size() == kGreeting.size() && greeting[0] == kGreeting[0] && greeting[1] == kGreeting[1];
  if (greeted) Write(line, kGreetingAnswer);
  line.Close();
  return greeted;
}

constexpr int kUsbWakePauseMs = 300;
constexpr int kUsbAnswerTimeoutMs = 2000;

UsbPpiBootOffResult UsbOutcome(bool succeeded) {
  return succeeded ? UsbPpiBootOffResult::kSucceeded : UsbPpiBootOffResult::kFailed;
}

}  // namespace

UsbPpiBootOffResult RunUsbPpiBootOff(CChannel& channel, const std::function<void(int ms)>& pause) {
  if (!channel.Open()) return UsbPpiBootOffResult::kNotOpened;
  // Three wake bytes with 300 ms after each take 900 ms. pause must hold a callable, because
  // calling an empty std::function throws.
  for (int i = 0; i < 3; ++i) {
    channel.WriteByte(kWake);
    pause(kUsbWakePauseMs);
  }
  channel.Close();
  if (!channel.Open()) return UsbOutcome(false);
  channel.SetTimeouts(kUsbAnswerTimeoutMs);
  channel.WriteByte(link::kStx);
  std::uint8_t answer = 0;
  // answer starts at 0, which is not a DLE, so without the check of the count silence would pass
  // as success.
  const bool answered = channel.ReadByte(&answer) == 1;
  channel.Close();
  // Silence proves nothing: only a cable that answered, and not with the command
  // protocol's DLE, has left its PPI mode.
  return UsbOutcome(answered && answer != link::kDle);
}

SPpiBootOffReport RunSerialPpiBootOff(ISerialLine& line) {
  SPpiBootOffReport report;
  WakeAt(line, kPpiBaud);
  if (ProbeAndCount(line, report)) return report;
  WakeAt(line, kCommandBaud);
  if (ProbeAndCount(line, report)) return report;
  SendLinePattern(line);
  if (AnswerGreeting(line)) report.result = PpiBootOffResult::kResetDone;
  return report;
}

}  // namespace tavix
