// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli's service commands end to end: factory defaults, the error report, bus
// settings, Tuning options, restart and the Wren mode switch against simulated cables.
#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Gives each test a plain config that differs only in its kind. Tests change fields on the
// returned copy (mode, bus record, name) before handing it to the rig's AddCable.
sim::CableConfig Cable(int kind) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x110;
  return config;
}

// Feeds one crafted report through both output forms: German lines for a reader, then the JSON
// document. Both runs read the same simulated cable, so a difference between them comes from the
// formatting.
TEST(CliService, ErrorsPrintsThePagesLinesInTheChosenLanguage) {
  CCliRig rig;
  sim::CableConfig config = Cable(4);
  // Modem 0x40 (unknown), error 35 with detail 0x11 and its four bytes, then zeros to
  // byte 25 and two entries.
  std::vector<std::uint8_t> report{0x40, 35, 0x11, 0x05, 0x22, 0x3C, 0x10};
  // The seven bytes given above grow to 23, so sixteen zeros follow them and the entry text starts
  // at index 23 of this vector.
  report.resize(23, 0);
  // The explicit length 16 is needed because the literal holds zeros: without it the string would
  // end after "GSM-NET" and "OK" would be lost. The text fills two slots of eight bytes, each
  // padded with zeros.
  for (char c : std::string("GSM-NET\0OK\0\0\0\0\0\0", 16)) report.push_back(static_cast<std::uint8_t>(c));
  config.errorReport = report;
  rig.AddCable(config, 3);
  rig.WriteSettings();

  CliResult text = RunCli(rig.Args({"--lang", "de", "errors", "--port", "COM3"}));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The bytes appear in different bases: detail 0x11 as hex 11, 0x05 and 0x10 as three-digit
  // decimals 005 and 016, 0x22 and 0x3C as hex with an h. The zero padding of the entries must not
  // show up as extra lines.
  EXPECT_EQ(text.out,
            "40h: Modem-Antwortcode unbekannt\n"
            "ErrCode 11: Es wurde ein Datenprotokoll von einem nicht im Bus befindlichen Teilnehmer (005) an das "
            "Kabel gesendet. Zum Senden von Daten muß aber der Teilnehmer das Token erhalten. (SSAP=22h, "
            "FC=3Ch,Länge=016)\n"
            "GSM-NET\n"
            "OK\n");

  CliResult json = RunCli(rig.Args({"--json", "errors", "--port", "COM3"}));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  std::optional<Json> doc = ParseJson(json.out);
  ASSERT_TRUE(doc) << json.out;
  EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"modem", "error", "detail", "entries"}));
  EXPECT_EQ((*doc)["modem"], "40h: Modem answer unknown");
  // The key must still be there, with a null value; the key list above would fail if it were
  // dropped.
  EXPECT_TRUE((*doc)["error"].is_null());
  EXPECT_EQ((*doc)["detail"].get<std::string>().rfind("ErrCode 11: Data protocol of a client (005)", 0), 0u);
  EXPECT_EQ((*doc)["entries"], Json::parse(R"(["GSM-NET", "OK"])"));
}

// One good write comes first, then four refused ones on the same cable, so the write counter at
// the end covers both halves of the test.
TEST(CliService, BusSetChangesOnlyWhatIsGivenAndRefusesBadWordsFirst) {
  CCliRig rig;
  sim::CableConfig config = Cable(8);
  config.busSettings = sim::BusRecord{0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88};
  sim::CSimCable& cable = rig.AddCable(config, 2);
  rig.WriteSettings();

  CliResult set = RunCli(rig.Args({"bus", "set", "--port", "COM2", "baud=12M", "address=16", "boot=auto"}));
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // Three bytes change: index 1 from 0x03 to 11 for 12M, index 5 from 0x02 to 16 for the address,
  // index 7 from 0x88 to 0xFF for auto. The other five must come back exactly as configured above.
  EXPECT_EQ(cable.Service().bus, (sim::BusRecord{0xAA, 11, 0x1F, 0xFE, 0xFF, 16, 0x55, 0xFF}));

  CliResult get = RunCli(rig.Args({"--json", "bus", "get", "--port", "COM2"}));
  ASSERT_EQ(get.exitCode, 0) << get.err;
  // Settings that were not given are read back too: highest 31 is the untouched 0x1F.
  EXPECT_EQ(ParseJson(get.out), Json::parse(R"({"pcConfig": false, "baud": "12M", "highest": 31, "profile": "MPI",
      "protocol": "V5.1", "boot": "auto", "onlyMaster": true, "address": 16})"));

  // The third case puts a valid word before the unknown one, so a command that wrote settings
  // while still parsing would be caught. The last case gives no words at all.
  struct Case {
    std::vector<std::string> words;
    const char* line;
  } refused[] = {
      {{"baud=11M"}, "tavix-cli: bus set: '11M' is no value for baud; possible: "
                     "auto|pc|9K6|19K2|187K5|500K|1M5|45K45|93K75|750K|3M|6M|12M"},
      {{"address=127"}, "tavix-cli: bus set: '127' is no value for address; possible: 0..126"},
      {{"baud=3M", "speed=1"}, "tavix-cli: bus set: unknown setting 'speed=1' (tavix-cli bus --help lists them)"},
      {{}, "tavix-cli: bus set: bus set needs at least one setting KEY=VALUE"},
  };
  for (const Case& c : refused) {
    std::vector<std::string> args{"bus", "set", "--port", "COM2"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    CliResult r = RunCli(rig.Args(args));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.LastErrLine(), c.line);
  }
  // The one write is the successful set above; each refused run must leave the count alone.
  EXPECT_EQ(cable.Service().busWrites, 1);
}

