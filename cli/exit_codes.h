// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tavix-cli tells the calling script. Scripts depend on these numbers.
namespace tavix::cli {

inline constexpr int kExitSuccess = 0;
// The operation failed: no answer, refused, update failed, wrong password.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// Nothing found, or the port cannot be opened.
inline constexpr int kExitNothing = 3;
// A signal stopped `update --all` before every planned device was attempted.
inline constexpr int kExitInterrupted = 4;

}  // namespace tavix::cli
