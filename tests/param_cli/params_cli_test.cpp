// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli params get and params set end to end: a round trip through a file, the
// words, the page's refusals before anything is written, and pages that cannot be read.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "param/modem_answers.h"
#include "param/page_models.h"
#include "sim/parameter_areas.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Runs the real tavix-cli program against simulated cables and checks its exit code, its output
// and what the adapter holds afterwards. Each test with a cable adds it to the rig and writes the
// settings before the first run, and the arguments go through the rig. Exit code 0 stands for
// success, 1 for a device or page that cannot be used and 2 for wrong input. Refusals are backed
// by the save counters, which have to stay at 0.
constexpr std::uint8_t kModemArea = 0x02;
constexpr std::uint8_t kSerialArea = 0x04;
constexpr std::uint8_t kNetworkArea = 0x06;

sim::CableConfig Adapter(int kind) { return sim::CableOf(kind, 0x105); }

// Adds up the saves of all areas, so a result of 0 shows that no page at all was written, not just
// the one a test is about.
int Saves(const sim::CSimCable& cable) {
  int saves = 0;
  for (const auto& [code, count] : cable.Areas().saves) saves += count;
  return saves;
}

// Reads all pages, edits five fields, writes the file back and reads again. The result is checked
// twice: as text from the program and as bytes in the adapter, so an error that cancels itself out
// between writing and reading would still show.
TEST(CliParams, GetEditSetGetRoundTrip) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(Adapter(3), 3);
  rig.WriteSettings();

  CliResult get = RunCli(rig.Args({"--json", "params", "get", "--port", "COM3"}));
  ASSERT_EQ(get.exitCode, 0) << get.err;
  std::optional<Json> doc = ParseJson(get.out);
  ASSERT_TRUE(doc) << get.out;
  const std::vector<std::string> pages = Keys(*doc);
  // Guards the next check, which takes the first three elements. More pages may follow them,
  // depending on the device.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(pages.begin(), pages.begin() + 3),
            (std::vector<std::string>{"network", "modem", "serial"}));
  EXPECT_EQ(Keys((*doc)["serial"]), (std::vector<std::string>{"rate", "parity"}));
  EXPECT_EQ((*doc)["modem"]["dial_method"], "MFV (tone dialing)");

  (*doc)["network"]["address"] = "9";
  (*doc)["network"]["rate"] = "1,5MBit";
  (*doc)["modem"]["hangup"] = "+++ATH";
  (*doc)["modem"]["redial_delay"] = "3600";
  (*doc)["serial"]["parity"] = "ungerade";
  const std::string file = rig.Dir().Path() + "/params.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it.
  std::ofstream(file) << doc->dump(2);

  CliResult set = RunCli(rig.Args({"params", "set", "--port", "COM3", "--file", file}));
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out.rfind("saved: network, modem, serial", 0), 0u) << set.out;

  // The pages are asked for in another order than they are printed: the output keeps network,
  // modem, serial whatever the words say.
  CliResult again = RunCli(rig.Args({"--json", "params", "get", "--port", "COM3", "serial", "network", "modem"}));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  std::optional<Json> after = ParseJson(again.out);
  ASSERT_TRUE(after) << again.out;
  EXPECT_EQ(Keys(*after), (std::vector<std::string>{"network", "modem", "serial"}));
  // These two pages must come back exactly as edited. The network page cannot be compared whole,
  // because a new rate changes other fields of it too.
  for (const char* page : {"modem", "serial"}) EXPECT_EQ((*after)[page], (*doc)[page]) << page;
  // The network page as the edit leaves it: the new rate is also the one the adapter
  // runs with, and its bus parameters come from the table (MPI at 1,5MBit).
  EXPECT_EQ((*after)["network"]["address"], "9");
  EXPECT_EQ((*after)["network"]["rate"], "1,5MBit");
  EXPECT_EQ((*after)["network"]["current_rate"], "1,5MBit");
  EXPECT_EQ((*after)["network"]["tslot"], "420");
  EXPECT_EQ((*after)["network"]["gap"], "5");
  // In the adapter: the station address, the escape markers of the hang-up string, the parity code.
  EXPECT_EQ(cable.AreaPayload(kNetworkArea)[13], 9);
  // '+' is 0x2B in ASCII; with the top bit set it becomes 0xAB. So the leading "+++" of the
  // hang-up string is not stored as plain text.
  EXPECT_EQ(cable.AreaPayload(kModemArea)[68], 0xAB);
  EXPECT_EQ(cable.AreaPayload(kSerialArea)[6], 0x18);
}

