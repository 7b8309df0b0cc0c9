// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/modem_page_model.h"

#include <algorithm>
#include <cstring>

#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/field_checks.h"

namespace tavix {
namespace {

// From offset 8 on the fields follow one another without a gap, and the last one ends at 68 + 12 =
// 80. Bytes 0 and 4 to 7 are not read here, and a save sends them as zero.
constexpr std::size_t kPayloadSize = 80;
constexpr std::size_t kRedialCount = 1;
constexpr std::size_t kRedialDelay = 2;  // low byte first
constexpr std::size_t kInit = 8;
constexpr std::size_t kInitWidth = 40;
constexpr std::size_t kDialCommand = 48;  // "ATX3DT"
constexpr std::size_t kDialToneWait = 51;  // '3' do not wait, '4' wait
constexpr std::size_t kDialMethod = 53;    // 'T' tone, 'P' pulse
constexpr std::size_t kLinePrefix = 54;
constexpr std::size_t kLinePrefixWidth = 14;
constexpr std::size_t kHangup = 68;
constexpr std::size_t kHangupWidth = 12;
// The adapter keeps each '+' of the escape sequence as this marker.
constexpr std::uint8_t kEscapeMarker = 0xAB;

constexpr int kTone = 0;
constexpr int kPulse = 1;

// Stops at the first zero byte or after the full width. The payload's size is not tested, so the
// caller must know that offset + width lies inside it.
std::string TextAt(std::span<const std::uint8_t> payload, std::size_t offset, std::size_t width) {
  std::string text;
  for (std::size_t i = offset; i < offset + width && payload[i] != 0; ++i) {
    text.push_back(static_cast<char>(payload[i]));
  }
  return text;
}

// Cuts a text longer than the width and writes no terminator. A shorter text ends at the zeros
// SavePayload filled the payload with, so the target range must still be zero.
void PutText(std::vector<std::uint8_t>& payload, std::size_t offset, std::size_t width, const std::string& text) {
  std::copy_n(text.begin(), std::min(width, text.size()), payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::vector<std::string> CModemPageModel::DialMethodTexts(int languageOffset) {
  return {LoadTextFor(text_ids::kModemTone, languageOffset), LoadTextFor(text_ids::kModemPulse, languageOffset)};
}

void CModemPageModel::Load(std::span<const std::uint8_t> payload) {
  // A reply cut short carries no whole area: the page keeps what it shows.
  if (payload.size() < kPayloadSize) return;
  values_.initString = TextAt(payload, kInit, kInitWidth);
  // The payload is read-only, so the markers are turned back into '+' in a copy before the text is
  // taken.
  std::vector<std::uint8_t> hangup(payload.begin() + kHangup, payload.begin() + kHangup + kHangupWidth);
  std::replace(hangup.begin(), hangup.end(), kEscapeMarker, static_cast<std::uint8_t>('+'));
  values_.hangupString = TextAt(hangup, 0, kHangupWidth);
  // Any other character leaves the present setting as it is; the dial method below is treated the
  // same way.
  if (payload[kDialToneWait] == '3') values_.waitDialTone = false;
  if (payload[kDialToneWait] == '4') values_.waitDialTone = true;
  if (payload[kDialMethod] == 'T') values_.dialMethod = kTone;
  if (payload[kDialMethod] == 'P') values_.dialMethod = kPulse;
  values_.linePrefix = TextAt(payload, kLinePrefix, kLinePrefixWidth);
  values_.redialCount = payload[kRedialCount];
  // Bytes 0x10 and 0x0E give 16 + 256 * 14 = 3600, the largest delay SetField lets through.
  values_.redialDelay = payload[kRedialDelay] + 256 * payload[kRedialDelay + 1];
}

std::vector<std::uint8_t> CModemPageModel::SavePayload() const {
  std::vector<std::uint8_t> payload(kPayloadSize, 0x00);
  PutText(payload, kInit, kInitWidth, values_.initString);
  // Fills offsets 48 to 53, so it must run before the lines that overwrite '3' and 'T'. With dial
  // method -1 neither test below holds and this 'T' goes out.
  std::memcpy(payload.data() + kDialCommand, "ATX3DT", 6);
  payload[kDialToneWait] = values_.waitDialTone ? '4' : '3';
  if (values_.dialMethod == kTone) payload[kDialMethod] = 'T';
  if (values_.dialMethod == kPulse) payload[kDialMethod] = 'P';
  PutText(payload, kLinePrefix, kLinePrefixWidth, values_.linePrefix);
  PutText(payload, kHangup, kHangupWidth, values_.hangupString);
  // Only the hangup range is converted; a '+' in the init string or line prefix goes out
  // unchanged.
  std::replace(payload.begin() + kHangup, payload.begin() + kHangup + kHangupWidth, static_cast<std::uint8_t>('+'),
               kEscapeMarker);
  payload[kRedialCount] = static_cast<std::uint8_t>(values_.redialCount);
  payload[kRedialDelay] = static_cast<std::uint8_t>(values_.redialDelay & 0xFF);
  payload[kRedialDelay + 1] = static_cast<std::uint8_t>((values_.redialDelay >> 8) & 0xFF);
  return payload;
}

std::vector<SPageField> CModemPageModel::Fields() const {
  const std::vector<std::string> methods = DialMethodTexts(languageOffset_);
  // The initial -1 would index outside the two texts; it is shown as an empty text instead.
  const bool chosen = values_.dialMethod == kTone || values_.dialMethod == kPulse;
  const std::string method = chosen ? methods[static_cast<std::size_t>(values_.dialMethod)] : "";
  return {
      {"init", values_.initString},
      {"hangup", values_.hangupString},
      {"dial_method", method},
      {"line_prefix", values_.linePrefix},
      {"wait_dial_tone", SwitchText(values_.waitDialTone)},
      {"redial_count", std::to_string(values_.redialCount)},
      {"redial_delay", std::to_string(values_.redialDelay)},
  };
}

std::optional<SFieldRefusal> CModemPageModel::SetField(std::string_view key, std::string_view text) {
  using namespace modem_page;
  struct STextField {
    const char* key;
    std::string SModemValues::*value;
    std::size_t max;
  };
  // Each limit is one below the field's width, such as 39 for 40, so a text within it leaves a
  // zero byte behind it in the payload.
  const STextField texts[] = {{"init", &SModemValues::initString, kMaxInit},
                              {"hangup", &SModemValues::hangupString, kMaxHangup},
                              {"line_prefix", &SModemValues::linePrefix, kMaxLinePrefix}};
  for (const STextField& field : texts) {
    if (key != field.key) continue;
    if (auto refused = CheckText(text, field.max, languageOffset_)) return refused;
    values_.*field.value = std::string(text);
    return std::nullopt;
  }
  int number = 0;
  if (key == "dial_method") {
    // The position in this list becomes the stored value, so the order in DialMethodTexts must
    // match kTone and kPulse.
    const std::vector<std::string> methods = DialMethodTexts(languageOffset_);
    if (auto refused = CheckChoice(key, text, methods, languageOffset_, &number)) return refused;
    values_.dialMethod = number;
  } else if (key == "wait_dial_tone") {
    return CheckSwitch(key, text, languageOffset_, &values_.waitDialTone);
  } else if (key == "redial_count") {
    if (auto refused = CheckNumber(text, 0, kMaxRedialCount, languageOffset_, &number)) return refused;
    values_.redialCount = number;
  } else if (key == "redial_delay") {
    if (auto refused = CheckNumber(text, 0, kMaxRedialDelay, languageOffset_, &number)) return refused;
    values_.redialDelay = number;
  } else {
    return UnknownField(key, Name(), languageOffset_);
  }
  return std::nullopt;
}

}  // namespace tavix
