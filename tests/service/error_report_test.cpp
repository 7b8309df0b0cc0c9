// SPDX-License-Identifier: GPL-3.0-or-later
// The error report's lines in both views and both languages, from the bytes a cable
// sends, and read from a simulated cable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cable/error_report.h"
#include "core/texts.h"
#include "session/service_commands.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// A reply as ReceiveFrame stores it: 01 55 43, the report from byte 3 on, the DLE of
// the closing DLE ETX.
Bytes Reply(const Bytes& fromByte3) {
  // The header fills bytes 0 to 2, so the first byte given becomes byte 3, the modem state, and
  // the second becomes byte 4, the error code.
  Bytes reply{0x01, 0x55, 0x43};
  reply.insert(reply.end(), fromByte3.begin(), fromByte3.end());
  reply.push_back(0x10);
  return reply;
}

Lines Decode(const Bytes& fromByte3, ErrorReportView view, int language) {
  Bytes reply = Reply(fromByte3);
  // Taken before the padding. The decoder gets a buffer of full size and needs the true length to
  // tell received bytes from the zeros added behind them.
  const std::size_t stored = reply.size();
  reply.resize(error_report::kReplyBufferSize, 0);
  return DecodeErrorReport(reply, stored, view, language).All();
}

// Bytes 3 to 25 as given (zeros after), then the page's entries from byte 26.
Bytes WithPageEntries(Bytes head, const std::string& entries) {
  // 23 bytes fill bytes 3 to 25, so the entries start at byte 26. A longer head would be cut.
  head.resize(23, 0);
  head.insert(head.end(), entries.begin(), entries.end());
  return head;
}

constexpr char kSimCard[] = "Die SIM-Karte ist nicht oder falsch gesteckt oder die SIM-Karte ist ein 5V-Typ";
constexpr char kBroadcastSource[] =
    "ErrCode 02: Es wurde bei einem Statusprotokoll eine Quelladresse 127 erkannt.Dies ist die Broadcastadresse, ist "
    "bei Statusprotokollen unsinnig";

