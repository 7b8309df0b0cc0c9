// SPDX-License-Identifier: GPL-3.0-or-later
// update --all: one search, then the update of every device whose row would be blue,
// one after the other in list order, as the desktop's "Update all" runs them.
#include <fmt/format.h>
#include <algorithm>
#include <unistd.h>

#include "cable/device.h"
#include "cable/device_list.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/device_output.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/port_argument.h"
#include "cli/search_run.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "cli/update_failure.h"
#include "cli/update_signals.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "session/fleet_update.h"
#include "session/update_run.h"
#include "transport/port_name.h"
#include "firmware/firmware_catalogue.h"
#include "session/update_offer.h"

namespace tavix::cli {
namespace {

struct FleetLine {
  FleetItem item;
  std::string path;   // the device path, or the address of a LAN adapter
  std::string port;   // "COM3", "USB", "IP:..."
  std::string error;  // why it failed or was skipped
};

std::string ResultWord(FleetResult result) {
  switch (result) {
    case FleetResult::kPlanned: return LoadText(text_ids::kFleetResultPlanned);
    case FleetResult::kOk: return LoadText(text_ids::kFleetResultOk);
    case FleetResult::kFailed: return LoadText(text_ids::kFleetResultFailed);
    case FleetResult::kSkipped: return LoadText(text_ids::kFleetResultSkipped);
    case FleetResult::kNotAttempted: return LoadText(text_ids::kFleetResultNotAttempted);
  }
  return {};
}

void PrintLines(const CliContext& context, const std::vector<FleetLine>& lines) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginArray();
    for (const FleetLine& line : lines) {
      const FleetItem& item = line.item;
      json.BeginObject()
          .Member("path", line.path)
          .Member("port", line.port)
          .Member("kind", static_cast<std::int64_t>(item.device->GetKind()))
          .Member("kindName", item.kindName)
          .Member("from", item.from)
          .Member("to", item.to)
          .Member("result", FleetResultName(item.result));
      json.Key("seconds").Decimal(item.seconds, 3);
      if (!line.error.empty()) json.Member("error", FailureDetail(line.error));
      json.EndObject();
    }
    PrintResult(json.EndArray().Text());
    return;
  }
  std::string text;
  for (const FleetLine& line : lines) {
    const FleetItem& item = line.item;
    text += TerminalText(line.port) + "\t" + TerminalText(line.path) + "\t" + TerminalText(item.kindName) + "\t" +
            TerminalText(item.from) + " -> " + TerminalText(item.to) + "\t" + ResultWord(item.result);
    if (item.result == FleetResult::kOk || item.result == FleetResult::kFailed) {
      text += "\t" + fmt::format("{:.1f} s", item.seconds);
    }
    text += "\n";
  }
  if (!text.empty()) PrintResult(text);
}

// The question of the whole run, and that of the mode, each once; true to go on.
bool ConfirmFleet(std::size_t count, UpdateMode mode) {
  const std::string question = FormatText(LoadCountText(text_ids::kUpdateAllQuestionOne, text_ids::kUpdateAllQuestion, static_cast<long long>(count)), static_cast<int>(count));
  if (TheApp().MessageBox(question, MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes) {
    return false;
  }
  return ConfirmUpdateMode(mode);
}

}  // namespace

