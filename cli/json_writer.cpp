// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_writer.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

#include "cli/utf8_sequence.h"

namespace tavix::cli {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t take = 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else if (std::size_t length = Utf8SequenceLength(text); length == 0) {
          // Only this one byte is replaced, as take stays 1; the next byte is examined afresh and
          // may start a valid sequence.
          out += kReplacement;
        } else {
          out.append(text.data(), length);
          take = length;
        }
    }
    text.remove_prefix(take);
  }
  out += '"';
  return out;
}

void CJsonWriter::NewLine() {
  text_ += '\n';
  text_.append(levels_.size() * 2, ' ');
}

void CJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // The count before the increment decides: the first member sees 0 and gets no comma, the second
  // sees 1 and gets one.
  if (level.members++ > 0) text_ += ',';
  NewLine();
}

CJsonWriter& CJsonWriter::Open(char bracket, bool isObject) {
  // Has to run before the push, so that the comma and indentation are those of the enclosing
  // container.
  BeforeValue();
  text_ += bracket;
  levels_.push_back({isObject, 0});
  return *this;
}

CJsonWriter& CJsonWriter::Close(char bracket) {
  if (levels_.empty()) return *this;
  const bool hadMembers = levels_.back().members > 0;
  // Popped before the line break so the bracket lines up with the line that opened it. An empty
  // container closes directly, as [] or {}.
  levels_.pop_back();
  if (hadMembers) NewLine();
  text_ += bracket;
  return *this;
}

CJsonWriter& CJsonWriter::BeginObject() { return Open('{', true); }
CJsonWriter& CJsonWriter::EndObject() { return Close('}'); }
CJsonWriter& CJsonWriter::BeginArray() { return Open('[', false); }
CJsonWriter& CJsonWriter::EndArray() { return Close(']'); }

CJsonWriter& CJsonWriter::Key(std::string_view key) {
  BeforeValue();
  text_ += JsonQuote(key);
  text_ += ": ";
  afterKey_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view value) {
  BeforeValue();
  text_ += JsonQuote(value);
  return *this;
}

CJsonWriter& CJsonWriter::Number(std::int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

// The format call ignores the C locale, so the separator is a point everywhere: 2.5 with two
// digits is 2.50.
CJsonWriter& CJsonWriter::Decimal(double value, int digits) {
  BeforeValue();
  // JSON has no NaN or infinity; "%.*f" would write them as words.
  text_ += std::isfinite(value) ? fmt::format("{:.{}f}", value, digits) : std::string("0");
  return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

CJsonWriter& CJsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

std::string CJsonWriter::Text() const { return levels_.empty() ? text_ + "\n" : text_; }

}  // namespace tavix::cli
