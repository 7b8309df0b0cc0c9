// SPDX-License-Identifier: GPL-3.0-or-later
// Saves confirmed by reading them back, and backups before every write of a device's
// settings: tavix-cli against a simulated TeleService adapter with a GSM modem.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

constexpr std::uint8_t kGsmArea = 0x7E;
constexpr std::size_t kDataBlock = 98;
constexpr std::uint8_t kAreaCodes[] = {0x02, 0x04, 0x06, 0x08, 0x7C, 0x7E};

// A TeleService adapter with a GSM modem, one version behind the firmware folder.
sim::CableConfig GsmAdapter() {
  sim::CableConfig config = sim::CableOf(4, 0x105);
  config.modem = sim::ModemType::Gsm;
  return config;
}

std::map<std::uint8_t, std::vector<std::uint8_t>> AllAreas(const sim::CSimCable& cable) {
  std::map<std::uint8_t, std::vector<std::uint8_t>> areas;
  for (std::uint8_t code : kAreaCodes) areas[code] = cable.AreaPayload(code);
  return areas;
}

int Saves(const sim::CSimCable& cable) {
  int saves = 0;
  for (const auto& [code, count] : cable.Areas().saves) saves += count;
  return saves;
}

// The path of the backup the command wrote, from its "backup: PATH" line.
std::string BackupPathIn(const std::string& err) {
  const std::string mark = "backup: ";
  const std::size_t at = err.find(mark);
  if (at == std::string::npos) return {};
  const std::size_t end = err.find('\n', at);
  return err.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(CliReadBack, ASaveIsConfirmedByWhatTheAdapterGivesBack) {
  struct Case {
    const char* name;
    std::string word;
    int forgottenSaves;
    int exitCode;
    std::uint8_t storedBlock;  // the data block number the adapter holds afterwards
  };
  const Case cases[] = {
      // A 0x10 inside the payload reaches the adapter whole.
      {"data block 16", "gsm.data_block=16", 0, 0, 16},
      {"data block 17", "gsm.data_block=17", 0, 0, 17},
      {"a save the adapter answers but does not keep", "gsm.data_block=18", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCliRig rig;
    sim::CSimCable& cable = rig.AddCable(GsmAdapter(), 4);
    rig.WriteSettings();
    const std::uint8_t before = cable.AreaPayload(kGsmArea)[kDataBlock];
    cable.Faults().ForgetNextAreaSaves(c.forgottenSaves);
    CliResult set = RunCli(rig.Args({"--json", "params", "set", "--port", "COM4", "--no-backup", c.word}));
    EXPECT_EQ(set.exitCode, c.exitCode) << set.err;
    std::optional<Json> doc = ParseJson(set.out);
    ASSERT_TRUE(doc) << set.out;
    EXPECT_EQ(cable.AreaPayload(kGsmArea)[kDataBlock], c.exitCode == 0 ? c.storedBlock : before);
    if (c.exitCode == 0) {
      EXPECT_EQ((*doc)["result"], "ok");
      EXPECT_EQ((*doc)["saved"], Json::parse(R"(["gsm"])"));
    } else {
      EXPECT_EQ((*doc)["result"], "failed");
      EXPECT_EQ((*doc)["failed"], Json::parse(R"(["gsm"])"));
      // The message names the field that differs.
      EXPECT_NE(set.err.find("differing: data_block"), std::string::npos) << set.err;
    }
  }
}

// Every page filled, an update with factory defaults, then the restore: the adapter
// holds every byte it held before, and the backup shows no password.
TEST(CliBackup, AnUpdateWithFactoryDefaultsIsUndoneByTheRestore) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(GsmAdapter(), 4);
  rig.WriteSettings();
  CTempDir state;
  auto run = [&](const std::vector<std::string>& args) {
    return RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args(args));
  };
  CliResult fill = run({"params", "set", "--port", "COM4", "--no-backup", "network.address=9", "modem.hangup=+++ATH",
                        "serial.parity=ungerade", "access.user1_name=meier", "gsm.data_block=16", "gsm.pin=4711",
                        "gsm.apn_password=apn-geheim", "mail.smtp_server=mail.example.org",
                        "mail.ppp_password=ppp-geheim"});
  ASSERT_EQ(fill.exitCode, 0) << fill.err;
  EXPECT_EQ(BackupPathIn(fill.err), "");  // --no-backup
  const auto before = AllAreas(cable);

  CliResult update = run({"update", "--port", "COM4", "--mode", "4", "--yes"});
  ASSERT_EQ(update.exitCode, 0) << update.err;
  const std::string path = BackupPathIn(update.err);
  ASSERT_FALSE(path.empty()) << update.err;
  EXPECT_NE(AllAreas(cable), before);  // the factory configuration took the pages
  // The tuning values are in the backup too: changed after it, the restore puts them back.
  const sim::FunctionRecord functionsBefore = cable.Service().functions;
  CliResult tuning = run({"tuning", "set", "--port", "COM4", "--no-backup", "delay=77"});
  ASSERT_EQ(tuning.exitCode, 0) << tuning.err;
  ASSERT_NE(cable.Service().functions, functionsBefore);

  const std::string text = FileText(path);
  for (const char* secret : {"apn-geheim", "ppp-geheim", "4711"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(state.Path() + "/tavix/backups"), 0700u);

  CliResult list = run({"--json", "backup", "list", "--port", "COM4"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::optional<Json> files = ParseJson(list.out);
  ASSERT_TRUE(files && files->is_array() && files->size() == 1) << list.out;
  EXPECT_EQ((*files)[0]["path"], path);
  EXPECT_EQ((*files)[0]["kind"], 4);

  CliResult restore = run({"--json", "backup", "restore", "--port", "COM4"});
  ASSERT_EQ(restore.exitCode, 0) << restore.err;
  std::optional<Json> result = ParseJson(restore.out);
  ASSERT_TRUE(result) << restore.out;
  EXPECT_EQ((*result)["result"], "ok");
  EXPECT_EQ((*result)["backup"], path);
  EXPECT_EQ((*result)["failed"], Json::array());
  EXPECT_EQ((*result)["restored"],
            Json::parse(R"(["page:network", "page:modem", "page:serial", "page:access", "page:gsm", "page:mail",
                           "tuning"])"))
      << restore.out;
  EXPECT_EQ(AllAreas(cable), before);
  EXPECT_EQ(cable.Service().functions, functionsBefore);
}

// A backup that cannot be written stops the command before it writes anything.
TEST(CliBackup, NoBackupNoWrite) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(GsmAdapter(), 4);
  rig.WriteSettings();
  CTempDir state;
  const std::string notAFolder = state.Path() + "/file";
  std::ofstream(notAFolder) << "x";
  const std::vector<std::vector<std::string>> commands = {
      {"params", "set", "--port", "COM4", "gsm.data_block=17"},
      {"factory-defaults", "--port", "COM4", "--yes"},
      {"update", "--port", "COM4", "--mode", "4", "--yes"},
  };
  const auto before = AllAreas(cable);
  const sim::ConfigCopy copy = cable.GetConfigCopy(1);
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    CliResult r = RunCliWith({{"XDG_STATE_HOME", notAFolder}}, rig.Args(command));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.LastErrLine().find("nothing was written. To go on without one, add --no-backup"), std::string::npos)
        << r.err;
    EXPECT_EQ(Saves(cable), 0);
    EXPECT_EQ(cable.GetConfigCopy(1), copy);
    EXPECT_FALSE(cable.Burn().stubStarted);
    EXPECT_EQ(cable.Burn().sections.size(), 0u);
  }
  EXPECT_EQ(AllAreas(cable), before);
  // Told to go on without one, it does.
  CliResult without = RunCliWith({{"XDG_STATE_HOME", notAFolder}},
                                 rig.Args({"params", "set", "--port", "COM4", "--no-backup", "gsm.data_block=17"}));
  EXPECT_EQ(without.exitCode, 0) << without.err;
  EXPECT_EQ(cable.AreaPayload(kGsmArea)[kDataBlock], 17);
}