TEST(CliService, AnOldFirmwareKeepsItsBusSettings) {
  CCliRig rig;
  sim::CableConfig config = Cable(8);
  config.knowsBusSettings = false;
  sim::CSimCable& cable = rig.AddCable(config, 2);
  rig.WriteSettings();
  CliResult r = RunCli(rig.Args({"bus", "set", "--port", "COM2", "baud=3M"}));
  // The words are valid here, so the exit code is 1, not the 2 that bad words give.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.ErrLines(), (std::vector<std::string>{
                              "TAVIX: Firmware is too old, please update",
                              "tavix-cli: bus set: the firmware of Kestrel on COM2 (" + cable.DevicePath() +
                                  ") does not know the bus settings; update it first"}));
  EXPECT_EQ(cable.Service().busWrites, 0);
}

TEST(CliService, TuningSetWritesRestartsAndRefusesWhatTheKindLocks) {
  CCliRig rig;
  sim::CSimCable& osprey = rig.AddCable(Cable(3), 3);
  sim::CSimCable& heron = rig.AddCable(Cable(2), 4);
  rig.WriteSettings();

  // delay is not what the message objects to, yet the whole command is refused: one locked setting
  // must stop the others from being written.
  CliResult locked = RunCli(rig.Args({"tuning", "set", "--port", "COM3", "delay=5", "hmi=on"}));
  EXPECT_EQ(locked.exitCode, 2);
  EXPECT_EQ(locked.LastErrLine(), "tavix-cli: tuning set: hmi cannot be changed on Osprey; nothing was written");
  // A20 needs the TeleService function, which the Heron has off.
  CliResult a20 = RunCli(rig.Args({"tuning", "set", "--port", "COM4", "a20=on"}));
  EXPECT_EQ(a20.exitCode, 2);
  // Checked before the good set below, so that its count of 1 can only come from that run.
  EXPECT_EQ(osprey.Service().functionWrites + heron.Service().functionWrites, 0);

  CliResult set = RunCli(rig.Args({"--json", "tuning", "set", "--port", "COM4", "delay=16", "hmi=on",
                                   "boot=ppi-multimaster", "language=en", "show-errors=on"}));
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(ParseJson(set.out), Json::parse(R"({"result": "ok"})"));
  // Five settings go out together in a single write, not one write each.
  EXPECT_EQ(heron.Service().functionWrites, 1);
  // The write is confirmed by reading the values back, once the cable is up again.
  EXPECT_EQ(heron.Stats().restarts, 1);
  // The next process talks to the same cable, so the test first waits until it is back in firmware
  // mode.
  ASSERT_TRUE(heron.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));

  CliResult get = RunCli(rig.Args({"--json", "tuning", "get", "--port", "COM4"}));
  ASSERT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(ParseJson(get.out), Json::parse(R"({"delay": 16, "hmi": true, "a20": false, "a20Available": false,
      "showErrors": true, "boot": "ppi-multimaster", "language": "en", "locked": [], "errors": ["Modem ready"]})"));
}

