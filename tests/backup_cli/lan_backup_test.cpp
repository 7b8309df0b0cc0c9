// SPDX-License-Identifier: GPL-3.0-or-later
// A LAN adapter's network settings in backups and read-backs: tavix-cli in the PC's
// namespace of a lab, a simulated adapter in the device's namespace.
//
// Each lan set waits for the adapters' answers (a second of silence ends a round) and
// asks once more to read the settings back: a few seconds per command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "sim/fwgen/fwgen.h"
#include "sim/lan/sim_lan_adapter.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/temp_dir.h"
#include "transport/ipv4.h"

namespace tavix::testing {
namespace {

sim::LanAdapterConfig Adapter(int kind, const std::string& name) {
  sim::LanAdapterConfig config;
  config.kind = kind;
  config.name = name;
  config.nameFill = 0xFF;  // the bytes after the name come back as they were too
  config.gateway = {198, 18, 0, 254};
  return config;
}

// The paths of the "backup: PATH" lines.
std::vector<std::string> BackupPathsIn(const std::string& err) {
  std::vector<std::string> paths;
  std::istringstream lines(err);
  const std::string mark = "backup: ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(mark, 0) == 0) paths.push_back(line.substr(mark.size()));
  }
  return paths;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

const Json* PartNamed(const Json& backup, const std::string& name) {
  for (const Json& part : backup.at("parts")) {
    if (part.value("name", "") == name) return &part;
  }
  return nullptr;
}

bool SameSettings(const sim::AdapterNetState& a, const sim::AdapterNetState& b) {
  return a.address == b.address && a.mask == b.mask && a.gateway == b.gateway && a.dhcp == b.dhcp &&
         a.name == b.name;
}

// Name, gateway and address changed; the backup before holds the answer as the adapter
// gave it, the read-back finds the adapter at its new address by its hardware address,
// and the restore brings every setting back, the bytes after the name included.
TEST(CliLanBackup, ChangedSettingsAreRestoredAsTheyWere) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    CTempDir state;
    auto run = [&](const std::vector<std::string>& args) {
      return RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args(args));
    };
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "BEFORE"));
    ASSERT_TRUE(adapter);
    const sim::AdapterNetState before = adapter->Settings();
    const std::string mac = ToText(adapter->Facts().hardwareAddress);
    const std::string moved = ToText(lab.SilentAddress());

    CliResult set = run({"--json", "lan", "set", "--mac", mac, "--name", "AFTER", "--gateway", "198.18.0.253",
                         "--ip", moved});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(ParseJson(set.out).value_or(Json()).value("result", ""), "ok") << set.out;
    const sim::AdapterNetState after = adapter->Settings();
    EXPECT_EQ(sim::NameOf(after.name), "AFTER");
    EXPECT_EQ(ToText(after.address), moved);

    const std::vector<std::string> paths = BackupPathsIn(set.err);
    ASSERT_EQ(paths.size(), 1u) << set.err;
    struct stat st {};
    ASSERT_EQ(::stat(paths[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::optional<Json> backup = ParseJson(FileText(paths[0]));
    ASSERT_TRUE(backup) << paths[0];
    EXPECT_EQ(backup->value("kind", 0), 6);
    EXPECT_EQ(backup->value("port", ""), "IP:" + ToText(lab.DeviceAddress(1)));
    const Json* lan = PartNamed(*backup, "lan");
    ASSERT_NE(lan, nullptr) << backup->dump();
    EXPECT_EQ(lan->value("bytes", "").size(), 2 * 122u);
    EXPECT_EQ(lan->at("fields").value("name", ""), "BEFORE");
    EXPECT_EQ(lan->at("fields").value("ip", ""), ToText(lab.DeviceAddress(1)));
    EXPECT_EQ(lan->at("fields").value("gateway", ""), "198.18.0.254");
    EXPECT_EQ(lan->at("fields").value("mac", ""), mac);

    // The adapter now answers with its new address: that is where the terminal finds it.
    CliResult restore = run({"--json", "backup", "restore", "--port", "IP:" + moved, paths[0]});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    std::optional<Json> result = ParseJson(restore.out);
    ASSERT_TRUE(result) << restore.out;
    EXPECT_EQ(result->value("result", ""), "ok");
    EXPECT_EQ(result->at("restored"), Json::array({"lan"}));
    EXPECT_TRUE(SameSettings(adapter->Settings(), before)) << sim::NameOf(adapter->Settings().name);
    // What the restore wrote over was backed up as well.
    EXPECT_EQ(BackupPathsIn(restore.err).size(), 1u) << restore.err;
  });
}

