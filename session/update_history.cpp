// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/update_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "cable/device.h"
#include "core/state_files.h"
#include "core/tavix_app.h"
#include "core/serial_port_table.h"
#include "firmware/update_outcome.h"
#include "transport/port_name.h"

namespace tavix {
namespace {

using Json = nlohmann::ordered_json;

struct InstalledPath {
  std::mutex mutex;
  std::string path;
};

// A function-local static is built on first use, and C++ makes that safe when two threads get here
// together.
InstalledPath& TheInstalledPath() {
  static InstalledPath instance;
  return instance;
}

// Makes every missing folder of dir, user-only like the other XDG folders.
bool MakeFolders(const std::string& dir, std::string* error) {
  // The search starts at 1 to step over the root slash: "/a/b" makes "/a", then "/a/b" once find
  // returns npos. Parents must come first, since mkdir makes one level only.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    // EEXIST counts as success, so folders that are already there, or that another process makes
    // at the same moment, do not stop the walk.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

bool WriteWhole(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // A signal before any byte was written is no failure, so the same rest is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// A whole number that fits the field; false for anything else.
template <typename Field>
bool TakeWholeNumber(const Json& value, Field* field) {
  using Limits = std::numeric_limits<Field>;
  // The parser stores non-negative whole numbers as unsigned and negative ones as signed, so each
  // needs its own range check. For an int field 3000000000 is above 2147483647 and refused here;
  // -5 goes on to the signed check below.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(Limits::max())) return false;
    *field = static_cast<Field>(number);
    return true;
  }
  // Also turns away 3.0, which the parser holds as a float.
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  if (number < static_cast<std::int64_t>(Limits::min()) || number > static_cast<std::int64_t>(Limits::max())) {
    return false;
  }
  *field = static_cast<Field>(number);
  return true;
}

}  // namespace

std::string DefaultUpdateHistoryPath() {
  const std::string state = TavixStateFolder();
  return state.empty() ? state : state + "/history.jsonl";
}

void SetUpdateHistoryPath(const std::string& path) {
  InstalledPath& installed = TheInstalledPath();
  std::lock_guard lock(installed.mutex);
  installed.path = path;
}

std::string UpdateHistoryPath() {
  InstalledPath& installed = TheInstalledPath();
  std::lock_guard lock(installed.mutex);
  // The copy is made while the lock is held, so a later SetUpdateHistoryPath cannot change what
  // the caller got.
  return installed.path;
}

std::string UpdateHistoryLine(const UpdateHistoryEntry& e) {
  // The ordered JSON type keeps the keys in this order. Each key must match the one
  // ParseUpdateHistoryLine takes, or written lines would be skipped on reading.
  Json line = {{"time", e.time},   {"kind", e.kind}, {"kindName", e.kindName}, {"name", e.name},
               {"serial", e.serial}, {"port", e.port}, {"path", e.path},         {"from", e.from},
               {"to", e.to},         {"mode", e.mode}, {"result", e.result},     {"seconds", e.seconds}};
  // Names and versions come from devices: bytes that are no UTF-8 are replaced rather
  // than making the line unwritable.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<UpdateHistoryEntry> ParseUpdateHistoryLine(const std::string& text) {
  // With exceptions off, broken text gives a discarded value instead of a throw, so one bad line
  // cannot end the reading of the file.
  const Json line = Json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object()) return std::nullopt;
  UpdateHistoryEntry e;
  // Fills one field, choosing the type check from the field's own type. False when the key is
  // missing or holds another type; get would throw on a string where a number is due.
  auto take = [&line](const char* key, auto* field) {
    auto it = line.find(key);
    if (it == line.end()) return false;
    using Field = std::remove_pointer_t<decltype(field)>;
    if constexpr (std::is_same_v<Field, std::string>) {
      if (!it->is_string()) return false;
    } else if constexpr (std::is_integral_v<Field>) {
      // The program writes whole numbers here; a fraction or a number beyond the field
      // would not convert (a float out of range is undefined in the conversion).
      return TakeWholeNumber(*it, field);
    } else {
      // Any JSON number will do for seconds, so 12 is taken as well as 12.5.
      if (!it->is_number()) return false;
    }
    *field = it->template get<Field>();
    return true;
  };
  // One missing or mistyped key rejects the whole line, while keys not named here are ignored. A
  // new field added to this chain would therefore make older lines without it count as skipped.
  const bool whole = take("time", &e.time) && take("kind", &e.kind) && take("kindName", &e.kindName) &&
                     take("name", &e.name) && take("serial", &e.serial) && take("port", &e.port) &&
                     take("path", &e.path) && take("from", &e.from) && take("to", &e.to) &&
                     take("mode", &e.mode) && take("result", &e.result) && take("seconds", &e.seconds);
  if (!whole) return std::nullopt;
  return e;
}

bool AppendUpdateHistory(const std::string& path, const UpdateHistoryEntry& entry, std::string* error) {
  const std::size_t slash = path.rfind('/');
  // A bare file name has no folder to make, and for "/x.jsonl" the slash is at 0 and the root
  // already exists.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) return false;
  // Read access is needed as well as append, because the last byte is looked at below.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  // A line end first when a crash left a broken line without one: the new line must
  // not be glued to it and lost with it.
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    // Starting from a line end means that a failed pread adds no extra one.
    char last = '\n';
    if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') text = "\n";
  }
  text += UpdateHistoryLine(entry) + "\n";
  // One write of the whole line: O_APPEND puts it after everything written before, also
  // when two programs append at once.
  bool ok = WriteWhole(fd, text) && ::fsync(fd) == 0;
  // The reason is taken before close, which may overwrite errno.
  if (!ok) *error = path + ": " + std::strerror(errno);
  // close stands first in the condition so that it runs after a failed write too; its own error is
  // reported only when nothing failed earlier.
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = path + ": " + std::strerror(errno);
  }
  return ok;
}

