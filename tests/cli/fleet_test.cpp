// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli update --all end to end against simulated cables: which devices are
// updated, what a failure does to the others, the plan of a dry run, the update
// history it leaves and the exchange trace of an identify.
#include <filesystem>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "sim/config_copy.h"
#include "sim/fwgen/fwgen.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Kind 2 at 1.10, kind 3 at 1.05, kind 4 at 1.20; nothing for kind 7.
std::string FolderWithoutKind7(const CCliRig& rig) {
  fwgen::SFolderOptions options;
  // The folder lies in the rig's own directory, and its path is the return value that CFleetRig
  // later passes to --firmware-dir.
  options.outDir = rig.Dir().File("BS-fleet");
  // Versions are written in hex so that the digits read like the version: 0x110 is shown as 1.10
  // and 0x105 as 1.05. In decimal the same digits would give another version.
  options.kinds = {{2, 0x110}, {3, 0x105}, {4, 0x120}};
  std::string error;
  // EXPECT is used since the ASSERT macros need a function that returns void. After a failure the
  // path is still returned and the test runs on, so this message is the first one to read.
  EXPECT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
  return options.outDir;
}

// Four cables: COM3 and COM4 blue, COM5 up to date, COM6 without a file in the folder.
struct CFleetRig {
  // Must stay above folder: members are initialised in the order of their declaration, and
  // folder's initialiser already uses rig.
  CCliRig rig;
  std::string folder = FolderWithoutKind7(rig);
  // These four point to the cables that AddCable returned by reference. The struct never deletes
  // them, and they are for use while rig lives.
  sim::CSimCable* blue = nullptr;
  sim::CSimCable* secondBlue = nullptr;
  sim::CSimCable* current = nullptr;
  sim::CSimCable* withoutFile = nullptr;

