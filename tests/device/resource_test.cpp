// SPDX-License-Identifier: GPL-3.0-or-later
// A program that identifies devices for a long time (the desktop program searches as
// often as the user asks, a script may call the same core in a loop) must not grow:
// every identification gives back the descriptors and threads it took.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "cable/device_list.h"
#include "cable/search.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "tests/support/temp_dir.h"
#include "firmware/firmware_catalogue.h"

namespace tavix {
namespace {

struct SResources {
  std::size_t descriptors = 0;
  std::size_t threads = 0;
  bool operator==(const SResources&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SResources& r) {
  return out << r.descriptors << " descriptors, " << r.threads << " threads";
}

std::size_t EntriesOf(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

SResources InUse() { return {EntriesOf("/proc/self/fd"), EntriesOf("/proc/self/task")}; }

// A joined thread may still be listed for a moment while the kernel takes it down;
// waits until the process is back at `before` or a generous limit has passed.
SResources SettledAt(const SResources& before) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  SResources now = InUse();
  while (!(now == before) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = InUse();
  }
  return now;
}

TEST(Resources, ManyIdentificationsLeaveNoDescriptorAndNoThreadBehind) {
  constexpr int kSearches = 250;  // two cables each: 500 identifications
  TheApp().ResetForTests();
  testing::CTempDir dir;
  fwgen::SFolderOptions options;
  options.outDir = dir.File("BS");
  options.kinds = {{2, 0x110}, {3, 0x105}};
  std::string error;
  ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
  SetFirmwareDirectory(options.outDir);
  // Unpaced: each answer goes out as fast as the pseudo-terminal takes it.
  std::vector<std::unique_ptr<sim::CSimCable>> cables;
  std::map<int, std::string> ports;
  for (auto [kind, version] : {std::pair{2, 0x105u}, std::pair{3, 0x103u}}) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = version;
    cables.push_back(std::make_unique<sim::CSimCable>(config));
    ASSERT_TRUE(cables.back()->Start(&error)) << error;
    ports[static_cast<int>(ports.size())] = cables.back()->DevicePath();
  }
  TheApp().SetSerialPorts(CSerialPortTable(ports, {}));

  // One search over the serial ports: the candidates, a probe thread for each that
  // identifies its cable, the firmware looked up and a row made, as the list keeps it.
  SearchTransports serial;
  serial.serial = true;
  auto searchOnce = [&serial] {
    CDeviceListModel list(NewFirmwareCatalogue());
    CSearchRun run;
    run.Start(BuildCandidateList(serial), list, {});
    run.Wait();
    std::set<std::string> found;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      CDevice& row = *list.DeviceAt(i);
      found.insert(row.GetVersionText() + " -> " + row.GetAvailableVersionText());
    }
    return found == std::set<std::string>{"1.05 -> 1.10", "1.03 -> 1.05"};
  };
  // What the program sets up once on first use is no leak: the count starts after it.
  ASSERT_TRUE(searchOnce());
  const SResources before = InUse();

  int complete = 0;
  for (int i = 0; i < kSearches; ++i) complete += searchOnce() ? 1 : 0;
  EXPECT_EQ(complete, kSearches) << "searches that found both cables as they are";
  EXPECT_EQ(SettledAt(before), before);

  cables.clear();
  SetFirmwareDirectory("");
  TheApp().ResetForTests();
}

}  // namespace
}  // namespace tavix
