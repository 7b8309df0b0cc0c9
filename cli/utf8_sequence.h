// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the bytes of a text stop being well-formed UTF-8: both the JSON output and the
// terminal output show such a byte in a form of their own instead of as it is.
#include <cstddef>
#include <string_view>

namespace tavix::cli {

// Length of the well-formed UTF-8 sequence at the start of text (1 for an ASCII byte),
// 0 when there is none (a stray, overlong, surrogate or cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace tavix::cli