// A backup that cannot be written stops lan set and the factory reset before the
// adapter hears anything but the question; --no-backup goes on without one.
TEST(CliLanBackup, NoBackupNothingSent) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    CTempDir state;
    const std::string notAFolder = state.Path() + "/file";
    std::ofstream(notAFolder) << "x";
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "KEPT"));
    ASSERT_TRUE(adapter);
    const std::string mac = ToText(adapter->Facts().hardwareAddress);
    const sim::AdapterNetState before = adapter->Settings();

    const std::vector<std::vector<std::string>> commands = {
        {"lan", "set", "--mac", mac, "--name", "CHANGED"},
        {"lan", "factory-reset", "--yes"},
    };
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(command[1]);
      std::vector<std::string> args = {"--json"};
      args.insert(args.end(), command.begin(), command.end());
      CliResult r = RunCliWith({{"XDG_STATE_HOME", notAFolder}}, rig.Args(args));
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_EQ(ParseJson(r.out).value_or(Json()).value("result", ""), "failed") << r.out;
      EXPECT_NE(r.LastErrLine().find("nothing was sent. To go on without one, add --no-backup"), std::string::npos)
          << r.err;
      const sim::LanAdapterStats stats = adapter->Stats();
      EXPECT_EQ(stats.settingsTaken + stats.requestsIgnored + stats.factoryResets + stats.strayDatagrams, 0);
      EXPECT_TRUE(SameSettings(adapter->Settings(), before));
    }

    CliResult without = RunCliWith({{"XDG_STATE_HOME", notAFolder}},
                                   rig.Args({"lan", "set", "--mac", mac, "--name", "CHANGED", "--no-backup"}));
    EXPECT_EQ(without.exitCode, 0) << without.err;
    EXPECT_EQ(sim::NameOf(adapter->Settings().name), "CHANGED");
  });
}

// An adapter that takes the addresses of a request but keeps its old name: the
// read-back names the field, the command fails. Three unconfirmed attempts take some
// seconds.
TEST(CliLanBackup, ASettingTheAdapterDidNotStoreIsNamed) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    sim::LanAdapterConfig config = Adapter(6, "STUCK");
    config.keepName = true;
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    const std::string mac = ToText(adapter->Facts().hardwareAddress);

    CliResult r = RunCli(rig.Args({"--json", "lan", "set", "--mac", mac, "--name", "NEW", "--gateway", "198.18.0.1"}));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::optional<Json> result = ParseJson(r.out);
    ASSERT_TRUE(result) << r.out;
    EXPECT_EQ(result->value("result", ""), "failed");
    const std::string differs = "the adapter " + mac + " did not take the LAN settings as sent; differing: name";
    EXPECT_NE(result->value("error", "").find(differs), std::string::npos) << r.out;
    EXPECT_NE(r.LastErrLine().find(differs), std::string::npos) << r.err;
    // The gateway was taken: only the name is named.
    EXPECT_EQ(adapter->Settings().gateway, (sim::lan_wire::Address{198, 18, 0, 1}));
    EXPECT_EQ(result->value("error", "").find("gateway"), std::string::npos) << r.out;
  });
}

// An update with factory defaults of a LAN adapter backs up its bus settings and its
// network settings with it; that backup brings settings changed since then back. The
// update over the LAN takes some seconds.
TEST(CliLanBackup, AnUpdateWithFactoryDefaultsBacksUpTheNetworkSettings) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    fwgen::SFolderOptions options;
    options.outDir = rig.Dir().File("LAN-BS");
    options.kinds = {{5, 0x172}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    CTempDir state;
    auto run = [&](const std::vector<std::string>& args) {
      std::vector<std::string> all = {"--config", rig.SettingsPath(), "--firmware-dir", options.outDir};
      all.insert(all.end(), args.begin(), args.end());
      return RunCliWith({{"XDG_STATE_HOME", state.Path()}}, all);
    };
    const sim::LanAdapterConfig config = Adapter(5, "PLOVER-1");
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    const sim::AdapterNetState before = adapter->Settings();
    const std::string port = "IP:" + ToText(lab.DeviceAddress(1));

    CliResult update = run({"--json", "update", "--port", port, "--mode", "4", "--yes"});
    ASSERT_EQ(update.exitCode, 0) << update.err;
    const std::vector<std::string> paths = BackupPathsIn(update.err);
    ASSERT_EQ(paths.size(), 1u) << update.err;
    std::optional<Json> backup = ParseJson(FileText(paths[0]));
    ASSERT_TRUE(backup) << paths[0];
    EXPECT_NE(PartNamed(*backup, "bus"), nullptr) << backup->dump();
    const Json* lan = PartNamed(*backup, "lan");
    ASSERT_NE(lan, nullptr) << backup->dump();
    EXPECT_EQ(lan->at("fields").value("name", ""), "PLOVER-1");
    EXPECT_EQ(backup->at("parts").back().value("name", ""), "lan") << "written back last";

    CliResult set = run({"lan", "set", "--mac", ToText(adapter->Facts().hardwareAddress), "--no-backup", "--name",
                         "CHANGED", "--gateway", "198.18.0.1"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    ASSERT_FALSE(SameSettings(adapter->Settings(), before));

    CliResult restore = run({"--json", "backup", "restore", "--port", port, "--no-backup", paths[0]});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    std::optional<Json> result = ParseJson(restore.out);
    ASSERT_TRUE(result) << restore.out;
    EXPECT_EQ(result->at("restored"), Json::array({"bus", "lan"})) << restore.out;
    EXPECT_TRUE(SameSettings(adapter->Settings(), before)) << sim::NameOf(adapter->Settings().name);
  });
}

}  // namespace
}  // namespace tavix::testing
