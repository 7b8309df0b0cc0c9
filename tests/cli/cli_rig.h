// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tavix-cli test runs against: simulated cables on pseudo-terminals, a
// generated firmware folder and a settings file that maps COM numbers to the cables.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_cable.h"
#include "tests/support/temp_dir.h"

namespace tavix::testing {

class CCliRig {
 public:
  // Firmware folder with kind 1 at 2.06, kinds 2 and 7 at 1.10, kind 3 at 1.05,
  // kinds 4 and 8 at 1.20 (no LAN kinds); settings in English, only the serial
  // transport searched.
  CCliRig();

  // Starts a cable; with comNumber > 0 the settings give it that COM number. trace
  // receives the cable's events on its own thread (CSimCable::SetTrace).
  sim::CSimCable& AddCable(sim::CableConfig config, int comNumber = 0,
                           std::function<void(const std::string&)> trace = {});
  // Gives a device path (a link to a cable, say) a COM number in the settings.
  void MapPort(int comNumber, const std::string& path) { comPorts_[comNumber] = path; }
  // Lines added to the [Settings] section (for example SERVICEPASSWORD=...).
  void AddSetting(const std::string& line) { extraSettings_.push_back(line); }
  // Writes the settings file; call after the cables are added.
  void WriteSettings();

  // --config and --firmware-dir of this rig, followed by args.
  std::vector<std::string> Args(const std::vector<std::string>& args) const;

  const std::string& SettingsPath() const { return settingsPath_; }
  const std::string& FirmwareDir() const { return firmwareDir_; }
  const CTempDir& Dir() const { return dir_; }

 private:
  CTempDir dir_;
  std::string firmwareDir_;
  std::string settingsPath_;
  std::map<int, std::string> comPorts_;
  std::vector<std::string> extraSettings_;
  std::vector<std::unique_ptr<sim::CSimCable>> cables_;
};

// Hex of the 16 bytes, lower case.
std::string HexOf(const sim::BootIdentity& identity);

}  // namespace tavix::testing

