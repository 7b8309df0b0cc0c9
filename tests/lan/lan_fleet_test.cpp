// SPDX-License-Identifier: GPL-3.0-or-later
// LAN adapters of a fleet updated side by side by one update run, against simulated
// adapters in a namespace lab: their datagram stages on the PC's one port 292 overlap,
// each channel hears only its own adapter, and an adapter that fails mid-update
// disturbs no other. The program's pauses are skipped; the failing adapter's read
// time-outs (three attempts of 2 s) make the test take about ten seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "cable/device.h"
#include "core/tavix_app.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "lan/lan_layout.h"
#include "session/update_run.h"
#include "session/update_history.h"
#include "sim/fwgen/fwgen.h"
#include "tests/lan/lan_lab.h"
#include "tests/net/datagram_probe.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

constexpr unsigned kOldVersion = 0x100;
constexpr std::uint32_t kNewVersion = 0x172;

class LanFleet : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    fwgen::SFolderOptions options;
    options.outDir = dir_.File("BS");
    options.kinds = {{5, kNewVersion}, {6, kNewVersion}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
    SetUpdateHistoryPath(dir_.File("history.jsonl"));
  }
  void TearDown() override {
    SetUpdateHistoryPath({});
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  testing::CTempDir dir_;
};

// The devices a search lists for the adapters that answer, in the order of addresses;
// their answers kept as a search keeps them.
std::vector<std::unique_ptr<CDevice>> ListAdapters(const std::vector<Ipv4Address>& addresses) {
  std::vector<LanAnswer> answers;
  QueryLanAnswers(&answers);
  for (const LanAnswer& answer : answers) SharedLanAnswers().Add(answer);
  std::vector<std::unique_ptr<CDevice>> devices;
  for (const Ipv4Address& address : addresses) {
    for (const LanAnswer& answer : answers) {
      if (AnswerIpAddress(answer) != address) continue;
      const SDeviceIdentity found = TakeLanAnswer(answer, LanCandidatePort());
      devices.push_back(std::make_unique<CDevice>(found, CFirmwareCatalogue().OfferFor(found.firmwareKind)));
      devices.back()->Link().SetPauseFunction([](int) {});
      break;
    }
  }
  return devices;
}

const CLanChannel* LanChannelOf(CDevice& device) {
  return dynamic_cast<const CLanChannel*>(device.Link().Channel());
}

