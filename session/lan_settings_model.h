// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the settings dialog of a LAN adapter (dialog 150) shows and does, without the
// window: filled from the selected device and the LAN answer list when it opens, edited
// by the user, and the two buttons that send.
#include <optional>
#include <string>
#include <vector>

#include "session/lan_settings_commands.h"

namespace tavix {

class CDevice;

// Results of the dialog. kLanDialogSearchAgain: settings or the factory reset were
// sent and the window searches again.
inline constexpr int kLanDialogCancelled = 2;
inline constexpr int kLanDialogSearchAgain = 100;

class CLanSettingsModel {
 public:
  // Opening: the current texts from the device; the first answer whose serial number
  // text is the device's fills the fields, and its name becomes the device's name.
  // Without a matching answer the fields stay empty and the hardware address all zero.
  void Load(CDevice* device, const std::vector<LanAnswer>& answers);

  // Shown as static texts.
  const std::string& CurrentDevice() const { return currentDevice_; }
  const std::string& CurrentName() const { return currentName_; }
  const std::string& CurrentIp() const { return currentIp_; }
  bool Matched() const { return matched_; }
  const MacAddress& AdapterHardwareAddress() const { return adapter_; }

  // The edited values; the dialog reads them back before Apply.
  LanSettings& Settings() { return settings_; }
  const LanSettings& Settings() const { return settings_; }
  // The DHCP box: the address fields are enabled exactly when it is cleared.
  void SetDhcp(bool on) { settings_.dhcp = on; }
  bool AddressFieldsEnabled() const { return !settings_.dhcp; }

  // "Apply": kLanDialogSearchAgain when confirmed or when the socket did not open,
  // kLanDialogCancelled when no adapter confirmed. Messages as ApplyLanSettings.
  int Apply();
  // "Factory defaults": the dialog's result, or nothing when the user declined and the
  // dialog stays open.
  std::optional<int> FactoryDefaults();

 private:
  std::string currentDevice_;
  std::string currentName_;
  std::string currentIp_;
  bool matched_ = false;
  MacAddress adapter_{};
  LanSettings settings_;
};

}  // namespace tavix
