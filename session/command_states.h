// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which command buttons of the main window may be pressed. The rules depend only on
// the event and on a few facts of the device concerned, so they live here, without a
// window, where a table of cases can check them.
#include <optional>

#include "cable/device_record.h"

namespace tavix {

// The device of a list row as the rules see it (from CDevice: GetKind, IsUpdateable,
// IsBusy).
struct DeviceRowState {
  int kind = 0;
  bool updateable = false;
  bool busy = false;
};

// Enabled (true) or disabled (false), one flag per button group.
struct CommandStates {
  bool search = true;  // Search, Exit and the three transport check boxes
  bool update = false;
  bool updateWithDefaults = false;
  bool bootstrap = false;
  bool emergencyLoader = false;
  bool ppiBootOff = true;
  bool parameterize = false;
  bool factoryDefaults = false;
  bool tuning = false;

  bool operator==(const CommandStates&) const = default;
};

class CCommandStateModel {
 public:
  const CommandStates& States() const { return states_; }

  void WindowStart();
  void SearchStarts();
  void SearchWithoutCandidates();
  // The last probe of a search has finished. selectedRow: the device of the row with
  // the selection mark, if any; currentKind: kind of the application's current device.
  void SearchCompleted(const std::optional<DeviceRowState>& selectedRow, std::optional<int> currentKind);
  // A row became selected. Nothing changes while a search or an update runs
  // (windowBusy) or for a row of kind 0, such as an adapter in its emergency loader.
  void RowSelected(const DeviceRowState& device, bool windowBusy);
  void RowDeselected();
  void UpdateStarts();
  // device: the device that was updated (none if the row had none).
  void UpdateEnds(const std::optional<DeviceRowState>& device, std::optional<int> currentKind);
  void LanguageChanged();
  void EmergencyAdapterFound();
  void EmergencyLoaderSucceeded();

 private:
  void DisableFirmwareAndDevice();
  CommandStates states_;
};

}  // namespace tavix
