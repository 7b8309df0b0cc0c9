// SPDX-License-Identifier: GPL-3.0-or-later
// update --all: one search, then the update of every device whose row would be blue,
// side by side as far as their channels allow (session/fleet_jobs.h), as the desktop's
// "Update all" runs them. With the question answered beforehand (--yes), a device's
// update starts as soon as its probe has found it, while the search goes on: a silent
// port's probe does not hold the others back. Otherwise the search ends first, since
// the question says how many devices there are.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "cable/device.h"
#include "cable/device_list.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/device_output.h"
#include "cli/exit_codes.h"
#include "cli/fleet_display.h"
#include "cli/json_writer.h"
#include "cli/port_argument.h"
#include "cli/search_run.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "cli/update_failure.h"
#include "cli/update_signals.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_catalogue.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "session/fleet_jobs.h"
#include "session/fleet_update.h"
#include "session/update_offer.h"
#include "session/update_run.h"
#include "transport/port_name.h"

namespace tavix::cli {
namespace {

// One device of the run with its output texts. RunUpdateAll fills the lines from the plan, and the
// run then changes item and error in place, so the same vector serves the dry run, the cancelled
// run and the final result.
struct FleetLine {
  FleetItem item;
  std::string path;   // the device path, or the address of a LAN adapter
  std::string port;   // "COM3", "USB", "IP:..."
  std::string error;  // why it failed or was skipped
};

// Where each device of the plan is, noted before its update may start: the device is
// not read again while a job may write to it.
class CFleetPlaces {
 public:
  void Note(CDevice& device) {
    const std::string path = ReportOf(device, false).path;
    const std::string port = ShortPortName(device.Record().port);
    std::lock_guard lock(mutex_);
    places_[&device] = {path, port};
  }
  FleetLine LineOf(const FleetItem& item) const {
    FleetLine line;
    {
      std::lock_guard lock(mutex_);
      const auto& [path, port] = places_.at(item.device);
      line.path = path;
      line.port = port;
    }
    if (item.result == FleetResult::kSkipped) line.error = FleetSkipReason(item, line.port);
    line.item = item;
    return line;
  }

 private:
  mutable std::mutex mutex_;
  std::map<const CDevice*, std::pair<std::string, std::string>> places_;
};

// Hands the devices of a running search to the run as the probes find them. A serial
// port that more than one COM number leads to waits for the search's end: the other
// number's probe may still be on it. (The LAN adapters do not wait: the discovery shares
// the PC's datagram port with their updates and hears only what is its own.)
class CFleetFeed {
 public:
  CFleetFeed(CDeviceListModel& list, UpdateMode mode, CFleetPlaces& places, CUpdateRun& run)
      : list_(list), mode_(mode), places_(places), run_(run) {
    std::map<std::string, int> numbersOf;
    for (const auto& [comIndex, path] : TheApp().SerialPorts()->Entries()) {
      CDevice port;
      port.Record().port.portKind = kPortCom;
      port.Record().port.comIndex = comIndex;
      ++numbersOf[FleetChannelKey(port)];
    }
    for (const auto& [channel, numbers] : numbersOf) {
      if (numbers > 1) sharedChannels_.insert(channel);
    }
  }

  // On a probe's thread, after it added a row.
  void TakeNewRows() {
    std::lock_guard lock(mutex_);
    std::vector<CDevice*> fresh;
    list_.WithRows([&](const std::vector<std::unique_ptr<CDevice>>& rows) {
      for (const auto& row : rows) {
        if (row && seen_.insert(row.get()).second) fresh.push_back(row.get());
      }
    });
    for (FleetItem& item : PlanFleetUpdate(fresh, mode_)) {
      places_.Note(*item.device);
      if (item.result == FleetResult::kPlanned && MayMeetAProbe(*item.device)) {
        heldBack_.push_back(std::move(item));
      } else {
        run_.Add(std::move(item));
      }
    }
  }

  // Once the search's probes have all ended.
  void SearchEnded() {
    TakeNewRows();
    std::lock_guard lock(mutex_);
    for (FleetItem& item : heldBack_) run_.Add(std::move(item));
    heldBack_.clear();
    run_.ClosePlan();
  }

 private:
  bool MayMeetAProbe(const CDevice& device) const {
    return device.Record().port.portKind == kPortCom && sharedChannels_.count(FleetChannelKey(device)) > 0;
  }

