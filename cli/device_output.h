// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a found device is shown: the texts of the desktop's device list (kind, name,
// access, serial number, versions), its device path, and for identify its boot
// identity; as JSON members or as text.
#include <optional>
#include <string>
#include <vector>

#include "cli/unusable_firmware_text.h"

namespace tavix {
class CDevice;
}

namespace tavix::cli {

class CJsonWriter;

// What search and identify print of one found device.
struct DeviceReport {
  int kind = 0;
  std::string kindName;
  std::string name;
  std::string access;
  std::string serial;
  std::string version;
  std::string available;  // the firmware folder's version, or the not-found text
  bool updateAvailable = false;
  std::string path;                   // device path or address
  std::string state;                  // "firmware", or "loader" for a device waiting in one
  std::string loader;                 // which loader: "boot", "stub", "ram", "block"; empty for none
  std::string stateText;              // the state in the user's language
  // For a device an update left in a loader: the phase it had reached and when.
  std::string interruptedPhase;
  std::string interruptedAt;
  std::optional<std::string> bootId;  // 16 descrambled bytes as hex, for identify
  // For identify: the kind's firmware files that cannot be used.
  std::optional<std::vector<UnusableFirmwareFile>> unusableFiles;
};

DeviceReport ReportOf(CDevice& device, bool withBootId);

// One JSON object with the keys kind, kindName, name, access, serial, version,
// available, updateAvailable, path, state, loader (only while a loader waits),
// interruptedPhase and interruptedAt (only for a device an update left in a loader)
// and, when present, bootId and unusableFiles.
void WriteDeviceJson(CJsonWriter& json, const DeviceReport& facts);

// The devices as a table with the device list's column titles, one row each.
std::string DeviceTable(const std::vector<DeviceReport>& devices);
// One device as "title: value" lines.
std::string DeviceDetails(const DeviceReport& facts);

}  // namespace tavix::cli
