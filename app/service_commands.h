#pragma once
// The main window's service commands on the current device: Factory defaults, Tuning,
// the bus settings behind Parameterize for kind 8, and PPI boot off on a chosen port.
class QWidget;

namespace tavix {

void RunFactoryDefaultsCommand();
void RunTuningCommand(QWidget* parent);
// True when the device's kind has its parameters in the bus settings dialog (which
// then ran).
bool RunBusSettingsForKind(QWidget* parent);
void RunPpiBootOffCommand(QWidget* parent);

}  // namespace tavix
