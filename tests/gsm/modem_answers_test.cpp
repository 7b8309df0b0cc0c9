// SPDX-License-Identifier: GPL-3.0-or-later
// What the modem's answers become on the GSM page, in both languages: the modem type,
// the signal and registration text, the operator, the SMS centre and the network list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texts.h"
#include "param/modem_answers.h"

namespace tavix {
namespace {

TEST(ModemAnswers, IdentificationLaterMatchesOverrideEarlierOnes) {
  struct Case {
    const char* answer;
    int type;
  } cases[] = {
      {"", kModemNone},
      {"OK\r\n", kModemNone},
      {"247\r\nOK\r\n", kModemIsdn},
      {"33600\r\nOK\r\n", kModemAnalog},
      {"WAVECOM MODEM\r\n MULTIBAND  900E  1800\r\n\r\nOK\r\n", kModemGsm},
      {"33600 WAVECOM\r\n", kModemGsm},   // both: the later match wins
      {"247 33600\r\n", kModemAnalog},
      {"WAVECOM\r\n", kModemNone},        // the name without its leading blank
  };
  for (const Case& c : cases) EXPECT_EQ(ModemTypeOfAnswer(c.answer), c.type) << c.answer;
}

TEST(ModemAnswers, SignalTextsInBothLanguages) {
  struct Case {
    const char* answer;
    const char* german;
    const char* english;
  } cases[] = {
      {"+CSQ: 99,99\r\n+CREG: 0,1\r\n\r\nOK\r\n", "GSM: KEIN EMPFANG", "GSM: NO RECEPTION"},
      {"+CSQ: 18,3\r\n+CREG: 0,5\r\n", "GSM(ROAMING): normal !  (18 BER 03)", "GSM(ROAMING): normal !  (18 BER 03)"},
      {"+CSQ: 31,0\r\n+CREG: 0,1\r\n", "GSM: OPTIMAL (31 BER 00)", "GSM: OPTIMAL (31 BER 00)"},
      {"+CSQ: 0,0\r\n+CREG: 0,2\r\n", "Netzsuche: SEHR schlecht (00 BER 00)", "Netsearch: VERY bad (00 BER 00)"},
      {"+CSQ: 1,0\r\n+CREG: 0,3\r\n", "Registrierung nötig: sehr schlecht (01 BER 00)",
       "Registration needed: very bad (01 BER 00)"},
      {"+CSQ: 9,1\r\n+CREG: 0,4\r\n", "unbekannt: schlecht !  (09 BER 01)", "unknown: bad !  (09 BER 01)"},
      {"+CSQ: 17,0\r\n+CREG: 0,0\r\n", "nicht registriert: mittelmäßig (17 BER 00)",
       "not registered: average (17 BER 00)"},
      {"+CSQ: 26,0\r\n+CREG: 0,1\r\n", "GSM: gut (26 BER 00)", "GSM: good (26 BER 00)"},
      // Outside the scale: the same words in both languages.
      {"+CSQ: 45,0\r\n+CREG: 0,1\r\n", "GSM: KEIN EMPFANG (45 BER 00)", "GSM: KEIN EMPFANG (45 BER 00)"},
      // Without "+CREG: " the registration stays 0.
      {"+CSQ: 20,0\r\n", "nicht registriert: normal (20 BER 00)", "not registered: normal (20 BER 00)"},
      // An unsolicited "+CREG: 1" has no second number: the status stays 0.
      {"+CREG: 1\r\n+CSQ: 20,0\r\n+CREG: 0,1\r\n", "nicht registriert: normal (20 BER 00)",
       "not registered: normal (20 BER 00)"},
      // An error answer: nothing read.
      {"ERROR\r\n", "nicht registriert: KEIN EMPFANG", "not registered: NO RECEPTION"},
      // rssi read, ber missing: ber stays 99 and counts as errors.
      {"+CSQ: 20\r\n+CREG: 0,1\r\n", "GSM: normal !  (20 BER 99)", "GSM: normal !  (20 BER 99)"},
  };
  for (const Case& c : cases) {
    const SSignalValues values = ParseSignalAnswer(c.answer);
    EXPECT_EQ(SignalText(values, kLanguageGerman), c.german) << c.answer;
    EXPECT_EQ(SignalText(values, kLanguageEnglish), c.english) << c.answer;
  }
}

TEST(ModemAnswers, OperatorModeAndName) {
  struct Case {
    const char* answer;
    const char* german;
    const char* english;
  } cases[] = {
      {"+COPS: 0,0,\"SIM-NET One\"\r\n\r\nOK\r\n", "Automatisch (SIM-NET One)", "Automatic (SIM-NET One)"},
      {"+COPS: 1,0,\"Other Net\"", "Manuell (Other Net)", "Manual (Other Net)"},
      {"+COPS: 2,0,\"A\tB\"", "keine Netzanmeldung (A)", "No Netlogin (A)"},
      {"+COPS: 3,0,\"X\"", "Format setzen (X)", "Set format (X)"},
      {"+COPS: 4,0,\"X\"", "Manuell/Automatisch (X)", "Manual/Automatic (X)"},
      {"+COPS: 7,0,\"X\"", "unbekannt (X)", "unknown (X)"},
      // No name on the first line: none is borrowed from the lines after it.
      {"+COPS: 0\r\n\r\nOK\r\n", "Automatisch ()", "Automatic ()"},
      {"+COPS: 0", "Automatisch ()", "Automatic ()"},
      {"ERROR\r\n", "Der Provider konnte nicht vom GSM-Modem gelesen werden.",
       "Error occured during reading the provider by the GSM modem"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OperatorText(c.answer, kLanguageGerman), c.german) << c.answer;
    EXPECT_EQ(OperatorText(c.answer, kLanguageEnglish), c.english) << c.answer;
  }
}

TEST(ModemAnswers, SmsCentreNumber) {
  EXPECT_EQ(SmsCentreNumber("+CSCA: \"+491710760000\",145\r\n\r\nOK\r\n"), "+491710760000");
  EXPECT_EQ(SmsCentreNumber("+CSCA: \"+4917"), "+4917");  // no closing quote: to the end
  EXPECT_EQ(SmsCentreNumber("+CSCA: "), "");
  EXPECT_EQ(SmsCentreNumber("ERROR\r\n"), "");
  EXPECT_EQ(SmsCentreNumber("\r\n+CSCA: \"+49\",145"), "");  // must start with '+'
  EXPECT_EQ(SmsCentreNumber(""), "");
}

std::vector<std::string> Entries(const char* answer) {
  std::vector<std::string> entries;
  for (const SGsmNetwork& network : ParseNetworkList(answer)) entries.push_back(NetworkEntryText(network));
  return entries;
}

TEST(ModemAnswers, NetworkListTakesTheUsableQuotedGroupsOfTheFirstLine) {
  using Lines = std::vector<std::string>;
  // The answer of a modem that sees two networks, one of them forbidden, followed by its
  // supported modes and formats.
  EXPECT_EQ(Entries("+COPS: (2,\"SIM-NET One\",\"SIMNET1\",\"26201\"),(3,\"Other Net\",\"OTHER\",\"26202\"),,"
                    "(0,1,2,3,4),(0,1,2)\r\n\r\nOK\r\n"),
            (Lines{"00026201:\t\tSIM-NET One"}));
  // Only a forbidden network: nothing besides "Automatisch".
  EXPECT_EQ(Entries("+COPS: (3,\"Other Net\",\"OTHER\",\"26202\"),,(0,1,2,3,4),(0,1,2)\r\n"), Lines{});
  // Every status but 3; names cut at their limits; a ')' inside a name is no group end.
  EXPECT_EQ(Entries("+COPS: (1,\"A very long operator name\",\"LONGSHORTNAME\",\"12345678901234567890\"),"
                    "(0,\"Net (DE)\",\"N\",\"1\"),(2,\"X\",\"Y\",\"abc\")"),
            (Lines{"1234567890123456:\t\tA very long oper", "00000001:\t\tNet (DE)", "00000000:\t\tX"}));
  // Groups after the first line end are not read.
  EXPECT_EQ(Entries("+COPS: (2,\"A\",\"B\",\"1\")\r\n(2,\"C\",\"D\",\"2\")"), (Lines{"00000001:\t\tA"}));
  // Without COPS, unquoted or broken groups: none.
  EXPECT_EQ(Entries("(2,\"A\",\"B\",\"1\")"), Lines{});
  EXPECT_EQ(Entries("+COPS: (2,A,B,1),(2,\"A\",\"B\"),(2,\"A\",\"B\",\"1\""), Lines{});
  EXPECT_EQ(Entries("+COPS: (\"A\",\"B\",\"1\"),(,\"A\",\"B\",\"1\")"), Lines{});
}

TEST(ModemAnswers, NetworkFieldsKeepTheirLimits) {
  const std::vector<SGsmNetwork> networks =
      ParseNetworkList("+COPS: (1,\"ABCDEFGHIJKLMNOPQRS\",\"ABCDEFGHIJKL\",\"00012345678901234567\")");
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(networks[0].status, 1);
  EXPECT_EQ(networks[0].longName, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(networks[0].shortName, "ABCDEFGHIJ");
  EXPECT_EQ(networks[0].code, "0001234567890123");
  EXPECT_EQ(networks[0].number, 1234567890123LL);
}

TEST(ModemAnswers, AnswerTextEndsAtItsZeroByte) {
  const std::vector<std::uint8_t> reply{0x01, 0x55, 0x4D, 0, 0, 0, 0, 'O', 'K', 0, 'X'};
  EXPECT_EQ(ModemAnswerText(reply), "OK");
  const std::vector<std::uint8_t> unended{0x01, 0x55, 0x4D, 0, 0, 0, 0, 'O', 'K'};
  EXPECT_EQ(ModemAnswerText(unended), "OK");
  EXPECT_EQ(ModemAnswerText(std::vector<std::uint8_t>{0x01, 0x55}), "");
  EXPECT_TRUE(HasRegistrationNoise("+CREG: 1\r\nOK"));
  EXPECT_FALSE(HasRegistrationNoise("OK"));
}

}  // namespace
}  // namespace tavix
