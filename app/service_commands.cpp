// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/service_commands.h"

#include <chrono>
#include <thread>

#include <QInputDialog>
#include <QStringList>

#include "app/bus_settings_dlg.h"
#include "app/port_chooser_dlg.h"
#include "app/tuning_dlg.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "cable/ppi_boot_off.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "session/local_subnet_check.h"
#include "session/ppi_boot_off_command.h"
#include "session/service_commands.h"
#include "session/settings_backup.h"
#include "session/settings_safeguard.h"

namespace tavix {
namespace {

// The port chooser's results: 0 USB, n for COMn.
constexpr int kUsbChoice = 0;
constexpr int kFirstComChoice = 1;
// The chooser's number is one above the stored index: COM1 comes back as 1 and is kept as comIndex
// 0, COM256 as 255.
constexpr int kLastComChoice = 256;

}  // namespace

// The backup runs as a callback, at the moment LoadFactoryDefaults picks, and its path comes back
// through the captured string. A restore is offered only when the defaults were loaded and a path
// was filled in.
void RunFactoryDefaultsCommand() {
  const CDevice* device = CurrentDevice();
  if (!device) return;
  std::string backup;
  // Only kStop turns into false. Other outcomes let the command go on, even with an empty path,
  // and then no restore is offered.
  auto backUpFirst = [&] { return BackUpBeforeErase(*device, "factory-defaults", &backup) != BackupStep::kStop; };
  if (LoadFactoryDefaults(*device, true, backUpFirst) == FactoryDefaultsOutcome::kLoaded && !backup.empty()) {
    OfferRestore(*device, backup);
  }
}

void RunRestoreSettingsCommand(const CDevice& device, QWidget* parent) {
  const std::vector<BackupFile> all = CBackupStore(DefaultBackupFolder()).List(device.GetSerialText());
  std::vector<BackupFile> files;
  // The walk goes backwards because the list must show the newest backup first; it relies on the
  // store listing the oldest first. Backups of another kind under the same serial text are left
  // out.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->kind == device.GetKind()) files.push_back(*it);
  }
  if (files.empty()) {
    TheApp().MessageBox(FormatText(LoadText(text_ids::kBackupNoneInWindow), device.GetKindName().c_str()),
                        MsgButtons::kOk, MsgIcon::kInformation);
    return;
  }
  QStringList items;
  // Item i stands for files[i]. Both must keep the same order and length, because the choice is
  // turned back into a file by its position.
  for (const BackupFile& file : files) items << QString::fromStdString(file.time + "  " + file.port);
  bool chosen = false;
  const QString item = QInputDialog::getItem(
      parent, QString::fromStdString(TheApp().ProgramName()),
      QString::fromStdString(FormatText(LoadText(text_ids::kBackupChoose), device.GetKindName().c_str())), items, 0,
      false, &chosen);
  if (!chosen) return;
  // A text that is not in the list gives -1, which becomes a huge unsigned number and fails the
  // size check, so nothing is restored.
  const auto at = static_cast<std::size_t>(items.indexOf(item));
  if (at < files.size()) RestoreChosenBackup(device, files[at].path);
}

void RunTuningCommand(QWidget* parent) {
  const CDevice* device = CurrentDevice();
  if (!device) return;
  CTuningDlg dialog(device, parent);
  // The question comes before Load, which talks to the cable; a refusal ends the command with the
  // dialog never shown.
  if (!ConfirmLocalSubnet(*device)) return;
  dialog.Load();
  dialog.exec();
}

bool RunBusSettingsForKind(QWidget* parent) {
  const CDevice* device = CurrentDevice();
  // False leaves the caller to take another route. True says only that the dialog ran, not that
  // settings were changed.
  if (!device || ProfileOf(device->GetKind()).parameterizeRoute != ParameterizeRoute::kBusSettings) return false;
  RunBusSettingsDialog(parent);
  return true;
}

void RunPpiBootOffCommand(QWidget* parent) {
  CPortChooserDlg chooser(parent);
  const int choice = chooser.exec();
  if (choice == kUsbChoice) {
    CPortInfo usb;
    usb.portKind = kPortUsb;
    // Without the cable driver's channel the port does not open: nothing happens.
    if (std::unique_ptr<CChannel> channel = CreateChannel(usb)) {
      UsbPpiBootOffResult result = UsbPpiBootOffResult::kNotOpened;
      {
        // The inner block ends the wait cursor before the result is shown; the same holds for the
        // serial run below.
        CWaitCursorScope wait;
        result = RunUsbPpiBootOff(*channel, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
      }
      ShowUsbPpiBootOffResult(result);
    }
    return;
  }
  if (choice < kFirstComChoice || choice > kLastComChoice) return;
  CPortInfo com;
  com.portKind = kPortCom;
  com.comIndex = choice - 1;
  std::unique_ptr<ISerialLine> line = CreateSerialLine(com);
  if (!line) return;
  SPpiBootOffReport report;
  {
    CWaitCursorScope wait;
    report = RunSerialPpiBootOff(*line);
  }
  ShowPpiBootOffReport(report);
}

}  // namespace tavix
