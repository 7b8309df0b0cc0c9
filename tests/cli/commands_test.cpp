// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli end to end: the real program against simulated cables on pseudo-terminals,
// a generated firmware folder and a settings file that maps COM numbers to them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Each test adds cables to a CCliRig, calls WriteSettings if they have COM numbers, runs the
// program and compares its exit code, stdout and stderr. Results are expected on stdout, while
// failures, notes and progress go to stderr. RunCli is enough where the program runs undisturbed;
// the search test drives a CCliProcess itself to change a cable halfway. The keys below are those
// of one device in the JSON output, compared as a list so that their order counts; identify has
// two more after them.
const std::vector<std::string> kDeviceKeys = {"kind",    "kindName",  "name",           "access", "serial",
                                              "version", "available", "updateAvailable", "path", "state"};

// Keeps a port the way another program holding it does.
class CPortHolder {
 public:
  // O_CLOEXEC keeps the descriptor out of the tavix-cli started later, which would otherwise
  // inherit the lock together with it. O_NOCTTY keeps the pseudo-terminal from becoming the test's
  // controlling terminal.
  explicit CPortHolder(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    // LOCK_NB makes a lock that is already taken fail the check at once instead of blocking the
    // test.
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor releases the lock, so the port counts as held for as long as this
  // object lives.
  ~CPortHolder() { ::close(fd_); }

 private:
  int fd_;
};

// The ASSERT leaves only this helper, so a caller's loop goes on with its next case. It also
// guards lines[0] against an empty stderr.
void ExpectOneFailureLine(const CliResult& r, const std::string& part) {
  const std::vector<std::string> lines = r.ErrLines();
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0].rfind("tavix-cli: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
}

// One row per refusal, all run against the same rig. Exit code 2 stands for a command line or
// settings the program cannot work with, 3 for a port or device that cannot be reached or found.
TEST(CliCommands, FailuresGiveTheirExitCodeAndOneLineSayingWhatAndWhere) {
  CCliRig rig;
  sim::CableConfig silent = sim::CableOf(2, 0x105);
  // COM5 can be opened but never answers, which tells "no device answers" apart from a port that
  // cannot be opened.
  silent.faults.silent = true;
  rig.AddCable(silent, 5);
  sim::CSimCable& held = rig.AddCable(sim::CableOf(2, 0x105), 6);
  rig.WriteSettings();
  // Taken once the cable has been started and its path exists, and kept to the end of the test:
  // COM6 is in use in every run.
  CPortHolder holder(held.DevicePath());
  // One plain file plays several wrong parts: a firmware folder that is no directory, a port that
  // is not serial, and a password file given without the mode it belongs to.
  const std::string file = rig.Dir().Write("not-a-port", "x");
  // With every transport off a search cannot even begin, which is exit code 2. The next file
  // leaves the serial search on but lists no ports, so that search runs and finds nothing, which
  // is 3.
  const std::string noTransport = rig.Dir().Write("none.ini", "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=0\n[Settings]\nLANGUAGE=2000\n");
  const std::string noPorts = rig.Dir().Write("empty.ini", "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=1\n[Settings]\nLANGUAGE=2000\n");

  // line is a part of the one line expected on stderr. Several rows sit just past a limit: COM257
  // where 256 is the highest, a name of 17 characters where 16 fit, and 256 in an address byte.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string line;
  } cases[] = {
      {{}, 2, "tavix-cli: no command given"},
      {{"frobnicate"}, 2, "tavix-cli: unknown command 'frobnicate'"},
      {{"search", "--bogus"}, 2, "tavix-cli: search: unknown option '--bogus'"},
      {{"ports", "extra"}, 2, "ports: unexpected argument 'extra'"},
      {{"identify"}, 2, "identify: identify needs --port PORT"},
      {{"identify", "--port"}, 2, "identify: option --port needs a value"},
      {{"identify", "--port", "LPT1"}, 2, "PORT must be COMn (1 to 256), a device path, IP:a.b.c.d or USB, not 'LPT1'"},
      {{"identify", "--port", "IP:198.18.0"}, 2, "not 'IP:198.18.0'"},
      {{"lan"}, 2, "tavix-cli: lan: lan needs set or factory-reset"},
      {{"lan", "reboot"}, 2, "tavix-cli: lan: unknown command 'lan reboot'"},
      {{"lan", "set", "--name", "X"}, 2, "tavix-cli: lan set: lan set needs --mac M"},
      {{"lan", "set", "--mac", "02:00:00:01:02:03"}, 2, "lan set needs at least one of --ip, --mask"},
      {{"lan", "set", "--mac", "02:00:00:01:02", "--name", "X"}, 2, "--mac takes a hardware address"},
      {{"lan", "set", "--mac", "02:00-00:01:02:03", "--name", "X"}, 2, "not '02:00-00:01:02:03'"},
      {{"lan", "set", "--mac", "02:00:00:01:02:03", "--ip", "198.18.0.256"}, 2,
       "expected an IPv4 address such as 198.18.0.2, not '198.18.0.256'"},
      {{"lan", "set", "--mac", "02:00:00:01:02:03", "--gateway", "198.18.0.1."}, 2, "not '198.18.0.1.'"},
      {{"lan", "set", "--mac", "02:00:00:01:02:03", "--dhcp", "yes"}, 2, "--dhcp takes on or off, not 'yes'"},
      {{"lan", "set", "--mac", "02:00:00:01:02:03", "--name", "SEVENTEEN-LETTERS"}, 2,
       "--name takes at most 16 printable ASCII characters"},
      {{"lan", "factory-reset", "--mac", "02:00:00:01:02:03"}, 2, "unknown option '--mac'"},
      {{"identify", "--port", "COM257"}, 2, "not 'COM257'"},
      {{"identify", "--port", "COM5", "--port", "COM6"}, 2, "identify: option --port is given more than once"},
      {{"identify", "--port=COM5", "--port=COM5"}, 2, "option --port is given more than once"},
      {{"update", "--port", "COM5", "--mode", "3", "--mode", "4"}, 2, "update: option --mode is given more than once"},
      {{"lan", "set", "--mac", "02:00:00:01:02:03", "--name", "A", "--name", "B"}, 2,
       "lan set: option --name is given more than once"},
      {{"--lang", "en", "ports", "--lang", "de"}, 2, "option --lang is given more than once"},
      {{"bus", "set", "--port", "COM5", "address=5", "address=6"}, 2, "bus set: key address is given more than once"},
      {{"tuning", "set", "--port", "COM5", "a20=on", "a20=off"}, 2, "key a20 is given more than once"},
      {{"update", "--port", "COM5", "--mode", "6"}, 2, "update: --mode takes 3, 4 or 5, not '6'"},
      {{"update", "--port", "COM5", "--password-file", file}, 2, "--password-file belongs to --mode 5"},
      {{"--lang", "fr", "ports"}, 2, "--lang takes de or en, not 'fr'"},
      {{"--firmware-dir", "/nonexistent-tavix", "ports"}, 2,
       "the firmware folder /nonexistent-tavix cannot be used: No such file or directory"},
      {{"--firmware-dir", file, "ports"}, 2, "the firmware folder " + file + " cannot be used: Not a directory"},
      {{"--lang", "en", "--config", "/nonexistent-tavix/TAVIX.INI", "ports"}, 2,
       "cannot read the settings file /nonexistent-tavix/TAVIX.INI: No such file or directory"},
      {{"--config", noTransport, "search"}, 2, "search: No interface selected, search not possible."},
      {{"identify", "--port", "COM9"}, 3, "identify: COM9 leads to no device path"},
      {{"identify", "--port", "/dev/tavix-no-such-port"}, 3,
       "cannot open COM1 (/dev/tavix-no-such-port): No such file or directory"},
      {{"history", "--port", file}, 3, "history: cannot open COM1 (" + file + "): not a serial port"},
      {{"identify", "--port", "COM6"}, 3, "cannot open COM6 (" + held.DevicePath() + "): in use by another program"},
      {{"identify", "--port", "COM5"}, 3, "identify: no device answers on COM5"},
      {{"--config", noPorts, "search"}, 3, "search: no device found"},
  };
  for (const Case& c : cases) {
    // Args puts the rig's settings and firmware folder in front unless the row names its own, so
    // even the empty row runs with options but without a command.
    std::vector<std::string> args = rig.Args(c.args);
    SCOPED_TRACE(::testing::PrintToString(args));
    CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // A failure leaves stdout empty, so a script reading it never takes an error text for a
    // result.
    EXPECT_EQ(r.out, "");
    ExpectOneFailureLine(r, c.line);
  }
}