  // A test can pass its own second cable, for example one with faults. To stay a blue row it must
  // be kind 3 and older than the folder's 1.05, as the default 1.00 is.
  explicit CFleetRig(sim::CableConfig secondBlueConfig = sim::CableOf(3, 0x100)) {
    // The last argument is the COM number. Against the folder, 1.05 is older than 1.10 and the
    // second cable's 1.00 older than 1.05, so two rows are due; 1.20 equals 1.20, and kind 7 has
    // nothing to compare with.
    blue = &rig.AddCable(sim::CableOf(2, 0x105), 3);
    secondBlue = &rig.AddCable(secondBlueConfig, 4);
    current = &rig.AddCable(sim::CableOf(4, 0x120), 5);
    withoutFile = &rig.AddCable(sim::CableOf(7, 0x100), 6);
    // Settings are written once the last cable is added; the other tests here that add cables or
    // map ports keep the same order.
    rig.WriteSettings();
  }
  std::vector<std::string> Args(std::vector<std::string> args) const {
    // The firmware folder goes in first and the test's own arguments follow, so the folder option
    // stands before the command name, where --json stands too.
    std::vector<std::string> all = rig.Args({"--firmware-dir", folder});
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
};

// The array's objects by their "path".
std::map<std::string, Json> ByPath(const Json& array) {
  std::map<std::string, Json> byPath;
  // An entry without "path" makes at() throw, which fails the test. Of two entries with the same
  // path the later one wins, so the map can be smaller than the array.
  for (const Json& item : array) byPath[item.at("path").get<std::string>()] = item;
  return byPath;
}

std::vector<Json> HistoryLines(const std::string& stateHome) {
  std::vector<Json> lines;
  // Each line must be a JSON document by itself: parse throws on a damaged or blank line and so
  // fails the test. The newline after the last entry adds no extra line.
  std::istringstream in(ReadWholeFile(stateHome + "/tavix/history.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// Nothing the program sent changed the cable: no restart, no loader frame, the same flash.
void ExpectUntouched(const sim::CSimCable& cable, const std::vector<std::uint8_t>& flashBefore,
                     unsigned versionBefore) {
  // The counters must be zero, not merely unchanged, so this suits a cable that has not been
  // restarted or updated earlier in the same test.
  EXPECT_EQ(cable.Stats().restarts, 0);
  EXPECT_EQ(cable.Stats().loaderFrames, 0);
  EXPECT_EQ(cable.Stats().loaderSumErrors, 0);
  // The caller has to copy the flash before it starts the program; a copy taken afterwards would
  // match whatever was written.
  EXPECT_TRUE(cable.Flash() == flashBefore);
  EXPECT_EQ(cable.FirmwareVersion(), versionBefore);
}

// One run over four cables has to show three outcomes: COM3 is updated, COM4 fails in its loader,
// and COM5 and COM6 are left alone. The outcome is then checked in the JSON, on the cables
// themselves, on stderr, in the history file and through the log command.
TEST(CliFleet, UpdatesTheBlueRowsAndAFailureStopsNoOther) {
  sim::CableConfig failing = sim::CableOf(3, 0x100);
  // Every loader frame is refused: the update fails once the cable is in its loader.
  failing.faults.loaderNaks = 100000;
  CFleetRig fleet(failing);
  // Copies for ExpectUntouched, taken before the program runs.
  const std::vector<std::uint8_t> currentFlash = fleet.current->Flash();
  const std::vector<std::uint8_t> withoutFileFlash = fleet.withoutFile->Flash();
  // A state folder of its own for this test, so the history holds the attempts of this run and the
  // line count below can be exact.
  CTempDir state;

  CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}},
                           fleet.Args({"--json", "update", "--all", "--serial", "--yes"}));
  // One failed device is enough for exit code 1, although the other update succeeded.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  ASSERT_TRUE(doc->is_array());
  // Two entries for four cables: the up-to-date one and the one without a file are not listed. The
  // check is fatal because the lookups below would otherwise work on missing entries.
  ASSERT_EQ(doc->size(), 2u) << r.out;
  std::map<std::string, Json> byPath = ByPath(*doc);
  // operator[] adds a null value for an unknown path, and value() throws on null, so a wrong path
  // fails the test. The second lookup may insert too, but references into a std::map stay valid.
  const Json& ok = byPath[fleet.blue->DevicePath()];
  const Json& failed = byPath[fleet.secondBlue->DevicePath()];
  // The fallbacks given to value() differ from the expected values, so a missing key fails the
  // comparison instead of passing unnoticed.
  EXPECT_EQ(ok.value("result", ""), "ok");
  EXPECT_EQ(ok.value("kind", 0), 2);
  EXPECT_EQ(ok.value("from", ""), "1.05");
  EXPECT_EQ(ok.value("to", ""), "1.10");
  EXPECT_GT(ok.value("seconds", 0.0), 0.0);
  EXPECT_EQ(failed.value("result", ""), "failed");
  EXPECT_EQ(failed.value("from", ""), "1.00");
  EXPECT_EQ(failed.value("to", ""), "1.05");
  EXPECT_NE(failed.value("error", "").find("update of Osprey on COM4"), std::string::npos) << failed;
  // The text in "error" must appear unchanged on stderr after the command's prefix, so a reader of
  // either one gets the same reason.
  EXPECT_NE(r.err.find("tavix-cli: update: " + failed.value("error", "")), std::string::npos) << r.err;

  EXPECT_EQ(fleet.blue->FirmwareVersion(), 0x110u);
  // The refused loader frames left the old version in place: 1.00 is still reported, not the 1.05
  // that was attempted.
  EXPECT_EQ(fleet.secondBlue->FirmwareVersion(), 0x100u);
  ExpectUntouched(*fleet.current, currentFlash, 0x120);
  ExpectUntouched(*fleet.withoutFile, withoutFileFlash, 0x100);
  // Without a terminal, a line says when each of the two starts; none for the others.
  EXPECT_NE(r.err.find("tavix-cli: update: Heron or Ibis on COM3 (" + fleet.blue->DevicePath() +
                       "): update 1.05 -> 1.10 starts\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("tavix-cli: update: Osprey on COM4 (" + fleet.secondBlue->DevicePath() +
                       "): update 1.00 -> 1.05 starts\n"),
            std::string::npos)
      << r.err;
  // The search text ends in "): update", so it matches a start line for this device but not other
  // mentions of it.
  EXPECT_EQ(r.err.find("COM5 (" + fleet.current->DevicePath() + "): update"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("COM6 (" + fleet.withoutFile->DevicePath() + "): update"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 of 2 devices updated, 1 failed, 0 skipped"), std::string::npos) << r.err;

  // One history line per attempt, the failure too, and nothing secret in them.
  std::vector<Json> history = HistoryLines(state.Path());
  ASSERT_EQ(history.size(), 2u);
  std::map<std::string, Json> byPort;
  // Keyed by port, so the order in which the two attempts were written does not matter here.
  for (const Json& line : history) byPort[line.value("port", "")] = line;
  EXPECT_EQ(byPort["COM3"].value("result", ""), "ok");
  EXPECT_EQ(byPort["COM3"].value("to", ""), "1.10");
  EXPECT_EQ(byPort["COM3"].value("path", ""), fleet.blue->DevicePath());
  EXPECT_EQ(byPort["COM4"].value("result", ""), "failed");
  EXPECT_EQ(byPort["COM4"].value("kindName", ""), "Osprey");
  // No --mode was given on the command line; 3 is the mode recorded for the attempt.
  EXPECT_EQ(byPort["COM4"].value("mode", 0), 3);
  const std::vector<std::string> keys = {"time", "kind", "kindName", "name", "serial", "port",
                                         "path", "from", "to", "mode", "result", "seconds"};
  // Compares names and order, since Json keeps the document's order. An additional key fails as
  // well: the failed attempt's error text, present in the --json output, must not show up here.
  for (const Json& line : history) EXPECT_EQ(Keys(line), keys);

  // log shows them; --port picks one, by COM name or by path.
  for (const std::string& port : {std::string("COM4"), std::string("com4"), fleet.secondBlue->DevicePath()}) {
    SCOPED_TRACE(port);
    CliResult log = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, fleet.Args({"--json", "log", "--port", port}));
    EXPECT_EQ(log.exitCode, 0) << log.err;
    std::optional<Json> shown = ParseJson(log.out);
    ASSERT_TRUE(shown.has_value()) << log.out;
    // The history has two entries, so a single one shows that the filter left COM3 out. The
    // spelling "com4" must find the same entry as "COM4".
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->at(0).value("result", ""), "failed");
  }
  CliResult all = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, fleet.Args({"log"}));
  EXPECT_EQ(all.exitCode, 0) << all.err;
  // Without --json the log is a table with tabs between its columns, and a device is shown as its
  // COM name with the path in brackets.
  EXPECT_NE(all.out.find("Time (UTC)\tDevice\tName"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("COM3 (" + fleet.blue->DevicePath() + ")"), std::string::npos) << all.out;
}

// Uses the default fleet, so both blue rows could be updated without a fault. The command is run
// twice, as JSON and as text, and the cables are compared with their copies after the first run.
TEST(CliFleet, DryRunShowsThePlanAndChangesNoDevice) {
  CFleetRig fleet;
  std::vector<std::vector<std::uint8_t>> flash;
  // The order here is shared with flash and with versions further down, which are read by the same
  // index. A cable added to one list must be added at the same place in the others.
  const std::vector<sim::CSimCable*> cables = {fleet.blue, fleet.secondBlue, fleet.current, fleet.withoutFile};
  for (const sim::CSimCable* cable : cables) flash.push_back(cable->Flash());
  CTempDir state;

  CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}},
                           fleet.Args({"--json", "update", "--all", "--dry-run"}));
  // A plan with updates in it ends with 0, and no --yes is passed for it.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  std::map<std::string, Json> byPath = ByPath(*doc);
  // The map is checked, not the array, because the lookups that follow need two different paths in
  // it.
  ASSERT_EQ(byPath.size(), 2u) << r.out;
  EXPECT_EQ(byPath[fleet.blue->DevicePath()].value("result", ""), "planned");
  EXPECT_EQ(byPath[fleet.blue->DevicePath()].value("to", ""), "1.10");
  EXPECT_EQ(byPath[fleet.secondBlue->DevicePath()].value("from", ""), "1.00");
  EXPECT_EQ(byPath[fleet.secondBlue->DevicePath()].value("to", ""), "1.05");
  const unsigned versions[] = {0x105, 0x100, 0x120, 0x100};
  for (std::size_t i = 0; i < cables.size(); ++i) {
    SCOPED_TRACE(cables[i]->DevicePath());
    ExpectUntouched(*cables[i], flash[i], versions[i]);
  }
  // Opening the file for reading fails when it does not exist, so this expects that the dry run
  // did not create a history.
  EXPECT_FALSE(std::ifstream(state.File("tavix/history.jsonl")).good()) << "a dry run updates nothing";

