#pragma once
// The program's string table: every user-visible text, German and English.
// A text is found by its German base id; the English one lives at id + 2000.
#include <cstdio>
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
// The language the program shows its texts in now: kLanguageGerman or kLanguageEnglish.
int CurrentLanguageOffset();

// printf-style formatting of a loaded text with its arguments.
template <typename... Args>
std::string FormatText(const std::string& format, Args... args) {
  if constexpr (sizeof...(Args) == 0) {
    return format;
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int needed = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), args...);
#pragma GCC diagnostic pop
    out.resize(static_cast<std::size_t>(needed));
    return out;
  }
}

}  // namespace tavix
