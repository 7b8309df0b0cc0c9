// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/command_handler.h"

#include <cstdio>

#include "sim/parameter_areas.h"
#include "sim/service_commands.h"

namespace tavix::sim {
namespace {

constexpr std::uint8_t kServiceCable = 0x01;
constexpr std::uint8_t kCableCommandMark = 0x55;  // 'U'
// 01 'U' letter and four parameter bytes (an address for 'R').
constexpr std::size_t kCommandHeaderLength = 7;
// A late modem answer is held past the program's three receives and their pauses
// (2 s each, 10, 20 and 30 s between them).
constexpr std::chrono::milliseconds kModemAnswerHeld{75000};

using Handler = CommandOutcome (*)(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                                   DeviceState& state);

// Replies begin with the command's own first seven bytes. The frame must be that long, which the
// table's minLength ensures for the handlers here.
std::vector<std::uint8_t> Header(const std::vector<std::uint8_t>& frame) {
  return {frame.begin(), frame.begin() + kCommandHeaderLength};
}

// The highest byte comes first: 00 01 20 40 in bytes 3 to 6 gives 0x00012040.
std::uint32_t AddressOf(const std::vector<std::uint8_t>& frame) {
  return static_cast<std::uint32_t>(frame[3]) << 24 | static_cast<std::uint32_t>(frame[4]) << 16 |
         static_cast<std::uint32_t>(frame[5]) << 8 | static_cast<std::uint32_t>(frame[6]);
}

CommandOutcome Version(const std::vector<std::uint8_t>&, const CableIdentity& identity, DeviceState& state) {
  return {true, VersionReply(identity, state.firmwareVersion), DeviceAction::None, "'V' version"};
}

CommandOutcome ReadMemory(const std::vector<std::uint8_t>& frame, const CableIdentity&, DeviceState& state) {
  const std::uint32_t address = AddressOf(frame);
  CommandOutcome outcome{true, Header(frame), DeviceAction::None, {}};
  MemoryBlock block = state.memory.ReadBlock(address);
  outcome.reply.insert(outcome.reply.end(), block.begin(), block.end());
  char text[40];
  std::snprintf(text, sizeof text, "'R' read at %08X", address);
  outcome.summary = text;
  return outcome;
}

CommandOutcome Restart(const std::vector<std::uint8_t>&, const CableIdentity&, DeviceState&) {
  // The restart is only requested through the action; the state is left untouched here.
  return {false, {}, DeviceAction::RestartIntoLoader, "'!' restart into the boot loader"};
}

CommandOutcome FactoryDefaults(const std::vector<std::uint8_t>&, const CableIdentity&, DeviceState& state) {
  // Both configuration copies are reset, each read, changed and written back, so neither keeps old
  // settings.
  for (int copyNumber : {1, 2}) {
    ConfigCopy copy = state.memory.GetConfigCopy(copyNumber);
    ResetToFactory(copy);
    state.memory.SetConfigCopy(copyNumber, copy);
  }
  return {false, {}, DeviceAction::None, "'E' factory defaults"};
}

CommandOutcome ModemText(const std::vector<std::uint8_t>& frame, const CableIdentity&, DeviceState& state) {
  std::string command;
  // The text ends at the first zero byte or at the end of the frame, so a missing terminator is no
  // error.
  for (std::size_t i = kCommandHeaderLength; i < frame.size() && frame[i] != 0; ++i) {
    command.push_back(static_cast<char>(frame[i]));
  }
  CommandOutcome outcome{true, Header(frame), DeviceAction::None, "'M' modem: " + command};
  const std::string answer = state.modem.Answer(command);
  outcome.reply.insert(outcome.reply.end(), answer.begin(), answer.end());
  // The answer is closed with a zero byte, the same mark that ends the command text.
  outcome.reply.push_back(0);
  outcome.lateBy = state.modem.State().answerDelay;
  // Without a delay heldFor is left alone, as the long hold is meant for late answers only.
  if (outcome.lateBy.count() > 0) outcome.heldFor = kModemAnswerHeld;
  return outcome;
}

struct CommandEntry {
  std::uint8_t letter;
  Handler handler;
  std::size_t minLength;  // shorter frames are not handled
};

// 'G' is the one command that comes without the four parameter bytes.
constexpr std::size_t kShortCommandLength = 3;

// A new command needs a row here, with a minLength covering every byte its handler reads, since
// handlers index the frame without checking.
constexpr CommandEntry kCableCommands[] = {
    {'V', Version, kCommandHeaderLength},
    {'R', ReadMemory, kCommandHeaderLength},
    {'!', Restart, kCommandHeaderLength},
    {'E', FactoryDefaults, kCommandHeaderLength},
    {'M', ModemText, kCommandHeaderLength},
    {'C', ErrorReportCommand, kCommandHeaderLength},
    {'G', BusSettingsCommand, kShortCommandLength},
    {'F', FunctionParametersCommand, kCommandHeaderLength},
};

}  // namespace

// Each version digit is four bits: 0x123 gives '1', '.', '2', '3'. Bits above the lowest twelve
// are dropped, and a digit above 9 would give the character after '9' and on, such as ':' for 10.
std::vector<std::uint8_t> VersionReply(const CableIdentity& identity, unsigned version) {
  std::vector<std::uint8_t> reply{kServiceCable, kCableCommandMark};
  // The extra mark moves the 'V' and the digits one place on, so the length of the reply depends
  // on the cable's identity.
  if (identity.extendedVersion) reply.push_back(static_cast<std::uint8_t>(identity.extendedMark));
  reply.push_back('V');
  reply.push_back(static_cast<std::uint8_t>('0' + ((version >> 8) & 0xF)));
  reply.push_back('.');
  reply.push_back(static_cast<std::uint8_t>('0' + ((version >> 4) & 0xF)));
  reply.push_back(static_cast<std::uint8_t>('0' + (version & 0xF)));
  return reply;
}

CommandOutcome HandleCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                             DeviceState& state) {
  // The length is tested first, which makes reading bytes 0 to 2 valid.
  if (frame.size() >= kShortCommandLength && frame[0] == kServiceCable && frame[1] == kCableCommandMark) {
    for (const CommandEntry& entry : kCableCommands) {
      // A known letter in too short a frame matches no row and falls through to the parameter
      // areas below.
      if (entry.letter == frame[2] && frame.size() >= entry.minLength) {
        // Noted before the handler runs, and for table commands only; a frame handled below leaves
        // the earlier letter standing.
        state.stats.lastCommand = frame[2];
        return entry.handler(frame, identity, state);
      }
    }
  }
  if (IsParameterAreaFrame(frame)) return ParameterAreaCommand(frame, state);
  CommandOutcome unknown;
  char text[48];
  std::snprintf(text, sizeof text, "frame of %zu bytes not handled, no reply", frame.size());
  unknown.summary = text;
  return unknown;
}

}  // namespace tavix::sim