UpdateHistoryRead ParseUpdateHistoryText(std::string_view text) {
  UpdateHistoryRead read;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    // Without the npos case, end + 1 would wrap to 0 and a last line without a line end would be
    // read forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Empty lines are passed over without being counted as skipped: "A\n\nB" gives two lines to
    // parse.
    if (line.empty()) continue;
    if (std::optional<UpdateHistoryEntry> entry = ParseUpdateHistoryLine(line)) {
      read.entries.push_back(std::move(*entry));
    } else {
      ++read.skippedLines;
    }
  }
  return read;
}

UpdateHistoryRead ReadUpdateHistory(const std::string& path) {
  // A folder opens like a file and reads as an empty history.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    UpdateHistoryRead folder;
    folder.error = path + ": " + std::strerror(EISDIR);
    return folder;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    UpdateHistoryRead missing;
    if (errno != ENOENT) missing.error = path + ": " + std::strerror(errno);
    return missing;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    UpdateHistoryRead failed;
    failed.error = path + ": " + std::strerror(errno);
    return failed;
  }
  return ParseUpdateHistoryText(text.str());
}

UpdateHistoryEntry HistoryEntryOf(const CDevice& device, UpdateMode mode, const std::string& from, const std::string& to,
                                  const UpdateOutcome& outcome, double seconds) {
  UpdateHistoryEntry e;
  e.time = UtcTimeText();
  e.kind = device.GetKind();
  e.kindName = device.GetKindName();
  e.name = device.GetName();
  e.serial = device.GetSerialText();
  const CPortInfo& port = device.Record().port;
  e.port = ShortPortName(port);
  if (port.portKind == kPortCom) {
    if (auto table = TheApp().SerialPorts()) e.path = table->DevicePath(port.comIndex);
  }
  e.from = from;
  e.to = outcome.Succeeded() ? device.GetVersionText() : to;
  e.mode = mode;
  e.result = outcome.Succeeded() ? "ok" : "failed";
  // Milliseconds are all a reader of the history needs.
  e.seconds = static_cast<double>(static_cast<long long>(seconds * 1000.0 + 0.5)) / 1000.0;
  return e;
}

std::string RecordUpdate(const UpdateHistoryEntry& entry) {
  const std::string path = UpdateHistoryPath();
  if (path.empty()) return {};
  std::string error;
  if (AppendUpdateHistory(path, entry, &error)) return {};
  return error;
}

}  // namespace tavix
