// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cable's error report (command 'C'): the last modem state, the last error with
// its detail, and a list of short texts. Two views show it: the parameter page, which
// puts every code into words, and the Tuning dialog, which shows the raw codes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavix {

class CCableLink;

namespace error_report {
inline constexpr std::size_t kReplyBufferSize = 1024;
inline constexpr std::size_t kModemState = 3;
inline constexpr std::size_t kErrorCode = 4;
inline constexpr std::size_t kDetailNumber = 5;
inline constexpr std::size_t kDetailBytes = 6;  // four bytes, the detail text's arguments
inline constexpr std::size_t kTuningEntries = 10;
inline constexpr std::size_t kPageEntries = 26;
inline constexpr std::size_t kEntrySize = 8;
}  // namespace error_report

enum class ErrorReportView { kParameterPage, kTuning };

// The report's lines, each empty when the report has no such line.
struct SErrorReportLines {
  std::string modem;
  std::string error;
  std::string detail;
  std::vector<std::string> entries;

  // The lines in the order the list boxes show them.
  std::vector<std::string> All() const;
};

// The reply as ReceiveFrame stored it (stored: the count it returned; the closing DLE
// it counts is not part of the report). Texts in the language of the offset.
SErrorReportLines DecodeErrorReport(std::span<const std::uint8_t> reply, std::size_t stored, ErrorReportView view,
                                    int languageOffset);

// Sends 'C' on an open link and receives the reply into buffer, cleared first. The
// stored count; 0 when sending or receiving failed. *sent tells which of the two failed.
int ReadErrorReport(CCableLink& link, std::span<std::uint8_t> buffer, bool* sent = nullptr);

}  // namespace tavix
