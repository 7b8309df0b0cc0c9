// SPDX-License-Identifier: GPL-3.0-or-later
// emergency: brings back a LAN adapter whose firmware no longer runs, as the desktop's
// Emergency loader button does once its listener found the adapter.
#include <unistd.h>

#include <chrono>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "cli/update_signals.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/emergency_listener.h"
#include "session/emergency_command.h"

namespace tavix::cli {
namespace {

void PrintEmergencyResult(const CliContext& context, bool ok, bool startOnly, int blocks,
                          const std::string& failure = {}) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("result", ok ? "ok" : "failed").Member("startOnly", startOnly).Member("blocks", static_cast<std::int64_t>(blocks));
    if (!ok) json.Member("error", FailureDetail(failure));
    PrintResult(json.EndObject().Text());
  } else if (ok) {
    PrintResult(LoadText(text_ids::kEmergencySucceeded));
  }
}

// The loader as the desktop runs it; the ending signals wait for its end, since a
// transfer cut off leaves the adapter with part of an image.
EmergencyOutcome RunUninterrupted(const CliContext& context, bool startOnly) {
  CTerminalProgress& progress = context.progress;
  EmergencyOutcome outcome;
  {
    const std::string clearBar = ::isatty(STDERR_FILENO) == 1 ? "\r\x1b[K" : "";
    CUpdateSignalsHeld signalsHeld(clearBar + MessageLine(context, LoadText(text_ids::kUpdateGoesOn)));
    outcome = RunEmergencyLoader(startOnly, progress);
  }
  return outcome;
}

}  // namespace

int RunEmergency(const CliContext& context) {
  const int waitSeconds = context.options.waitSeconds;
  {
    CEmergencyListener listener;
    if (!listener.Listen(std::chrono::seconds(waitSeconds))) {
      return Fail(context, kExitNothing, FormatText(LoadText(text_ids::kEmergencyNoAdapter), waitSeconds));
    }
  }
  bool startOnly = context.options.startOnly;
  if (!startOnly && !context.options.yes) {
    const std::optional<bool> answer = AskEmergencyStartOnly();
    if (!answer) {
      const std::string cancelled = LoadText(text_ids::kEmergencyCancelled);
      PrintEmergencyResult(context, false, false, 0, cancelled);
      return Fail(context, kExitFailed, cancelled);
    }
    startOnly = *answer;
  }
  const EmergencyOutcome outcome = RunUninterrupted(context, startOnly);
  if (!outcome.succeeded) {
    const std::string failure = outcome.failedAt
                                    ? FormatText(LoadText(text_ids::kEmergencyBlockFailed), *outcome.failedAt)
                                    : LoadText(text_ids::kEmergencyCommandFailed);
    PrintEmergencyResult(context, false, startOnly, outcome.blocks, failure);
    return Fail(context, kExitFailed, failure);
  }
  PrintEmergencyResult(context, true, startOnly, outcome.blocks);
  return kExitSuccess;
}

}  // namespace tavix::cli