// Three fields of one page are given as words. The page is read, changed and saved as a whole, and
// the other pages must not be touched.
TEST(CliParams, WordsChangeOnlyTheirPagesAndReportThem) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(Adapter(2), 2);
  rig.WriteSettings();
  const std::vector<std::uint8_t> modemBefore = cable.AreaPayload(kModemArea);
  CliResult set = RunCli(rig.Args({"--json", "params", "set", "--port", "COM2", "network.rate=Automatic",
                                   "network.profile=Standard", "network.highest_address=63"}));
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // Compares the whole document, so a missing or an extra key fails as well.
  EXPECT_EQ(ParseJson(set.out), Json::parse(R"({"result": "ok", "saved": ["network"], "failed": []})"));
  const std::vector<std::uint8_t> network = cable.AreaPayload(kNetworkArea);
  // Automatic is stored as 0xAA here, unlike a rate from the list such as 45.45kBit, which the
  // dialog test finds stored as its index 5.
  EXPECT_EQ(network[12], 0xAA);
  EXPECT_EQ(network[14], 63);
  EXPECT_EQ(network[20], 0x01);
  EXPECT_EQ(cable.AreaPayload(kModemArea), modemBefore);
  // Equal bytes alone would not prove much, since a save of unchanged values leaves the same
  // payload. The missing counter entry shows that no save took place.
  EXPECT_EQ(cable.Areas().saves.count(kModemArea), 0u);
}

TEST(CliParams, ANumberInTheFileIsTakenAsWritten) {
  CCliRig rig;
  rig.AddCable(Adapter(3), 3);
  rig.WriteSettings();
  // Beyond long long a JSON number is stored unsigned; it must not come out as another number.
  const std::string file = rig.Dir().Path() + "/params.json";
  // The fields hold JSON numbers instead of strings. 9223372036854775808 is one more than the
  // largest long long; read as signed it would turn into a negative number.
  std::ofstream(file) << R"({"modem": {"init": 9223372036854775808, "hangup": -12, "redial_delay": 60}})";
  CliResult set = RunCli(rig.Args({"params", "set", "--port", "COM3", "--file", file}));
  ASSERT_EQ(set.exitCode, 0) << set.err;

  CliResult get = RunCli(rig.Args({"--json", "params", "get", "--port", "COM3", "modem"}));
  ASSERT_EQ(get.exitCode, 0) << get.err;
  std::optional<Json> doc = ParseJson(get.out);
  ASSERT_TRUE(doc) << get.out;
  // The numbers come back as strings, digit for digit, in text fields such as init as well as in
  // the numeric delay.
  EXPECT_EQ((*doc)["modem"]["init"], "9223372036854775808");
  EXPECT_EQ((*doc)["modem"]["hangup"], "-12");
  EXPECT_EQ((*doc)["modem"]["redial_delay"], "60");
}

// Each case breaks one rule and expects the exact message. The limits are tested one step outside:
// 127 against 126, 3601 against 3600, 40 characters against 39. In the second case a valid serial
// rate comes first, and it must not be saved either.
TEST(CliParams, RefusedValuesWriteNothing) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(Adapter(3), 3);
  rig.WriteSettings();
  struct Case {
    std::vector<std::string> words;
    const char* line;
  };
  const Case cases[] = {
      {{"network.address=127"}, "tavix-cli: params set: network.address: Please enter an integer between 0 and 126."},
      {{"serial.rate=9600 Baud", "modem.redial_delay=3601"},
       "tavix-cli: params set: modem.redial_delay: Please enter an integer between 0 and 3600."},
      {{"modem.init=" + std::string(40, 'A')},
       "tavix-cli: params set: modem.init: Please enter no more than 39 characters (printable ASCII)."},
      {{"serial.parity=odd"},
       "tavix-cli: params set: serial.parity: 'odd' is no entry of the list parity; possible: keine, gerade, ???, "
       "ungerade"},
      {{"network.colour=red"}, "tavix-cli: params set: network.colour: unknown field 'colour' of the page network"},
      {{"network.ttr=100"}, "tavix-cli: params set: network.ttr: ttr is only shown and cannot be changed"},
      {{"printer.rate=1"}, "tavix-cli: params set: unknown page 'printer'; possible: network, modem, serial"},
      {{"address=1"}, "tavix-cli: params set: 'address=1' needs the form PAGE.FIELD=VALUE"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"params", "set", "--port", "COM3"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    CliResult r = RunCli(rig.Args(args));
    EXPECT_EQ(r.exitCode, 2) << c.words[0] << r.err;
    // Pages that join later add their names to the list of possible ones.
    EXPECT_EQ(r.LastErrLine().rfind(c.line, 0), 0u) << r.LastErrLine();
  }
  // Counted once after the loop: all cases share one cable, so a save in any of them would still
  // be in the sum.
  EXPECT_EQ(Saves(cable), 0);

  // x.json is never created. The message about the two forms excluding each other shows that this
  // is reported rather than the missing file.
  CliResult both = RunCli(rig.Args({"params", "set", "--port", "COM3", "--file", "x.json", "serial.rate=2400 Baud"}));
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(both.LastErrLine(), "tavix-cli: params set: --file and PAGE.FIELD=VALUE exclude each other");
  // The settings file serves as a file that exists but does not contain JSON.
  CliResult badFile = RunCli(rig.Args({"params", "set", "--port", "COM3", "--file", rig.SettingsPath()}));
  EXPECT_EQ(badFile.exitCode, 2);
  EXPECT_NE(badFile.LastErrLine().find("is no JSON object of pages with fields: no JSON"), std::string::npos);
  EXPECT_EQ(Saves(cable), 0);
}

