// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli modem end to end: each query in words and in JSON against simulated
// adapters set up with the simulator's cable settings, the refusals, and an answer that
// comes after the link's first pause.
#include <gtest/gtest.h>

#include "sim/options.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Turns cable settings into simulated adapters, runs the command line program against them and
// compares its exit code, its output and its error text. Each test adds its cables to a rig and
// writes the settings before the first run, since the program finds its ports through them.
// Settings that do not parse fail the test with the parser's own message.
sim::CableConfig Cable(const std::string& spec) {
  sim::CableConfig config;
  std::string error;
  EXPECT_TRUE(sim::ParseCableSpec(spec, &config, &error)) << spec << ": " << error;
  return config;
}

TEST(CliModem, EachQueryInWordsAndInJson) {
  CCliRig rig;
  rig.AddCable(Cable("kind=4,version=1.20,csq=18,3,creg=5,smsc=+4917212345,cops=1,0,\"Net\\x1b1\","
                     "networks=(2,\"SIM-NET One\",\"SIMNET1\",\"26201\"),(3,\"Barred\",\"B\",\"1\"),"
                     "(1,\"Other Net\",\"OTHER\",\"26202\"),,(0,1,2,3,4),(0,1,2)"),
               4);
  rig.WriteSettings();
  // The smsc and networks rows give no --lang, since their output holds no translated words.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--lang", "de", "modem", "info", "--port", "COM4"}, "GSM-Modem\n"},
      {{"--lang", "en", "modem", "info", "--port", "COM4"}, "GSM modem\n"},
      {{"--lang", "de", "modem", "signal", "--port", "COM4"}, "GSM(ROAMING): normal !  (18 BER 03)\n"},
      {{"--lang", "en", "modem", "operator", "--port", "COM4"}, "Manual (Net\\x1b1)\n"},  // the modem's text escaped
      {{"modem", "smsc", "--port", "COM4"}, "+4917212345\n"},
      {{"modem", "networks", "--port", "COM4"}, "00026201  SIM-NET One (SIMNET1)\n00026202  Other Net (OTHER)\n"},
  };
  for (const Case& c : cases) {
    CliResult r = RunCli(rig.Args(c.args));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The third argument from the end is the query, whether or not --lang stands in front: with
    // "signal", "--port", "COM4" at the end it names "signal".
    EXPECT_EQ(r.out, c.out) << c.args[c.args.size() - 3];
  }

  // Only the query is given here; the loop puts --json and the language in front and the port
  // behind. The signal row needs the delimiter j because its text contains a parenthesis followed
  // by a quote, which would end a plain raw string.
  struct JsonCase {
    std::vector<std::string> args;
    const char* json;
  } jsonCases[] = {
      {{"modem", "info"}, R"({"modemType": 4, "modem": "gsm"})"},
      {{"modem", "signal"}, R"j({"rssi": 18, "ber": 3, "registration": 5, "text": "GSM(ROAMING): normal !  (18 BER 03)"})j"},
      {{"modem", "operator"}, "{\"operator\": \"Manual (Net\\u001b1)\"}"},
      {{"modem", "smsc"}, R"({"number": "+4917212345"})"},
      {{"modem", "networks"}, R"([{"code": 26201, "longName": "SIM-NET One", "shortName": "SIMNET1", "status": 2},
                                  {"code": 26202, "longName": "Other Net", "shortName": "OTHER", "status": 1}])"},
  };
  for (const JsonCase& c : jsonCases) {
    std::vector<std::string> args{"--json", "--lang", "en"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--port", "COM4"});
    CliResult r = RunCli(rig.Args(args));
    // Stops here on a failure, as there would be no JSON answer to parse below.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Parsed values are compared, so spacing and the order of keys do not count, but the order of
    // the networks does.
    EXPECT_EQ(ParseJson(r.out), Json::parse(c.json)) << c.args[1];
  }
}

