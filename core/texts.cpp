// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/tavix_app.h"

namespace tavix::generated {
extern const unsigned char kStringTableTsv[];
extern const std::size_t kStringTableTsvSize;
}  // namespace tavix::generated

namespace tavix {
namespace {

// False for an unknown escape or a backslash at the very end; *out then holds only the part
// decoded so far.
bool Unescape(std::string_view in, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case 'r': out->push_back('\r'); break;
      case '\\': out->push_back('\\'); break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

const CStringTable& CStringTable::BuiltIn() {
  static const CStringTable table = [] {
    CStringTable t;
    std::string error;
    std::string_view data(reinterpret_cast<const char*>(generated::kStringTableTsv),
                          generated::kStringTableTsvSize);
    // A failed parse leaves the table empty: the program still runs, but each text it loads from
    // here is empty.
    if (!t.Parse(data, &error)) {
      std::fprintf(stderr, "tavix: built-in string table is broken: %s\n", error.c_str());
    }
    return t;
  }();
  return table;
}

bool CStringTable::Parse(std::string_view tsv, std::string* error) {
  std::unordered_map<int, std::string> parsed;
  std::size_t lineNumber = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (!tsv.empty()) {
    ++lineNumber;
    std::size_t end = tsv.find('\n');
    std::string_view line = tsv.substr(0, end);
    tsv = end == std::string_view::npos ? std::string_view{} : tsv.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    std::size_t tab1 = line.find('\t');
    std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    // A line needs exactly two tabs. A tab inside a text has to be written as \t, or it would
    // count as a third separator.
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) {
      return fail("expected id, German text and English text separated by tabs");
    }
    std::string_view idText = line.substr(0, tab1);
    int id = 0;
    auto [ptr, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // from_chars stops at the first character that is not part of the number, so without the ptr
    // check "12x" would pass as 12.
    if (ec != std::errc{} || ptr != idText.data() + idText.size() || id < 0) {
      return fail("bad id '" + std::string(idText) + "'");
    }
    std::string german, english;
    if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), &german) ||
        !Unescape(line.substr(tab2 + 1), &english)) {
      return fail("bad escape");
    }
    // Both ids must be free, since one line fills two entries. Id 105 takes 105 and 2105, so a
    // second line for 105 or one for 2105 is refused.
    if (parsed.count(id) || parsed.count(id + kLanguageEnglish)) {
      return fail("duplicate id " + std::to_string(id));
    }
    parsed.emplace(id, std::move(german));
    parsed.emplace(id + kLanguageEnglish, std::move(english));
  }
  // Replaced only once the whole input has parsed, so a bad line leaves the earlier texts in
  // place.
  texts_ = std::move(parsed);
  return true;
}

std::optional<std::string> CStringTable::Find(int resourceId) const {
  auto it = texts_.find(resourceId);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

bool CStringTable::HasBothLanguages(int baseId) const {
  return texts_.count(baseId) && texts_.count(baseId + kLanguageEnglish);
}

std::vector<int> CStringTable::BaseIds() const {
  std::vector<int> ids;
  for (const auto& [id, text] : texts_) {
    // This drops the English entries: 105 counts because 2105 exists, while 2105 would need 4105.
    if (texts_.count(id + kLanguageEnglish)) ids.push_back(id);
  }
  // The map has no order of its own, so sorting makes the result repeatable.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string LoadTextFor(int baseId, int languageOffset) {
  // Base id 105 with offset 2000 reads entry 2105.
  return CStringTable::BuiltIn().Find(baseId + languageOffset).value_or(std::string{});
}

std::string LoadText(int baseId) { return LoadTextFor(baseId, CurrentLanguageOffset()); }

std::string LoadCountText(int oneId, int manyId, long long count) { return LoadText(count == 1 ? oneId : manyId); }

int CurrentLanguageOffset() { return TheApp().LanguageOffset(); }

std::string FormatTextWith(const std::string& format, fmt::printf_args args) {
  try {
    return fmt::vsprintf(format, args);
  } catch (const fmt::format_error&) {
    return format;
  }
}

}  // namespace tavix
