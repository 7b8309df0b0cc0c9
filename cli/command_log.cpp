// SPDX-License-Identifier: GPL-3.0-or-later
// log: the update history, as the desktop's history dialog shows it.
#include <fmt/format.h>

#include <strings.h>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/update_history.h"

namespace tavix::cli {
namespace {

// PORT names an entry by its short name ("COM3", "ip:198.18.0.2" in any case) or by
// the device path behind it.
bool OnPort(const UpdateHistoryEntry& entry, const std::string& port) {
  // The short name ignores case, the path does not: "com3" finds "COM3", but "/dev/ttyusb0" does
  // not find "/dev/ttyUSB0". The empty check keeps an entry without a path from matching an empty
  // PORT through it.
  return ::strcasecmp(entry.port.c_str(), port.c_str()) == 0 || (!entry.path.empty() && entry.path == port);
}

void PrintJson(const std::vector<UpdateHistoryEntry>& entries) {
  CJsonWriter json;
  json.BeginArray();
  for (const UpdateHistoryEntry& e : entries) {
    // Kind and mode stay numbers, and port and path stay separate members, where the table merges
    // the last two into one cell.
    json.BeginObject()
        .Member("time", e.time)
        .Member("kind", static_cast<std::int64_t>(e.kind))
        .Member("kindName", e.kindName)
        .Member("name", e.name)
        .Member("serial", e.serial)
        .Member("port", e.port)
        .Member("path", e.path)
        .Member("from", e.from)
        .Member("to", e.to)
        .Member("mode", static_cast<std::int64_t>(e.mode))
        .Member("result", e.result);
    // Written with a precision of 3, finer than the single decimal in the table.
    json.Key("seconds").Decimal(e.seconds, 3);
    json.EndObject();
  }
  PrintResult(json.EndArray().Text());
}

void PrintTable(const std::vector<UpdateHistoryEntry>& entries) {
  std::string text;
  // The tab goes before each heading but the first. That is told by its id, so the first id must
  // not occur again among the columns.
  for (int id : kUpdateHistoryColumns) text += (id == kUpdateHistoryColumns[0] ? "" : "\t") + LoadText(id);
  text += "\n";
  for (const UpdateHistoryEntry& e : entries) {
    // An entry with a path shows both, as in "COM3 (/dev/ttyUSB0)"; without one the port stands
    // alone.
    const std::string where = e.path.empty() ? e.port : e.port + " (" + e.path + ")";
    // Only the exact word "ok" counts as success; any other result is shown as failed.
    const std::string result = LoadText(e.result == "ok" ? text_ids::kFleetResultOk : text_ids::kFleetResultFailed);
    // Nine cells, each followed by a tab, and the seconds close the row as the tenth. The order
    // must match kUpdateHistoryColumns, or values end up under the wrong heading.
    for (const std::string& cell : {e.time, e.kindName, e.name, e.serial, where, e.from, e.to, std::to_string(e.mode),
                                    result}) {
      text += TerminalText(cell) + "\t";
    }
    // Rounded to one decimal: 12.34 becomes 12.3.
    text += fmt::format("{:.1f}\n", e.seconds);
  }
  PrintResult(text);
}

}  // namespace

int RunLog(const CliContext& context) {
  const std::string path = UpdateHistoryPath();
  const UpdateHistoryRead read = ReadUpdateHistory(path);
  // A history that cannot be read ends the command, while skipped lines only lead to a note and
  // the remaining entries are still shown.
  if (!read.error.empty()) {
    return Fail(context, kExitFailed, FormatText(LoadText(text_ids::kUpdateHistoryUnreadable), read.error.c_str()));
  }
  if (read.skippedLines > 0) {
    Note(context, FormatText(LoadCountText(text_ids::kUpdateHistorySkippedLine, text_ids::kUpdateHistorySkippedLines, read.skippedLines), read.skippedLines));
  }
  std::vector<UpdateHistoryEntry> shown;
  for (const UpdateHistoryEntry& e : read.entries) {
    // Without a port each entry is kept, in the order it was read.
    if (!context.options.port || OnPort(e, *context.options.port)) shown.push_back(e);
  }
  // An empty answer for a port would read as "never updated" though the port may be
  // mistyped or named differently in the history.
  if (shown.empty() && context.options.port && !read.entries.empty()) {
    return Fail(context, kExitFailed,
                FormatText(LoadText(text_ids::kUpdateHistoryNoEntryForPort), context.options.port->c_str(), path.c_str()));
  }
  if (context.options.json) {
    // Comes before the empty check, so a script gets an empty array rather than just a note.
    PrintJson(shown);
  } else if (shown.empty()) {
    Note(context, FormatText(LoadText(text_ids::kUpdateHistoryEmpty), path.c_str()));
  } else {
    PrintTable(shown);
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
