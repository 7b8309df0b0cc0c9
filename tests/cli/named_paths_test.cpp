// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the firmware folder tavix-cli is pointed at: by --config and
// --firmware-dir, or by TAVIX_CONFIG and TAVIX_FIRMWARE_DIR. A name that cannot be used
// ends the program with exit code 2 and one line that names it, its origin and why.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "sim/fwgen/fwgen.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Kind 2 at 0x105, which identify prints as 1.05: older than the 1.10 in the rig's firmware
// folder, so there is an update to report.
sim::CableConfig Heron() {
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x105;
  return config;
}

// Passes both variables on for each run, nullopt included, so a case decides about both even where
// it tests one. A start that fails gives a default CliResult and no gtest failure here; the
// caller's expectations have to catch it.
CliResult RunWithEnvironment(const std::vector<std::string>& args, const std::optional<std::string>& config,
                             const std::optional<std::string>& firmware) {
  CCliProcess process;
  process.SetEnvironment("TAVIX_CONFIG", config);
  process.SetEnvironment("TAVIX_FIRMWARE_DIR", firmware);
  if (!process.Start(args)) return {};
  return process.Finish();
}

TEST(CliNamedPaths, ANameThatCannotBeUsedIsRefusedWithItsOriginAndReason) {
  CCliRig rig;
  rig.AddCable(Heron(), 3);
  rig.WriteSettings();
  // File only forms a path, while Write also creates the file. This one path serves as the missing
  // settings file and as the missing firmware folder.
  const std::string missing = rig.Dir().File("missing.ini");
  const std::string folder = rig.Dir().Path();
  const std::string file = rig.Dir().Write("plain-file", "x");
  const std::string empty = rig.Dir().Write("empty.ini", "");
  const std::string& good = rig.SettingsPath();
  const std::string& firmware = rig.FirmwareDir();
  const std::optional<std::string> unset;

  // The language of a refusal depends on whether the settings could be read. With TAVIX_CONFIG
  // naming a missing file and no --lang the line is German, so the other settings file refusals
  // pass --lang en. The firmware folder refusals name the good settings file and come in English
  // without the option.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> configVariable;
    std::optional<std::string> firmwareVariable;
    int exitCode;
    std::string line;  // empty: no line on stderr
  } cases[] = {
      {"TAVIX_CONFIG names a missing file", {"ports"}, missing, unset, 2,
       "tavix-cli: ports: die Einstellungsdatei " + missing + " aus TAVIX_CONFIG lässt sich nicht lesen: "
       "No such file or directory"},
      {"... in English when asked", {"--lang", "en", "ports"}, missing, unset, 2,
       "tavix-cli: ports: cannot read the settings file " + missing + " named by TAVIX_CONFIG: "
       "No such file or directory"},
      {"TAVIX_CONFIG names a folder", {"--lang", "en", "ports"}, folder, unset, 2,
       "tavix-cli: ports: cannot read the settings file " + folder + " named by TAVIX_CONFIG: Is a directory"},
      {"--config names a missing file", {"--lang", "en", "--config", missing, "ports"}, unset, unset, 2,
       "tavix-cli: ports: cannot read the settings file " + missing + ": No such file or directory"},
      {"--config wins over a good TAVIX_CONFIG", {"--lang", "en", "--config", missing, "ports"}, good, unset, 2,
       "tavix-cli: ports: cannot read the settings file " + missing + ": No such file or directory"},
      {"--config wins over a missing TAVIX_CONFIG", {"--config", good, "ports"}, missing, unset, 0, ""},
      {"an empty settings file holds the defaults", {"--config", empty, "ports"}, unset, unset, 0, ""},
      {"so does /dev/null", {"--config", "/dev/null", "ports"}, unset, unset, 0, ""},
      {"TAVIX_FIRMWARE_DIR names a missing folder", {"--config", good, "ports"}, unset, missing, 2,
       "tavix-cli: ports: the firmware folder " + missing + " named by TAVIX_FIRMWARE_DIR cannot be used: "
       "No such file or directory"},
      {"TAVIX_FIRMWARE_DIR names a file", {"--config", good, "ports"}, unset, file, 2,
       "tavix-cli: ports: the firmware folder " + file + " named by TAVIX_FIRMWARE_DIR cannot be used: "
       "Not a directory"},
      {"--firmware-dir names a file", {"--config", good, "--firmware-dir", file, "ports"}, unset, unset, 2,
       "tavix-cli: ports: the firmware folder " + file + " cannot be used: Not a directory"},
      {"--firmware-dir wins over a missing TAVIX_FIRMWARE_DIR", {"--config", good, "--firmware-dir", firmware, "ports"},
       unset, missing, 0, ""},
      {"help comes whatever the environment names", {"--help"}, missing, missing, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliResult r = RunWithEnvironment(c.args, c.configVariable, c.firmwareVariable);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.line.empty()) {
      // A run that is accepted must leave stderr empty; its stdout is not compared, as ports and
      // --help print different things.
      EXPECT_EQ(r.err, "");
    } else {
      // A refusal leaves stdout empty, and comparing the whole vector means that a second line on
      // stderr fails the case too.
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.ErrLines(), std::vector<std::string>{c.line});
    }
  }
}