  // The text form: one line per device of the plan.
  CliResult text = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, fleet.Args({"update", "--all", "--dry-run"}));
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("COM3\t" + fleet.blue->DevicePath() + "\tHeron or Ibis\t1.05 -> 1.10\tplanned"),
            std::string::npos)
      << text.out;
}

TEST(CliFleet, NothingToUpdateEndsWithThreeAndUsageErrorsWithTwo) {
  // The cable already runs 1.10 and --firmware-dir is not given here, so the rig's usual arguments
  // decide the folder; nothing in it is newer for kind 2.
  CCliRig rig;
  rig.AddCable(sim::CableOf(2, 0x110), 3);
  rig.WriteSettings();
  CliResult none = RunCli(rig.Args({"--json", "update", "--all", "--yes"}));
  EXPECT_EQ(none.exitCode, 3) << none.err;
  // Even with nothing to do, stdout holds a valid document, the empty list; the explanation goes
  // to stderr.
  EXPECT_EQ(none.out, "[]\n");
  EXPECT_NE(none.err.find("tavix-cli: update: no device needs an update"), std::string::npos) << none.err;

  // Each case pairs a refused command line with the text expected after the prefix. For --jobs the
  // values cover one below the lower limit, a word and a negative number, the last joined to its
  // option with "=".
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"update", "--all", "--port", "COM3"}, "--all and --port exclude each other"},
      {{"update", "--all", "--mode", "5"}, "--all updates with --mode 3 or 4, not 5"},
      {{"update", "--dry-run", "--port", "COM3"}, "--dry-run applies only with --all"},
      {{"update", "--serial", "--port", "COM3"}, "--serial applies only with --all"},
      {{"update", "--all", "--kind", "2"}, "--kind does not apply with --all"},
      {{"update", "--all", "--jobs", "0"}, "--jobs takes a number of devices from 1 to 9999, not '0'"},
      {{"update", "--all", "--jobs", "two"}, "--jobs takes a number of devices from 1 to 9999, not 'two'"},
      {{"update", "--all", "--jobs=-1"}, "--jobs takes a number of devices from 1 to 9999, not '-1'"},
      {{"update", "--jobs", "2", "--port", "COM3"}, "--jobs applies only with --all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CliResult r = RunCli(rig.Args(c.args));
    EXPECT_EQ(r.exitCode, 2);
    // The whole of stderr is compared, so a second message or a usage text after the line would
    // fail the case.
    EXPECT_EQ(r.err, "tavix-cli: update: " + c.line + "\n");
  }
}