int RunUpdateAll(const CliContext& context) {
  const UpdateMode mode = context.options.mode;
  const SearchTransports transports = ChosenTransports(context.options);
  if (!transports.Any()) {
    SharedLanAnswers().Clear();
    return Fail(context, kExitUsage, LoadText(text_ids::kNoTransportChosen));
  }
  CDeviceListModel list(NewFirmwareCatalogue(), UpdateOfferOfTheProgram());
  SearchInto(context, transports, list);

  std::vector<FleetLine> lines;
  for (FleetItem& item : PlanFleetUpdate(list, mode)) {
    FleetLine line;
    line.path = ReportOf(*item.device, false).path;
    line.port = ShortPortName(item.device->Record().port);
    if (item.result == FleetResult::kSkipped) line.error = FleetSkipReason(item, line.port);
    line.item = std::move(item);
    lines.push_back(std::move(line));
  }
  std::size_t count = 0;
  for (const FleetLine& line : lines) count += line.item.result == FleetResult::kPlanned ? 1 : 0;

  for (const FleetLine& line : lines) {
    if (line.item.result == FleetResult::kSkipped) {
      Note(context, FormatText(LoadText(text_ids::kFleetSkipped), line.item.kindName.c_str(), line.port.c_str(),
                               line.error.c_str()));
    }
  }
  if (context.options.dryRun || count == 0) {
    PrintLines(context, lines);
    if (count == 0) {
      Note(context, LoadText(text_ids::kUpdateAllNothing));
      return kExitNothing;
    }
    return kExitSuccess;
  }
  if (!ConfirmFleet(count, mode)) {
    PrintLines(context, lines);
    Note(context, LoadText(text_ids::kUpdateAllCancelled));
    return kExitFailed;
  }

  // The modes that load the factory configuration take each device's settings with it:
  // a device whose backup fails is not updated, the others go on.
  if (mode == kUpdateFactoryDefaults || mode == kUpdateBootstrap) {
    for (FleetLine& line : lines) {
      if (line.item.result != FleetResult::kPlanned) continue;
      line.error = BackUpBeforeFleetUpdate(context, *line.item.device, {line.item.device->Record().port, line.port, line.path});
      if (line.error.empty()) continue;
      line.item.result = FleetResult::kFailed;
      Note(context, line.error);
    }
  }

  CTerminalProgress& progress = context.progress;
  std::vector<FleetItem> plan;
  for (const FleetLine& line : lines) plan.push_back(line.item);
  CUpdateRun::Events events;
  events.deviceFinished = [&](FleetItem& item) {
    if (!item.historyProblem.empty()) {
      Note(context, FormatText(LoadText(text_ids::kUpdateHistoryNotWritten), item.historyProblem.c_str()));
    }
    if (item.result != FleetResult::kFailed) return;
    FleetLine& line = *std::find_if(lines.begin(), lines.end(),
                                    [&](const FleetLine& l) { return l.item.device == item.device; });
    line.error = FormatText(LoadText(text_ids::kUpdateFailed), item.kindName.c_str(), line.port.c_str(),
                            line.path.c_str()) +
                 UpdateFailureDetail(item.outcome);
    Note(context, line.error);
  };
  events.allDone = [&](std::vector<FleetItem>& items) {
    for (std::size_t k = 0; k < items.size(); ++k) lines[k].item = items[k];
  };
  CUpdateRun run(std::move(plan), mode, progress, true, std::move(events));
  bool interrupted = false;
  {
    // A signal ends the run after the device being written: that one is brought to its
    // end (stopping it would leave it in its loader), no other starts.
    const std::string clearBar = ::isatty(STDERR_FILENO) == 1 ? "\r\x1b[K" : "";
    CUpdateSignalsHeld signalsHeld(clearBar + MessageLine(context, LoadText(text_ids::kUpdateAllStopsAfterDevice)),
                                   &run);
    run.RunHere();
    interrupted = run.StopAsked();
  }

  std::size_t ok = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  std::size_t notAttempted = 0;
  for (const FleetLine& line : lines) {
    ok += line.item.result == FleetResult::kOk ? 1 : 0;
    failed += line.item.result == FleetResult::kFailed ? 1 : 0;
    skipped += line.item.result == FleetResult::kSkipped ? 1 : 0;
    notAttempted += line.item.result == FleetResult::kNotAttempted ? 1 : 0;
  }
  PrintLines(context, lines);
  Note(context, FormatText(LoadCountText(text_ids::kUpdateAllSummaryOne, text_ids::kUpdateAllSummary, static_cast<long long>(count)), static_cast<int>(ok), static_cast<int>(count),
                           static_cast<int>(failed), static_cast<int>(skipped)));
  if (interrupted) {
    // Named one by one: these still run their old firmware.
    for (const FleetLine& line : lines) {
      if (line.item.result != FleetResult::kNotAttempted) continue;
      Note(context, FormatText(LoadText(text_ids::kUpdateAllNotAttempted), line.item.kindName.c_str(),
                               line.port.c_str(), line.path.c_str()));
    }
    Note(context, FormatText(LoadCountText(text_ids::kUpdateAllInterruptedOne, text_ids::kUpdateAllInterrupted,
                                           static_cast<long long>(notAttempted)),
                             static_cast<int>(notAttempted)));
    return kExitInterrupted;
  }
  return failed > 0 ? kExitFailed : kExitSuccess;
}

}  // namespace tavix::cli