// Both variables name what the program uses: the port table of the settings file and
// the versions of the firmware folder.
TEST(CliNamedPaths, TheEnvironmentNamesTheSettingsFileAndTheFirmwareFolder) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(Heron(), 3);
  rig.WriteSettings();

  CliResult r = RunWithEnvironment({"--json", "identify", "--port", "COM3"}, rig.SettingsPath(), rig.FirmwareDir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> device = ParseJson(r.out);
  ASSERT_TRUE(device.has_value()) << r.out;
  EXPECT_EQ(device->at("path"), cable.DevicePath()) << "COM3 of the settings TAVIX_CONFIG names";
  EXPECT_EQ(device->at("available"), "1.10") << "the version in the folder TAVIX_FIRMWARE_DIR names";
  EXPECT_EQ(device->at("updateAvailable"), true);

  // The command line wins: a folder without the kind.
  fwgen::SFolderOptions other;
  other.outDir = rig.Dir().File("other");
  // The cable is kind 2 and this folder holds kind 3 alone, so the folder is usable but has no
  // version for the cable.
  other.kinds = {{3, 0x105}};
  std::string error;
  // The folder must exist before the run: a missing one would end the program with exit code 2
  // instead of the 0 expected below.
  ASSERT_TRUE(fwgen::WriteFirmwareFolder(other, &error)) << error;
  // Both variables still name the good file and folder. If TAVIX_FIRMWARE_DIR won over the option,
  // the available version would read 1.10 again.
  CliResult chosen = RunWithEnvironment({"--firmware-dir", other.outDir, "--json", "identify", "--port", "COM3"},
                                        rig.SettingsPath(), rig.FirmwareDir());
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  std::optional<Json> again = ParseJson(chosen.out);
  ASSERT_TRUE(again.has_value()) << chosen.out;
  // A usable folder without the kind is an answer, not an error: exit code 0, and "not found" in
  // place of a version.
  EXPECT_EQ(again->at("available"), "not found");
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// An editor that saves UTF-8 may put a byte-order mark before the first section.
TEST(CliNamedPaths, AByteOrderMarkBeforeTheFirstSectionIsNoPartOfIt) {
  CCliRig rig;
  for (const std::string start : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(start.empty() ? "without a mark" : "with a mark");
    const std::string settings = rig.Dir().Write("marked.ini", start + "[Settings]\r\nLANGUAGE=2000\r\n");
    CliResult r = RunCli({"--config", settings, "identify"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "tavix-cli: identify: identify needs --port PORT\n");
  }
}

}  // namespace
}  // namespace tavix::testing