  CDeviceListModel& list_;
  const UpdateMode mode_;
  std::set<std::string> sharedChannels_;
  CFleetPlaces& places_;
  CUpdateRun& run_;
  std::mutex mutex_;
  std::set<const CDevice*> seen_;
  std::vector<FleetItem> heldBack_;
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

// An empty list still gives an empty JSON array, so a script can parse the output, but no text at
// all on a terminal.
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
      // Present in each object, also for planned and skipped devices; the text output shows a time
      // only for devices that were run.
      json.Key("seconds").Decimal(item.seconds, 3);
      // The key is left out when there is no error, not written as null.
      if (!line.error.empty()) json.Member("error", FailureDetail(line.error));
      json.EndObject();
    }
    PrintResult(json.EndArray().Text());
    return;
  }
  std::string text;
  for (const FleetLine& line : lines) {
    const FleetItem& item = line.item;
    // Five columns separated by tabs: port, path, kind name, versions and result. A device that
    // ended ok or failed gets a sixth with its time, so 12.34 seconds is shown as "12.3 s".
    text += TerminalText(line.port) + "\t" + TerminalText(line.path) + "\t" + TerminalText(item.kindName) + "\t" +
            TerminalText(item.from) + " -> " + TerminalText(item.to) + "\t" + ResultWord(item.result);
    if (item.result == FleetResult::kOk || item.result == FleetResult::kFailed) {
      text += "\t" + fmt::format("{:.1f} s", item.seconds);
    }
    text += "\n";
  }
  if (!text.empty()) PrintResult(text);
}

void NoteSkips(const CliContext& context, const std::vector<FleetLine>& lines) {
  for (const FleetLine& line : lines) {
    if (line.item.result == FleetResult::kSkipped) {
      Note(context, FormatText(LoadText(text_ids::kFleetSkipped), line.item.kindName.c_str(), line.port.c_str(),
                               line.error.c_str()));
    }
  }
}

std::size_t PlannedCount(const std::vector<FleetLine>& lines) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const FleetLine& line) {
    return line.item.result != FleetResult::kSkipped;
  }));
}

