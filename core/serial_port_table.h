// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Maps the COM numbers the program speaks of (COM1..COM256) to Linux device paths:
// entries COM1..COM256 of the settings section SerialPorts first, then the system's
// serial devices, in a stable order, on the COM numbers left free.
#include <map>
#include <string>
#include <vector>

namespace tavix {

class CSettingsFile;

inline constexpr int kMaxComPorts = 256;

class CSerialPortTable {
 public:
  CSerialPortTable() = default;
  // configured: COM index (0-based) -> path; system: devices in the order to assign.
  CSerialPortTable(const std::map<int, std::string>& configured, const std::vector<std::string>& system);

  static CSerialPortTable FromSettings(const CSettingsFile& settings);
  static CSerialPortTable FromSettings(const CSettingsFile& settings, const std::vector<std::string>& system);

  // Device path of a 0-based COM index, empty when the number leads nowhere.
  std::string DevicePath(int comIndex) const;
  // 0-based COM index of a device path, -1 when the path has no number.
  int ComIndexOf(const std::string& path) const;
  const std::map<int, std::string>& Entries() const { return entries_; }
  // The same table with the system's serial devices listed again, for a table made
  // from the settings and the system; any other table stays as it is.
  CSerialPortTable Refreshed() const;

 private:
  std::map<int, std::string> configured_;
  std::map<int, std::string> entries_;
  bool listsSystem_ = false;
};

// The serial devices of this machine: ttyS ports with a real UART, then ttyUSB,
// ttyACM, ttyAMA and the rest, each family in numeric order. They are read from
// /sys/class/tty, or from the folder TAVIX_SYS_CLASS_TTY names (a test's).
std::vector<std::string> SystemSerialDevices();

}  // namespace tavix
