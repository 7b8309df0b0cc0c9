// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"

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

// The program's source files, for the checks that read the code.
std::map<std::filesystem::path, std::string> ProgramSources() {
  std::map<std::filesystem::path, std::string> sources;
  for (const char* folder : {"core", "transport", "cable", "firmware", "lan", "param", "session", "app", "cli"}) {
    std::filesystem::path root = std::filesystem::path(TAVIX_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      sources.emplace(entry.path(), text.str());
    }
  }
  return sources;
}

// Every text id the code names, in the generated header or as a literal argument of
// a text-loading call, must exist in German and in English.
TEST(StringTable, EveryIdTheCodeLoadsExistsInBothLanguages) {
  const std::regex call(R"((?:LoadText|LoadTextFor|MessageBoxId|Txt)\s*\(\s*(\d+))");
  std::map<int, std::string> ids;  // id, where the code names it
  ASSERT_GT(std::size(generated::kTextNames), 100u);
  for (const generated::TextName& named : generated::kTextNames) ids.emplace(named.id, named.name);
  const auto sources = ProgramSources();
  ASSERT_GT(sources.size(), 10u);
  for (const auto& [path, content] : sources) {
    for (std::sregex_iterator it(content.begin(), content.end(), call), end; it != end; ++it) {
      ids.emplace(std::stoi((*it)[1]), path.string());
    }
  }
  const CStringTable& table = CStringTable::BuiltIn();
  for (const auto& [id, where] : ids) {
    EXPECT_TRUE(table.HasBothLanguages(id)) << "text " << id << " (" << where << ") is missing in a language";
  }
}

TEST(StringTable, NamedIdsAreTheRowsTheyName) {
  EXPECT_EQ(LoadTextFor(text_ids::kYes, kLanguageGerman), "Ja");
  EXPECT_EQ(LoadTextFor(text_ids::kUpdateDone, kLanguageEnglish), "Update successfull");
  EXPECT_EQ(LoadTextFor(text_ids::kCauseImageUnusable, kLanguageEnglish),
            "the firmware file does not fit the device and mode");
}

// A name the code no longer loads is taken out of resources/text_names.tsv, so the
// table of names stays the list of texts the code asks for by name.
TEST(StringTable, EveryNameIsLoadedByTheCode) {
  const auto sources = ProgramSources();
  ASSERT_GT(sources.size(), 10u);
  for (const generated::TextName& named : generated::kTextNames) {
    const std::regex use(std::string(R"(text_ids::)") + named.name + R"(\b)");
    bool used = std::any_of(sources.begin(), sources.end(),
                            [&](const auto& source) { return std::regex_search(source.second, use); });
    EXPECT_TRUE(used) << named.name << " (" << named.id << ") is named but never loaded";
  }
}

// The generated header is the one place that names texts: a folder that kept ids of
// its own again would bring back one text under several names.
TEST(StringTable, NoFolderKeepsTextIdsOfItsOwn) {
  const std::regex ownIds(R"(namespace\s+[\w:]*\btext_ids\b)");
  for (const auto& [path, content] : ProgramSources()) {
    EXPECT_FALSE(std::regex_search(content, ownIds)) << path << " declares text ids of its own";
    EXPECT_EQ(path.filename().string().find("text_ids"), std::string::npos) << path;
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
