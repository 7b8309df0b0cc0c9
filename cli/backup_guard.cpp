#include "cli/backup_guard.h"

#include "cable/kind_profiles.h"
#include "cli/exit_codes.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/modem_queries.h"
#include "session/settings_backup.h"

namespace tavix::cli {

SPageContext PageContextOf(const CDevice& device) {
  SPageContext context;
  context.kind = device.GetKind();
  if (ProfileOf(context.kind).modem) {
    context.modemType = IdentifyModem(device.Record().port);
  }
  context.tsSoftware = TheApp().TsSoftware();
  context.languageOffset = CurrentLanguageOffset();
  context.passwordKeys = TheApp().PasswordKeys();
  return context;
}

int BackUpFirst(const CliContext& context, const CDevice& device, const ResolvedPort& resolved,
                const SPageContext& pageContext, const SBackupScope& scope) {
  if (context.options.noBackup) return kExitSuccess;
  if (scope.pages.empty() && !scope.bus && !scope.tuning) return kExitSuccess;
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
  Note(context, FormatText(LoadText(text_ids::kBackupWritten), path.c_str()));
  return kExitSuccess;
}

}  // namespace tavix::cli
