// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document `tavix-cli --json update` ends with, checked whole.
#include "tests/cli/cli_process.h"

namespace tavix::testing {

// result is "ok" or "failed"; a failed document also says in "error" what the failure
// line on stderr says.
void ExpectOutcome(const CliResult& r, const char* result, const char* from, const char* to);

}  // namespace tavix::testing