TEST_F(LanFleet, AdaptersRunSideBySideAndOneFailingDisturbsNoOther) {
  constexpr int kAdapters = 3;
  constexpr int kFailing = 2;  // index of the adapter that loses power mid-update
  testing::CNetnsLab lab(kAdapters);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    testing::CMessageRecorder recorder;
    TheApp().SetMessageSink(&recorder);
    std::vector<std::unique_ptr<sim::CSimLanAdapter>> adapters;
    std::vector<Ipv4Address> addresses;
    for (int k = 0; k < kAdapters; ++k) {
      sim::LanAdapterConfig config;
      config.kind = k == 1 ? 6 : 5;
      config.version = kOldVersion;
      if (k == kFailing) config.faults.powerLossAtBlock = 40;
      adapters.push_back(testing::StartAdapterIn(lab.Device(k + 1), lab.Pc(), config));
      ASSERT_TRUE(adapters.back());
      addresses.push_back(lab.DeviceAddress(k + 1));
    }
    std::vector<std::unique_ptr<CDevice>> devices = ListAdapters(addresses);
    ASSERT_EQ(devices.size(), static_cast<std::size_t>(kAdapters));
    std::vector<CDevice*> rows;
    for (auto& device : devices) rows.push_back(device.get());
    std::vector<FleetItem> plan = PlanFleetUpdate(rows, kUpdatePlain);
    ASSERT_EQ(FleetUpdateCount(plan), static_cast<std::size_t>(kAdapters));

    // When the first device ends, every adapter must already have taken datagrams of
    // its flash stage: the stages on the one PC port overlap.
    std::mutex mutex;
    bool firstSeen = false;
    int inDatagramStageAtFirstEnd = 0;
    std::vector<std::unique_ptr<testing::CProgressRecorder>> bars;
    for (std::size_t i = 0; i < plan.size(); ++i) bars.push_back(std::make_unique<testing::CProgressRecorder>());
    std::map<const CDevice*, std::size_t> indexOf;
    for (std::size_t i = 0; i < plan.size(); ++i) indexOf[plan[i].device] = i;
    CUpdateRun::Options options;
    options.jobs = 0;
    options.barOf = [&](const FleetItem& item) -> IProgressDisplay& { return *bars[indexOf.at(item.device)]; };
    CUpdateRun::Events events;
    events.deviceFinished = [&](FleetItem&) {
      std::lock_guard lock(mutex);
      if (firstSeen) return;
      firstSeen = true;
      for (const auto& adapter : adapters) inDatagramStageAtFirstEnd += adapter->Stats().commandDatagrams > 0 ? 1 : 0;
    };
    events.allDone = [&plan](std::vector<FleetItem>& items) { plan = items; };
    {
      CUpdateRun run(plan, kUpdatePlain, std::move(options), std::move(events));
      run.RunHere();
    }
    EXPECT_EQ(inDatagramStageAtFirstEnd, kAdapters);

    for (int k = 0; k < kAdapters; ++k) {
      SCOPED_TRACE("adapter " + std::to_string(k + 1));
      const sim::LanAdapterStats stats = adapters[k]->Stats();
      const CLanChannel* channel = LanChannelOf(*plan[k].device);
      ASSERT_NE(channel, nullptr);
      const std::size_t sent = static_cast<std::size_t>(stats.loaderDatagrams + stats.answerDatagrams);
      if (k == kFailing) {
        EXPECT_EQ(plan[k].result, FleetResult::kFailed);
        EXPECT_LE(channel->DatagramsHeard(), sent) << "it heard nothing of the others";
        continue;
      }
      EXPECT_EQ(plan[k].result, FleetResult::kOk);
      EXPECT_GT(stats.commandDatagrams, 100) << "the flash went over datagrams";
      EXPECT_EQ(adapters[k]->CurrentVersion(), kNewVersion);
      // Each answer the adapter sent reached its own channel, and no other datagram did.
      EXPECT_EQ(channel->DatagramsHeard(), sent);
    }
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

// A second channel for an adapter whose channel holds its share of port 292 cannot
// open on datagrams, as when each held a socket of its own; another adapter's can.
TEST_F(LanFleet, OneShareOfThePortPerAdapter) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    auto channelFor = [](const Ipv4Address& address) {
      auto channel = std::make_unique<CLanChannel>();
      CPortInfo port = LanCandidatePort();
      port.ipAddress = address;
      channel->SetPortInfo(port);
      channel->SetLoaderMode(1);
      return channel;
    };
    auto first = channelFor(lab.DeviceAddress(1));
    auto again = channelFor(lab.DeviceAddress(1));
    auto other = channelFor(lab.DeviceAddress(2));
    ASSERT_TRUE(first->Open());
    EXPECT_FALSE(again->Open()) << "the adapter's share is taken";
    EXPECT_TRUE(other->Open());
    first->Close();
    EXPECT_TRUE(again->Open()) << "given back by Close";
  });
}

// A search's discovery while an adapter's update is in its datagram stage: the answers
// (from the adapters' service port) reach the discovery, the adapter's datagrams its
// channel.
TEST_F(LanFleet, TheDiscoveryRunsBesideAnAdapterInItsDatagramStage) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    std::vector<std::unique_ptr<sim::CSimLanAdapter>> adapters;
    for (int k = 1; k <= 2; ++k) {
      adapters.push_back(testing::StartAdapterIn(lab.Device(k), lab.Pc(), sim::LanAdapterConfig{}));
      ASSERT_TRUE(adapters.back());
    }
    CLanChannel channel;
    CPortInfo port = LanCandidatePort();
    port.ipAddress = lab.DeviceAddress(1);
    channel.SetPortInfo(port);
    channel.SetLoaderMode(1);
    ASSERT_TRUE(channel.Open());
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    ASSERT_TRUE(testing::SendDatagram(5000, lab.PcAddress(), lan::kDatagramPort, {'X'}));
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));

    std::vector<LanAnswer> answers;
    ASSERT_TRUE(QueryLanAnswers(&answers)) << "the discovery shares port 292";
    std::vector<Ipv4Address> found;
    for (const LanAnswer& answer : answers) found.push_back(AnswerIpAddress(answer));
    std::sort(found.begin(), found.end());
    std::vector<Ipv4Address> expected = {lab.DeviceAddress(1), lab.DeviceAddress(2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << "every adapter answered once";

    channel.SetTimeouts(2000);
    std::uint8_t b = 0;
    ASSERT_EQ(channel.ReadByte(&b), 1);
    EXPECT_EQ(b, 'X') << "the adapter's datagram waited for its channel";
    EXPECT_EQ(channel.DatagramsHeard(), 1u) << "and no answer of the discovery went to it";
  });
}

}  // namespace
}  // namespace tavix
