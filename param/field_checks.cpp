// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/field_checks.h"

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

constexpr std::size_t kMaxDigits = 9;  // keeps the value inside an int

}  // namespace

std::optional<SFieldRefusal> CheckNumber(std::string_view text, int low, int high, int languageOffset, int* value) {
  // An empty or overlong text is refused with the range message too.
  bool ok = !text.empty() && text.size() <= kMaxDigits;
  long parsed = 0;
  for (char c : text) {
    // Once a character fails, ok stays false and parsed stops growing: "12a" stops at 12 and is
    // refused. A minus sign is no digit, so negative numbers do not pass.
    ok = ok && c >= '0' && c <= '9';
    if (ok) parsed = parsed * 10 + (c - '0');
  }
  if (!ok || parsed < low || parsed > high) {
    return SFieldRefusal{FormatText(LoadTextFor(text_ids::kFieldRange, languageOffset), low, high)};
  }
  *value = static_cast<int>(parsed);
  return std::nullopt;
}

std::optional<SFieldRefusal> CheckText(std::string_view text, std::size_t maxLength, int languageOffset) {
  bool printable = true;
  // Bytes above 0x7E fail whether char is signed or not: they are either negative or too large.
  for (char c : text) printable = printable && c >= 0x20 && c <= 0x7E;
  if (!printable || text.size() > maxLength) {
    return SFieldRefusal{
        FormatText(LoadTextFor(text_ids::kFieldLength, languageOffset), static_cast<int>(maxLength))};
  }
  return std::nullopt;
}

std::optional<SFieldRefusal> CheckChoice(std::string_view key, std::string_view text,
                                         std::span<const std::string> entries, int languageOffset, int* index) {
  // Collected during the search and used only if no entry matches.
  std::string listed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == text) {
      *index = static_cast<int>(i);
      return std::nullopt;
    }
    if (!listed.empty()) listed += ", ";
    listed += entries[i];
  }
  // The views need not end in a zero, so they are copied into strings before c_str is taken.
  return SFieldRefusal{FormatText(LoadTextFor(text_ids::kFieldNotInList, languageOffset), std::string(text).c_str(),
                                  std::string(key).c_str(), listed.c_str())};
}

std::optional<SFieldRefusal> CheckSwitch(std::string_view key, std::string_view text, int languageOffset,
                                         bool* value) {
  // The order counts: index 1 has to be "on".
  static const std::string kSwitches[] = {"off", "on"};
  int index = 0;
  if (auto refused = CheckChoice(key, text, kSwitches, languageOffset, &index)) return refused;
  *value = index == 1;
  return std::nullopt;
}

SFieldRefusal ReadOnlyField(std::string_view key, int languageOffset) {
  return SFieldRefusal{FormatText(LoadTextFor(text_ids::kFieldReadOnly, languageOffset), std::string(key).c_str())};
}

SFieldRefusal UnknownField(std::string_view key, std::string_view page, int languageOffset) {
  return SFieldRefusal{FormatText(LoadTextFor(text_ids::kFieldUnknown, languageOffset), std::string(key).c_str(),
                                  std::string(page).c_str())};
}

}  // namespace tavix
