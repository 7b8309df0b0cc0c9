// SPDX-License-Identifier: GPL-3.0-or-later
// A search over the serial transport against simulated cables.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include "cable/device_list.h"
#include "cable/search.h"
#include "core/tavix_app.h"
#include "sim/sim_cable.h"
#include "firmware/firmware_catalogue.h"

namespace tavix {
namespace {

TEST(Search, ProbesEveryCandidateAndListsWhatAnswers) {
  TheApp().ResetForTests();
  std::vector<std::unique_ptr<sim::CSimCable>> cables;
  std::map<int, std::string> ports;
  for (int kind : {1, 2, 3}) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = 0x100 + static_cast<unsigned>(kind);
    cables.push_back(std::make_unique<sim::CSimCable>(config));
    std::string error;
    ASSERT_TRUE(cables.back()->Start(&error)) << error;
    ports[static_cast<int>(cables.size()) - 1] = cables.back()->DevicePath();
  }
  cables[2]->Faults().SetSilent(true);  // a port where nothing answers
  ports[5] = "/dev/tavix-no-such-port";
  TheApp().SetSerialPorts(CSerialPortTable(ports, {}));

  SearchTransports transports;
  EXPECT_TRUE(BuildCandidateList(transports).IsEmpty());
  transports.serial = true;
  CChannelList candidates = BuildCandidateList(transports);
  ASSERT_EQ(candidates.GetCount(), 3u) << "the missing port is no candidate";
  for (const auto& c : candidates) EXPECT_FALSE(c->IsOpen());

  CDeviceListModel list(NewFirmwareCatalogue());
  std::atomic<int> steps{0}, finished{0};
  {
    CSearchRun run;
    run.Start(candidates, list, {[&] { ++steps; }, [&] { ++finished; }, {}});
    candidates.RemoveAll();
    run.Wait();
    EXPECT_FALSE(run.Running());
  }
  EXPECT_EQ(steps.load(), 6);
  EXPECT_EQ(finished.load(), 3);
  ASSERT_EQ(list.Count(), 2u);
  std::set<int> kinds;
  for (std::size_t i = 0; i < list.Count(); ++i) kinds.insert(list.DeviceAt(i)->GetKind());
  EXPECT_EQ(kinds, (std::set<int>{1, 2}));
  TheApp().ResetForTests();
}

}  // namespace
}  // namespace tavix
