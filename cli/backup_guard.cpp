// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/backup_guard.h"

#include <cstdio>

#include "cli/exit_codes.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/lan_settings_backup.h"
#include "session/settings_backup.h"
#include "session/settings_safeguard.h"

namespace tavix::cli {
namespace {

// Not a failure line: a script that reads stderr for "tavix-cli:" lines finds none.
void TellWritten(const std::string& path) {
  // Printed straight to stderr, apart from the PrintResult calls that carry a command's own
  // result.
  std::fprintf(stderr, "%s\n", FormatText(LoadText(text_ids::kBackupWritten), path.c_str()).c_str());
}

// Empty when the backup was written (or the scope is empty), else why not.
std::string WriteBackup(const CliContext& context, const CDevice& device, const ResolvedPort& resolved,
                        const SPageContext& pageContext, const SBackupScope& scope) {
  // An empty scope counts as success, before a folder is asked for: nothing is read, written or
  // told.
  if (ScopeIsEmpty(scope)) return {};
  const std::string folder = DefaultBackupFolder();
  // Asked before the capture, so the device is not read when there is nowhere to put the result.
  if (folder.empty()) return LoadText(text_ids::kBackupNoFolder);
  SettingsBackup backup;
  std::string unread;
  // When a part cannot be read, unread fills the message, and the return before Write means no
  // incomplete backup is stored.
  if (!CaptureSettings(device, pageContext, scope, context.options.commandName, &backup, &unread)) {
    return FormatText(LoadText(text_ids::kBackupPartNotRead), unread.c_str());
  }
  // Has to be set before Write, or the file would lack the port name that the backup list prints.
  backup.port = resolved.comName;
  std::string path;
  std::string error;
  // The path is told only after Write succeeded; on failure the store's own error text becomes the
  // reason.
  if (!CBackupStore(folder).Write(backup, &path, &error)) return error;
  TellWritten(path);
  return {};
}

// Wraps a bare reason from WriteBackup with the device's kind, port name and path, so the line
// shows which device was left alone.
std::string StopText(const CDevice& device, const ResolvedPort& resolved, const std::string& reason) {
  return FormatText(LoadText(text_ids::kBackupStopsCommand), device.GetKindName().c_str(), resolved.comName.c_str(),
                    resolved.path.c_str(), reason.c_str());
}

}  // namespace

// Reports the failure itself and returns its exit code, so a caller only has to return any value
// that is not 0.
int BackUpFirst(const CliContext& context, const CDevice& device, const ResolvedPort& resolved,
                const SPageContext& pageContext, const SBackupScope& scope) {
  if (context.options.noBackup) return kExitSuccess;
  const std::string problem = WriteBackup(context, device, resolved, pageContext, scope);
  if (problem.empty()) return kExitSuccess;
  return FailServiceCommand(context, kExitFailed, StopText(device, resolved, problem));
}

// Hands the line back instead of reporting it, since the caller still has other devices to go
// through.
std::string BackUpBeforeFleetUpdate(const CliContext& context, const CDevice& device, const ResolvedPort& resolved) {
  if (context.options.noBackup) return {};
  const SPageContext pageContext = PageContextOfDevice(device);
  const std::string problem = WriteBackup(context, device, resolved, pageContext, EverySettingOf(pageContext));
  return problem.empty() ? problem : StopText(device, resolved, problem);
}

std::string BackUpLanAnswers(const CliContext& context, const std::vector<LanAnswer>& answers) {
  if (context.options.noBackup) return {};
  std::vector<std::string> paths;
  const std::string problem = WriteLanBackups(answers, context.options.commandName, &paths);
  // Told before the problem is returned, so backups listed in paths are announced even when
  // another adapter's failed.
  for (const std::string& path : paths) TellWritten(path);
  return problem;
}

}  // namespace tavix::cli
