// SPDX-License-Identifier: GPL-3.0-or-later
// backup list, show, restore and prune: the backups the commands that write or erase a
// device's settings leave behind, and the way back to them.
#include <algorithm>

#include "cable/device.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/service_device.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/lan_settings_backup.h"
#include "session/settings_backup.h"
#include "session/settings_capture.h"
#include "session/settings_safeguard.h"

namespace tavix::cli {
namespace {

// The store, or the reported failure when no folder can be named.
std::optional<CBackupStore> StoreOrFail(const CliContext& context, int* exitCode) {
  const std::string folder = DefaultBackupFolder();
  // exitCode is set only on this path; callers start it at kExitSuccess and read it only when no
  // store comes back.
  if (folder.empty()) {
    *exitCode = Fail(context, kExitFailed, LoadText(text_ids::kBackupNoFolder));
    return std::nullopt;
  }
  return CBackupStore(folder);
}

// With no files the JSON form is still a valid empty array, while the text form prints an empty
// text.
void PrintList(const CliContext& context, const std::vector<BackupFile>& files) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginArray();
    for (const BackupFile& file : files) {
      // JSON carries the kind as its number for scripts; the text lines below show the kind's name
      // instead.
      json.BeginObject()
          .Member("path", file.path)
          .Member("kind", std::int64_t{file.kind})
          .Member("serial", file.serial)
          .Member("port", file.port)
          .Member("time", file.time)
          .EndObject();
    }
    PrintResult(json.EndArray().Text());
    return;
  }
  std::string text;
  for (const BackupFile& file : files) {
    text += file.time + "  " + LoadText(KindNameTextId(file.kind)) + "  " + file.serial + "  " + file.port + "  " +
            file.path + "\n";
  }
  PrintResult(text);
}

// The restore's result: the parts written back and confirmed, those that were not.
std::string RestoreResultJson(const std::vector<std::string>& restored, const std::vector<std::string>& failed,
                              const std::string& backupPath, const std::string& error) {
  // An empty error means "ok", and only then is the error member left out.
  CJsonWriter json;
  json.BeginObject().Member("result", error.empty() ? "ok" : "failed").Member("backup", backupPath);
  // Both arrays are written in either case, possibly empty, so a reader can rely on the keys. The
  // pairs hold pointers, which avoids copying the two lists.
  for (const auto& [key, names] : {std::pair{"restored", &restored}, std::pair{"failed", &failed}}) {
    json.Key(key).BeginArray();
    for (const std::string& name : *names) json.String(name);
    json.EndArray();
  }
  if (!error.empty()) json.Member("error", FailureDetail(error));
  return json.EndObject().Text();
}

}  // namespace

int RunBackupList(const CliContext& context) {
  int exitCode = kExitSuccess;
  std::optional<CBackupStore> store = StoreOrFail(context, &exitCode);
  if (!store) return exitCode;
  std::optional<std::string> serial;
  // Only a given port requires a device that answers. Without one, serial stays unset and the list
  // is made from the store alone.
  if (context.options.port) {
    ServiceDevice found;
    // A value other than 0 is the exit code of a failure, so it is passed on as it is.
    if (int failed = FindServiceDevice(context, &found)) return failed;
    serial = found.device->GetSerialText();
  }
  PrintList(context, store->List(serial));
  return kExitSuccess;
}

int RunBackupShow(const CliContext& context) {
  int exitCode = kExitSuccess;
  std::optional<CBackupStore> store = StoreOrFail(context, &exitCode);
  if (!store) return exitCode;
  std::string error;
  // The first word after the command is the backup's path; settings must not be empty here, since
  // front() on an empty vector is undefined. No device is looked for, so a backup can be shown
  // with no cable attached.
  const std::optional<SettingsBackup> backup = store->Read(context.options.settings.front(), &error);
  if (!backup) return Fail(context, kExitFailed, FormatText(LoadText(text_ids::kBackupUnreadable), error.c_str()));
  PrintResult(SettingsBackupText(*backup));
  return kExitSuccess;
}

