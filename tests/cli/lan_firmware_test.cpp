// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli and the LAN adapters' firmware: `update --port IP:...` for kinds 5 and 6,
// and `emergency` against broken adapters, in namespace labs.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "sim/fwgen/fwgen.h"
#include "sim/lan/sim_lan_adapter.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/temp_dir.h"
#include "tests/support/netns.h"
#include "transport/ipv4.h"

namespace tavix::testing {
namespace {

// Gives each test a rig and a freshly generated firmware folder with version 0x172 for kinds 5 and
// 6, while its adapters start at 0x100. An update from "1.00" to "1.72" is therefore on offer
// until a test carries it out. Tests build their command lines with Args(), which points the
// program at that folder.
class CliLanFirmware : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgen::SFolderOptions options;
    options.outDir = rig.Dir().File("LAN-BS");
    options.kinds = {{5, 0x172}, {6, 0x172}};
    std::string error;
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test runs with
    // an empty folder name.
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    folder = options.outDir;
  }
  // The rig's settings with the folder of the LAN files.
  std::vector<std::string> Args(const std::vector<std::string>& args) const {
    // The options for the whole program come first and the command with its own arguments follows.
    // rig.Args() is not used here because the firmware folder has to be the one SetUp wrote.
    std::vector<std::string> all = {"--config", rig.SettingsPath(), "--firmware-dir", folder};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // Without a condition the adapter runs normally; the emergency tests pass the state in which it
  // is to start.
  static sim::LanAdapterConfig Adapter(int kind, sim::EmergencyCondition condition = sim::EmergencyCondition::kNone) {
    sim::LanAdapterConfig config;
    config.kind = kind;
    config.version = 0x100;
    config.emergency = condition;
    return config;
  }

  CCliRig rig;
  std::string folder;
};

TEST_F(CliLanFirmware, UpdateOverTheLanAndTheNextSearchListsTheNewVersion) {
  CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    auto plover = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(5));
    auto egret = StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(6));
    ASSERT_TRUE(plover && egret);
    // Device 1 is the adapter of kind 5 and device 2 that of kind 6, so the loop takes both kinds
    // through the same update.
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(k);
      const std::string address = ToText(lab.DeviceAddress(k));
      CliResult r = RunCli(Args({"--json", "update", "--port", "IP:" + address}));
      EXPECT_EQ(r.exitCode, 0) << r.err;
      std::optional<Json> result = ParseJson(r.out);
      ASSERT_TRUE(result.has_value()) << r.out;
      EXPECT_EQ(result->at("result"), "ok");
      EXPECT_EQ(result->at("from"), "1.00");
      EXPECT_EQ(result->at("to"), "1.72");
    }
    // Only the adapter of kind 6 is prepared before its update, and just once; kind 5 is updated
    // without that step.
    EXPECT_EQ(egret->Stats().preparations, 1);
    EXPECT_EQ(plover->Stats().preparations, 0);
    CliResult search = RunCli(Args({"--json", "search", "--lan"}));
    std::optional<Json> devices = ParseJson(search.out);
    ASSERT_TRUE(devices.has_value()) << search.out;
    ASSERT_EQ(devices->size(), 2u);
    for (const Json& device : *devices) {
      EXPECT_EQ(device.at("version"), "1.72");
      EXPECT_EQ(device.at("updateAvailable"), false);
    }

    // Up to date now: refused before anything is sent.
    CliResult again = RunCli(Args({"update", "--port", "IP:" + ToText(lab.DeviceAddress(1))}));
    // The same command succeeded in the loop above. The difference is that the adapter now has the
    // folder's version, which the message has to name.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.LastErrLine().find("1.72"), std::string::npos) << again.LastErrLine();
  });
}

// update --all over the LAN: the adapters one discovery finds are each a channel of
// their own, updated side by side, each with its row and its history line.
TEST_F(CliLanFirmware, UpdateAllTakesEveryAdapterTheSearchFinds) {
  CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    auto plover = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(5));
    auto egret = StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(6));
    ASSERT_TRUE(plover && egret);
    // A state folder of its own starts without a history, so the lines counted at the end come
    // from this run alone, and the history of the user who runs the tests stays untouched.
    CTempDir state;
    CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, Args({"--json", "update", "--all", "--lan", "--yes"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::optional<Json> rows = ParseJson(r.out);
    ASSERT_TRUE(rows.has_value()) << r.out;
    ASSERT_EQ(rows->size(), 2u) << r.out;
    std::set<std::string> paths;
    for (const Json& row : *rows) {
      EXPECT_EQ(row.at("result"), "ok") << row;
      EXPECT_EQ(row.at("from"), "1.00");
      EXPECT_EQ(row.at("to"), "1.72");
      paths.insert(row.at("path").get<std::string>());
    }
    // Comparing sets leaves the order of the rows open and still catches one adapter reported
    // twice: two rows with one path would make a set of one.
    EXPECT_EQ(paths, (std::set<std::string>{ToText(lab.DeviceAddress(1)), ToText(lab.DeviceAddress(2))}));
    // Asked of the adapters themselves, so a row that says "ok" has to be matched by a version
    // that really changed.
    EXPECT_EQ(plover->CurrentVersion(), 0x172u);
    EXPECT_EQ(egret->CurrentVersion(), 0x172u);
    EXPECT_EQ(egret->Stats().preparations, 1);
    std::istringstream history(ReadWholeFile(state.Path() + "/tavix/history.jsonl"));
    std::size_t lines = 0;
    for (std::string line; std::getline(history, line);) lines += line.empty() ? 0 : 1;
    EXPECT_EQ(lines, 2u);
  });
}

