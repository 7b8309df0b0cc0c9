// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/command_frame.h"

#include <array>

#include "cable/link_protocol.h"

namespace tavix {
namespace {

// Fills the four address bytes of commands that name no address.
constexpr std::array<std::uint8_t, 4> kNoAddress{0, 0, 0, 0};
constexpr std::size_t kFunctionQueryFillCount = 15;
constexpr std::uint8_t kFunctionQuery = '?';
constexpr std::uint8_t kFill = 0xFF;

}  // namespace

// An empty range gives 0. A doubled DLE cancels itself out, so 41 10 10 gives 0x41.
std::uint8_t BlockCheck(std::span<const std::uint8_t> bytes) {
  std::uint8_t bcc = 0;
  for (std::uint8_t b : bytes) bcc ^= b;
  return bcc;
}

void AppendDoubled(Frame& frame, std::uint8_t byte) {
  frame.push_back(byte);
  if (byte == link::kDle) frame.push_back(byte);
}

void AppendFrameEnd(Frame& frame) {
  frame.push_back(link::kDle);
  frame.push_back(link::kEtx);
}

Frame CommandFrame(std::uint8_t service, std::span<const std::uint8_t> body) {
  Frame frame;
  frame.reserve(body.size() + 3);
  frame.push_back(service);
  for (std::uint8_t b : body) AppendDoubled(frame, b);
  AppendFrameEnd(frame);
  return frame;
}

Frame CableCommandFrame(std::uint8_t letter, std::span<const std::uint8_t> parameters) {
  std::vector<std::uint8_t> body{link::kCommandPrefix, letter};
  body.insert(body.end(), parameters.begin(), parameters.end());
  return CommandFrame(link::kServiceCable, body);
}

Frame VersionFrame() { return CableCommandFrame(link::kCmdVersion, kNoAddress); }

Frame ReadMemoryFrame(std::uint32_t address) {
  // 0x31A2 becomes 00 00 31 A2.
  const std::array<std::uint8_t, 4> bytes{
      static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
      static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  return CableCommandFrame(link::kCmdReadMemory, bytes);
}

Frame RestartFrame() { return CableCommandFrame(link::kCmdRestart, kNoAddress); }
Frame FactoryDefaultsFrame() { return CableCommandFrame(link::kCmdFactoryDefaults, kNoAddress); }
Frame ErrorLogFrame() { return CableCommandFrame(link::kCmdErrorLog, kNoAddress); }
Frame ReadBusSettingsFrame() { return CableCommandFrame(link::kCmdBusSettings, {}); }

Frame ReadFunctionParametersFrame() {
  // With the fill this makes 19 parameter bytes, the same length as the record in
  // TeleServiceSwitchFrame.
  std::vector<std::uint8_t> parameters{kFunctionQuery, 0, 0, 0};
  parameters.insert(parameters.end(), kFunctionQueryFillCount, kFill);
  return CableCommandFrame(link::kCmdFunctionParameters, parameters);
}

Frame TeleServiceSwitchFrame(std::uint8_t state) {
  // The record's other bytes are fixed: the switch asks for nothing else.
  constexpr std::size_t kSwitchFillCount = 13;
  std::vector<std::uint8_t> parameters{'W', 0x00, state, 0xFF, 0x00, 0x00};
  parameters.insert(parameters.end(), kSwitchFillCount, kFill);
  return CableCommandFrame(link::kCmdFunctionParameters, parameters);
}

std::optional<Frame> ModemFrame(std::string_view text) {
  // The adapter takes the text up to its zero byte; a zero inside would cut it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::uint8_t> parameters(kNoAddress.begin(), kNoAddress.end());
  parameters.insert(parameters.end(), text.begin(), text.end());
  parameters.push_back(0);
  Frame frame = CableCommandFrame(link::kCmdModem, parameters);
  // Measured after doubling, without the block check. Ten bytes surround the text, so 118
  // characters fit when none is 0x10.
  if (frame.size() > link::kModemFrameCapacity) return std::nullopt;
  return frame;
}

}  // namespace tavix
