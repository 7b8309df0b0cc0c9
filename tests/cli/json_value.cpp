/*
 * Turns a JSON text into a tree of JsonValue nodes by recursive descent, and looks up members in
 * that tree. ParseJson builds a parser for one call; Document reads one value and then insists
 * that nothing but blanks is left. The reading methods share the cursor at_ and move it forward
 * past what they accept. A false from any of them passes straight up and ends as nullopt, so a
 * half-filled tree never reaches the caller.
 */
#include "tests/cli/json_value.h"

#include <cctype>
#include <cstdlib>

namespace tavix::testing {
namespace {

class CJsonParser {
 public:
  explicit CJsonParser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    if (!Value(value, 0)) return std::nullopt;
    SkipBlanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  static constexpr int kMaxDepth = 64;

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue& value, int depth) {
    // The outermost value has depth 0 and each container adds one, so a value inside 65 nested
    // arrays has depth 65 and is refused. This bounds the recursion through Object and Array.
    if (depth > kMaxDepth) return false;
    SkipBlanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(value, depth);
    if (c == '[') return Array(value, depth);
    if (c == '"') {
      value.type = JsonValue::Type::kString;
      return String(value.text);
    }
    // Word compares letters and does not look at what follows: "truex" is taken as true here, and
    // the leftover x then fails in the caller or in Document.
    if (Word("true") || Word("false")) {
      value.type = JsonValue::Type::kBool;
      value.boolean = c == 't';
      return true;
    }
    // The type is not written, so null relies on the caller passing a fresh JsonValue, whose type
    // starts as kNull.
    if (Word("null")) return true;
    return Number(value);
  }

  bool Object(JsonValue& value, int depth) {
    value.type = JsonValue::Type::kObject;
    ++at_;
    if (Take('}')) return true;
    do {
      SkipBlanks();
      std::string key;
      // A key must start here, so the comma in {"a": 1,} leads to a failure: String finds '}'
      // instead of a quote.
      if (!String(key) || !Take(':')) return false;
      JsonValue member;
      if (!Value(member, depth + 1)) return false;
      value.members.emplace_back(std::move(key), std::move(member));
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue& value, int depth) {
    value.type = JsonValue::Type::kArray;
    ++at_;
    if (Take(']')) return true;
    do {
      JsonValue item;
      // After a trailing comma Value meets ']' and falls through to Number, which consumes nothing
      // and returns false.
      if (!Value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
    } while (Take(','));
    return Take(']');
  }

  bool Number(JsonValue& value) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                                  text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-')) {
      ++at_;
    }
    if (at_ == start) return false;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    std::string digits(text_.substr(start, at_ - start));
    char* end = nullptr;
    value.type = JsonValue::Type::kNumber;
    value.number = std::strtod(digits.c_str(), &end);
    // The loop gathers characters without checking their order; strtod must then use them all. For
    // "1-2" it stops after the 1, and for "-" it converts nothing, so both are refused.
    return end == digits.c_str() + digits.size();
  }

  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // U+00E4 shows the split: 0xE4 >> 6 is 3, giving 0xC3, and the low six bits 0x24 give 0xA4.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Hex4(unsigned* code) {
    if (at_ + 4 > text_.size()) return false;
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      // Each digit shifts the earlier ones up by four bits: "00e4" gives 0, 0, 14, then 14 * 16 +
      // 4 = 228.
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      *code = *code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    return true;
  }

  // Appends to out, so callers pass an empty string. Leading blanks are not skipped here; Object
  // and Value do that first.
  bool String(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;  // control characters must be escaped
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = 0;
          if (!Hex4(&code)) return false;
          AppendUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// A linear search: with a repeated key the first one wins, while Keys lists both. The pointer
// leads into members and is good while that vector stays unchanged.
const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::vector<std::string> JsonValue::Keys() const {
  std::vector<std::string> keys;
  for (const auto& member : members) keys.push_back(member.first);
  return keys;
}

std::string JsonValue::String(const std::string& key) const {
  const JsonValue* v = Find(key);
  return v && v->type == Type::kString ? v->text : std::string();
}

double JsonValue::Number(const std::string& key) const {
  const JsonValue* v = Find(key);
  // The fallback is -1 rather than 0, which keeps a stored 0 distinct from a missing member.
  return v && v->type == Type::kNumber ? v->number : -1;
}

std::optional<bool> JsonValue::Bool(const std::string& key) const {
  const JsonValue* v = Find(key);
  if (!v || v->type != Type::kBool) return std::nullopt;
  return v->boolean;
}

// The tree holds copies of the strings, so text has to live just as long as this call.
std::optional<JsonValue> ParseJson(std::string_view text) { return CJsonParser(text).Document(); }

}  // namespace tavix::testing
