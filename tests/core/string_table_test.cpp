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

}  // namespace
}  // namespace tavix