TEST_F(CliLanFirmware, EmergencyBringsABrokenAdapterBack) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, sim::EmergencyCondition::kErased));
    ASSERT_TRUE(adapter);
    // No answer to the question (stdin ends): cancelled, nothing sent.
    CliResult cancelled = RunCli(Args({"--json", "emergency", "--wait", "20"}));
    EXPECT_EQ(cancelled.exitCode, 1) << cancelled.err;
    EXPECT_EQ(cancelled.LastErrLine(), "tavix-cli: emergency: the emergency loader was cancelled; nothing was sent");
    // The adapter was waiting in the emergency state during the cancelled run, so 0 means that the
    // program held back and not that nobody was there to receive a block.
    EXPECT_EQ(adapter->Emergency().Stats().beginBlocks, 0);

    CliResult r = RunCli(Args({"--json", "emergency", "--yes", "--wait", "20"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::optional<Json> result = ParseJson(r.out);
    ASSERT_TRUE(result.has_value()) << r.out;
    EXPECT_EQ(result->at("result"), "ok");
    EXPECT_EQ(result->at("startOnly"), false);
    EXPECT_EQ(result->at("blocks"), 3904);
    EXPECT_NE(r.err.find("Emergency-loader successfull"), std::string::npos) << r.err;

    // An ordinary search finds the adapter again with the version of the fixture's folder, which
    // shows that it runs the firmware it was given.
    CliResult search = RunCli(Args({"--json", "search", "--lan"}));
    std::optional<Json> devices = ParseJson(search.out);
    ASSERT_TRUE(devices.has_value() && devices->size() == 1) << search.out;
    EXPECT_EQ(devices->at(0).at("version"), "1.72");

    // Nobody in the emergency state any more.
    CliResult nobody = RunCli(Args({"emergency", "--yes", "--wait", "2"}));
    EXPECT_EQ(nobody.exitCode, 3);
    EXPECT_EQ(nobody.LastErrLine(), "tavix-cli: emergency: no adapter in the emergency state answered within 2 s");
  });
}

TEST_F(CliLanFirmware, EmergencyStartOnlyAndAFailedTransfer) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    {
      auto stuck = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(5, sim::EmergencyCondition::kStuck));
      ASSERT_TRUE(stuck);
      // Neither --yes nor any input is given and the run still has to succeed: starting the
      // adapter without writing firmware needs no consent. The 0 blocks below confirm that none
      // was written.
      CliResult r = RunCli(Args({"--json", "emergency", "--start-only", "--wait", "20"}));
      EXPECT_EQ(r.exitCode, 0) << r.err;
      std::optional<Json> result = ParseJson(r.out);
      ASSERT_TRUE(result.has_value()) << r.out;
      EXPECT_EQ(result->at("startOnly"), true);
      EXPECT_EQ(result->at("blocks"), 0);
      EXPECT_FALSE(stuck->Emergency().InEmergency());
    }
    sim::LanAdapterConfig config = Adapter(5, sim::EmergencyCondition::kErased);
    // The block at 0x20000 is refused up to 1000 times, so that repeating it does not get it
    // through. The blocks before that address are taken, which makes the transfer fail midway and
    // not at its start.
    config.emergencyFaults.refuseBlockAt = 0x20000;
    config.emergencyFaults.refusals = 1000;
    auto refusing = StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(refusing);
    CliResult r = RunCli(Args({"--json", "emergency", "--yes", "--wait", "20"}));
    EXPECT_EQ(r.exitCode, 1);
    // One text for two checks: the last line of stderr, and the JSON error once the prefix is put
    // before it. The address is written with six digits, so 0x20000 appears as 0x020000.
    const std::string line =
        "tavix-cli: emergency: the emergency loader failed: a block of the firmware was not taken at address 0x020000";
    EXPECT_EQ(r.LastErrLine(), line);
    EXPECT_NE(r.err.find("Memory inconsistent"), std::string::npos) << r.err;
    std::optional<Json> result = ParseJson(r.out);
    ASSERT_TRUE(result.has_value()) << r.out;
    EXPECT_EQ(result->at("result"), "failed");
    EXPECT_EQ("tavix-cli: emergency: " + result->value("error", std::string()), line);
  });
}

}  // namespace
}  // namespace tavix::testing