TEST(CliParams, APageThatCannotBeReadIsNamed) {
  CCliRig rig;
  sim::CableConfig config = Adapter(4);
  config.areaStatus[kModemArea] = 0x01;  // protected by a password
  sim::CSimCable& cable = rig.AddCable(config, 4);
  rig.WriteSettings();

  CliResult get = RunCli(rig.Args({"--json", "params", "get", "--port", "COM4", "network", "modem"}));
  EXPECT_EQ(get.exitCode, 1);
  std::optional<Json> doc = ParseJson(get.out);
  ASSERT_TRUE(doc) << get.out;
  // A page that cannot be read stays in the output as null beside the good one, so a reader of the
  // JSON can tell it from a page that was not asked for. The exit code is 1 all the same.
  EXPECT_TRUE((*doc)["modem"].is_null());
  EXPECT_TRUE((*doc)["network"].is_object());
  EXPECT_NE(get.err.find("Password is set"), std::string::npos) << get.err;
  EXPECT_NE(get.LastErrLine().find("the page modem of"), std::string::npos);
  EXPECT_NE(get.LastErrLine().find("is protected by a password"), std::string::npos);

  // The network value is valid, but the modem page cannot be read. The set must fail as a whole
  // before the first write.
  CliResult set = RunCli(rig.Args({"params", "set", "--port", "COM4", "network.address=4", "modem.init=ATZ"}));
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(Saves(cable), 0) << "the network page is not written either";

  // A failed set has the keys of a successful one, and the reason.
  struct Case {
    std::vector<std::string> words;
    // Both kinds of failure have the same JSON shape and differ in the exit code: 1 for the
    // protected page, 2 for the address outside its range.
    int exitCode;
    std::string failedPage;
  } const cases[] = {{{"network.address=4", "modem.init=ATZ"}, 1, "modem"}, {{"network.address=127"}, 2, "network"}};
  for (const Case& c : cases) {
    std::vector<std::string> args{"--json", "params", "set", "--port", "COM4"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    CliResult r = RunCli(rig.Args(args));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::optional<Json> result = ParseJson(r.out);
    ASSERT_TRUE(result) << r.out;
    EXPECT_EQ(Keys(*result), (std::vector<std::string>{"result", "saved", "failed", "error"}));
    EXPECT_EQ((*result)["result"], "failed");
    EXPECT_EQ((*result)["saved"], Json::array());
    EXPECT_EQ((*result)["failed"], Json::array({c.failedPage}));
    // The error in the JSON is the last line on stderr without the program's prefix, so the two
    // outputs cannot drift apart.
    EXPECT_EQ("tavix-cli: params set: " + (*result)["error"].get<std::string>(), r.LastErrLine());
  }
  EXPECT_EQ(Saves(cable), 0);
}

// Bytes of an area as the adapter keeps them: in both configuration copies.
void PutInCopies(sim::CSimCable& cable, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
  for (int n : {1, 2}) {
    sim::ConfigCopy copy = cable.GetConfigCopy(n);
    // Overwrites a piece of the copy in place. Nothing checks the length here: offset plus the
    // number of bytes has to stay within the copy.
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(offset));
    cable.SetConfigCopy(n, copy);
  }
}

