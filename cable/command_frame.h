// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frames of the command protocol as SendFrame takes them: service byte, body with
// every 0x10 doubled, DLE ETX. The block check character goes on the line after
// the frame and is not part of it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tavix {

using Frame = std::vector<std::uint8_t>;

// XOR of all bytes (on the line: of the whole frame, DLE ETX and doubled DLEs included).
std::uint8_t BlockCheck(std::span<const std::uint8_t> bytes);

// service byte, body with its DLEs doubled, DLE ETX.
Frame CommandFrame(std::uint8_t service, std::span<const std::uint8_t> body);

// Appends one byte of a frame's body: a DLE goes in twice, so that only the closing
// DLE ETX ends the frame.
void AppendDoubled(Frame& frame, std::uint8_t byte);
// Ends a frame with DLE ETX.
void AppendFrameEnd(Frame& frame);

// A 'U' cable command: 01 55 letter parameters 10 03.
Frame CableCommandFrame(std::uint8_t letter, std::span<const std::uint8_t> parameters);

Frame VersionFrame();                        // 'V'
Frame ReadMemoryFrame(std::uint32_t address);  // 'R', address most significant byte first
Frame RestartFrame();                        // '!'
Frame FactoryDefaultsFrame();                // 'E'
Frame ErrorLogFrame();                       // 'C'
Frame ReadBusSettingsFrame();                // 'G'
Frame ReadFunctionParametersFrame();         // 'F' '?'
// 'F' 'W' with the TeleService function state (0xAA on, 0x55 off) and the rest of the
// record fixed.
Frame TeleServiceSwitchFrame(std::uint8_t state);
// 'M': 01 55 4D 00 00 00 00, the text, 00, 10 03. None when the text holds a zero
// byte or the frame would not fit in 128 bytes.
std::optional<Frame> ModemFrame(std::string_view text);

}  // namespace tavix
