// SPDX-License-Identifier: GPL-3.0-or-later
// service-password set: a new service password for the Bootstrap (update --mode 5),
// stored in the settings file as its salted hash. It is typed twice without echo on
// the terminal, or read from the first line of --password-file; it is never shown.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_input.h"
#include "core/service_password.h"
#include "core/settings_file.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

// The new password, or the failure reported and its exit code in *failed.
std::optional<std::string> NewPassword(const CliContext& context, int* failed) {
  std::string typed;
  if (const auto& file = context.options.passwordFile) {
    std::string reason;
    if (!ReadFirstLine(*file, &typed, &reason)) {
      *failed = Fail(context, kExitUsage,
                     FormatText(LoadText(text_ids::kPasswordFileUnreadable), file->c_str(), reason.c_str()));
      return std::nullopt;
    }
    return typed;
  }
  // Typed twice, so that a typo does not become the password nobody knows; without a
  // terminal there is nobody to type it.
  if (!::isatty(STDIN_FILENO)) {
    *failed = Fail(context, kExitUsage, LoadText(text_ids::kServicePasswordNeedsTerminal));
    return std::nullopt;
  }
  std::optional<std::string> first = ReadHiddenLine(STDIN_FILENO, LoadText(text_ids::kNewServicePasswordPrompt) + ": ");
  std::optional<std::string> second =
      first ? ReadHiddenLine(STDIN_FILENO, LoadText(text_ids::kRepeatServicePasswordPrompt) + ": ") : std::nullopt;
  const bool same = first && second && *first == *second;
  if (second) WipeText(*second);
  if (!same) {
    if (first) WipeText(*first);
    *failed = Fail(context, kExitFailed, LoadText(text_ids::kServicePasswordsDiffer));
    return std::nullopt;
  }
  return first;
}

}  // namespace

int RunServicePasswordSet(const CliContext& context) {
  int failed = kExitSuccess;
  std::optional<std::string> password = NewPassword(context, &failed);
  if (!password) return failed;
  if (password->empty()) return Fail(context, kExitUsage, LoadText(text_ids::kServicePasswordEmpty));

  // Read again: only this key changes, whatever else the file holds stays as it is.
  const std::string path = TheApp().SettingsPath();
  CSettingsFile settings(path);
  errno = 0;
  if (!settings.Load()) {
    const int error = errno != 0 ? errno : EIO;
    WipeText(*password);
    return Fail(context, kExitFailed,
                FormatText(LoadText(text_ids::kSettingsUnreadable), path.c_str(), std::strerror(error)));
  }
  SetServicePassword(settings, *password);
  WipeText(*password);
  std::string error;
  if (!settings.Save(&error)) {
    return Fail(context, kExitFailed,
                FormatText(LoadText(text_ids::kServicePasswordNotStored), path.c_str(), error.c_str()));
  }
  TheApp().SettingsFile() = settings;
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("result", "ok").Member("settings", path).EndObject();
    PrintResult(json.Text());
  } else {
    PrintResult(FormatText(LoadText(text_ids::kServicePasswordStored), path.c_str()));
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