void StoreCountry(sim::CSimCable& cable, std::uint8_t country) {
  // The GSM area starts at 0x599 in a copy and the country is its byte 10, which gives 0x5A3. The
  // country test reads the same byte as stored[10] of the area's payload.
  constexpr std::size_t kGsmCountryInCopy = 0x599 + 10;
  PutInCopies(cable, kGsmCountryInCopy, {country});
}

// Stores bytes that the program's lists cannot express or that fill their field, changes a
// different field of the same page, and expects the stored bytes to survive. Turning them into
// text and back would be enough to lose them.
TEST(CliParams, WhatTheChangeLeavesAloneStaysByteForByte) {
  constexpr std::size_t kSerialInCopy = 0x12C;
  constexpr std::size_t kAccessInCopy = 0x010;
  constexpr std::uint8_t kAccessArea = 0x08;
  // 32 characters fill the callback field to its last byte, with no room for a terminating zero.
  // They occupy bytes 17 to 48 of the access area.
  const std::string fullCallback(32, '7');
  struct Case {
    const char* name;
    std::size_t at;  // in the configuration copies
    std::vector<std::uint8_t> stored;
    std::string word;
    std::uint8_t area;
    // Counted from the start of the area, while "at" counts from the start of the copy. For the
    // rate, 0x12C + 5 in the copy is byte 5 of the serial payload.
    std::size_t keptFrom, keptCount;  // the bytes of the area's payload that must stay
  } cases[] = {
      {"a rate outside the list", kSerialInCopy + 5, {0x09}, "serial.parity=gerade", kSerialArea, 5, 1},
      {"a parity outside the list", kSerialInCopy + 6, {0x05}, "serial.rate=9600 Baud", kSerialArea, 6, 1},
      {"a parity code the list shows otherwise", kSerialInCopy + 6, {0x09}, "serial.rate=9600 Baud", kSerialArea, 6, 1},
      {"a callback number of the full width", kAccessInCopy + 17,
       std::vector<std::uint8_t>(fullCallback.begin(), fullCallback.end()), "access.user1_name=meier", kAccessArea,
       17, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCliRig rig;
    sim::CSimCable& cable = rig.AddCable(Adapter(4), 4);
    rig.WriteSettings();
    // Written straight into the adapter, since the program itself would refuse or change such
    // values.
    PutInCopies(cable, c.at, c.stored);
    const std::vector<std::uint8_t> before = cable.AreaPayload(c.area);
    CliResult set = RunCli(rig.Args({"params", "set", "--port", "COM4", c.word}));
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // Exactly one save proves that the page really was written, so the kept bytes are not merely
    // the result of nothing happening.
    ASSERT_EQ(Saves(cable), 1);
    const std::vector<std::uint8_t> after = cable.AreaPayload(c.area);
    // The ranges below are cut from both vectors with the same offsets, so the lengths have to
    // agree first.
    ASSERT_EQ(after.size(), before.size());
    const auto from = static_cast<std::ptrdiff_t>(c.keptFrom);
    const auto to = static_cast<std::ptrdiff_t>(c.keptFrom + c.keptCount);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + from, after.begin() + to),
              std::vector<std::uint8_t>(before.begin() + from, before.begin() + to));
  }
}

// The country is shown from a list that depends on the modem: code 222 is "United States of
// America(US)" for the analog one and "United States(US)" for GSM. Changing another field of the
// page must leave the stored code as it was.
TEST(CliParams, TheModemAdapterKeepsItsCountry) {
  struct Case {
    sim::ModemType modem;
    std::uint8_t stored;
    const char* shown;
  } cases[] = {{sim::ModemType::Analog, 80, "Germany(DE)"},
               {sim::ModemType::Analog, 222, "United States of America(US)"},
               {sim::ModemType::Gsm, 80, "Germany(DE)"},
               {sim::ModemType::Gsm, 222, "United States(US)"},
               {sim::ModemType::Gsm, 13, "Austria(AT)"}};
  for (const Case& c : cases) {
    // Puts both values into one number for the failure message. The stored code is a byte and
    // stays below 1000, so the thousands give the modem type and the rest the country.
    SCOPED_TRACE(static_cast<int>(c.modem) * 1000 + c.stored);
    CCliRig rig;
    sim::CableConfig config = Adapter(3);
    config.modem = c.modem;
    sim::CSimCable& cable = rig.AddCable(config, 3);
    rig.WriteSettings();
    StoreCountry(cable, c.stored);

    CliResult get = RunCli(rig.Args({"--json", "params", "get", "--port", "COM3", "gsm"}));
    ASSERT_EQ(get.exitCode, 0) << get.err;
    std::optional<Json> doc = ParseJson(get.out);
    ASSERT_TRUE(doc) << get.out;
    EXPECT_EQ((*doc)["gsm"]["country"], c.shown);

    // Changes only the time server, so the country goes through the program unedited.
    CliResult set = RunCli(rig.Args({"params", "set", "--port", "COM3", "gsm.ntp_server=ntp.example"}));
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::vector<std::uint8_t> stored = cable.AreaPayload(sim::area_code::kGsm);
    ASSERT_GT(stored.size(), 10u);
    EXPECT_EQ(stored[10], c.stored);
  }
}

