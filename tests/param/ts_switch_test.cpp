// SPDX-License-Identifier: GPL-3.0-or-later
// The TeleService function switch against simulated cables: the state the query
// reads, the switch with its restart and wait, and the kind-1 cable's late answer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "session/ts_switch_commands.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using testing::ServiceRig;

class TsSwitch : public ServiceRig {
 protected:
  sim::CSimCable& Start(int kind, std::uint8_t state, int replyRepeats = 0) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = kind == 1 ? 0x205 : 0x105;
    sim::FunctionRecord record{};
    record.fill(0xFF);
    record[0] = state;
    config.functionParameters = record;
    config.replyRepeats = replyRepeats;
    return StartCable(config);
  }
  const CPortInfo& Port() { return Device().Record().port; }
  // The restart frame went out: the cable restarts into its loader once it has it.
  static bool Restarted(const sim::CSimCable& adapter) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (adapter.Stats().restarts == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return adapter.Stats().restarts == 1;
  }
  std::vector<int> pauses;
  std::function<void(int)> Recorder() {
    return [this](int ms) { pauses.push_back(ms); };
  }
};

TEST_F(TsSwitch, TheQueryReadsTheStateByte) {
  struct Case {
    std::uint8_t state;
    std::optional<bool> on;
  };
  const Case cases[] = {{0xAA, true}, {0x55, false}, {0xFF, false}, {0x12, std::nullopt}};
  for (const Case& c : cases) {
    Start(2, c.state);
    EXPECT_EQ(QueryTsFunction(Port()), c.on) << int{c.state};
    cable->Stop();
  }
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TsSwitch, AQueryWithoutAnswerSaysSo) {
  Start(1, 0xAA);
  cable->Faults().DropNextReplies(1);
  EXPECT_EQ(QueryTsFunction(Port()), std::nullopt);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Fehler beim Auswahlabfrage empfangen"});
}

TEST_F(TsSwitch, SwitchingRestartsTheCableAndWaits) {
  sim::CSimCable& adapter = Start(2, 0x55);
  EXPECT_TRUE(SwitchTsFunction(Port(), 2, false, Recorder()));
  EXPECT_EQ(adapter.Service().functions[0], 0xAA);
  EXPECT_EQ(pauses, std::vector<int>{4000});
  EXPECT_TRUE(Restarted(adapter));
  // Back in its firmware it reports the new state; switching off again.
  ASSERT_TRUE(adapter.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(10)));
  EXPECT_EQ(QueryTsFunction(Port()), true);
  EXPECT_FALSE(SwitchTsFunction(Port(), 2, true, Recorder()));
  EXPECT_EQ(adapter.Service().functions[0], 0x55);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TsSwitch, AKind1CablesAnswerCountsOnTheEighthReceive) {
  // Seven answers arrive damaged and are refused; the cable sends the eighth whole.
  sim::CSimCable& adapter = Start(1, 0xFF, 7);
  adapter.Faults().CorruptNextBlockChecks(7);
  EXPECT_TRUE(SwitchTsFunction(Port(), 1, false, Recorder()));
  EXPECT_EQ(adapter.Stats().repliesRefused, 7);
  EXPECT_EQ(adapter.Service().functions[0], 0xAA);
  EXPECT_EQ(pauses, std::vector<int>{4000});
  EXPECT_TRUE(Restarted(adapter));
}

TEST_F(TsSwitch, OtherKindsTakeOneReceiveOnly) {
  sim::CSimCable& adapter = Start(2, 0x55, 7);
  adapter.Faults().CorruptNextBlockChecks(7);
  // The cable switched, but the program never heard it: it keeps the old state and
  // sends no restart.
  EXPECT_FALSE(SwitchTsFunction(Port(), 2, false, Recorder()));
  EXPECT_EQ(adapter.Stats().restarts, 0);
  EXPECT_TRUE(pauses.empty());
}

}  // namespace
}  // namespace tavix
