// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/backup_guard.h"

#include <cstdio>

#include "cli/exit_codes.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/settings_backup.h"

namespace tavix::cli {

int BackUpFirst(const CliContext& context, const CDevice& device, const ResolvedPort& resolved,
                const SPageContext& pageContext, const SBackupScope& scope) {
  if (context.options.noBackup) return kExitSuccess;
  if (ScopeIsEmpty(scope)) return kExitSuccess;
  auto stop = [&](const std::string& reason) {
    return FailServiceCommand(context, kExitFailed,
                              FormatText(LoadText(text_ids::kBackupStopsCommand), device.GetKindName().c_str(),
                                         resolved.comName.c_str(), resolved.path.c_str(), reason.c_str()));
  };
  const std::string folder = DefaultBackupFolder();
  if (folder.empty()) return stop(LoadText(text_ids::kBackupNoFolder));
  SettingsBackup backup;
  std::string unread;
  if (!CaptureSettings(device, pageContext, scope, context.options.commandName, &backup, &unread)) {
    return stop(FormatText(LoadText(text_ids::kBackupPartNotRead), unread.c_str()));
  }
  backup.port = resolved.comName;
  std::string path;
  std::string error;
  if (!CBackupStore(folder).Write(backup, &path, &error)) return stop(error);
  // Not a failure line: a script that reads stderr for "tavix-cli:" lines finds none.
  std::fprintf(stderr, "%s\n", FormatText(LoadText(text_ids::kBackupWritten), path.c_str()).c_str());
  return kExitSuccess;
}

}  // namespace tavix::cli