// Finds the device, picks and reads a backup, checks that it belongs to the device, backs up what
// will be overwritten and only then writes. Each step returns on failure, so nothing on the device
// changes before RestoreBackup.
int RunBackupRestore(const CliContext& context) {
  int exitCode = kExitSuccess;
  std::optional<CBackupStore> store = StoreOrFail(context, &exitCode);
  if (!store) return exitCode;
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  const CDevice& device = *found.device;
  std::string path;
  // A named file wins; otherwise the newest backup with this device's serial and kind is taken.
  // The choice is made before BackUpFirst adds a file of its own, which would otherwise be the
  // newest and restore the present settings.
  if (!context.options.settings.empty()) {
    path = context.options.settings.front();
  } else if (std::optional<BackupFile> newest = store->NewestOf(device.GetSerialText(), device.GetKind())) {
    path = newest->path;
  } else {
    return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kBackupNoneForDevice));
  }
  std::string error;
  const std::optional<SettingsBackup> backup = store->Read(path, &error);
  if (!backup) {
    return FailServiceCommand(context, kExitFailed, FormatText(LoadText(text_ids::kBackupUnreadable), error.c_str()));
  }
  // Kind and serial must both match, as a serial alone does not tell two kinds apart. With --force
  // the backup goes on to the device in spite of a mismatch.
  if ((backup->kind != device.GetKind() || backup->serial != device.GetSerialText()) && !context.options.force) {
    return FailServiceCommand(
        context, kExitFailed,
        FormatText(LoadText(text_ids::kBackupOfAnotherDevice), path.c_str(), LoadText(KindNameTextId(backup->kind)).c_str(),
                   backup->serial.c_str(), device.GetKindName().c_str(), found.resolved.comName.c_str(),
                   device.GetSerialText().c_str()));
  }

  // What the restore writes over is backed up too: a wrong file is not the end.
  const SPageContext pageContext = PageContextOfDevice(device);
  // The scope comes from the backup being restored, so the new backup covers what that file would
  // replace. It must run before RestoreBackup, while the old settings are still on the device; a
  // failure ends the command with nothing restored.
  if (int failed = BackUpFirst(context, device, found.resolved, pageContext, ScopeOfBackup(*backup, pageContext))) {
    return failed;
  }

  const SRestoreResult result = RestoreBackup(device, pageContext, *backup);
  const std::vector<std::string>& restored = result.restored;
  std::vector<std::string> failed;
  // Failed parts are those of the backup that are not among the restored ones, in the backup's
  // order: with parts A, B, C and A, C restored, failed holds B. A part that was never tried
  // therefore counts as failed too.
  for (const BackupPart& part : backup->parts) {
    if (std::find(restored.begin(), restored.end(), part.name) == restored.end()) failed.push_back(part.name);
  }
  std::string failures;
  for (const std::string& failure : result.failures) {
    // Each failure is noted on its own and also joined for the JSON error: "x" and "y" become "x;
    // y".
    failures += (failures.empty() ? "" : "; ") + failure;
    Note(context, failure);
  }
  // The result is printed after a partial restore as well, so the user learns which parts were
  // written back.
  if (context.options.json) {
    PrintResult(RestoreResultJson(restored, failed, path, failures));
  } else {
    PrintResult(FormatText(LoadText(text_ids::kBackupRestored), JoinNames(restored).c_str()));
  }
  // One part that was not restored is enough for a failing exit code, even if the others went
  // through.
  return failed.empty() ? kExitSuccess : kExitFailed;
}

int RunBackupPrune(const CliContext& context) {
  int exitCode = kExitSuccess;
  std::optional<CBackupStore> store = StoreOrFail(context, &exitCode);
  if (!store) return exitCode;
  std::string error;
  const int removed = store->Prune(context.options.keep, &error);
  // A negative count marks a failure, with the reason in error. Zero is a success: there was
  // nothing to remove.
  if (removed < 0) return FailServiceCommand(context, kExitFailed, error);
  if (context.options.json) {
    CJsonWriter json;
    PrintResult(json.BeginObject().Member("result", "ok").Member("removed", std::int64_t{removed}).EndObject().Text());
  } else {
    PrintResult(FormatText(LoadText(text_ids::kBackupsPruned), removed));
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