// A hand-edited LANGUAGE that names no language of the texts reads as German.
TEST(CliCommands, ALanguageValueOtherThanTheTwoIsGerman) {
  // No rig is needed: the help is printed without a firmware folder or a port.
  CTempDir dir;
  // Writes the same file anew on each call. The checks inside are EXPECTs because an ASSERT cannot
  // be used in a function that returns a value.
  auto helpWith = [&dir](const std::string& language) {
    const std::string settings = dir.Write("TAVIX.INI", "[Settings]\nLANGUAGE=" + language + "\n");
    CliResult r = RunCli({"--config", settings, "lan", "--help"});
    EXPECT_EQ(r.exitCode, 0) << language;
    return r.out;
  };
  // The text for 0 is the reference for the values below, so it must first be shown to be German
  // itself; otherwise equal texts would prove nothing.
  const std::string german = helpWith("0");
  ASSERT_EQ(german.rfind("Aufruf: tavix-cli lan", 0), 0u) << german;
  EXPECT_EQ(helpWith("2000").rfind("usage: tavix-cli lan", 0), 0u);
  // 1999 and 2001 are the neighbours of 2000: only the exact value gives English, not a range
  // around it.
  for (const char* other : {"1", "7", "-3", "1999", "2001", "4000"}) EXPECT_EQ(helpWith(other), german) << other;
}