TEST(CliService, FactoryDefaultsAskFirstAndNoSendsNothing) {
  CCliRig rig;
  sim::CableConfig config = Cable(2);
  config.adapterName = "Line 4";
  sim::CSimCable& cable = rig.AddCable(config, 2);
  rig.WriteSettings();
  // The second argument answers the question with n; the later run passes --yes instead and gets
  // no input.
  CliResult no = RunCli(rig.Args({"factory-defaults", "--port", "COM2"}), "n\n");
  EXPECT_EQ(no.exitCode, 1);
  EXPECT_EQ(cable.Stats().lastCommand, 'R');  // identified (its last read), nothing more
  // L is the first letter of the adapter name set above. After the defaults are written the same
  // byte reads A, which shows that the name was replaced.
  EXPECT_EQ(cable.GetConfigCopy(1)[2], 'L');

  CliResult yes = RunCli(rig.Args({"--json", "factory-defaults", "--port", "COM2", "--yes"}));
  ASSERT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_EQ(ParseJson(yes.out), Json::parse(R"({"result": "ok"})"));
  EXPECT_EQ(cable.Stats().lastCommand, 'E');
  EXPECT_EQ(cable.GetConfigCopy(1)[2], 'A');
}

TEST(CliService, RestartAndWrenOff) {
  CCliRig rig;
  sim::CSimCable& osprey = rig.AddCable(Cable(3), 3);
  sim::CableConfig wren = Cable(7);
  wren.startMode = sim::DeviceModeId::Wren;
  sim::CSimCable& wrenCable = rig.AddCable(wren, 4);
  rig.WriteSettings();

  CliResult restart = RunCli(rig.Args({"restart", "--port", "COM3"}));
  ASSERT_EQ(restart.exitCode, 0) << restart.err;
  EXPECT_EQ(osprey.Stats().restarts, 1);

  // --yes skips only the question: a cable of another kind is still refused, and nothing is
  // burned.
  CliResult notKind7 = RunCli(rig.Args({"wren-off", "--port", "COM3", "--yes"}));
  EXPECT_EQ(notKind7.exitCode, 1);
  EXPECT_TRUE(osprey.Burn().configWrites.empty());

  CliResult off = RunCli(rig.Args({"wren-off", "--port", "COM4", "--yes"}));
  ASSERT_EQ(off.exitCode, 0) << off.err;
  EXPECT_EQ(wrenCable.Burn().configWrites.size(), 64u);
  // The command's success is not enough; the cable must also leave the Wren mode it started in.
  EXPECT_TRUE(wrenCable.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));
}

TEST(CliService, PpiBootOffWakesACableOnItsSerialPort) {
  CCliRig rig;
  sim::CableConfig config = Cable(2);
  config.startMode = sim::DeviceModeId::PpiBoot;
  sim::CSimCable& cable = rig.AddCable(config, 5);
  rig.WriteSettings();
  // No USB cable outside a USB test bed: nothing answers there.
  CliResult usb = RunCli(rig.Args({"ppi-boot-off", "--port", "USB"}));
  EXPECT_EQ(usb.exitCode, 3);
  EXPECT_EQ(usb.LastErrLine(), "tavix-cli: ppi-boot-off: no cable on USB (USB) answered PPI boot off");

  CliResult r = RunCli(rig.Args({"--json", "ppi-boot-off", "--port", "COM5"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ParseJson(r.out), Json::parse(R"({"result": "ok", "outcome": "reset-triggered"})"));
  // The notice goes to the error stream, which keeps standard output parseable as JSON.
  EXPECT_EQ(r.ErrLines(), (std::vector<std::string>{"TAVIX: Reset ausgelöst"}));
  // The outcome reports only a triggered reset, so the test waits for firmware mode and then has
  // identify prove that the cable answers again.
  ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));
  EXPECT_EQ(RunCli(rig.Args({"identify", "--port", "COM5"})).exitCode, 0);
}

// Needs no rig: help must work without settings or a cable.
TEST(CliService, EachCommandHasItsHelp) {
  for (const char* command : {"factory-defaults", "errors", "bus", "tuning", "restart", "ppi-boot-off", "wren-off"}) {
    CliResult r = RunCli({"--lang", "en", command, "--help"});
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_EQ(r.out.rfind(std::string("usage: tavix-cli ") + command, 0), 0u) << r.out;
  }
  CliResult program = RunCli({"--lang", "en", "--help"});
  EXPECT_NE(program.out.find("  wren-off --port PORT [--yes]"), std::string::npos) << program.out;
  CliResult missing = RunCli({"--lang", "en", "bus"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.LastErrLine(), "tavix-cli: bus: bus needs get or set");
}

}  // namespace
}  // namespace tavix::testing
