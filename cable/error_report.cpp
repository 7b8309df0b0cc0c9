// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/error_report.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cable/cable_link.h"
#include "cable/command_frame.h"
#include "core/texts.h"

namespace tavix {
namespace {

using namespace error_report;

// Modem states 1 to 17 have texts 5000 to 5016; any other one shows the code.
constexpr int kFirstModemStateText = 5000;
constexpr unsigned kLastModemState = 17;
constexpr int kUnknownModemStateText = 5017;
// Error codes 2 to 33 have one text per pair, from 5018 on; 34 and 35 carry a detail.
constexpr unsigned kFirstErrorCode = 2;
// The 32 codes share 16 texts, 5018 to 5033, which end just before the first detail text, 5034.
constexpr unsigned kLastPairedErrorCode = 33;
constexpr int kFirstErrorText = 5018;
constexpr unsigned kDetailErrorLow = 34;
constexpr unsigned kDetailErrorHigh = 35;

constexpr char kRawCodeFormat[] = "%02Xh: ";
constexpr char kRawDetailFormat[] = "%02Xh: %02X %02X %02X %02X";

// A detail number's text and which of the reply bytes 6 to 9 fill it, in order.
struct SDetailText {
  unsigned number;
  int textId;
  // Counted from the start of the reply, not from kDetailBytes: number 0x03 takes bytes 7, 8 and
  // 9.
  std::size_t firstArgument;  // reply offset of the first argument
  // At most 4, the size of the argument array in DetailText.
  std::size_t argumentCount;
};

constexpr std::array<SDetailText, 22> kDetailTexts{{
    {0x01, 5034, 8, 2}, {0x02, 5035, 6, 0}, {0x03, 5036, 7, 3}, {0x04, 5037, 8, 2},
    {0x05, 5038, 8, 2}, {0x06, 5039, 8, 2}, {0x11, 5040, 6, 4}, {0x12, 5041, 6, 4},
    {0x13, 5042, 6, 4}, {0x14, 5043, 6, 4}, {0x15, 5044, 6, 4}, {0x16, 5045, 6, 4},
    {0x17, 5046, 6, 4}, {0x18, 5047, 6, 4}, {0x19, 5048, 6, 4}, {0x1A, 5049, 6, 4},
    {0x1B, 5050, 6, 4}, {0x1C, 5051, 6, 4}, {0x1D, 5052, 6, 4}, {0x1E, 5053, 6, 4},
    {0x20, 5054, 6, 2}, {0x21, 5055, 6, 1},
}};

// The report's bytes: what the cable sent, zero beyond it (the buffer was cleared).
class CReport {
 public:
  CReport(std::span<const std::uint8_t> reply, std::size_t stored)
      : bytes_(reply.first(std::min(reply.size(), stored > 0 ? stored - 1 : 0))) {}
  unsigned At(std::size_t i) const { return i < bytes_.size() ? bytes_[i] : 0u; }