TEST(CliCommands, HelpForTheProgramAndEachCommandInBothLanguages) {
  CCliRig rig;
  // Options before and after the command, both spellings of help, and command lines that would be
  // refused without it, such as the hardware address "x".
  struct Case {
    std::vector<std::string> args;
    std::string part;
  } cases[] = {
      {{"--help"}, "usage: tavix-cli [--lang de|en] [--config FILE] [--firmware-dir DIR] [--json] [-UPD] [--trace FILE] COMMAND"},
      {{"--lang", "de", "-h"}, "Aufruf: tavix-cli"},
      {{"ports", "--help"}, "usage: tavix-cli ports"},
      {{"search", "--help"}, "usage: tavix-cli search [--serial] [--usb] [--lan]"},
      {{"identify", "--help"}, "usage: tavix-cli identify --port PORT"},
      {{"update", "--help"}, "usage: tavix-cli update --port PORT [--mode 3|4|5] [--kind K] [--recover] [--yes] [--password-file FILE]"},
      {{"--help", "history"}, "usage: tavix-cli history --port PORT"},
      {{"update", "--mode", "9", "--help"}, "usage: tavix-cli update"},  // help wins over the usage error
      {{"--lang", "de", "update", "--help"}, "--password-file DATEI"},
      {{"lan", "--help"}, "usage: tavix-cli lan set --mac M [--ip A] [--mask M] [--gateway G] [--dhcp on|off]"},
      {{"lan", "factory-reset", "--help"}, "tavix-cli lan factory-reset [--yes]"},
      {{"--lang", "de", "lan", "set", "--mac", "x", "--help"}, "Aufruf: tavix-cli lan set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CliResult r = RunCli(rig.Args(c.args));
    EXPECT_EQ(r.exitCode, 0);
    // Help that was asked for is a result: exit code 0, the text on stdout and nothing on stderr.
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(c.part), std::string::npos) << r.out;
  }
}

