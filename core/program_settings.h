// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own keys in the settings file, read at start-up and written at
// exit in the same order.
#include "core/settings_file.h"

namespace tavix {

struct ProgramSettings {
  int lan = 1;     // search the LAN
  int usb = 1;     // search USB
  int serial = 1;  // search the serial ports
  int languageOffset = 0;  // 0 German, 2000 English
};

namespace settings_keys {
inline constexpr char kSearchPathSection[] = "SearchPath";
inline constexpr char kLan[] = "LAN";
inline constexpr char kUsb[] = "USB";
inline constexpr char kSerial[] = "SERIAL";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kLanguage[] = "LANGUAGE";
inline constexpr char kSerialPortsSection[] = "SerialPorts";
}  // namespace settings_keys

ProgramSettings ReadProgramSettings(const CSettingsFile& file);
void WriteProgramSettings(CSettingsFile& file, const ProgramSettings& settings);

}  // namespace tavix
