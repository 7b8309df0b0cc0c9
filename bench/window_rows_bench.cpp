// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with 250 rows: how long it takes to open, to take 250 devices that
// probe threads hand over at once, to sort the table by a column and to scroll through
// it row by row (the longest single step is what a user would see as a stall), and the
// program's peak memory. Everything is painted, offscreen. Prints figures; a slow
// machine never makes it fail.
//
// The window's emergency listener broadcasts as soon as it opens, so the benchmark runs
// only inside a private network namespace:
//
//   scripts/in-private-netns.sh build/dev/bench/bench_window_rows [--rows N]
#include <sys/resource.h>
#include <net/if.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "session/program_parts.h"
#include "sim/fwgen/fwgen.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr long kMemoryGoalMiB = 100;
constexpr double kStallMs = 100;  // a step longer than this is seen as a stall
constexpr int kSerialKinds[] = {1, 2, 3, 4, 7, 8};
constexpr int kLanKinds[] = {5, 6};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Whether loopback is the only network interface here, as in the namespace that
// scripts/in-private-netns.sh makes: nothing the window sends can leave the machine.
bool OnlyLoopback() {
  struct if_nameindex* interfaces = ::if_nameindex();
  if (interfaces == nullptr) return false;
  bool onlyLoopback = true;
  for (const struct if_nameindex* i = interfaces; i->if_index != 0; ++i) {
    if (std::strcmp(i->if_name, "lo") != 0) onlyLoopback = false;
  }
  ::if_freenameindex(interfaces);
  return onlyLoopback;
}

// A device as its probe hands it over: every third a LAN adapter, the others cables
// on their own COM port; versions spread so that some rows are offered firmware.
SDeviceIdentity Found(int i) {
  SDeviceIdentity found;
  CDeviceRecord& record = found.record;
  if (i % 3 == 2) {
    record.kind = kLanKinds[i % 2];
    record.port.portKind = kPortLan;
    record.port.ipAddress = {198, 18, static_cast<std::uint8_t>(1 + i / 250), static_cast<std::uint8_t>(1 + i % 250)};
    record.port.macAddress = {0x02, 0, 0, 1, static_cast<std::uint8_t>(i / 256), static_cast<std::uint8_t>(i % 256)};
    record.name = "ADAPTER" + std::to_string(i);
  } else {
    record.kind = kSerialKinds[i % 6];
    record.port.portKind = kPortCom;
    record.port.comIndex = i;
  }
  record.version = 0x100 + static_cast<std::uint32_t>(i % 40);
  found.firmwareKind = record.kind;
  return found;
}

void PaintNow(QWidget& window) {
  window.repaint();
  QCoreApplication::processEvents();
}

int Run(int rows) {
  Clock::time_point start = Clock::now();
  auto owned = std::make_unique<CMainDlg>();
  CMainDlg& window = *owned;
  window.show();
  PaintNow(window);
  const double openMs = Ms(Clock::now() - start);
  const long afterOpenKiB = PeakRssKiB();

  CDeviceListCtrl& list = window.DeviceList();
  // The probes of a search hand their devices over from their own threads, all at once.
  start = Clock::now();
  {
    std::vector<std::thread> probes;
    for (int i = 0; i < rows; ++i) probes.emplace_back([&list, i] { list.AddDevice(Found(i)); });
    for (std::thread& probe : probes) probe.join();
  }
  while (list.rowCount() < rows && Ms(Clock::now() - start) < 30000) QCoreApplication::processEvents();
  PaintNow(window);
  const double fillMs = Ms(Clock::now() - start);
  if (list.rowCount() != rows) {
    std::printf("bench_window_rows: %d of %d rows arrived\n", list.rowCount(), rows);
    return 1;
  }

  // The window keeps the rows in the order they came; sorting by a column is the
  // table's own work over the same rows, painted.
  double slowestSortMs = 0;
  for (int column = 1; column < CDeviceListCtrl::kColumnCount; ++column) {
    start = Clock::now();
    list.sortItems(column);
    PaintNow(window);
    slowestSortMs = std::max(slowestSortMs, Ms(Clock::now() - start));
  }

  QScrollBar* bar = list.verticalScrollBar();
  bar->setValue(bar->minimum());
  PaintNow(window);
  double slowestStepMs = 0;
  int steps = 0;
  start = Clock::now();
  while (bar->value() < bar->maximum()) {
    const Clock::time_point step = Clock::now();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    PaintNow(window);
    slowestStepMs = std::max(slowestStepMs, Ms(Clock::now() - step));
    ++steps;
  }
  const double scrollMs = Ms(Clock::now() - start);
  const long peakKiB = PeakRssKiB();

  double load[1] = {0};
  ::getloadavg(load, 1);
  std::printf("main window with %d rows, offscreen, load average %.1f\n", rows, load[0]);
  std::printf("  open (made, shown, painted) %8.1f ms\n", openMs);
  std::printf("  %d rows from %d threads    %8.1f ms until all are shown and painted\n", rows, rows, fillMs);
  std::printf("  sort by a column, slowest   %8.1f ms (each of %d columns, painted)\n", slowestSortMs,
              CDeviceListCtrl::kColumnCount - 1);
  std::printf("  scroll top to bottom        %8.1f ms in %d steps, slowest step %.1f ms\n", scrollMs, steps,
              slowestStepMs);
  std::printf("  stall goal: no single step over %.0f ms: open %s, sort %s, scroll %s\n", kStallMs,
              openMs < kStallMs ? "meets" : "misses", slowestSortMs < kStallMs ? "meets" : "misses",
              slowestStepMs < kStallMs ? "meets" : "misses");
  std::printf("  peak memory                 %8.1f MiB (%.1f MiB after opening; goal < %ld MiB: %s)\n",
              static_cast<double>(peakKiB) / 1024, static_cast<double>(afterOpenKiB) / 1024, kMemoryGoalMiB,
              peakKiB < kMemoryGoalMiB * 1024 ? "meets" : "misses");
  return 0;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  int rows = 250;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
      rows = std::clamp(std::atoi(argv[++i]), 1, 4000);
    } else {
      std::fprintf(stderr, "usage: scripts/in-private-netns.sh bench_window_rows [--rows N]\n");
      return 2;
    }
  }
  if (!tavix::OnlyLoopback()) {
    std::fprintf(stderr,
                 "bench_window_rows: the window broadcasts as it opens; run it in a private network namespace "
                 "with nothing but loopback: scripts/in-private-netns.sh %s\n",
                 argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  tavix::RegisterProgramParts();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tavix-bench-window-" + std::to_string(::getpid()));
  tavix::fwgen::SFolderOptions options;
  options.outDir = (dir / "BS").string();
  std::string error;
  if (!tavix::fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("bench_window_rows: cannot write the firmware folder: %s\n", error.c_str());
    return 1;
  }
  tavix::SetFirmwareDirectory(options.outDir);
  const int rc = tavix::Run(rows);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return rc;
}