TEST(CliCommands, PortsPrintsTheComTableOfTheSettings) {
  CCliRig rig;
  // Added with 7 before 3, yet COM3 is expected first: the order follows the numbers and not the
  // cables.
  sim::CSimCable& a = rig.AddCable(sim::CableOf(2, 0x105), 7);
  sim::CSimCable& b = rig.AddCable(sim::CableOf(1, 0x205), 3);
  rig.WriteSettings();

  CliResult text = RunCli(rig.Args({"ports"}));
  EXPECT_EQ(text.exitCode, 0);
  // The simulator holds both ends of its pseudo-terminals: it is the device, not a
  // program using the port.
  EXPECT_EQ(text.out, "COM3\t" + b.DevicePath() + "\tfree\nCOM7\t" + a.DevicePath() + "\tfree\n");

  // The same table as JSON, with the global option after the command this time.
  CliResult json = RunCli(rig.Args({"ports", "--json"}));
  EXPECT_EQ(json.exitCode, 0);
  std::optional<Json> doc = ParseJson(json.out);
  ASSERT_TRUE(doc.has_value()) << json.out;
  ASSERT_TRUE(doc->is_array()) << json.out;
  ASSERT_EQ(doc->size(), 2u);
  // The keys come first, so that a renamed one shows up as a difference here before at() throws on
  // it below.
  EXPECT_EQ(Keys(doc->at(0)), (std::vector<std::string>{"port", "path", "state"}));
  EXPECT_EQ(doc->at(0).at("state"), "free");
  EXPECT_EQ(doc->at(0).at("port"), "COM3");
  EXPECT_EQ(doc->at(0).at("path"), b.DevicePath());
  EXPECT_EQ(doc->at(1).at("port"), "COM7");
  EXPECT_EQ(doc->at(1).at("path"), a.DevicePath());
}

TEST(CliCommands, SearchListsTheCablesTheDeviceFoundLastFirst) {
  CCliRig rig;
  // The Finch answers from the start and the Heron only later, which fixes the order in which they
  // are found. Without that the two probes could finish either way round.
  sim::CSimCable& finch = rig.AddCable(sim::CableOf(1, 0x205), 3);
  sim::CableConfig late = sim::CableOf(2, 0x105);
  late.faults.silent = true;  // answers only once the Finch has been found
  sim::CSimCable& heron = rig.AddCable(late, 7);
  rig.WriteSettings();

  // RunCli would return only after the search had ended, and the Heron has to be switched on while
  // it is running.
  CCliProcess search;
  ASSERT_TRUE(search.Start(rig.Args({"--json", "search", "--serial"})));
  // Each probe steps the bar before and after its identification: at three of four
  // steps the Finch's probe has listed it (the silent Heron cannot have finished). The
  // Heron's probe keeps offering its frame for seconds and gets answers from now on.
  ASSERT_TRUE(search.WaitForStderr("75.0 % Search\n"));
  // Must come after the wait: answering any earlier, the Heron could be found before the Finch and
  // the expected order would turn round.
  heron.Faults().SetSilent(false);
  CliResult r = search.Finish();

  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  ASSERT_TRUE(doc->is_array());
  ASSERT_EQ(doc->size(), 2u) << r.out;
  const Json& first = doc->at(0);
  const Json& second = doc->at(1);
  EXPECT_EQ(Keys(first), kDeviceKeys);
  EXPECT_EQ(Keys(second), kDeviceKeys);

  // The Heron was found last and so stands first, although its COM number is the higher one.
  EXPECT_EQ(first.at("kind"), 2);
  EXPECT_EQ(first.at("kindName"), "Heron or Ibis");
  EXPECT_EQ(first.at("name"), "--------");
  EXPECT_EQ(first.at("access"), "serial COM7 19200 Baud");
  EXPECT_EQ(first.at("serial"), "--------");
  // The simulated version 0x105 reads as 1.05, and the rig's file for kind 2 is 0x110, which reads
  // as 1.10; the device is older, so an update is offered.
  EXPECT_EQ(first.at("version"), "1.05");
  EXPECT_EQ(first.at("available"), "1.10");
  EXPECT_EQ(first.at("updateAvailable"), true);
  EXPECT_EQ(first.at("path"), heron.DevicePath());

  EXPECT_EQ(second.at("kind"), 1);
  EXPECT_EQ(second.at("kindName"), "Finch Cable");
  EXPECT_EQ(second.at("access"), "serial COM3 19200 Baud");
  EXPECT_EQ(second.at("version"), "2.05");
  EXPECT_EQ(second.at("available"), "2.06");
  EXPECT_EQ(second.at("updateAvailable"), true);
  EXPECT_EQ(second.at("path"), finch.DevicePath());

  // stderr is no terminal here: plain progress lines, the last one at the end of the range.
  const std::vector<std::string> lines = r.ErrLines();
  // back() on an empty list would be undefined, so the test stops here when there was no progress
  // at all.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "100.0 % Search");
}