// A run of bytes in one direction of the trace, in the order the lines give.
// A withheld byte counts as -1: its place is known, its value is not.
struct TraceBytes {
  // The elements are int because a byte already uses all values from 0 to 255; -1 stays free for a
  // withheld byte and cannot be mistaken for 0xFF.
  std::vector<int> tx;
  std::vector<int> rx;
  // The event of each record of the channel in file order, tx and rx included, so that the first
  // and the last can be checked.
  std::vector<std::string> events;
};

// Whether the traced bytes are the bytes seen, each withheld one standing for any byte.
bool SameBytes(const std::vector<int>& traced, const std::vector<std::uint8_t>& seen) {
  // Withheld bytes count towards the length, so a trace that drops bytes without saying so fails
  // here.
  if (traced.size() != seen.size()) return false;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Traced 10, -1, 3 matches seen 10, 122, 3, since the middle byte is skipped; traced 10, -1, 4
    // does not.
    if (traced[i] >= 0 && traced[i] != seen[i]) return false;
  }
  return true;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  // Takes two digits at a time, so "0aff" gives 10 and 255. The bound i + 1 leaves out a single
  // digit at the end, and an empty string gives no bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Splits each line into time, event, channel and data, keeps the records of the given channel and
// joins their bytes per direction. How the bytes were divided into records is lost on purpose: the
// caller compares them with a stream.
TraceBytes ReadTrace(const std::string& text, const std::string& channel) {
  TraceBytes trace;
  std::istringstream in(text);
  long long lastTime = -1;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    // A blank line leaves this at -1, and the check below reports it.
    long long micros = -1;
    std::string event, name, data;
    fields >> micros >> event >> name >> data;
    EXPECT_GE(micros, 0) << line;
    if (name != channel) continue;
    // Equal times are allowed. The order is checked after the channel filter, so records of
    // different channels may be interleaved with earlier times.
    EXPECT_GE(micros, lastTime) << "the records of one channel come in time order: " << line;
    lastTime = micros;
    trace.events.push_back(event);
    if (event == "tx-withheld" || event == "rx-withheld") {
      std::vector<int>& into = event == "tx-withheld" ? trace.tx : trace.rx;
      // For a withheld record the data field is a decimal count, not hex: "tx-withheld COM3 8"
      // adds eight entries of -1.
      into.insert(into.end(), static_cast<std::size_t>(std::stoul(data)), -1);
      continue;
    }
    // Other events, such as open, purge and close, carry no bytes and are kept in events only.
    if (event != "tx" && event != "rx") continue;
    std::vector<int>& into = event == "tx" ? trace.tx : trace.rx;
    const std::vector<std::uint8_t> bytes = FromHex(data);
    into.insert(into.end(), bytes.begin(), bytes.end());
  }
  return trace;
}