TEST(ErrorReportLines, EachRecordGivesTheLinesOfBothViews) {
  // The four arguments are not all printed alike: 0x05 appears as decimal 005, 0x22 and 0x3C stay
  // hexadecimal, and 0x10 appears as decimal 016.
  const std::string detail11 =
      "ErrCode 11: Es wurde ein Datenprotokoll von einem nicht im Bus befindlichen Teilnehmer (005) an das Kabel "
      "gesendet. Zum Senden von Daten muß aber der Teilnehmer das Token erhalten. (SSAP=22h, FC=3Ch,Länge=016)";
  struct Case {
    // Printed when a row fails, since all rows share the same two checks.
    const char* what;
    // Starts with the modem state and the error code. With error code 34 or 35 a detail number and
    // up to four arguments follow; arguments that did not come count as 0, as the row with detail
    // 0x02 shows.
    Bytes fromByte3;
    // The page puts codes into words. Error codes 34 and 35 get no line of their own there, only
    // their detail does, and a detail without a text falls back to its raw bytes. Entries are read
    // in groups of 8, and the first group that starts with 0 ends them, so "KL" is not shown.
    Lines page;
    // Tuning shows error codes and details raw, so error code 3 is "03h: " here and a sentence on
    // the page. Modem states 1 and 17 have a text in both views. The entries come from byte 10 and
    // not from byte 26.
    Lines tuning;
  } cases[] = {
      {"modem ready, A20 mode", {1, 8}, {"Modem bereit", "A20/M20/TC35 Modembetrieb"}, {"Modem bereit", "08h: "}},
      {"last modem state", {17}, {kSimCard}, {kSimCard}},
      {"unknown modem state", {0x40}, {"40h: Modem-Antwortcode unbekannt"}, {"40h: Modem-Antwortcode unbekannt"}},
      {"modem state 18 is unknown", {18}, {"12h: Modem-Antwortcode unbekannt"}, {"12h: Modem-Antwortcode unbekannt"}},
      {"both codes of a pair", {0, 3}, {"MPI/Profibus-Konfiguration fehlerhaft"}, {"03h: "}},
      {"last pair", {0, 33}, {"Die übertragene SAP ist falsch"}, {"21h: "}},
      {"detail with four arguments", {0, 35, 0x11, 0x05, 0x22, 0x3C, 0x10}, {detail11}, {"23h: ", "11h: 05 22 3C 10"}},
      {"detail without a text", {0, 34, 0x0A, 1, 2, 3, 4}, {"0Ah: 01 02 03 04"}, {"22h: ", "0Ah: 01 02 03 04"}},
      {"detail 31 has no text", {0, 34, 0x1F, 0, 0, 0, 0}, {"1Fh: 00 00 00 00"}, {"22h: ", "1Fh: 00 00 00 00"}},
      {"detail above 33", {0, 34, 0x22, 9, 8, 7, 6}, {"22h: 09 08 07 06"}, {"22h: ", "22h: 09 08 07 06"}},
      {"detail 0 gives no line", {0, 34, 0}, {}, {"22h: "}},
      {"detail with no argument", {0, 35, 0x02}, {kBroadcastSource}, {"23h: ", "02h: 00 00 00 00"}},
      {"detail with one argument", {0, 35, 0x21, 0x07}, {"ErrCode 21: unbekannte Baudrate bei PPIMultimaster  (Baudrate=07h)"},
       {"23h: ", "21h: 07 00 00 00"}},
      {"error code 1 is none on the page", {0, 1}, {}, {"01h: "}},
      {"error code above 35", {0, 0x24}, {"24h: "}, {"24h: "}},
      {"page entries cut at 8 and at a 0 group", WithPageEntries({}, std::string("ABCDEFGHIJ\0\0\0\0\0\0", 16) + std::string(8, '\0') + "KL"),
       {"ABCDEFGH", "IJ"}, {}},
      {"tuning entries from byte 10", {0, 0, 0, 0, 0, 0, 0, 'E', 'R', 'R', '1', 0, 0, 0, 0, 0, 0},
       {}, {"ERR1"}},
      {"nothing at all", {0, 0, 0, 0, 0, 0, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    // EXPECT and not ASSERT, so one failing row does not hide the others.
    EXPECT_EQ(Decode(c.fromByte3, ErrorReportView::kParameterPage, kLanguageGerman), c.page) << c.what;
    EXPECT_EQ(Decode(c.fromByte3, ErrorReportView::kTuning, kLanguageGerman), c.tuning) << c.what;
  }
}

TEST(ErrorReportLines, EnglishTakesEveryTextFromTheEnglishRange) {
  EXPECT_EQ(Decode({1, 8}, ErrorReportView::kParameterPage, kLanguageEnglish),
            (Lines{"Modem ready", "A20/M20/TC35 Modem mode"}));
  // Codes without a text behave as in German: the unknown modem state still gets a sentence, while
  // error code 0x24 gives only its number.
  EXPECT_EQ(Decode({0x40, 0x24}, ErrorReportView::kParameterPage, kLanguageEnglish),
            (Lines{"40h: Modem answer unknown", "24h: "}));
  EXPECT_EQ(Decode({0, 35, 0x11, 0x05, 0x22, 0x3C, 0x10}, ErrorReportView::kParameterPage, kLanguageEnglish),
            (Lines{"ErrCode 11: Data protocol of a client (005) not in the bus sent to the cable. To send data the "
                   "client must have the token. (SSAP=22h, FC=3Ch,Length=016)"}));
  // The raw forms stay as they are.
  EXPECT_EQ(Decode({0, 35, 0x11, 0x05, 0x22, 0x3C, 0x10}, ErrorReportView::kTuning, kLanguageEnglish),
            (Lines{"23h: ", "11h: 05 22 3C 10"}));
}

TEST(ErrorReportLines, AShortReplyShowsNoMoreThanItHolds) {
  // Only the modem state came: the closing DLE that ReceiveFrame stores is no error code.
  EXPECT_EQ(Decode({1}, ErrorReportView::kTuning, kLanguageGerman), (Lines{"Modem bereit"}));
  // An entry the reply cuts short ends with the reply.
  EXPECT_EQ(Decode(WithPageEntries({}, "ABC"), ErrorReportView::kParameterPage, kLanguageGerman), (Lines{"ABC"}));
  // Nothing received: nothing shown.
  Bytes empty(error_report::kReplyBufferSize, 0);
  // The stored length is 0 although the buffer has its full size, so the length decides and not
  // the buffer.
  EXPECT_TRUE(DecodeErrorReport(empty, 0, ErrorReportView::kParameterPage, 0).All().empty());
}

TEST(ErrorReportLines, EveryKnownDetailHasItsText) {
  // The numbers have gaps. Details such as 0x0A and 0x1F have no text and are covered as raw lines
  // in the table of the first test.
  for (unsigned number : {1u, 2u, 3u, 4u, 5u, 6u, 0x11u, 0x15u, 0x1Du, 0x1Eu, 0x20u, 0x21u}) {
    const Lines lines = Decode({0, 34, static_cast<std::uint8_t>(number), 1, 2, 3, 4},
                               ErrorReportView::kParameterPage, kLanguageGerman);
    // Error code 34 adds no line on the page, so one line means the detail's own. The ASSERT also
    // guards the lines[0] below.
    ASSERT_EQ(lines.size(), 1u) << number;
    // rfind from position 0 can match only at the start, so this tests for a prefix; a raw line
    // would begin with the number instead.
    EXPECT_EQ(lines[0].rfind("ErrCode ", 0), 0u) << number << ": " << lines[0];
    // A percent sign left in the line would be a placeholder that no argument filled.
    EXPECT_EQ(lines[0].find('%'), std::string::npos) << lines[0];
  }
}

class ErrorReportFromCable : public testing::ServiceRig {};

TEST_F(ErrorReportFromCable, TheSimulatedCableSendsItsConfiguredReport) {
  sim::CableConfig config;
  config.kind = 4;
  // The length 16 is needed because the literal contains zeros and would otherwise end after "GSM
  // OK". It makes two groups of 8, one for each expected entry.
  config.errorReport = WithPageEntries({3, 35, 0x21, 0x09}, std::string("GSM OK\0\0SIM\0\0\0\0\0", 16));
  StartCable(config);
  const SErrorReportResult page = QueryErrorReport(Device().Record().port, ErrorReportView::kParameterPage);
  ASSERT_EQ(page.status, ServiceExchange::kDone);
  EXPECT_EQ(page.lines.modem, "Modem erkennt klingeln");
  // Error code 35 only announces the detail on the page, so its own line stays empty.
  EXPECT_EQ(page.lines.error, "");
  EXPECT_EQ(page.lines.detail, "ErrCode 21: unbekannte Baudrate bei PPIMultimaster  (Baudrate=09h)");
  EXPECT_EQ(page.lines.entries, (Lines{"GSM OK", "SIM"}));
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ErrorReportFromCable, ASilentCableIsAFailedReceiveNotAnEmptyReport) {
  sim::CableConfig config;
  config.kind = 2;
  StartCable(config);
  cable->Faults().DropNextReplies(5);
  // The status keeps silence apart from a report without lines, which would also show nothing.
  EXPECT_EQ(QueryErrorReport(Device().Record().port, ErrorReportView::kParameterPage).status,
            ServiceExchange::kReceiveFailed);
}

}  // namespace
}  // namespace tavix
