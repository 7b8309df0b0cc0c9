// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firmware/firmware_entry.h"
#include "firmware/history_text.h"
#include "sim/fwgen/fwgen.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix {
namespace {

// Runs the history reader over texts held in memory and over files in a firmware folder, and
// compares what it returns with exact text. The first tests split a text into lines and ask for
// one version's section, or go through this helper for a range that leaves out `from` and takes in
// `to`. Version numbers are written in hex so that their digits read like the text: 0x110 is
// "1.10". The fixture tests go through CFirmwareEntry instead, which finds the history by its
// kind, so the folder must be filled before an entry is asked.
std::string History(const std::string& file, std::uint32_t from, std::uint32_t to) {
  return HistoryTextOf(SplitHistoryLines(file), from, to);
}

// The first "=" line opens the text and the second closes it. Between them the line that starts
// with "+" counts as internal and is left out, while the indented line keeps its two blanks.
const char kSection110[] =
    "Version 1.10\n"
    "Datum: 01.02.2003\n"
    "=====\n"
    "- Fehler behoben\n"
    "+ intern\n"
    "  bug fixed\n"
    "=====\n";

TEST(HistoryText, SectionsFollowTheirStateMachine) {
  struct SCase {
    const char* what;
    std::string file;
    std::uint32_t version;
    std::string expected;
  };
  // A full date is ten characters, so its line end is dropped and "\n \n" follows. "1.2.03" has
  // only six, and its own line end comes out before that separator, which fits a copy of at most
  // ten characters from the first digit. The zero byte case gives its lengths, 43 for the file and
  // 34 for the result, because a string built from a plain literal would end at the zero.
  const SCase cases[] = {
      {"a whole section, internal lines left out", kSection110, 0x110,
       "\n \nV 1.10 - 01.02.2003\n \n- Fehler behoben\n  bug fixed\n"},
      {"another version finds nothing", kSection110, 0x111, ""},
      {"no Datum line: only the head", "Version 1.10\nText\n=====\nmore\n=====\n", 0x110, "\n \nV 1.10 - "},
      {"no rule after the date: head and date", "Version 1.10\nDatum: 01.02.2003\nText\n", 0x110,
       "\n \nV 1.10 - 01.02.2003\n \n"},
      {"a short date keeps its line end", "Version 1.10\nDatum: 1.2.03\n=\nx\n=\n", 0x110, "\n \nV 1.10 - 1.2.03\n\n \nx\n"},
      {"a Datum line without a digit", "Version 1.10\nDatum: -\n=\nx\n=\n", 0x110, "\n \nV 1.10 - \n \nx\n"},
      {"the version is found anywhere after the key", "Versionsstand: V 1.10 (intern)\nDatum 01.02.2003\n=\nx\n=\n",
       0x110, "\n \nV 1.10 - 01.02.2003\n \nx\n"},
      {"a Version line without a digit is skipped", "Version x.yz\nVersion 1.10\nDatum 01.02.2003\n=\nx\n=\n", 0x110,
       "\n \nV 1.10 - 01.02.2003\n \nx\n"},
      {"a Version line that ends too early is skipped", "Version 1.1", 0x110, ""},
      {"keys are case sensitive", "version 1.10\nDatum 01.02.2003\n=\nx\n=\n", 0x110, ""},
      {"an unclosed section keeps its lines to the end", "Version 1.10\nDatum 01.02.2003\n=\nx\ny", 0x110,
       "\n \nV 1.10 - 01.02.2003\n \nx\ny"},
      {"the last section of a version counts", "Version 1.10\nDatum 01.01.2001\n=\nold\n=\nVersion 1.10\nDatum 02.02.2002\n=\nnew\n=\n",
       0x110, "\n \nV 1.10 - 02.02.2002\n \nnew\n"},
      {"a Version line inside a section is text", "Version 1.10\nDatum 01.02.2003\n=\nVersion 1.11\n=\n", 0x110,
       "\n \nV 1.10 - 01.02.2003\n \nVersion 1.11\n"},
      {"a Version line inside another version's text is seen", "Version 1.09\nDatum 01.02.2003\n=\nVersion 1.10\nDatum 02.02.2002\n=\nx\n=\n",
       0x110, "\n \nV 1.10 - 02.02.2002\n \nx\n"},
      {"CR LF line ends read as LF", "Version 1.10\r\nDatum: 01.02.2003\r\n=\r\nText\r\n=\r\n", 0x110,
       "\n \nV 1.10 - 01.02.2003\n \nText\n"},
      {"a zero byte stays in its line and does not join it to the next",
       std::string("Version 1.10\nDatum 01.02.2003\n=\nab\0cd\nef\n=\n", 43), 0x110,
       std::string("\n \nV 1.10 - 01.02.2003\n \nab\0cd\nef\n", 34)},
  };
  for (const SCase& c : cases) {
    // The text is split anew for each case, so no state passes from one to the next, and the
    // case's description is printed on a mismatch.
    EXPECT_EQ(HistorySectionOf(SplitHistoryLines(c.file), c.version), c.expected) << c.what;
  }
}

TEST(HistoryText, LinesLongerThan1023CharactersAreReadInPieces) {
  // The piece after the first 1023 characters starts with "=" and closes the section.
  std::string longLine = std::string(1023, 'x') + "=rest\n";
  std::string file = "Version 1.10\nDatum 01.02.2003\n=\n" + longLine + "after\n=\n";
  std::vector<std::string> lines = SplitHistoryLines(file);
  // Three lines before the long one, its two pieces, "after" and the last rule make seven.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].size(), 1023u);
  EXPECT_EQ(lines[4], "=rest\n");
  // The 1023 characters come out without a line end because theirs went with the second piece.
  // "after" is missing because the section was already closed by "=rest".
  EXPECT_EQ(HistorySectionOf(lines, 0x110), "\n \nV 1.10 - 01.02.2003\n \n" + std::string(1023, 'x'));
}

TEST(HistoryText, VersionsFromPlusOneToToInAscendingOrder) {
  // The file holds versions on both sides of the wanted range, so both of its ends are tested:
  // 1.09 is `from` itself and 1.13 is one past `to`.
  std::string file = fwgen::HistoryText(2, 0x100, 0x115, false);  // newest first
  std::string text = History(file, 0x109, 0x112);
  std::size_t at110 = text.find("V 1.10 - ");
  std::size_t at111 = text.find("V 1.11 - ");
  std::size_t at112 = text.find("V 1.12 - ");
  ASSERT_NE(at110, std::string::npos);
  ASSERT_NE(at111, std::string::npos);
  ASSERT_NE(at112, std::string::npos);
  EXPECT_LT(at110, at111);
  EXPECT_LT(at111, at112);
  EXPECT_EQ(text.find("V 1.09"), std::string::npos);
  EXPECT_EQ(text.find("V 1.13"), std::string::npos);
  EXPECT_EQ(text.find("intern"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("\n \nV ", 0), 0u);
  // The range counts in hex, so 0x10A to 0x10F lie inside it too. Equality with just these three
  // sections shows that those numbers add nothing.
  EXPECT_EQ(text, HistorySectionOf(SplitHistoryLines(file), 0x110) + HistorySectionOf(SplitHistoryLines(file), 0x111) +
                      HistorySectionOf(SplitHistoryLines(file), 0x112));
}

TEST(HistoryText, RangesThatHoldNothing) {
  std::string file = fwgen::HistoryText(2, 0x100, 0x112, false);
  // `from` is left out, so equal bounds hold no version even though 1.12 is within the generated
  // span.
  EXPECT_EQ(History(file, 0x112, 0x112), "");
  EXPECT_EQ(History(file, 0x112, 0x109), "");
  // Taken as unsigned, this upper bound is far above 0x112, yet the range has to count as empty.
  EXPECT_EQ(History(file, 0x112, 0xFFFFFFFF), "");
  EXPECT_EQ(History("", 0x100, 0x112), "");
}

// By the usual rule 0 to 0 would be empty. This pair is a special case that stands for 0x100 to
// 0x112, with the lower bound left out as usual.
TEST(HistoryText, ZeroToZeroMeansVersions101To112) {
  std::string file;
  // One version just outside each end and one on each end: 1.00 and 1.13 must be missing from the
  // result, 1.01 and 1.12 must be there.
  for (const char* v : {"1.00", "1.01", "1.12", "1.13"}) {
    file += std::string("Version ") + v + "\nDatum 01.01.2001\n=\ntext " + v + "\n=\n";
  }
  std::string text = History(file, 0, 0);
  EXPECT_EQ(text, "\n \nV 1.01 - 01.01.2001\n \ntext 1.01\n\n \nV 1.12 - 01.01.2001\n \ntext 1.12\n");
}

class HistoryOfEntryTest : public ::testing::Test {
 protected:
  // Entries are given a kind and no path, so a test prepares the files through this member before
  // it asks an entry for text.
  testing::CFirmwareFolder folder_;
};

TEST_F(HistoryOfEntryTest, EachKindReadsItsOwnFile) {
  // The files of the seven kinds are in place before the first one is read, so an entry that
  // opened another kind's file would find the wrong version. Kind 3, for example, gets 0x103 and
  // must show "V 1.03".
  for (int kind = 1; kind <= 7; ++kind) {
    fwgen::SFolderOptions options;
    options.kinds = {{kind, static_cast<std::uint32_t>(0x100 + kind)}};
    // Even kinds get CR LF line ends and odd ones LF; the check for '\r' below is about the even
    // ones.
    options.crlf = kind % 2 == 0;
    folder_.Generate(options);
  }
  for (int kind = 1; kind <= 7; ++kind) {
    CFirmwareEntry entry(kind);
    std::string text = entry.GetHistoryText(0x100, 0x112);
    std::string expected = "V 1.0" + std::to_string(kind) + " - ";
    EXPECT_NE(text.find(expected), std::string::npos) << "kind " << kind << ": " << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "kind " << kind;
    // Only this kind's versions: the other files stop at their own kind's number.
    EXPECT_EQ(text.find("V 1.0" + std::to_string(kind + 1)), std::string::npos) << "kind " << kind;
  }
}

TEST_F(HistoryOfEntryTest, TheProgramsOwnHistoryIsOneFolderUp) {
  folder_.WriteText("../Version.txt", "Version 1.14\nDatum 01.02.2003\n=\nTavix\n=\n");
  // The range 0x113 to 0x114 holds just version 1.14.
  EXPECT_EQ(CFirmwareEntry(0).GetHistoryText(0x113, 0x114), "\n \nV 1.14 - 01.02.2003\n \nTavix\n");
}

TEST_F(HistoryOfEntryTest, MissingOrUnreadableFilesGiveNoText) {
  folder_.Generate(2, 0x112);
  EXPECT_EQ(CFirmwareEntry(8).GetHistoryText(0x100, 0x112), "") << "kind 8 has no history";
  EXPECT_EQ(CFirmwareEntry(3).GetHistoryText(0x100, 0x112), "") << "no file for kind 3";
  // The file has to go first, since create_directory does not replace a file of the same name.
  folder_.Remove("Versheron.txt");
  // On Linux a folder can be opened for reading and fails only at the read itself, so a reader
  // that checks just the opening would not notice this case.
  std::filesystem::create_directory(folder_.File("Versheron.txt"));
  EXPECT_EQ(CFirmwareEntry(2).GetHistoryText(0x100, 0x112), "") << "a folder with the history's name";
}

}  // namespace
}  // namespace tavix
