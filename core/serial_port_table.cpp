// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serial_port_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/program_settings.h"

namespace tavix {
namespace {

// Order of device families; unknown families follow alphabetically.
int FamilyRank(const std::string& family) {
  static const char* const kOrder[] = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};
  for (int i = 0; i < 5; ++i) {
    if (family == kOrder[i]) return i;
  }
  // Any value above the listed ranks works; equal ranks are then ordered by family name.
  return 100;
}

// Splits off the trailing digits: "ttyUSB10" becomes "ttyUSB" and 10. A name without digits gets
// -1 and sorts before the numbered ones of its family.
void SplitName(const std::string& name, std::string* family, long* number) {
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  *family = name.substr(0, digits);
  *number = digits < name.size() ? std::strtol(name.c_str() + digits, nullptr, 10) : -1;
}

// A ttyS node exists for every possible 8250 port; only those with a UART behind
// them (type other than 0) are ports.
bool HasRealUart(const std::filesystem::path& sysEntry) {
  std::ifstream type(sysEntry / "type");
  int value = 0;
  // A missing or unreadable type file counts as no UART.
  if (!(type >> value)) return false;
  return value != 0;
}

}  // namespace

CSerialPortTable::CSerialPortTable(const std::map<int, std::string>& configured,
                                   const std::vector<std::string>& system) {
  std::set<std::string> used;
  for (const auto& [index, path] : configured) {
    if (index < 0 || index >= kMaxComPorts || path.empty()) continue;
    configured_[index] = path;
    entries_[index] = path;
    used.insert(path);
  }
  int next = 0;
  for (const std::string& path : system) {
    if (used.count(path)) continue;
    while (next < kMaxComPorts && entries_.count(next)) ++next;
    if (next >= kMaxComPorts) break;
    entries_[next] = path;
    used.insert(path);
  }
}

CSerialPortTable CSerialPortTable::FromSettings(const CSettingsFile& settings) {
  CSerialPortTable table = FromSettings(settings, SystemSerialDevices());
  table.listsSystem_ = true;
  return table;
}

CSerialPortTable CSerialPortTable::Refreshed() const {
  if (!listsSystem_) return *this;
  CSerialPortTable table(configured_, SystemSerialDevices());
  table.listsSystem_ = true;
  return table;
}

CSerialPortTable CSerialPortTable::FromSettings(const CSettingsFile& settings,
                                                const std::vector<std::string>& system) {
  std::map<int, std::string> configured;
  for (int n = 1; n <= kMaxComPorts; ++n) {
    auto path = settings.GetString(settings_keys::kSerialPortsSection, "COM" + std::to_string(n));
    if (path && !path->empty()) configured[n - 1] = *path;
  }
  return CSerialPortTable(configured, system);
}

std::string CSerialPortTable::DevicePath(int comIndex) const {
  auto it = entries_.find(comIndex);
  return it == entries_.end() ? std::string{} : it->second;
}

int CSerialPortTable::ComIndexOf(const std::string& path) const {
  // The map is walked in ascending order, so a path configured under several numbers gives the
  // lowest.
  for (const auto& [index, p] : entries_) {
    if (p == path) return index;
  }
  return -1;
}

std::vector<std::string> SystemSerialDevices() {
  struct Found {
    int rank;
    std::string family;
    long number;
    std::string path;
  };
  std::vector<Found> found;
  std::error_code ec;
  const char* folder = std::getenv("TAVIX_SYS_CLASS_TTY");
  const std::string classTty = folder != nullptr && *folder != '\0' ? folder : "/sys/class/tty";
  for (const auto& entry : std::filesystem::directory_iterator(classTty, ec)) {
    std::string name = entry.path().filename().string();
    if (!std::filesystem::exists(entry.path() / "device", ec)) continue;  // virtual consoles, ptys
    std::string family;
    long number = -1;
    SplitName(name, &family, &number);
    if (family == "ttyS" && !HasRealUart(entry.path())) continue;
    if (family == "tty" || family == "console" || family == "ptmx") continue;
    found.push_back({FamilyRank(family), family, number, "/dev/" + name});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.family != b.family) return a.family < b.family;
    return a.number < b.number;
  });
  std::vector<std::string> paths;
  for (const Found& f : found) paths.push_back(f.path);
  return paths;
}

}  // namespace tavix
