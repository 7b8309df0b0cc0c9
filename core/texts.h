// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's string table: every user-visible text, German and English.
// A text is found by its German base id; the English one lives at id + 2000.
#include <fmt/printf.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix {

inline constexpr int kLanguageGerman = 0;
inline constexpr int kLanguageEnglish = 2000;

class CStringTable {
 public:
  // The table compiled into the program from resources/strings.tsv.
  static const CStringTable& BuiltIn();

  // Parses the tab-separated form. On a malformed line nothing is kept and the
  // reason (with the line number) goes to *error.
  bool Parse(std::string_view tsv, std::string* error);

  // The text stored under a resource id (base id + language offset).
  std::optional<std::string> Find(int resourceId) const;
  bool HasBothLanguages(int baseId) const;
  std::vector<int> BaseIds() const;
  std::size_t Size() const { return texts_.size(); }

 private:
  std::unordered_map<int, std::string> texts_;
};

// Text of base id in the language given by the offset (0 or 2000). An id that the
// table lacks gives an empty text, as a missing string resource does.
std::string LoadTextFor(int baseId, int languageOffset);

// Text of base id in the program's current language.
std::string LoadText(int baseId);
// The text for a count of things: oneId's for exactly one, manyId's for any other count.
std::string LoadCountText(int oneId, int manyId, long long count);
// The language the program shows its texts in now: kLanguageGerman or kLanguageEnglish.
int CurrentLanguageOffset();

// FormatText's work, compiled once here rather than in every caller.
std::string FormatTextWith(const std::string& format, fmt::printf_args args);

// printf-style formatting of a loaded text with its arguments, by fmt's printf
// implementation: the argument types are known, so a placeholder that does not fit
// its argument (%d for a string, one argument too few, a lone '%') is caught instead
// of reading the stack. Such a text comes back unformatted, placeholders and all:
// a message with a visible "%d" in it says more than none and cannot crash.
// Surplus arguments are ignored, as printf ignores them. Without arguments the text
// is returned as it is; "%%" then stays "%%".
template <typename... Args>
std::string FormatText(const std::string& format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return format;
  } else {
    return FormatTextWith(format, fmt::make_printf_args(args...));
  }
}

}  // namespace tavix
