// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds one JSON document, indented two blanks per level. Strings are written as
// valid UTF-8 whatever bytes they hold: a byte that does not belong to a well-formed
// UTF-8 sequence (a device name in an 8-bit code page) becomes U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::cli {

// The quoted JSON form of text.
std::string JsonQuote(std::string_view text);

class CJsonWriter {
 public:
  CJsonWriter& BeginObject();
  CJsonWriter& EndObject();
  CJsonWriter& BeginArray();
  CJsonWriter& EndArray();
  // The key of the next member; only inside an object.
  CJsonWriter& Key(std::string_view key);
  CJsonWriter& String(std::string_view value);
  CJsonWriter& Number(std::int64_t value);
  // A number with that many digits after the point.
  CJsonWriter& Decimal(double value, int digits);
  CJsonWriter& Bool(bool value);
  CJsonWriter& Null();

  // Key and value in one call.
  CJsonWriter& Member(std::string_view key, std::string_view value) { return Key(key).String(value); }
  CJsonWriter& Member(std::string_view key, const char* value) { return Key(key).String(value); }
  CJsonWriter& Member(std::string_view key, std::int64_t value) { return Key(key).Number(value); }
  CJsonWriter& Member(std::string_view key, bool value) { return Key(key).Bool(value); }

  // The document so far, followed by a line end once every container is closed.
  std::string Text() const;

 private:
  struct Level {
    bool isObject;
    int members;
  };
  void BeforeValue();
  CJsonWriter& Open(char bracket, bool isObject);
  CJsonWriter& Close(char bracket);
  void NewLine();

  std::string text_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

}  // namespace tavix::cli