TEST(CliTrace, TheTraceOfAnIdentifyHoldsExactlyTheBytesTheCableSaw) {
  CCliRig rig;
  // The test makes this cable itself instead of using AddCable, so that the wire tap is in place
  // before Start and no byte is missed.
  sim::CSimCable cable(sim::CableOf(2, 0x105));
  std::mutex mutex;
  std::vector<std::uint8_t> toDevice;
  std::vector<std::uint8_t> fromDevice;
  cable.SetWireTap([&](bool toward, const std::uint8_t* bytes, std::size_t length) {
    // The tap writes the vectors that the test body reads later, so both sides take the same lock.
    std::lock_guard lock(mutex);
    (toward ? toDevice : fromDevice).insert((toward ? toDevice : fromDevice).end(), bytes, bytes + length);
  });
  std::string error;
  ASSERT_TRUE(cable.Start(&error)) << error;
  rig.MapPort(3, cable.DevicePath());
  rig.WriteSettings();
  const std::string tracePath = rig.Dir().File("trace.txt");

  CliResult r = RunCli(rig.Args({"--trace", tracePath, "identify", "--port", "COM3"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string devicePath = cable.DevicePath();
  // Stopped before the comparison, so the recorded bytes are complete and no longer change. The
  // path is read beforehand and does not depend on what a stopped cable returns.
  cable.Stop();
  const TraceBytes trace = ReadTrace(ReadWholeFile(tracePath), "COM3");
  std::lock_guard lock(mutex);
  // Without this, an empty trace and an empty recording would count as equal.
  EXPECT_FALSE(toDevice.empty());
  EXPECT_TRUE(SameBytes(trace.tx, toDevice));
  EXPECT_TRUE(SameBytes(trace.rx, fromDevice));
  ASSERT_FALSE(trace.events.empty());
  EXPECT_EQ(trace.events.front(), "open");
  EXPECT_EQ(trace.events.back(), "close");
  EXPECT_NE(std::find(trace.events.begin(), trace.events.end(), "purge"), trace.events.end());
  EXPECT_NE(ReadWholeFile(tracePath).find(" open COM3 " + devicePath + "\n"), std::string::npos);

  // A trace that cannot be written ends the program before anything is sent.
  CliResult refused = RunCli(rig.Args({"--trace", rig.Dir().File("no/such/folder/trace"), "identify", "--port",
                                       "COM3"}));
  // The cable is stopped by now, yet the exit code is 2 and the message is about the trace: the
  // file is opened before the port matters.
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("cannot write the trace: " + rig.Dir().File("no/such/folder/trace") +
                             ": No such file or directory"),
            std::string::npos)
      << refused.err;
}

// A trace that loses records is told once, on stderr and in the JSON, and the command
// goes on to its own result.
TEST(CliTrace, ATraceThatLosesRecordsIsToldOnce) {
  // On Linux /dev/full can be opened, but writing to it fails for lack of space. That separates
  // this case from a trace file that cannot be created, which ends the program with 2.
  CCliRig rig;
  rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  const std::string line = "tavix-cli: identify: the trace /dev/full is incomplete: No space left on device";
  CliResult text = RunCli(rig.Args({"--trace", "/dev/full", "identify", "--port", "COM3"}));
  EXPECT_EQ(text.exitCode, 0) << text.err;
  // An identify makes several trace records, but the whole of stderr must be this one line.
  EXPECT_EQ(text.ErrLines(), std::vector<std::string>{line});
  EXPECT_NE(text.out.find("Heron"), std::string::npos) << text.out;

  CliResult json = RunCli(rig.Args({"--json", "--trace", "/dev/full", "identify", "--port", "COM3"}));
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.ErrLines(), std::vector<std::string>{line});
  std::optional<Json> device = ParseJson(json.out);
  ASSERT_TRUE(device.has_value()) << json.out;
  EXPECT_EQ(device->at("kind"), 2);
  // "traceError" carries the message without the program and command prefix, so adding the prefix
  // must give the line on stderr.
  EXPECT_EQ("tavix-cli: identify: " + device->value("traceError", std::string()), line);
}

// The passwords, the PIN and the APN password in the adapter's configuration never reach
// the trace, neither from the identification's reads nor from the update's loader reads
// and writes; what lies beside them in other blocks does.
TEST(CliTrace, TheSecretsOfTheConfigurationAreWithheld) {
  CCliRig rig;
  // Kind 4 at 1.05 is due for 1.20, so the update command below really runs through the loader.
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(4, 0x105), 3);
  rig.WriteSettings();
  struct Text {
    std::size_t offset;  // in a configuration copy
    std::string text;
    // Decides what is expected of the trace: a secret text must be absent, any other one must be
    // present.
    bool secret;
  } const texts[] = {
      {0x019, "ADMINPW1", true},    {0x04A, "USERPW11", true},  {0x4B0, "APNSECRET", true},
      {0x599, "47114711", true},    {0xE22, "PPPSECRET", true}, {0xEE2, "SMTPSECRET", true},
      {0x460, "GPRSHOSTNAME", false}, {0x515, "TEXTSLOTTEXT", false},
  };
  // Both configuration copies get the texts, so the result does not depend on which of them the
  // program reads.
  for (int copyNumber : {1, 2}) {
    sim::ConfigCopy copy = cable.GetConfigCopy(copyNumber);
    for (const Text& t : texts) std::copy(t.text.begin(), t.text.end(), copy.begin() + static_cast<long>(t.offset));
    // Has to come after the texts are written and before the copy is handed back, or the checksums
    // would not fit the contents.
    sim::UpdateChecksums(copy);
    cable.SetConfigCopy(copyNumber, copy);
  }
  auto hexOf = [](const std::string& text) {
    std::string hex;
    char two[3];
    // Taken as unsigned char, since a negative char would be widened and print more than two
    // digits.
    for (unsigned char c : text) {
      std::snprintf(two, sizeof two, "%02x", c);
      hex += two;
    }
    return hex;
  };
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"identify", "--port", "COM3"}, std::vector<std::string>{"update", "--port", "COM3"}}) {
    SCOPED_TRACE(command[0]);
    const std::string tracePath = rig.Dir().File("trace-" + command[0] + ".txt");
    std::vector<std::string> args{"--trace", tracePath};
    args.insert(args.end(), command.begin(), command.end());
    CliResult r = RunCli(rig.Args(args));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string trace = ReadWholeFile(tracePath);
    for (const Text& t : texts) {
      // Texts that are not secret prove that the search works. "GPRSHOSTNAME" contains the bytes
      // 4f and 4e, so it would not be found if the trace wrote its hex in capitals, and then a
      // missing secret would mean nothing.
      EXPECT_EQ(trace.find(hexOf(t.text)) != std::string::npos, !t.secret) << t.text;
    }
    EXPECT_NE(trace.find(" rx-withheld COM3 "), std::string::npos);
    EXPECT_NE(trace.find(" tx-withheld COM3 "), std::string::npos);
  }
  // Confirms that the update went through, so its trace covers a complete run.
  EXPECT_EQ(cable.FirmwareVersion(), 0x120u);
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// Needs no cable: log works from the history file alone, which the test writes by hand.
TEST(CliLog, ADamagedLastLineIsSkippedAndNamedOnce) {
  CCliRig rig;
  CTempDir state;
  const std::string good =
      R"({"time":"2026-12-15T20:49:58Z","kind":2,"kindName":"Heron or Ibis","name":"--------","serial":"--------",)"
      R"("port":"COM3","path":"/dev/pts/9","from":"1.05","to":"1.10","mode":3,"result":"ok","seconds":7.2})";
  // The second line is the first 40 characters of a good entry without a newline, as a write that
  // was cut off would leave it.
  state.Write("tavix/history.jsonl", good + "\n" + good.substr(0, 40));
  CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args({"--json", "log"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  ASSERT_EQ(doc->size(), 1u);
  EXPECT_EQ(doc->at(0).value("path", ""), "/dev/pts/9");
  // Comparing all of stderr shows that the message comes once; for a single line it uses the
  // singular.
  EXPECT_EQ(r.err, "tavix-cli: log: 1 damaged line of the update history skipped\n");

  CTempDir empty;
  // A state folder without a history is no failure: the exit code is 0, stdout stays empty without
  // even the table heading, and stderr names the file that was looked for.
  CliResult none = RunCliWith({{"XDG_STATE_HOME", empty.Path()}}, rig.Args({"log"}));
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "tavix-cli: log: no updates in the history " + empty.Path() + "/tavix/history.jsonl yet\n");
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// What log says is true of the history: a port without an entry, a history that cannot
// be read and the count of damaged lines are each named, with the exit code of a failure.
TEST(CliLog, SaysWhatIsTrueOfTheHistory) {
  CCliRig rig;
  const std::string entry =
      R"({"time":"2026-12-15T20:49:58Z","kind":2,"kindName":"Heron or Ibis","name":"--------","serial":"--------",)"
      R"("port":"COM3","path":"/dev/pts/9","from":"1.05","to":"1.10","mode":3,"result":"ok","seconds":7.2})";
  struct Case {
    std::string name;
    std::string history;  // the file's text; empty: the history is a folder
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // after "tavix-cli: log: "; HISTORY stands for the history's path
  } cases[] = {
      {"a port without an entry", entry + "\n", {"log", "--port", "COM9"}, 1,
       "no entry for COM9 in the update history HISTORY\n"},
      {"the same with --json", entry + "\n", {"--json", "log", "--port", "COM9"}, 1,
       "no entry for COM9 in the update history HISTORY\n"},
      {"a history that is a folder", "", {"log"}, 1, "cannot read the update history: HISTORY: Is a directory\n"},
      {"two damaged lines", entry + "\n{\n" + entry + "\n{\n", {"log", "--port", "/dev/pts/9"}, 0,
       "2 damaged lines of the update history skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir state;
    const std::string history = state.Path() + "/tavix/history.jsonl";
    if (c.history.empty()) {
      // Creates a folder at the very path of the history file, so that reading it fails although
      // the path exists.
      std::filesystem::create_directories(history);
    } else {
      state.Write("tavix/history.jsonl", c.history);
    }
    CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args(c.args));
    EXPECT_EQ(r.exitCode, c.exitCode);
    std::string err = c.err;
    // The path differs for each case's temporary folder, so it is put in here; 7 is the length of
    // the word HISTORY. The case about damaged lines has no such word and stays as it is.
    if (std::size_t at = err.find("HISTORY"); at != std::string::npos) err.replace(at, 7, history);
    EXPECT_EQ(r.err, "tavix-cli: log: " + err);
    if (c.exitCode == 0) {
      // Damaged lines must not hide the good entries around them.
      EXPECT_NE(r.out.find("/dev/pts/9"), std::string::npos) << r.out;
    }
  }
}

// The cable's version is checked as well as the exit code, so a run that gave up early because of
// the history could not pass.
TEST(CliLog, AHistoryThatCannotBeWrittenDoesNotFailTheUpdate) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  // The state folder is a file: the history's folder cannot be made in it.
  const std::string notAFolder = rig.Dir().Write("state", "");
  CliResult r = RunCliWith({{"XDG_STATE_HOME", notAFolder}}, rig.Args({"update", "--port", "COM3"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);
  // The missing history is still reported, with the folder that could not be made and the system's
  // reason.
  EXPECT_NE(r.err.find("tavix-cli: update: the update history was not written: " + notAFolder +
                       "/tavix: Not a directory\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace tavix::testing
