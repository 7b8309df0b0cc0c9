#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/tavix_app.h"
#include "core/texts.h"

namespace tavix {
namespace {

TEST(StringTable, ParsesRowsAndEscapes) {
  CStringTable table;
  std::string error;
  ASSERT_TRUE(table.Parse("# comment\n7\tA\\tb\\nc\tX\\\\y\r\n\n8\t\t\n", &error)) << error;
  EXPECT_EQ(table.Find(7), "A\tb\nc");
  EXPECT_EQ(table.Find(2007), "X\\y");
  EXPECT_EQ(table.Find(8), "");
  EXPECT_FALSE(table.Find(9).has_value());
  EXPECT_TRUE(table.HasBothLanguages(8));
}

TEST(StringTable, RejectsBrokenFilesWhole) {
  const char* broken[] = {
      "1\tonly German\n",
      "1\ta\tb\tc\n",
      "x\ta\tb\n",
      "1\ta\\q\tb\n",
      "1\ta\\\tb\n",
      "1\ta\tb\n1\tc\td\n",
      "1\ta\tb\n2001\tc\td\n",  // 2001 is the English text of 1
  };
  for (const char* text : broken) {
    CStringTable table;
    std::string error;
    EXPECT_FALSE(table.Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(table.Size(), 0u);
  }
}

TEST(StringTable, BuiltInTableLoadsInBothLanguages) {
  const CStringTable& table = CStringTable::BuiltIn();
  ASSERT_GT(table.Size(), 0u);
  TheApp().ResetForTests();
  EXPECT_EQ(LoadText(105), "Ja");
  TheApp().SetLanguageOffset(kLanguageEnglish);
  EXPECT_EQ(LoadText(105), "Yes");
  EXPECT_EQ(LoadText(99999), "") << "a missing text is empty, as a missing resource";
  TheApp().ResetForTests();
}

// Every text id the code names, in a *_text_ids.h header or as a literal argument
// of a text-loading call, must exist in German and in English.
TEST(StringTable, EveryIdTheCodeLoadsExistsInBothLanguages) {
  const std::regex constant(R"(constexpr\s+int\s+\w+\s*=\s*(\d+)\s*;)");
  const std::regex call(R"((?:LoadText|LoadTextFor|MessageBoxId|Txt)\s*\(\s*(\d+))");
  std::set<int> ids;
  std::size_t files = 0;
  for (const char* folder : {"core", "transport", "cable", "firmware", "lan", "param", "app", "cli"}) {
    std::filesystem::path root = std::filesystem::path(TAVIX_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      std::string name = entry.path().filename().string();
      bool idHeader = name.size() >= 10 && name.compare(name.size() - 10, 10, "text_ids.h") == 0;
      bool source = entry.path().extension() == ".cpp" || entry.path().extension() == ".h";
      if (!source) continue;
      ++files;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string content = text.str();
      if (idHeader) {
        for (std::sregex_iterator it(content.begin(), content.end(), constant), end; it != end; ++it) {
          ids.insert(std::stoi((*it)[1]));
        }
      }
      for (std::sregex_iterator it(content.begin(), content.end(), call), end; it != end; ++it) {
        ids.insert(std::stoi((*it)[1]));
      }
    }
  }
  ASSERT_GT(files, 10u);
  ASSERT_FALSE(ids.empty());
  const CStringTable& table = CStringTable::BuiltIn();
  for (int id : ids) {
    EXPECT_TRUE(table.HasBothLanguages(id)) << "text " << id << " is missing in a language";
  }
}

// A placeholder that does not fit its argument gives the text back as it is, never
// a crash or bytes from elsewhere.
TEST(FormatText, FillsThePlaceholdersOrGivesAMisfitTextBackUnformatted) {
  struct Case {
    const char* what;
    std::string formatted;
    std::string expected;
  } cases[] = {
      {"numbers", FormatText("COM%d %d Baud", 3, 19200), "COM3 19200 Baud"},
      {"width and length", FormatText("lesen an %8lX fehlerhaft", 0x1234ul), "lesen an     1234 fehlerhaft"},
      {"hex before a letter", FormatText("%02Xh: Modem-Antwortcode unbekannt", 0x40), "40h: Modem-Antwortcode unbekannt"},
      {"fraction, percent sign, string", FormatText("%5.1f %% %s ", 12.5, "Suche"), " 12.5 % Suche "},
      {"string object", FormatText("unknown option '%s'", std::string("--x")), "unknown option '--x'"},
      {"surplus arguments are ignored", FormatText("(CPU=%03d,RAM=02Xh)", 7, 1, 2), "(CPU=007,RAM=02Xh)"},
      {"no arguments: the text as it is", FormatText("100%% %d"), "100%% %d"},
      {"string for a number", FormatText("Fehler %u", "x"), "Fehler %u"},
      {"number for a string", FormatText("unknown option '%s'", 5), "unknown option '%s'"},
      {"an argument too few", FormatText("%s an %s", "a"), "%s an %s"},
      {"a lone percent sign", FormatText("50 %", 1), "50 %"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.formatted, c.expected) << c.what;
}

}  // namespace
}  // namespace tavix