// Kind 8 has no pages to offer. Reading and writing both end with exit code 1, and the counter
// confirms that the set left the adapter alone.
TEST(CliParams, ACableWithoutParameterPagesIsRefused) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(Adapter(8), 8);
  rig.WriteSettings();
  CliResult get = RunCli(rig.Args({"params", "get", "--port", "COM8"}));
  EXPECT_EQ(get.exitCode, 1);
  EXPECT_NE(get.LastErrLine().find("has no parameter pages; nothing was sent"), std::string::npos) << get.LastErrLine();
  CliResult set = RunCli(rig.Args({"params", "set", "--port", "COM8", "network.address=3"}));
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(Saves(cable), 0);
}

TEST(CliParams, TheHelpNamesThePagesAndTheSecretsFlag) {
  CliResult help = RunCli({"--lang", "en", "params", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--show-secrets"), std::string::npos);
  EXPECT_NE(help.out.find("Password fields are left out unless --show-secrets is given."), std::string::npos);
  // Without get or set the command is incomplete and ends with 2, whereas asking for help counts
  // as success.
  CliResult bare = RunCli({"--lang", "en", "params"});
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_EQ(bare.LastErrLine(), "tavix-cli: params: params needs get or set");
}

// Builds the page models in the test and looks up each of their fields in the help text. A field
// added to a model without its line in the help therefore fails here, in German as well as in
// English.
TEST(CliParams, TheHelpNamesEveryFieldOfEveryPage) {
  // A TeleService device with a GSM modem shows all six pages.
  SPageContext context;
  context.kind = 4;
  context.modemType = kModemGsm;
  for (const char* language : {"de", "en"}) {
    SCOPED_TRACE(language);
    CliResult help = RunCli({"--lang", language, "params", "--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::string secretsLine = std::string(language) == "de" ? "Passwortfelder:" : "Password fields:";
    // Marks where the list of password fields begins; the secret fields are searched for from this
    // position on.
    const std::size_t secrets = help.out.find(secretsLine);
    ASSERT_NE(secrets, std::string::npos);
    int pages = 0;
    for (ParameterArea area : PageOrder()) {
      std::unique_ptr<IPageModel> model = MakePageModel(area, context);
      ASSERT_NE(model, nullptr);
      ++pages;
      EXPECT_NE(help.out.find(std::string(model->Name()) + ":"), std::string::npos) << model->Name();
      for (const SPageField& field : model->Fields()) {
        // The providers' rows are named once, with N for their number.
        std::string key = field.key;
        // "provider" has 8 letters, so key[8] is the digit after it: "provider1" followed by more
        // text becomes "providerN" with the same ending. The length is checked before the index,
        // and the cast is needed because isdigit is undefined for negative values.
        if (key.rfind("provider", 0) == 0 && key.size() > 8 && std::isdigit(static_cast<unsigned char>(key[8]))) {
          key[8] = 'N';
        }
        EXPECT_NE(help.out.find(key), std::string::npos) << field.key;
        if (field.secret) {
          // A secret field has to appear at or after the password heading. Being named only in the
          // page's own list further up is not enough.
          EXPECT_NE(help.out.find(key, secrets), std::string::npos) << field.key;
        }
      }
    }
    // Makes sure that the loop really saw six pages, as a shorter page order would pass all the
    // checks above.
    EXPECT_EQ(pages, 6);
  }
}

}  // namespace
}  // namespace tavix::testing