// A restore takes only the backup of the device it is for, unless told otherwise.
TEST(CliBackup, ABackupOfAnotherDeviceIsRefusedWithoutForce) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(GsmAdapter(), 4);
  rig.WriteSettings();
  CTempDir state;
  auto run = [&](const std::vector<std::string>& args) {
    return RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args(args));
  };
  CliResult set = run({"params", "set", "--port", "COM4", "gsm.data_block=20"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const std::string path = BackupPathIn(set.err);
  ASSERT_FALSE(path.empty()) << set.err;
  std::optional<Json> backup = ParseJson(FileText(path));
  ASSERT_TRUE(backup);
  (*backup)["serial"] = "OTHER-4711";
  const std::string other = state.Path() + "/other.json";
  std::ofstream(other) << backup->dump(2);
  const int saves = Saves(cable);

  CliResult refused = run({"backup", "restore", "--port", "COM4", other});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.LastErrLine().find("OTHER-4711"), std::string::npos) << refused.err;
  EXPECT_EQ(Saves(cable), saves);
  EXPECT_EQ(cable.AreaPayload(kGsmArea)[kDataBlock], 20);

  CliResult forced = run({"backup", "restore", "--port", "COM4", "--force", "--no-backup", other});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(cable.AreaPayload(kGsmArea)[kDataBlock], 0);  // the value before the set

  // Two backups of the device now (the set's and the one before the refusal wrote
  // nothing); prune keeps the newest.
  CliResult pruned = run({"--json", "backup", "prune", "--keep", "1"});
  ASSERT_EQ(pruned.exitCode, 0) << pruned.err;
  CliResult list = run({"--json", "backup", "list"});
  std::optional<Json> files = ParseJson(list.out);
  ASSERT_TRUE(files) << list.out;
  EXPECT_EQ(files->size(), 1u) << list.out;
}

