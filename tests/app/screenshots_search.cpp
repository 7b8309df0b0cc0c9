// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/screenshots_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/text_progress_ctrl.h"
#include "core/tavix_app.h"
#include "core/ui.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"

namespace tavix::screenshots {
namespace {

// Answers every question with yes, so that "Update all" runs without a person.
class CYesSink : public IMessageSink {
 public:
  MsgResult Show(const MessageBoxRequest& request) override {
    // A yes/no question gets yes, while every other set of buttons gets OK.
    return request.buttons == MsgButtons::kYesNo ? MsgResult::kYes : MsgResult::kOk;
  }
};

// Takes the window as it stands, without showing, waiting or hiding, so a running search or burn
// is caught in the act; the caller must have shown it already.
bool Grab(QWidget& window, const QString& folder, const QString& name) {
  QString path = QDir(folder).filePath(name + ".png");
  bool ok = window.grab().save(path);
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

bool SaveSearchAndUpdate(const QString& folder, const QString& suffix) {
  // The folder is deleted when this function returns, so the burns that read from it have to end
  // before that.
  QTemporaryDir temp;
  fwgen::SFolderOptions firmware;
  firmware.outDir = temp.filePath("BS").toStdString();
  firmware.kinds = {{1, 0x114}, {2, 0x112}, {3, 0x121}, {4, 0x120}};
  std::string error;
  if (!fwgen::WriteFirmwareFolder(firmware, &error)) {
    std::fprintf(stderr, "firmware folder: %s\n", error.c_str());
    return false;
  }
  SetFirmwareDirectory(firmware.outDir + "/");

  struct Cable {
    int kind;
    unsigned version;
  };
  // Measured against the firmware above, kind 2 (1.05 against 1.12), kind 4 (1.10 against 1.20)
  // and the second kind 3 (1.15 against 1.21) are behind. One goes to the single update, which
  // leaves the two that the "Update all" picture waits for.
  const Cable cables[] = {{2, 0x105}, {1, 0x114}, {3, 0x121}, {4, 0x110}, {7, 0x100}, {3, 0x115}};
  std::vector<std::unique_ptr<sim::CSimCable>> simulated;
  std::map<int, std::string> ports;
  for (const Cable& c : cables) {
    sim::CableConfig config;
    config.kind = c.kind;
    config.version = c.version;
    simulated.push_back(std::make_unique<sim::CSimCable>(config));
    if (!simulated.back()->Start(&error)) {
      std::fprintf(stderr, "simulator: %s\n", error.c_str());
      return false;
    }
    // The size is read before the new entry exists, so the six cables get the keys 0, 2, 4, 6, 8
    // and 10, with a gap after each.
    ports[static_cast<int>(ports.size()) * 2] = simulated.back()->DevicePath();
  }
  TheApp().SetSerialPorts(CSerialPortTable(ports, {}));
  TheApp().lan = TheApp().usb = 0;
  TheApp().serial = 1;

  bool ok = true;
  {
    // The window has a scope of its own so that it is gone before the ports and the firmware
    // folder are reset below.
    CMainDlg window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.OnSearch();
    ok = QTest::qWaitFor([&] { return !window.Searching(); }, 60000);
    CDeviceListCtrl& list = window.DeviceList();
    int blue = -1;
    for (int row = 0; row < list.rowCount(); ++row) {
      // Keeps the first updateable row; later ones fail the test on blue.
      if (list.DeviceOfRow(row) && list.DeviceOfRow(row)->IsUpdateable() && blue < 0) blue = row;
    }
    if (blue >= 0) list.selectRow(blue);
    QTest::qWait(200);
    ok = Grab(window, folder, "main_search_" + suffix) && ok;

    // One picture in the middle of the burn, which runs on a thread of its own: once
    // the RAM loader is on its way.
    window.OnUpdate();
    (void)QTest::qWaitFor([&] { return window.ProgressBar().Model().Pos() > 0x1000; }, 120000);
    ok = Grab(window, folder, "main_update_" + suffix) && ok;
    // The wait stands before "&& ok" so that it runs even after a failed picture: the next search
    // must not start during the burn.
    ok = QTest::qWaitFor([&] { return !window.UpdateRunning(); }, 600000) && ok;

    // "Update all" over the rows still blue, once two of them have their bars going.
    CYesSink yes;
    // The sink lives on this block's stack, so it is taken out again before the block ends.
    TheApp().SetMessageSink(&yes);
    window.OnSearch();
    ok = QTest::qWaitFor([&] { return !window.Searching(); }, 60000) && ok;
    window.OnUpdateAll();
    (void)QTest::qWaitFor(
        [&] {
          // Counted afresh at each look: bars at 0.5, 0.3 and 0.1 give 2, which ends the wait.
          int going = 0;
          for (int row = 0; row < list.rowCount(); ++row) {
            const std::optional<CDeviceListCtrl::RowProgress> bar = list.RowProgressOf(row);
            going += bar && bar->running && bar->done > 0.2 ? 1 : 0;
          }
          return going >= 2;
        },
        120000);
    ok = Grab(window, folder, "main_update_all_" + suffix) && ok;
    ok = QTest::qWaitFor([&] { return !window.UpdateRunning(); }, 600000) && ok;
    TheApp().SetMessageSink(nullptr);
  }
  // Both settings refer to things that end with this call, and the program calls it once per
  // language.
  SetFirmwareDirectory("");
  TheApp().SetSerialPorts(CSerialPortTable());
  return ok;
}

}  // namespace tavix::screenshots