  // Groups of 8 from `start` up to the first one that begins with a zero byte; each
  // shown as "%8.8s" shows it: up to its first zero byte.
  std::vector<std::string> Entries(std::size_t start) const {
    std::vector<std::string> entries;
    // A start past the end yields no entries. From 26 the groups begin at 26, 34, 42; if byte 34
    // is zero, only the first is taken, whatever follows.
    for (std::size_t group = start; group < bytes_.size() && bytes_[group] != 0; group += kEntrySize) {
      std::string entry;
      // The last group may be cut short: a report of 30 bytes leaves four characters at most for
      // the group at 26.
      for (std::size_t i = group; i < group + kEntrySize && i < bytes_.size() && bytes_[i] != 0; ++i) {
        entry.push_back(static_cast<char>(bytes_[i]));
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::string ModemLine(const CReport& report, int language) {
  const unsigned state = report.At(kModemState);
  if (state == 0) return {};
  // State 1 gives text 5000 and state 17 gives 5016.
  if (state <= kLastModemState) return LoadTextFor(kFirstModemStateText + static_cast<int>(state) - 1, language);
  return FormatText(LoadTextFor(kUnknownModemStateText, language), state);
}

// Takes no language, as the line is only hex; bytes the reply lacks show as 00.
std::string RawDetail(const CReport& report) {
  return FormatText(kRawDetailFormat, report.At(kDetailNumber), report.At(kDetailBytes), report.At(kDetailBytes + 1),
                    report.At(kDetailBytes + 2), report.At(kDetailBytes + 3));
}

std::string DetailText(const CReport& report, int language) {
  const unsigned number = report.At(kDetailNumber);
  if (number == 0) return {};
  const auto known = std::find_if(kDetailTexts.begin(), kDetailTexts.end(),
                                  [number](const SDetailText& text) { return text.number == number; });
  // A number without a text still shows up, with its four bytes in hex.
  if (known == kDetailTexts.end()) return RawDetail(report);
  // Every argument goes in; a text with fewer placeholders ignores the rest.
  std::array<unsigned, 4> arguments{};
  // Slots beyond the row's count stay 0, which lets one FormatText call serve every row.
  for (std::size_t i = 0; i < known->argumentCount; ++i) arguments[i] = report.At(known->firstArgument + i);
  return FormatText(LoadTextFor(known->textId, language), arguments[0], arguments[1], arguments[2], arguments[3]);
}

// Codes 0 and 1 give neither an error nor a detail line. Codes 2 and 3 both give text 5018, 33
// gives 5033, and 34 or 35 fill the detail line alone. A higher code such as 40 appears as "28h:
// ". The detail number is ignored for all codes but 34 and 35, while the entries are read whatever
// the code.
void DecodeForPage(const CReport& report, int language, SErrorReportLines& lines) {
  const unsigned code = report.At(kErrorCode);
  if (code >= kFirstErrorCode && code <= kLastPairedErrorCode) {
    lines.error = LoadTextFor(kFirstErrorText + static_cast<int>((code - kFirstErrorCode) / 2), language);
  } else if (code == kDetailErrorLow || code == kDetailErrorHigh) {
    lines.detail = DetailText(report, language);
  } else if (code > kDetailErrorHigh) {
    lines.error = FormatText(kRawCodeFormat, code);
  }
  lines.entries = report.Entries(kPageEntries);
}

// Unlike the page view, the detail here does not depend on the error code: either line can appear
// without the other.
void DecodeForTuning(const CReport& report, SErrorReportLines& lines) {
  if (report.At(kErrorCode) != 0) lines.error = FormatText(kRawCodeFormat, report.At(kErrorCode));
  if (report.At(kDetailNumber) != 0) lines.detail = RawDetail(report);
  if (report.At(kTuningEntries) != 0) lines.entries = report.Entries(kTuningEntries);
}

}  // namespace

std::vector<std::string> SErrorReportLines::All() const {
  std::vector<std::string> all;
  // Pointers, so the loop does not copy the three strings; empty ones are skipped and leave no
  // blank row.
  for (const std::string* line : {&modem, &error, &detail}) {
    if (!line->empty()) all.push_back(*line);
  }
  all.insert(all.end(), entries.begin(), entries.end());
  return all;
}

SErrorReportLines DecodeErrorReport(std::span<const std::uint8_t> reply, std::size_t stored, ErrorReportView view,
                                    int languageOffset) {
  const CReport report(reply, stored);
  SErrorReportLines lines;
  lines.modem = ModemLine(report, languageOffset);
  if (view == ErrorReportView::kParameterPage) {
    DecodeForPage(report, languageOffset, lines);
  } else {
    DecodeForTuning(report, lines);
  }
  return lines;
}

int ReadErrorReport(CCableLink& link, std::span<std::uint8_t> buffer, bool* sent) {
  const bool frameSent = link.SendFrame(ErrorLogFrame());
  // Set before the early return, so the caller gets it on both outcomes.
  if (sent) *sent = frameSent;
  if (!frameSent) return 0;
  // Reached only after a successful send; when sending fails the buffer keeps its previous
  // contents.
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  return link.ReceiveFrame(buffer);
}

}  // namespace tavix
