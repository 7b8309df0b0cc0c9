// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/settings_safeguard.h"

#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/lan_settings_backup.h"
#include "session/modem_queries.h"
#include "session/settings_capture.h"

namespace tavix {

// Puts a backup in front of commands that change settings and brings the settings back afterwards,
// talking to the user on the way. A page context is made from the device first, since it decides
// which pages exist. The backup steps capture the scope, write the file and, on a problem, ask
// whether to go on; the caller must heed kStop. The restore steps read a file, write its parts
// back one by one and report the outcome. Wait cursors are confined to blocks or helpers that end
// before a message box opens.
SPageContext PageContextOfDevice(const CDevice& device) {
  SPageContext context;
  context.kind = device.GetKind();
  if (ProfileOf(context.kind).modem) context.modemType = IdentifyModem(device.Record().port);
  context.tsSoftware = TheApp().TsSoftware();
  context.languageOffset = CurrentLanguageOffset();
  context.passwordKeys = TheApp().PasswordKeys();
  return context;
}

// A failed part does not end the loop: the remaining parts are still written, in the order of the
// backup, and each failure adds its own line.
SRestoreResult RestoreBackup(const CDevice& device, const SPageContext& context, const SettingsBackup& backup) {
  SRestoreResult result;
  for (const BackupPart& part : backup.parts) {
    const SReadBack back = RestorePart(device, context, part);
    if (back.Same()) {
      result.restored.push_back(part.name);
      continue;
    }
    result.failures.push_back(
        back.read ? FormatText(LoadText(text_ids::kBackupPartDiffers), part.name.c_str(), JoinNames(back.differ).c_str())
                  : FormatText(LoadText(text_ids::kBackupPartNotRestored), part.name.c_str()));
  }
  return result;
}

namespace {

// The modem behind the adapter is asked: the user waits.
SPageContext ContextOf(const CDevice& device) {
  CWaitCursorScope wait;
  return PageContextOfDevice(device);
}

// Empty when the backup was written (or there is nothing to back up); else why not.
std::string WriteBackup(const CDevice& device, const SPageContext& context, const SBackupScope& scope,
                        const std::string& command, std::string* path) {
  // Ends on return, before BackUpBeforeWrite puts up its question.
  CWaitCursorScope wait;
  // Leaves the path empty, which is how the caller tells "nothing to back up" from "written": both
  // return no problem.
  if (ScopeIsEmpty(scope)) return {};
  const std::string folder = DefaultBackupFolder();
  if (folder.empty()) return LoadText(text_ids::kBackupNoFolder);
  SettingsBackup backup;
  std::string unread;
  // Returns before the store is touched, so a backup lacking a part is not written.
  if (!CaptureSettings(device, context, scope, command, &backup, &unread)) {
    return FormatText(LoadText(text_ids::kBackupPartNotRead), unread.c_str());
  }
  std::string problem;
  if (!CBackupStore(folder).Write(backup, path, &problem)) return problem;
  return {};
}

// Only a plain Yes goes on; Enter, Escape and no answer at all stop.
BackupStep AskToGoOnWithout(const std::string& subject, const std::string& problem) {
  const std::string question =
      FormatText(LoadText(text_ids::kBackupFailedStopQuestion), subject.c_str(), problem.c_str());
  // Compared with kYes alone, so each other result, a closed box included, becomes kStop.
  return TheApp().AskNoByDefault(question, MsgIcon::kExclamation) == MsgResult::kYes ? BackupStep::kWithout
                                                                                     : BackupStep::kStop;
}

}  // namespace

BackupStep BackUpBeforeWrite(const CDevice& device, const SPageContext& context, const SBackupScope& scope,
                             const std::string& command, std::string* path) {
  // Cleared first because an empty path means below that no file was written; a path left over
  // from an earlier call would pass for kWritten.
  path->clear();
  const std::string problem = WriteBackup(device, context, scope, command, path);
  if (problem.empty()) return path->empty() ? BackupStep::kWithout : BackupStep::kWritten;
  return AskToGoOnWithout(device.GetKindName(), problem);
}

BackupStep BackUpLanSettings(const std::optional<MacAddress>& adapter, const std::string& subject,
                             const std::string& command) {
  std::string problem;
  std::vector<std::string> paths;
  {
    // The block limits the wait cursor to the device work; problem and paths are declared outside
    // because they are needed after it.
    CWaitCursorScope wait;
    std::vector<LanAnswer> answers;
    bool asked = true;
    // One adapter that does not answer is a failure, while the query to all of them may succeed
    // with no answers in the list.
    if (adapter) {
      std::optional<LanAnswer> answer = AskLanAdapter(*adapter);
      asked = answer.has_value();
      if (answer) answers.push_back(*answer);
    } else {
      asked = AskEveryLanAdapter(&answers);
    }
    // Nothing is written when the query failed; the user is then told that the LAN part could not
    // be read.
    problem = asked ? WriteLanBackups(answers, command, &paths)
                    : FormatText(LoadText(text_ids::kBackupPartNotRead), kLanPartName);
  }
  // No problem and no path means there was nothing to write, so the caller may go on without a
  // question.
  if (problem.empty()) return paths.empty() ? BackupStep::kWithout : BackupStep::kWritten;
  return AskToGoOnWithout(subject, problem);
}

BackupStep BackUpBeforeErase(const CDevice& device, const std::string& command, std::string* path) {
  // Made once and used for both the scope and the capture, so that both see the same pages and the
  // modem is asked a single time.
  const SPageContext context = ContextOf(device);
  return BackUpBeforeWrite(device, context, EverySettingOf(context), command, path);
}

namespace {

// Writes the backup back and tells how that went. False when a part failed.
bool WriteBack(const CDevice& device, const SPageContext& context, const SettingsBackup& backup) {
  // Declared outside the block so that the wait cursor is gone before the message box shows the
  // result.
  SRestoreResult result;
  {
    CWaitCursorScope wait;
    result = RestoreBackup(device, context, backup);
  }
  if (result.Succeeded()) {
    TheApp().MessageBox(FormatText(LoadText(text_ids::kBackupRestored), JoinNames(result.restored).c_str()),
                        MsgButtons::kOk, MsgIcon::kInformation);
    return true;
  }
  std::string lines;
  // The line break goes between failures only: two of them give two lines with no empty one at the
  // end.
  for (const std::string& failure : result.failures) lines += (lines.empty() ? "" : "\n") + failure;
  TheApp().MessageBox(lines);
  return false;
}

// Tells the user the reason itself, so a caller that gets none just returns.
std::optional<SettingsBackup> ReadOrSay(const std::string& path) {
  std::string error;
  std::optional<SettingsBackup> backup = CBackupStore(DefaultBackupFolder()).Read(path, &error);
  if (!backup) TheApp().MessageBox(FormatText(LoadText(text_ids::kBackupUnreadable), error.c_str()));
  return backup;
}

}  // namespace

bool RestoreBackupFile(const CDevice& device, const std::string& path) {
  const std::optional<SettingsBackup> backup = ReadOrSay(path);
  // The device is asked for its context only once the file has been read. No backup of the present
  // settings is made here, unlike in RestoreChosenBackup.
  return backup && WriteBack(device, ContextOf(device), *backup);
}

bool RestoreChosenBackup(const CDevice& device, const std::string& path) {
  const std::optional<SettingsBackup> backup = ReadOrSay(path);
  if (!backup) return false;
  const SPageContext context = ContextOf(device);
  // What the restore writes over is backed up too: a wrong choice is not the end.
  std::string before;
  // Only kStop ends it. kWithout goes on, be it that the scope was empty or that the user accepted
  // having no backup. The file is read before this step, so an unreadable one costs no device
  // access.
  if (BackUpBeforeWrite(device, context, ScopeOfBackup(*backup, context), "restore", &before) == BackupStep::kStop) {
    return false;
  }
  return WriteBack(device, context, *backup);
}

void OfferRestore(const CDevice& device, const std::string& path) {
  if (TheApp().MessageBoxId(text_ids::kRestoreFromBeforeQuestion, MsgButtons::kYesNo) != MsgResult::kYes) {
    return;
  }
  // The result can be dropped, because success and failure have both been shown to the user by
  // then.
  RestoreBackupFile(device, path);
}

}  // namespace tavix
