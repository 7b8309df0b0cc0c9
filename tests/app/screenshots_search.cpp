#include "tests/app/screenshots_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"

namespace tavix::screenshots {
namespace {

bool Grab(QWidget& window, const QString& folder, const QString& name) {
  QString path = QDir(folder).filePath(name + ".png");
  bool ok = window.grab().save(path);
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

// Takes one picture of the window in the middle of the burn.
class CPictureDuringBurn : public IPump {
 public:
  CPictureDuringBurn(QWidget& window, QString folder, QString name)
      : window_(window), folder_(std::move(folder)), name_(std::move(name)) {}
  void PumpMessages() override {
    QCoreApplication::processEvents();
    if (++pumps_ == kPictureAtPump) saved = Grab(window_, folder_, name_);
  }
  bool saved = false;

 private:
  static constexpr int kPictureAtPump = 40;
  QWidget& window_;
  QString folder_, name_;
  int pumps_ = 0;
};

}  // namespace

bool SaveSearchAndUpdate(const QString& folder, const QString& suffix) {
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
  const Cable cables[] = {{2, 0x105}, {1, 0x114}, {3, 0x121}, {4, 0x110}, {7, 0x100}};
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
    ports[static_cast<int>(ports.size()) * 2] = simulated.back()->DevicePath();
  }
  TheApp().SetSerialPorts(CSerialPortTable(ports, {}));
  TheApp().lan = TheApp().usb = 0;
  TheApp().serial = 1;

  bool ok = true;
  {
    CMainDlg window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.OnSearch();
    ok = QTest::qWaitFor([&] { return !window.Searching(); }, 60000);
    CDeviceListCtrl& list = window.DeviceList();
    int blue = -1;
    for (int row = 0; row < list.rowCount(); ++row) {
      if (list.DeviceOfRow(row) && list.DeviceOfRow(row)->IsUpdateable() && blue < 0) blue = row;
    }
    if (blue >= 0) list.selectRow(blue);
    QTest::qWait(200);
    ok = Grab(window, folder, "main_search_" + suffix) && ok;

    CPictureDuringBurn picture(window, folder, "main_update_" + suffix);
    TheApp().SetPump(&picture);
    window.OnUpdate();
    TheApp().SetPump(nullptr);
    ok = picture.saved && ok;
  }
  SetFirmwareDirectory("");
  TheApp().SetSerialPorts(CSerialPortTable());
  return ok;
}

}  // namespace tavix::screenshots
