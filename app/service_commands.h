// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's service commands on the current device: Factory defaults, Tuning,
// the bus settings behind Parameterize for kind 8, PPI boot off on a chosen port, and
// the restore of a backup of the device's settings.
class QWidget;

namespace tavix {

class CDevice;

void RunFactoryDefaultsCommand();
void RunTuningCommand(QWidget* parent);
// True when the device's kind has its parameters in the bus settings dialog (which
// then ran).
bool RunBusSettingsForKind(QWidget* parent);
void RunPpiBootOffCommand(QWidget* parent);
// Lists the device's backups, newest first, and writes the chosen one back.
void RunRestoreSettingsCommand(const CDevice& device, QWidget* parent);

}  // namespace tavix