// update --all with factory defaults backs up each device before its update; a device
// whose settings cannot be read is not updated and is reported failed, the others go on.
TEST(CliBackup, UpdateAllWithFactoryDefaultsBacksUpEachDevice) {
  CCliRig rig;
  sim::CSimCable& gsm = rig.AddCable(GsmAdapter(), 3);
  sim::CSimCable& heron = rig.AddCable(sim::CableOf(2, 0x105), 4);
  sim::CableConfig lockedConfig = GsmAdapter();
  lockedConfig.areaStatus[kAreaCodes[0]] = 1;  // a protected page: the backup cannot read it
  sim::CSimCable& locked = rig.AddCable(lockedConfig, 5);
  rig.WriteSettings();
  CTempDir state;
  auto run = [&](const std::vector<std::string>& args) {
    return RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args(args));
  };

  CliResult r = run({"--json", "update", "--all", "--serial", "--mode", "4", "--yes"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc && doc->is_array()) << r.out;
  std::map<std::string, Json> byPort;
  for (const Json& item : *doc) byPort[item.value("port", "")] = item;
  EXPECT_EQ(byPort["COM3"].value("result", ""), "ok") << r.out;
  EXPECT_EQ(byPort["COM4"].value("result", ""), "ok") << r.out;
  EXPECT_EQ(byPort["COM5"].value("result", ""), "failed") << r.out;
  const std::string error = byPort["COM5"].value("error", "");
  EXPECT_NE(error.find("no backup of the settings of Merlin on COM5"), std::string::npos) << error;
  EXPECT_NE(error.find("To go on without one, add --no-backup"), std::string::npos) << error;
  EXPECT_EQ(gsm.FirmwareVersion(), 0x120u);
  EXPECT_EQ(heron.FirmwareVersion(), 0x110u);
  EXPECT_EQ(locked.FirmwareVersion(), 0x105u);
  EXPECT_FALSE(locked.Burn().stubStarted);
  EXPECT_EQ(Saves(locked), 0);

  CliResult list = run({"--json", "backup", "list"});
  std::optional<Json> files = ParseJson(list.out);
  ASSERT_TRUE(files && files->is_array()) << list.out;
  std::multiset<std::string> ports;
  for (const Json& file : *files) ports.insert(file.value("port", ""));
  EXPECT_EQ(ports, (std::multiset<std::string>{"COM3", "COM4"})) << list.out;
}

}  // namespace
}  // namespace tavix::testing