TEST(CliModem, EachModemNamedAndTheRefusals) {
  CCliRig rig;
  rig.AddCable(Cable("kind=3,version=1.05"), 3);             // analog modem
  rig.AddCable(Cable("kind=4,version=1.20,modem=isdn"), 4);
  rig.AddCable(Cable("kind=2,version=1.10"), 2);             // a cable without a modem
  rig.AddCable(Cable("kind=4,version=1.20,modem=none"), 5);
  rig.WriteSettings();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string lastLine;
  } cases[] = {
      {{"modem", "info", "--port", "COM3"}, 0, "analog modem\n", ""},
      {{"modem", "info", "--port", "COM4"}, 0, "ISDN adapter\n", ""},
      {{"modem", "info", "--port", "COM5"}, 0, "no modem\n", ""},
      {{"modem", "signal", "--port", "COM2"}, 1, "", "tavix-cli: modem signal: Heron or Ibis on COM2 (" },
      {{"modem", "--port", "COM3"}, 2, "", "tavix-cli: modem: modem needs info, signal, operator, smsc or networks"},
      {{"modem", "status", "--port", "COM3"}, 2, "", "tavix-cli: modem: unknown command 'modem status'"},
      {{"modem", "smsc"}, 2, "", ""},
      // Queries of a GSM modem asked of another modem or none are refused.
      {{"modem", "signal", "--port", "COM4"}, 2, "",
       "tavix-cli: modem signal: Merlin on COM4 ("},
      {{"modem", "smsc", "--port", "COM5"}, 2, "", "tavix-cli: modem smsc: "},
      {{"modem", "networks", "--port", "COM3"}, 2, "", "tavix-cli: modem networks: "},
      {{"modem", "operator", "--port", "COM3"}, 2, "", "tavix-cli: modem operator: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--lang", "en"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult r = RunCli(rig.Args(args));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.LastErrLine().rfind(c.lastLine, 0), 0u) << "[" << r.LastErrLine() << "]";
  }
  struct Refusal {
    const char* query;
    const char* port;
    const char* modem;
  } const refusals[] = {{"signal", "COM4", "ISDN adapter"}, {"smsc", "COM5", "no modem"}, {"networks", "COM3", "analog modem"}};
  for (const Refusal& c : refusals) {
    CliResult r = RunCli(rig.Args({"--lang", "en", "modem", c.query, "--port", c.port}));
    EXPECT_NE(r.LastErrLine().find(std::string("has no GSM modem but: ") + c.modem + "; modem " + c.query +
                                   " asks a GSM modem only"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("asking the modem: ATE0I"), std::string::npos) << r.err;
  }
  CliResult noModem = RunCli(rig.Args({"--lang", "en", "modem", "signal", "--port", "COM2"}));
  EXPECT_NE(noModem.LastErrLine().find("has no modem; nothing was sent"), std::string::npos) << noModem.err;
  CliResult help = RunCli(rig.Args({"--lang", "en", "modem", "--help"}));
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: tavix-cli modem info|signal|operator|smsc|networks --port PORT", 0), 0u) << help.out;
}

TEST(CliModem, ALateAnswerIsTakenAfterTheFirstPause) {
  // The answer comes 5 s after the command: the link's first receive gives up after
  // 2 s, waits its 10 s and takes the answer the adapter held meanwhile.
  CCliRig rig;
  rig.AddCable(Cable("kind=4,version=1.20,csq=31,0,modem-delay=5000"), 4);
  rig.WriteSettings();
  CliResult r = RunCli(rig.Args({"--lang", "en", "modem", "signal", "--port", "COM4"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // 31 is the top of the +CSQ scale. The error rate 0 is still written with two digits, and
  // without a creg setting no ROAMING appears.
  EXPECT_EQ(r.out, "GSM: OPTIMAL (31 BER 00)\n");
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// A modem that never answers: the user is told what is asked before the waits, and the
// end names the AT command that got no answer. It takes the link's three receives and
// their pauses (about 66 s): the test is in the slow stage.
TEST(CliModemSlow, ASilentModemEndsWithOneNamingItsCommand) {
  CCliRig rig;
  rig.AddCable(Cable("kind=4,version=1.20,modem-delay=100000"), 4);
  rig.WriteSettings();
  CliResult r = RunCli(rig.Args({"--lang", "en", "--json", "modem", "info", "--port", "COM4"}));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::vector<std::string> lines = r.ErrLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(),
            "tavix-cli: modem info: asking the modem: ATE0I (a modem that does not answer takes up to a minute)");
  EXPECT_NE(r.LastErrLine().find("did not answer ATE0I"), std::string::npos) << r.err;
  std::optional<Json> result = ParseJson(r.out);
  ASSERT_TRUE(result.has_value()) << r.out;
  EXPECT_EQ(result->at("result"), "failed");
}

}  // namespace
}  // namespace tavix::testing
