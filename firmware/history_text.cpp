// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/history_text.h"

#include <optional>
#include <set>

#include "core/fixed_texts.h"
#include "firmware/firmware_layout.h"
#include "firmware/regular_file.h"

namespace tavix {
namespace {

constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kDateKey = "Datum";
constexpr char kRuleMark = '=';
constexpr char kInternalMark = '+';
constexpr std::size_t kVersionChars = 4;  // d.dd
constexpr std::size_t kDateChars = 10;    // dd.mm.yyyy

enum class EState { kSeekVersion, kExpectDate, kExpectRule, kInText };

bool StartsWith(const std::string& line, std::string_view key) { return line.compare(0, key.size(), key) == 0; }

bool StartsWith(const std::string& line, char mark) { return !line.empty() && line.front() == mark; }

std::size_t FirstDigitFrom(const std::string& line, std::size_t from) {
  if (from >= line.size()) return std::string::npos;
  return line.find_first_of("0123456789", from);
}

struct SLineVersion {
  std::uint32_t value;
  std::string characters;  // the four characters c0..c3 as written
};

// The version of a "Version" line: from its first digit after the key, the characters
// c0 c1 c2 c3 give (c0 - '0') * 256 + (c2 - '0') * 16 + (c3 - '0'). Lines without a
// digit or without four characters from it, and lines whose value is below zero, carry
// no version.
std::optional<SLineVersion> VersionOfLine(const std::string& line) {
  if (!StartsWith(line, kVersionKey)) return std::nullopt;
  std::size_t at = FirstDigitFrom(line, kVersionKey.size());
  if (at == std::string::npos || line.size() - at < kVersionChars) return std::nullopt;
  auto digit = [&](std::size_t i) { return static_cast<long>(static_cast<unsigned char>(line[at + i])) - '0'; };
  long value = digit(0) * 256 + digit(2) * 16 + digit(3);
  if (value < 0) return std::nullopt;
  return SLineVersion{static_cast<std::uint32_t>(value), line.substr(at, kVersionChars)};
}

}  // namespace

std::vector<std::string> SplitHistoryLines(std::string_view content) {
  std::string text;
  text.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    text += content[i];
  }
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t newline = text.find('\n', pos);
    std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
    if (end - pos > fwlayout::kHistoryLineLimit) end = pos + fwlayout::kHistoryLineLimit;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

std::string HistorySectionOf(const std::vector<std::string>& lines, std::uint32_t v) {
  std::string section;
  EState state = EState::kSeekVersion;
  for (const std::string& line : lines) {
    switch (state) {
      case EState::kSeekVersion: {
        std::optional<SLineVersion> version = VersionOfLine(line);
        if (version && version->value == v) {
          section = std::string(fixed::kHistoryHeadFormat) + version->characters + fixed::kHistoryDateSeparator;
          state = EState::kExpectDate;
        }
        break;
      }
      case EState::kExpectDate:
        if (StartsWith(line, kDateKey)) {
          // A "Datum" line without a digit gives the section no date, but still its head.
          std::size_t at = FirstDigitFrom(line, kDateKey.size());
          if (at != std::string::npos) section += line.substr(at, kDateChars);
          section += fixed::kHistoryHeadEnd;
          state = EState::kExpectRule;
        } else {
          state = EState::kSeekVersion;
        }
        break;
      case EState::kExpectRule:
        state = StartsWith(line, kRuleMark) ? EState::kInText : EState::kSeekVersion;
        break;
      case EState::kInText:
        if (StartsWith(line, kRuleMark)) {
          state = EState::kSeekVersion;
        } else if (!StartsWith(line, kInternalMark)) {
          section += line;
        }
        break;
    }
  }
  return section;
}

std::string HistoryTextOf(const std::vector<std::string>& lines, std::uint32_t from, std::uint32_t to) {
  if (from == 0 && to == 0) {
    from = fwlayout::kDefaultHistoryFrom;
    to = fwlayout::kDefaultHistoryTo;
  }
  // Only versions that some "Version" line names can have a section; walking every
  // integer between from and to would cost the same and find nothing more.
  std::set<std::uint32_t> named;
  for (const std::string& line : lines) {
    std::optional<SLineVersion> version = VersionOfLine(line);
    if (version && version->value > from && version->value <= to) named.insert(version->value);
  }
  std::string text;
  for (std::uint32_t v : named) text += HistorySectionOf(lines, v);
  return text;
}

bool ReadHistoryFile(const std::string& path, std::string* content) {
  content->clear();
  CRegularFile file;
  if (!file.Open(path) || file.Size() > fwlayout::kMaximumHistoryFileSize) return false;
  std::string text(file.Size(), '\0');
  if (!file.ReadExactly(text.data(), text.size())) return false;
  content->swap(text);
  return true;
}

}  // namespace tavix