TEST(CliCommands, SearchTableUsesTheListsColumnsAndNothingFoundGivesAnEmptyArray) {
  CCliRig rig;
  sim::CSimCable& osprey = rig.AddCable(sim::CableOf(3, 0x105), 2);
  rig.WriteSettings();

  CliResult text = RunCli(rig.Args({"search"}));  // the settings choose the serial ports
  EXPECT_EQ(text.exitCode, 0) << text.err;
  // Every column but the last is as wide as its longest cell plus two spaces. The type column is 8
  // wide because of "Osprey" with its 6 letters, and the access column 24 because of the 22
  // characters of "serial COM2 19200 Baud".
  const std::string header = "Type    Name      Access                  Serial No.  Version  Disc  Update available  Path\n";
  const std::string row = "Osprey  --------  serial COM2 19200 Baud  --------    1.05     1.05  No                " + osprey.DevicePath() + "\n";
  EXPECT_EQ(text.out, header + row);

  const std::string noPorts = rig.Dir().Write("empty.ini", "[SearchPath]\nSERIAL=1\nUSB=0\nLAN=0\n");
  // The test names its own --config, so Args leaves out the rig's, as the program refuses an
  // option given twice.
  CliResult none = RunCli(rig.Args({"--config", noPorts, "--json", "search"}));
  // Finding nothing is exit code 3, but with --json stdout still holds a whole document, the empty
  // array.
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_EQ(none.out, "[]\n");
}

TEST(CliCommands, IdentifyTellsEachSerialKindWithItsBootIdentity) {
  // simKind is what the cable simulates, kind is what the program must make of it. They differ in
  // the last row, where a kind 2 cable with hardware type 0xF7 is told as kind 5; the rig's folder
  // has no file for that kind, hence "Nicht gefunden". updateAvailable is true only where the
  // folder's version is higher: 1.21 against 1.20 gives false, and so do equal versions.
  struct Case {
    int simKind;
    unsigned version;
    std::optional<std::uint8_t> hardwareType;
    const char* language;
    int kind;
    const char* kindName;
    const char* versionText;
    const char* available;
    bool updateAvailable;
  } cases[] = {
      {1, 0x205, std::nullopt, "en", 1, "Finch Cable", "2.05", "2.06", true},
      {2, 0x105, std::nullopt, "en", 2, "Heron or Ibis", "1.05", "1.10", true},
      {2, 0x105, std::nullopt, "de", 2, "Heron oder Ibis", "1.05", "1.10", true},
      {3, 0x105, std::nullopt, "en", 3, "Osprey", "1.05", "1.05", false},
      {4, 0x121, std::nullopt, "en", 4, "Merlin", "1.21", "1.20", false},
      {7, 0x109, std::nullopt, "en", 7, "Wren Cable", "1.09", "1.10", true},
      {8, 0x119, std::nullopt, "en", 8, "Kestrel", "1.19", "1.20", true},
      {2, 0x100, std::uint8_t{0xF7}, "de", 5, "Plover", "1.00", "Nicht gefunden", false},
  };
  CCliRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.simKind << " " << c.language);
    sim::CableConfig config = sim::CableOf(c.simKind, c.version);
    config.hardwareType = c.hardwareType;
    // Added without a COM number, so the settings list no port and each cable in turn shows up as
    // COM1. The cables of earlier rows keep running in the rig until the test ends.
    sim::CSimCable& cable = rig.AddCable(config);
    // A device path that the port table does not hold gets the first free COM number.
    CliResult r = RunCli(rig.Args({"--lang", c.language, "--json", "identify", "--port", cable.DevicePath()}));
    // Stops the whole test and not just this row, since the checks below need a document to read.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::optional<Json> doc = ParseJson(r.out);
    ASSERT_TRUE(doc.has_value()) << r.out;
    // A copy, so that the two keys only identify has are not added to the list the search test
    // uses.
    std::vector<std::string> keys = kDeviceKeys;
    keys.push_back("bootId");
    keys.push_back("unusableFiles");
    EXPECT_EQ(Keys(*doc), keys);
    // The generated files are all usable, so the list is there but empty.
    EXPECT_EQ(doc->at("unusableFiles"), Json::array());
    EXPECT_EQ(doc->at("kind"), c.kind);
    EXPECT_EQ(doc->at("kindName"), c.kindName);
    EXPECT_EQ(doc->at("version"), c.versionText);
    EXPECT_EQ(doc->at("available"), c.available);
    EXPECT_EQ(doc->at("updateAvailable"), c.updateAvailable);
    EXPECT_EQ(doc->at("path"), cable.DevicePath());
    // The std::string on one side makes this compare the text; two char pointers would be compared
    // by address.
    EXPECT_EQ(doc->at("access"), std::string(c.language == std::string("de") ? "COM1 19200 Baud" : "serial COM1 19200 Baud"));
    // Kind 1 does not tell its boot identity: it stays zero.
    const std::string bootId = c.simKind == 1 ? std::string(32, '0') : HexOf(cable.GetBootIdentity());
    EXPECT_EQ(doc->at("bootId"), bootId);
  }
}

