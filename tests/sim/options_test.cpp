// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tavix-sim.
#include <gtest/gtest.h>

#include "sim/options.h"

namespace tavix::sim {
namespace {

// Checks how text turns into simulator settings, on two levels. ParseCableSpec reads one
// comma-separated list of name=value settings into a CableConfig; ParseCommandLine reads a whole
// argument list, in which such specs are the values of --cable and --usb-cable. Good input is
// compared field by field, and bad input has to come back refused with a message. The last test
// compares whole messages, so a change of wording has to be made there too. No cable is started
// here.
TEST(SimOptions, CableSpecs) {
  CableConfig config;
  std::string error;
  // The doubled backslash is for the C++ compiler: the parser receives \x00 as four characters and
  // has to decode them itself.
  ASSERT_TRUE(ParseCableSpec("kind=4,version=2.31,mark=h,hwtype=0xF7,modem=isdn,name=Plant,baud=19200,"
                             "nak=2,bad-bcc=1,drop=3,delay=250,silent=1,extended=0,"
                             "greeting=\\x00hABCD,boot-id=000102030405060708090a0b0c0d0e0f",
                             &config, &error))
      << error;
  EXPECT_EQ(config.kind, 4);
  // A version holds one decimal digit per hex digit, the major number on top: 2.31 becomes 0x231,
  // not 231.
  EXPECT_EQ(config.version, 0x231u);
  EXPECT_EQ(config.extendedMark, 'h');
  EXPECT_EQ(config.hardwareType, 0xF7);
  EXPECT_EQ(config.modem, ModemType::Isdn);
  EXPECT_EQ(config.adapterName, "Plant");
  EXPECT_EQ(config.baud, 19200u);
  EXPECT_EQ(config.faults.nakHandshakes, 2);
  EXPECT_EQ(config.faults.corruptBlockChecks, 1);
  EXPECT_EQ(config.faults.dropReplies, 3);
  EXPECT_EQ(config.faults.replyDelay, std::chrono::milliseconds(250));
  EXPECT_TRUE(config.faults.silent);
  EXPECT_EQ(config.extendedVersion, false);
  // The length is given because the text begins with a zero byte; built from the bare literal, the
  // string would end there and be empty.
  EXPECT_EQ(config.greeting, std::string("\0hABCD", 6));
  ASSERT_TRUE(config.bootIdentity.has_value());
  // The 32 hex digits give 16 bytes in the order written, so digits 20 and 21, "0a", are byte 10.
  EXPECT_EQ((*config.bootIdentity)[10], 0x0A);
}

TEST(SimOptions, ModemSpecsMayHoldCommas) {
  CableConfig config;
  std::string error;
  // A comma ends a value only where another setting follows it. In csq=18,3,creg=5 the 3 therefore
  // still belongs to csq, and creg starts the next setting.
  ASSERT_TRUE(ParseCableSpec("kind=4,csq=18,3,creg=5,cops=1,0,\"Net\",smsc=+49\\x31,creg-noise=2,"
                             "networks=(2,\"A\",\"B\",\"1\"),,(0,1),modem-delay=1500,version=1.20",
                             &config, &error))
      << error;
  ASSERT_TRUE(config.modemState.has_value());
  const ModemState& modem = *config.modemState;
  // The one csq value fills two fields: 18 before its comma, 3 behind it.
  EXPECT_EQ(modem.signalQuality, 18);
  EXPECT_EQ(modem.bitErrorRate, 3);
  EXPECT_EQ(modem.registration, 5);
  EXPECT_EQ(modem.operatorAnswer, "1,0,\"Net\"");
  // Escapes work inside modem texts as well: \x31 is the character '1', which makes +49 into +491.
  EXPECT_EQ(modem.serviceCentre, "+491");
  EXPECT_EQ(modem.registrationNoise, 2);
  // The empty item between the two commas has to survive, since the text is kept as written and
  // not rebuilt from its parts.
  EXPECT_EQ(modem.networkAnswer, "(2,\"A\",\"B\",\"1\"),,(0,1)");
  EXPECT_EQ(modem.answerDelay, std::chrono::milliseconds(1500));
  // The version stands last in the spec, so it also shows that reading finds its way back to plain
  // settings after the values with commas.
  EXPECT_EQ(config.version, 0x120u);
  // A trailing comma of a list stays in it.
  ASSERT_TRUE(ParseCableSpec("kind=4,networks=(2,\"A\",\"B\",\"1\"),", &config, &error)) << error;
  // The config is used a second time. The expected text differs from the one checked above, so it
  // can only come from the second call.
  EXPECT_EQ(config.modemState->networkAnswer, "(2,\"A\",\"B\",\"1\"),");
}

TEST(SimOptions, LoaderSpecs) {
  CableConfig config;
  std::string error;
  ASSERT_TRUE(ParseCableSpec("kind=2,loader-greeting=2.10,burn-time=500,loader-nak=3,lose-byte=100,corrupt-byte=7,"
                             "lose-answer=2,corrupt-answer=1,restart-at-block=40,power-loss-at-block=90,"
                             "lost-after-loader=1,loader-baud=115200,refuse-at=87F80",
                             &config, &error))
      << error;
  // The loader's greeting stays text, while the same notation under version= would become the
  // number 0x210.
  EXPECT_EQ(config.flashLoaderGreeting, "2.10");
  EXPECT_EQ(config.flashLoaderBaud, 115200u);
  EXPECT_EQ(config.sectionBurnTime, std::chrono::milliseconds(500));
  const FaultPlan& f = config.faults;
  EXPECT_EQ(f.loaderNaks, 3);
  EXPECT_EQ(f.loseReceivedByte, 100);
  EXPECT_EQ(f.corruptReceivedByte, 7);
  EXPECT_EQ(f.loseLoaderAnswers, 2);
  EXPECT_EQ(f.corruptLoaderAnswers, 1);
  EXPECT_EQ(f.restartAtBlock, 40);
  EXPECT_EQ(f.powerLossAtBlock, 90);
  EXPECT_TRUE(f.lostAfterRamLoader);
  // The block address is read as hex without a prefix: 87F80 gives 0x87F80.
  EXPECT_EQ(f.refusedBlock, 0x87F80u);
}

TEST(SimOptions, BadCableSpecsAreRefusedWithAReason) {
  // From the fifth entry on, each spec starts with a kind that is accepted elsewhere in these
  // tests, so the refusal has to come from the setting behind it. Keep to that when adding an
  // entry, or the wrong rule may be tested.
  const char* bad[] = {
      "",                        // no kind
      "version=1.05",            // no kind
      "kind=5",                  // a LAN kind
      "kind=0",
      "kind=2,version=1.5",      // not digit, point, digit, digit
      "kind=2,version=a.bc",
      "kind=2,hwtype=1FF",
      "kind=2,boot-id=0011",
      "kind=2,greeting=\\x4",
      "kind=2,greeting=",
      "kind=2,modem=fax",
      "kind=2,baud=-1",
      "kind=2,nak=many",
      "kind=2,silent=maybe",
      "kind=2,name=a name that is far too long",
      "kind=2,colour=blue",
      "kind=2,loader-greeting=",
      "kind=2,burn-time=-5",
      "kind=2,loader-baud=0",
      "kind=2,restart-at-block=third",
      "kind=2,lost-after-loader=2",
      "kind=2,refuse-at=0",
      "kind=2,refuse-at=block",
      "kind=2,version",
      "kind=4,csq=18",           // needs both numbers
      "kind=4,csq=100,0",
      "kind=4,creg=x",
      "kind=4,modem-delay=-1",
      "kind=4,smsc=\\x4",
  };
  for (const char* spec : bad) {
    // Both are made anew for each spec; a message left from the spec before would otherwise
    // satisfy the check for a reason.
    CableConfig config;
    std::string error;
    EXPECT_FALSE(ParseCableSpec(spec, &config, &error)) << spec;
    EXPECT_FALSE(error.empty()) << spec;
  }
}

TEST(SimOptions, CommandLines) {
  // Both ways of giving a value are mixed here: as the next argument and behind an equals sign. In
  // --cable=kind=1,version=2.05 only the first equals sign parts name and value; the later ones
  // belong to the spec.
  ParsedCommandLine parsed = ParseCommandLine(
      {"--cable", "kind=2,version=1.05", "--cable=kind=1,version=2.05", "--link-dir", "/tmp/x", "--com-base=7", "--trace"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_EQ(parsed.options.cables.size(), 2u);
  // Cables keep the order of the command line, so index 1 is the one given with the equals sign.
  EXPECT_EQ(parsed.options.cables[1].kind, 1);
  EXPECT_EQ(parsed.options.cables[1].version, 0x205u);
  EXPECT_EQ(parsed.options.linkDir, "/tmp/x");
  EXPECT_EQ(parsed.options.comBase, 7);
  EXPECT_TRUE(parsed.options.trace);

  // Help needs no cable, although an empty command line is refused below.
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);

  // A USB cable alone is enough; it is kept apart from the serial ones.
  const ParsedCommandLine usbOnly = ParseCommandLine({"--usb-cable", "kind=3,version=1.05,loader-nak=2"});
  ASSERT_TRUE(usbOnly.ok) << usbOnly.error;
  EXPECT_TRUE(usbOnly.options.cables.empty());
  ASSERT_EQ(usbOnly.options.usbCables.size(), 1u);
  EXPECT_EQ(usbOnly.options.usbCables[0].kind, 3);
  EXPECT_EQ(usbOnly.options.usbCables[0].version, 0x105u);

  // A base of 257 is out of range by itself. 256 is in range, but the second of two cables would
  // then need COM257, so that pair is refused.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--cable"},
      {"--cable", "kind=2", "--com-base", "0"},
      {"--cable", "kind=2", "--com-base", "257"},
      {"--cable", "kind=2", "--cable", "kind=3", "--com-base", "256"},
      {"--cable", "kind=2", "--link-dir"},
      {"--cable", "kind=2", "extra"},
  };
  for (const auto& args : bad) {
    ParsedCommandLine refused = ParseCommandLine(args);
    // The empty list has no last argument to print, and back() must not be called on it.
    EXPECT_FALSE(refused.ok) << (args.empty() ? "(none)" : args.back());
    EXPECT_FALSE(refused.error.empty());
  }
}

TEST(SimOptions, CommandLineErrorsSayWhatIsWrong) {
  const std::string cable = "kind=2";
  struct Case {
    std::vector<std::string> args;
    // The whole message, compared exactly. When a cable spec is refused, the option and the spec
    // stand in front of the parser's own reason, as in "--cable kind=2,colour=blue: unknown cable
    // setting 'colour'".
    std::string error;
  } cases[] = {
      {{}, "no cable given (--cable kind=N,version=D.DD or --usb-cable ...)"},
      {{"--cable"}, "--cable needs a value"},
      {{"--cable", "kind=2,colour=blue"}, "--cable kind=2,colour=blue: unknown cable setting 'colour'"},
      {{"--cable", cable, "--com-base", "0"}, "--com-base needs a COM number from 1 to 256"},
      {{"--cable", cable, "--com-base"}, "--com-base needs a COM number from 1 to 256"},
      {{"--cable", cable, "--cable", "kind=3", "--com-base=256"}, "the cables do not fit below COM256 from --com-base"},
      {{"--cable", cable, "--link-dir"}, "--link-dir needs a folder"},
      {{"--cable", cable, "--link-dir="}, "--link-dir needs a folder"},
      {{"--cable", cable, "extra"}, "unknown option 'extra'"},
      {{"--cable", cable, "--bogus=1"}, "unknown option '--bogus=1'"},
      {{"--cable", cable, "--trace=1"}, "unknown option '--trace=1'"},
      {{"--usb-cable", "kind=5"}, "--usb-cable kind=5: kind 5 is not a cable kind (1, 2, 3, 4, 7 or 8)"},
      {{"--usb-cable", cable, "--usb-cable", cable}, "--usb-cable: only one USB cable (the program serves one at a time)"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine refused = ParseCommandLine(c.args);
    EXPECT_FALSE(refused.ok) << c.error;
    EXPECT_EQ(refused.error, c.error);
  }
}

}  // namespace
}  // namespace tavix::sim
