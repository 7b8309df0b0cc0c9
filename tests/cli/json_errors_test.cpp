// SPDX-License-Identifier: GPL-3.0-or-later
// With --json every failure leaves one document on stdout whose "error" says what the
// line on stderr says: the commands with a result of their own carry it in "error"
// beside "result", the others print {"error": ...}.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/service_password.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

TEST(CliJsonErrors, EveryFailureLeavesOneDocumentThatSaysWhatTheLineSays) {
  CCliRig rig;
  const std::array<std::uint8_t, 16> salt{};
  rig.AddSetting(std::string(settings_keys::kServicePassword) + "=" + MakeServicePasswordEntry("secret", salt));
  sim::CableConfig silent = sim::CableOf(2, 0x105);
  silent.faults.silent = true;
  sim::CSimCable& quiet = rig.AddCable(silent, 5);
  sim::CableConfig plover = sim::CableOf(2, 0x100);
  plover.hardwareType = 0xF7;  // kind 5: the folder has no cable firmware for it
  rig.AddCable(plover, 6);
  sim::CSimCable& osprey = rig.AddCable(sim::CableOf(3, 0x105), 7);
  rig.WriteSettings();
  const std::string noTransport =
      rig.Dir().Write("none.ini", "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=0\n[Settings]\nLANGUAGE=2000\n");
  const std::string wrongPassword = rig.Dir().Write("wrong", "guess\n");

  struct Case {
    std::vector<std::string> args;
    std::string command;
    int exitCode;
    std::vector<std::string> keys;
    std::string detail;
  } cases[] = {
      {{"identify", "--port", "COM5"}, "identify", 3, {"error"},
       "no device answers on COM5 (" + quiet.DevicePath() + ")"},
      {{"identify", "--port", "/dev/tavix-no-such-port"}, "identify", 3, {"error"},
       "cannot open COM1 (/dev/tavix-no-such-port): No such file or directory"},
      {{"history", "--port", "COM6"}, "history", 1, {"error"},
       "no firmware file for kind 5 (Plover) in " + rig.FirmwareDir() + "/"},
      {{"search", "--bogus"}, "search", 2, {"error"}, "unknown option '--bogus'"},
      {{"--config", noTransport, "search"}, "search", 2, {"error"}, "No interface selected, search not possible."},
      {{"update", "--port", "COM7", "--mode", "5", "--password-file", wrongPassword}, "update", 1, {"error"},
       "wrong service password; nothing was sent"},
      {{"update", "--port", "COM7"}, "update", 1, {"result", "from", "to", "error"},
       "Osprey on COM7 (" + osprey.DevicePath() +
           ") runs 1.05 and the firmware folder holds 1.05, no newer version; -UPD updates anyway"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = rig.Args(c.args);
    args.push_back("--json");
    SCOPED_TRACE(::testing::PrintToString(args));
    CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_EQ(r.ErrLines()[0], "tavix-cli: " + c.command + ": " + c.detail);
    std::optional<Json> doc = ParseJson(r.out);
    ASSERT_TRUE(doc.has_value()) << "one document: " << r.out;
    EXPECT_EQ(Keys(*doc), c.keys);
    EXPECT_EQ(doc->value("error", Json()), c.detail);
  }

  // A search that finds nothing has its answer, the empty list; the line says why.
  const std::string noPorts = rig.Dir().Write("empty.ini", "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=1\n");
  CliResult none = RunCli({"--config", noPorts, "--json", "search"});
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_EQ(none.out, "[]\n");
}

// history needs the firmware file of the device's kind: without one there is no version
// to reach, which used to read "no version history between 1.00 and not found".
TEST(CliJsonErrors, HistoryWithoutAFirmwareFileFails) {
  CCliRig rig;
  sim::CableConfig plover = sim::CableOf(2, 0x100);
  plover.hardwareType = 0xF7;
  rig.AddCable(plover, 6);
  rig.WriteSettings();
  CliResult r = RunCli(rig.Args({"history", "--port", "COM6"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.ErrLines(), std::vector<std::string>{"tavix-cli: history: no firmware file for kind 5 (Plover) in " +
                                                   rig.FirmwareDir() + "/"});
}

}  // namespace
}  // namespace tavix::testing
