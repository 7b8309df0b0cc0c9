// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/support_records.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/journalled_update.h"
#include "session/update_history.h"
#include "transport/exchange_trace.h"

namespace tavix {

// Puts the program's support records in place. The history path and the journal folder are set
// first, whether or not a trace is wanted; an unset or empty TAVIX_TRACE then ends the work with
// success. Only a trace that cannot be created gives false.
bool StartSupportRecords() {
  SetUpdateHistoryPath(DefaultUpdateHistoryPath());
  SetUpdateJournalFolder(DefaultUpdateJournalFolder());
  const char* tracePath = std::getenv("TAVIX_TRACE");
  if (!tracePath || !*tracePath) return true;
  std::string error;
  std::shared_ptr<CExchangeTrace> trace = CExchangeTrace::Create(tracePath, &error);
  if (!trace) {
    const std::string problem = "TAVIX_TRACE: " + FormatText(LoadText(text_ids::kTraceNotWritable), error.c_str());
    std::fprintf(stderr, "tavix: %s\n", problem.c_str());
    TheApp().MessageBox(problem, MsgButtons::kOk, MsgIcon::kError);
    return false;
  }
  // Installed only after Create succeeded, so a failed start leaves no trace installed by this
  // function.
  InstallExchangeTrace(std::move(trace));
  return true;
}

}  // namespace tavix
