// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON writer of tavix-cli: escaping of every awkward byte and the document's shape.
#include <gtest/gtest.h>

#include "cli/json_writer.h"
#include "tests/cli/json_document.h"

namespace tavix::cli {
namespace {

TEST(JsonWriter, QuotesEveryStringAsValidJsonAndUtf8) {
  // U+FFFD in UTF-8. The cases expect one of these for each byte that cannot be used: the two
  // bytes E2 9C before "x" give two, and the four bytes of a value beyond U+10FFFF give four.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "Heron or Ibis", "\"Heron or Ibis\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"short escapes", "\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
      {"other control bytes", "\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"slash stays", "/dev/ttyUSB0", "\"/dev/ttyUSB0\""},
      {"UTF-8 kept", "Gerät ✓ \xF0\x9F\x98\x80", "\"Gerät ✓ \xF0\x9F\x98\x80\""},
      {"Latin-1 byte", "Ger\xE4t", "\"Ger" + replacement + "t\""},
      {"cut sequence at the end", "ab\xC3", "\"ab" + replacement + "\""},
      {"cut sequence before ASCII", "\xE2\x9C" "x", "\"" + replacement + replacement + "x\""},
      {"overlong slash", "\xC0\xAF", "\"" + replacement + replacement + "\""},
      {"surrogate", "\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\""},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\""},
      {"lone continuation byte", "\x80", "\"" + replacement + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string quoted = JsonQuote(c.text);
    EXPECT_EQ(quoted, c.quoted);
    // The result is also read by an independent parser, which refuses invalid UTF-8 and bare
    // control bytes, so a wrong expectation in the table could not pass alone.
    std::optional<testing::Json> parsed = testing::ParseJson(quoted);
    ASSERT_TRUE(parsed.has_value()) << quoted;
  }
}

// Covers what depends on position: commas between members and elements, two blanks of indentation
// per level, and empty containers that stay on one line inside a larger document.
TEST(JsonWriter, WritesNestedDocumentsIndented) {
  CJsonWriter json;
  json.BeginArray();
  json.BeginObject().Member("kind", std::int64_t{2}).Member("name", "a\"b").Member("updateAvailable", true);
  // Key writes the name, and the array begun next becomes its value.
  json.Key("empty").BeginArray().EndArray();
  json.EndObject();
  json.BeginObject().EndObject();
  json.EndArray();
  // The full text is compared, so the newline at the end counts too.
  EXPECT_EQ(json.Text(),
            "[\n"
            "  {\n"
            "    \"kind\": 2,\n"
            "    \"name\": \"a\\\"b\",\n"
            "    \"updateAvailable\": true,\n"
            "    \"empty\": []\n"
            "  },\n"
            "  {}\n"
            "]\n");
  std::optional<testing::Json> parsed = testing::ParseJson(json.Text());
  ASSERT_TRUE(parsed.has_value());
  ASSERT_TRUE(parsed->is_array());
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ(parsed->at(0).at("name"), "a\"b");
}

// The tests' reader takes one document only, and no object that names a key twice,
// which a reader that keeps the last value would hide.
TEST(JsonWriter, TheTestsReaderTakesOneDocumentWithoutRepeatedKeys) {
  struct Case {
    const char* text;
    bool taken;
  } cases[] = {
      {" {\"a\": [1, {\"b\": true}], \"c\": null}\n", true},
      {"[{\"a\": 1}, {\"a\": 2}, {\"b\": {\"a\": 3}}]", true},
      {"{\"a\": 1, \"a\": 2}", false},
      {"[{\"a\": {\"b\": 1, \"b\": 1}}]", false},
      {"[1] [2]", false},
      {"", false},
      {"{\"a\": 1,}", false},
      {"\"\xC3\"", false},
  };
  // A key may return in a sibling or nested object, as in the second case; only a repeat within
  // one object is refused. EXPECT lets the remaining cases run after a failure.
  for (const Case& c : cases) EXPECT_EQ(testing::ParseJson(c.text).has_value(), c.taken) << c.text;
}

// The outermost array stays on one line as well, and this is the text the commands print for an
// empty result.
TEST(JsonWriter, AnEmptyArrayIsOneLine) {
  CJsonWriter json;
  json.BeginArray().EndArray();
  EXPECT_EQ(json.Text(), "[]\n");
}

}  // namespace
}  // namespace tavix::cli