TEST(CliCommands, IdentifyAsTextNamesEveryField) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 4);
  rig.WriteSettings();
  // The port is given in lower case and comes back as COM4 in the access line below.
  CliResult r = RunCli(rig.Args({"identify", "--port", "com4"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Compared as a whole, so the order of the fields and the padding count too: values start at
  // column 18, after "Update available:" and one space.
  EXPECT_EQ(r.out,
            "Type:             Heron or Ibis\n"
            "Name:             --------\n"
            "Access:           serial COM4 19200 Baud\n"
            "Serial No.:       --------\n"
            "Version:          1.05\n"
            "Disc:             1.10\n"
            "Update available: Yes\n"
            "Path:             " + cable.DevicePath() + "\n"
            "State:            firmware running\n"
            "Boot identity:    " + HexOf(cable.GetBootIdentity()) + "\n");
}

TEST(CliCommands, HistoryGivesTheSectionsBetweenDeviceAndFolder) {
  CCliRig rig;
  // 1.07 on the device against 1.10 in the folder leaves three sections to show: 1.08, 1.09 and
  // 1.10.
  rig.AddCable(sim::CableOf(2, 0x107), 1);
  rig.AddCable(sim::CableOf(3, 0x105), 2);
  rig.WriteSettings();

  CliResult text = RunCli(rig.Args({"history", "--port", "COM1"}));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::size_t v108 = text.out.find("V 1.08 - ");
  const std::size_t v109 = text.out.find("V 1.09 - ");
  const std::size_t v110 = text.out.find("V 1.10 - ");
  // npos is the largest value of its type, so the order checks alone would accept a missing last
  // section. Together with the check of v110 these lines prove that all three are there and in
  // ascending order.
  EXPECT_NE(v108, std::string::npos) << text.out;
  EXPECT_LT(v108, v109);
  EXPECT_LT(v109, v110);
  EXPECT_NE(v110, std::string::npos);
  EXPECT_EQ(text.out.find("V 1.07"), std::string::npos) << "the device's own version is no change";
  EXPECT_NE(text.out.find("Heron: change in version 1.09"), std::string::npos);

  CliResult json = RunCli(rig.Args({"history", "--port", "COM1", "--json"}));
  ASSERT_EQ(json.exitCode, 0);
  std::optional<Json> doc = ParseJson(json.out);
  ASSERT_TRUE(doc.has_value()) << json.out;
  EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"from", "to", "history"}));
  EXPECT_EQ(doc->at("from"), "1.07");
  EXPECT_EQ(doc->at("to"), "1.10");
  ASSERT_TRUE(doc->at("history").is_string());
  const std::string history = doc->at("history").get<std::string>();
  // rfind at position 0 asks whether the text begins with the history, so something like a closing
  // line end may follow it.
  EXPECT_EQ(text.out.rfind(history, 0), 0u) << "the text is the history";
  // An empty history would pass the check above, as every text begins with an empty one.
  EXPECT_FALSE(history.empty());

  // Nothing between equal versions: no text, a note, and no failure.
  CliResult same = RunCli(rig.Args({"history", "--port", "COM2"}));
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "no version history between 1.05 and 1.05\n");
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// A newer firmware file that cannot be used is named with its reason, and the newest file
// that can be used is taken all the same; with none usable, update and history name them.
TEST(CliCommands, AFirmwareFileThatCannotBeUsedIsNamedAndAnOlderGoodOneWins) {
  CCliRig rig;
  rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  // The rig's file for kind 2 at 1.10. The broken one beside it has a name that says 1.13, so it
  // would be chosen first if it could be used.
  const std::string good = rig.FirmwareDir() + "/MPIV110.UP2";
  const std::string broken = rig.FirmwareDir() + "/MPIV113.UP2";
  // Read once up front, as the damaged versions are made from these bytes; the good file itself
  // stays as it is during the loop.
  const std::string goodBytes = ReadWholeFile(good);
  std::string badTrailer = goodBytes;
  // XOR with a value other than zero changes the byte whatever it was, so the file is sure to
  // differ in its last byte and keeps its length.
  badTrailer.back() = static_cast<char>(badTrailer.back() ^ 0x5A);
  // make puts the broken file in place just before the program runs. For the first row truncate
  // stretches an empty file to 4 GiB without writing any data; 4LL keeps the shift in 64 bits, as
  // 4 << 30 does not fit a 32-bit int. The FIFO comes last because the checks after the loop
  // expect to find it still there.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } const cases[] = {
      {"larger than any flash", [&] { ASSERT_EQ(::truncate(rig.Dir().Write("BS/MPIV113.UP2", "").c_str(), 4LL << 30), 0); },
       "larger than the flash of any device"},
      {"empty", [&] { rig.Dir().Write("BS/MPIV113.UP2", ""); }, "shorter than its 4-byte check value"},
      {"a wrong check value", [&] { rig.Dir().Write("BS/MPIV113.UP2", badTrailer); }, "its check value does not fit its bytes"},
      {"cut short", [&] { rig.Dir().Write("BS/MPIV113.UP2", goodBytes.substr(0, goodBytes.size() / 2)); },
       "its check value does not fit its bytes"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(broken.c_str(), 0600), 0); }, "no regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(broken.c_str());
    // Works on a free name, as the file of the row before has just been removed; mkfifo fails on a
    // name that exists.
    c.make();
    const std::string line = broken + " cannot be used: " + c.reason;
    CliResult r = RunCli(rig.Args({"--json", "identify", "--port", "COM3"}));
    // An unusable file is only a note on stderr: identify still succeeds with the older one.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::optional<Json> device = ParseJson(r.out);
    ASSERT_TRUE(device.has_value()) << r.out;
    EXPECT_EQ(device->at("available"), "1.10") << "the older good file wins";
    // The expected array is put together as JSON text, which works because neither the path nor
    // the reasons contain a quote or a backslash.
    EXPECT_EQ(device->at("unusableFiles"), Json::parse(R"([{"file": ")" + broken + R"(", "reason": ")" + c.reason + R"("}])"));
    EXPECT_EQ(r.LastErrLine(), "tavix-cli: identify: " + line);
  }

  // Without a usable file the refusals name the one that is there.
  ::unlink(good.c_str());
  // Only the FIFO is left for kind 2 now. update ends with exit code 1, unlike the 2 and 3 of a
  // wrong command line or a port without a device, and its last line gives both the missing
  // firmware and the reason.
  CliResult update = RunCli(rig.Args({"update", "--port", "COM3"}));
  EXPECT_EQ(update.exitCode, 1);
  EXPECT_NE(update.LastErrLine().find("no usable firmware for Heron or Ibis"), std::string::npos) << update.err;
  EXPECT_NE(update.LastErrLine().find(": " + broken + " cannot be used: no regular file"), std::string::npos)
      << update.err;
  // history needs a file to compare the device with, so it fails in the same way and names the
  // same file.
  CliResult history = RunCli(rig.Args({"history", "--port", "COM3"}));
  EXPECT_EQ(history.exitCode, 1);
  EXPECT_NE(history.LastErrLine().find(broken + " cannot be used: no regular file"), std::string::npos) << history.err;
  ::unlink(broken.c_str());
}

}  // namespace
}  // namespace tavix::testing
