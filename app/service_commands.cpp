#include "app/service_commands.h"

#include <chrono>
#include <thread>

#include "app/bus_settings_dlg.h"
#include "app/port_chooser_dlg.h"
#include "app/tuning_dlg.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "cable/ppi_boot_off.h"
#include "core/tavix_app.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "session/local_subnet_check.h"
#include "session/ppi_boot_off_command.h"
#include "session/service_commands.h"

namespace tavix {
namespace {

// The port chooser's results: 0 USB, n for COMn.
constexpr int kUsbChoice = 0;
constexpr int kFirstComChoice = 1;
constexpr int kLastComChoice = 256;

}  // namespace

void RunFactoryDefaultsCommand() {
  if (const CDevice* device = CurrentDevice()) LoadFactoryDefaults(*device, true);
}

void RunTuningCommand(QWidget* parent) {
  const CDevice* device = CurrentDevice();
  if (!device) return;
  CTuningDlg dialog(device, parent);
  if (!ConfirmLocalSubnet(*device)) return;
  dialog.Load();
  dialog.exec();
}

bool RunBusSettingsForKind(QWidget* parent) {
  const CDevice* device = CurrentDevice();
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
