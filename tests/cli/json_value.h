#pragma once
// Just enough JSON for the tests to read what tavix-cli prints: a strict parser of
// one document into a tree.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::testing {

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;                              // array
  std::vector<std::pair<std::string, JsonValue>> members;   // object, in document order

  // The member's value; null when there is none or this is no object.
  const JsonValue* Find(const std::string& key) const;
  std::vector<std::string> Keys() const;
  // Shortcuts that give an empty value when the member is missing or of another type.
  std::string String(const std::string& key) const;
  double Number(const std::string& key) const;
  std::optional<bool> Bool(const std::string& key) const;
};

// The document, or none when text is not exactly one JSON value (blanks around it allowed).
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace tavix::testing