// The question of the whole run, and that of the mode, each once; true to go on.
bool ConfirmFleet(std::size_t count, UpdateMode mode) {
  const std::string question = FormatText(LoadCountText(text_ids::kUpdateAllQuestionOne, text_ids::kUpdateAllQuestionSideBySide, static_cast<long long>(count)), static_cast<int>(count));
  if (TheApp().MessageBox(question, MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes) {
    return false;
  }
  return ConfirmUpdateMode(mode);
}

// The run's lines in the order of the list's rows, as the search shows them.
std::vector<FleetLine> LinesInListOrder(const CDeviceListModel& list, const std::vector<FleetItem>& items,
                                        const CFleetPlaces& places) {
  std::map<const CDevice*, std::size_t> rowOf;
  list.WithRows([&](const std::vector<std::unique_ptr<CDevice>>& rows) {
    for (std::size_t row = 0; row < rows.size(); ++row) rowOf[rows[row].get()] = row;
  });
  std::vector<FleetLine> lines;
  for (const FleetItem& item : items) lines.push_back(places.LineOf(item));
  std::stable_sort(lines.begin(), lines.end(), [&rowOf](const FleetLine& a, const FleetLine& b) {
    return rowOf[a.item.device] < rowOf[b.item.device];
  });
  return lines;
}

// The update itself: the plan given, or (transports given) the devices of a search that
// runs meanwhile. Ends with the lines, the summary and the exit code.
int RunFleet(const CliContext& context, CDeviceListModel& list, std::vector<FleetItem> plan, CFleetPlaces& places,
             std::map<const CDevice*, std::string> errorOf, const SearchTransports* searchMeanwhile) {
  const UpdateMode mode = context.options.mode;
  CFleetDisplay display(StderrProgressOutput(), UpdateSignalLinesWritten);
  auto say = [&](const std::string& text) { display.Write(MessageLine(context, text)); };
  std::map<const CDevice*, IProgressDisplay*> barOf;

  CUpdateRun::Options options;
  options.jobs = context.options.jobs;
  options.open = searchMeanwhile != nullptr;
  options.barOf = [&](const FleetItem& item) -> IProgressDisplay& {
    IProgressDisplay& bar = display.Open(places.LineOf(item).port + " " + item.kindName);
    barOf[item.device] = &bar;
    return bar;
  };
  CUpdateRun::Events events;
  events.deviceStarted = [&](FleetItem& item, std::size_t, std::size_t) {
    if (display.Terminal()) return;
    const FleetLine line = places.LineOf(item);
    say(FormatText(LoadText(text_ids::kFleetDeviceStarts), item.kindName.c_str(), line.port.c_str(),
                   line.path.c_str(), item.from.c_str(), item.to.c_str()));
  };
  events.deviceFinished = [&](FleetItem& item) {
    display.Close(*barOf.at(item.device));
    const FleetLine line = places.LineOf(item);
    if (item.result == FleetResult::kOk) {
      say(FormatText(LoadText(text_ids::kFleetDeviceUpdated), item.kindName.c_str(), line.port.c_str(),
                     line.path.c_str(), item.to.c_str(), item.seconds));
    } else {
      std::string& error = errorOf[item.device];
      error = FormatText(LoadText(text_ids::kUpdateFailed), item.kindName.c_str(), line.port.c_str(),
                         line.path.c_str()) +
              UpdateFailureDetail(item.outcome);
      say(error);
    }
    if (!item.historyProblem.empty()) {
      say(FormatText(LoadText(text_ids::kUpdateHistoryNotWritten), item.historyProblem.c_str()));
    }
  };
  std::vector<FleetItem> items;
  events.allDone = [&](std::vector<FleetItem>& done) { items = done; };

  CUpdateRun run(std::move(plan), mode, std::move(options), std::move(events));
  std::string permissionNote;
  {
    // A signal stops the run: every device being written is brought to its end
    // (stopping one would leave it in its loader), no other starts.
    const std::string clearBar = ::isatty(STDERR_FILENO) == 1 ? "\r\x1b[K" : "";
    CUpdateSignalsHeld signalsHeld(clearBar + MessageLine(context, LoadText(text_ids::kUpdateAllStopsAfterDevice)),
                                   &run);
    std::unique_ptr<CFleetFeed> feed;
    std::thread search;
    if (searchMeanwhile) {
      feed = std::make_unique<CFleetFeed>(list, mode, places, run);
      list.SetRowAddedHandler([&feed] { feed->TakeNewRows(); });
      search = std::thread([&] {
        // On a terminal the search is a line of the block; a log gets its lines.
        IProgressDisplay& bar = display.Terminal() ? display.Open("") : context.progress;
        permissionNote = SearchWith(*searchMeanwhile, list, bar);
        if (display.Terminal()) display.Close(bar);
        feed->SearchEnded();
      });
    }
    run.RunHere();
    if (search.joinable()) search.join();
    list.SetRowAddedHandler({});
  }
  display.Finish();
  const bool interrupted = run.StopAsked();
  if (!permissionNote.empty()) Note(context, permissionNote);

  std::vector<FleetLine> lines = LinesInListOrder(list, items, places);
  for (FleetLine& line : lines) {
    if (const auto error = errorOf.find(line.item.device); error != errorOf.end()) line.error = error->second;
  }
  const std::size_t count = PlannedCount(lines);
  if (searchMeanwhile) NoteSkips(context, lines);
  if (count == 0) {
    PrintLines(context, lines);
    Note(context, LoadText(text_ids::kUpdateAllNothing));
    return kExitNothing;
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
  if (interrupted && notAttempted > 0) {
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

}  // namespace

int RunUpdateAll(const CliContext& context) {
  const UpdateMode mode = context.options.mode;
  const SearchTransports transports = ChosenTransports(context.options);
  if (!transports.Any()) {
    SharedLanAnswers().Clear();
    return Fail(context, kExitUsage, LoadText(text_ids::kNoTransportChosen));
  }
  CDeviceListModel list(NewFirmwareCatalogue(), UpdateOfferOfTheProgram());
  CFleetPlaces places;
  if (context.options.yes && !context.options.dryRun && mode == kUpdatePlain) {
    // Answered beforehand: the run's own question would need the count that only the
    // search's end knows. (The modes that erase the settings back every device up
    // first, before any update starts.)
    return RunFleet(context, list, {}, places, {}, &transports);
  }

  SearchInto(context, transports, list);
  std::vector<FleetItem> plan = PlanFleetUpdate(list, mode);
  std::vector<FleetLine> lines;
  for (FleetItem& item : plan) {
    places.Note(*item.device);
    lines.push_back(places.LineOf(item));
  }
  const std::size_t count = FleetUpdateCount(plan);
  NoteSkips(context, lines);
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
  std::map<const CDevice*, std::string> errorOf;
  if (mode == kUpdateFactoryDefaults || mode == kUpdateBootstrap) {
    for (FleetItem& item : plan) {
      if (item.result != FleetResult::kPlanned) continue;
      const FleetLine line = places.LineOf(item);
      std::string error = BackUpBeforeFleetUpdate(context, *item.device, {item.device->Record().port, line.port, line.path});
      if (error.empty()) continue;
      item.result = FleetResult::kFailed;
      Note(context, error);
      errorOf[item.device] = std::move(error);
    }
  }
  return RunFleet(context, list, std::move(plan), places, std::move(errorOf), nullptr);
}

}  // namespace tavix::cli
