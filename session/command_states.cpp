// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/command_states.h"

#include "cable/kind_profiles.h"

namespace tavix {
namespace {

// Whether the update with factory defaults applies to the current device's kind; with
// no current device it follows the firmware buttons.
bool WithDefaultsFor(std::optional<int> kind) { return !kind || ProfileOf(*kind).updateWithDefaults; }

}  // namespace

void CCommandStateModel::WindowStart() { states_ = CommandStates{}; }

// Leaves search, emergencyLoader and ppiBootOff alone; callers set those themselves where needed.
void CCommandStateModel::DisableFirmwareAndDevice() {
  states_.update = states_.updateWithDefaults = states_.bootstrap = false;
  states_.parameterize = states_.factoryDefaults = states_.tuning = false;
}

void CCommandStateModel::SearchStarts() {
  states_.search = false;
  DisableFirmwareAndDevice();
  states_.emergencyLoader = false;
}

void CCommandStateModel::SearchWithoutCandidates() {
  states_.search = true;
  states_.update = states_.updateWithDefaults = states_.bootstrap = false;
  states_.emergencyLoader = states_.ppiBootOff = true;
  states_.parameterize = states_.factoryDefaults = true;
}

void CCommandStateModel::SearchCompleted(const std::optional<DeviceRowState>& selectedRow,
                                         std::optional<int> currentKind) {
  states_.search = true;
  if (!selectedRow) return;
  const DeviceRowState& d = *selectedRow;
  bool firmware = d.updateable && !d.busy;
  states_.update = firmware;
  states_.updateWithDefaults = WithDefaultsFor(currentKind) && firmware;
  states_.bootstrap = firmware;
  states_.ppiBootOff = states_.factoryDefaults = states_.tuning = !d.busy;
  states_.parameterize = !d.busy && (!currentKind || ProfileOf(*currentKind).parameterize);
}

void CCommandStateModel::RowSelected(const DeviceRowState& d, bool windowBusy) {
  if (windowBusy || d.kind == kKindUnknown) return;
  bool firmware = d.updateable && !d.busy;
  states_.update = firmware;
  states_.updateWithDefaults = ProfileOf(d.kind).updateWithDefaults && firmware;
  states_.bootstrap = firmware;
  states_.ppiBootOff = true;
  states_.tuning = true;
  states_.factoryDefaults = ProfileOf(d.kind).factoryDefaults;
  states_.parameterize = ProfileOf(d.kind).parameterize;
}

void CCommandStateModel::RowDeselected() { DisableFirmwareAndDevice(); }

void CCommandStateModel::UpdateStarts() {
  // The defaults have search and ppiBootOff on, so both must be cleared after the reset.
  states_ = CommandStates{};
  states_.search = false;
  states_.ppiBootOff = false;
}

void CCommandStateModel::UpdateEnds(const std::optional<DeviceRowState>& device, std::optional<int> currentKind) {
  // PPI boot off asks for its own port: it needs no device, also after "Update all"
  // with no row selected.
  states_.search = states_.ppiBootOff = true;
  if (!device) return;
  states_.update = device->updateable;
  states_.updateWithDefaults = WithDefaultsFor(currentKind) && device->updateable;
  states_.bootstrap = device->updateable;
  states_.ppiBootOff = states_.parameterize = states_.factoryDefaults = states_.tuning = true;
}

void CCommandStateModel::LanguageChanged() {
  DisableFirmwareAndDevice();
  states_.ppiBootOff = false;
}

void CCommandStateModel::EmergencyAdapterFound() { states_.emergencyLoader = true; }

void CCommandStateModel::EmergencyLoaderSucceeded() { states_.emergencyLoader = false; }

}  // namespace tavix
