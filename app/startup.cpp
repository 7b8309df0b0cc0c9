// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/oem_logo.h"
#include "app/support_records.h"
#include "core/paths.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "session/named_paths.h"

namespace tavix {
namespace {

constexpr char kProgramName[] = "tavix";

// A path the program cannot use: the user sees why in a window, a terminal on stderr.
bool Refuse(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
  TheApp().MessageBox(problem, MsgButtons::kOk, MsgIcon::kError);
  return false;
}

}  // namespace

int ShowUsage() {
  // The language of the settings, when they can be read; German otherwise.
  TheApp().ReadSettings();
  std::fputs(LoadText(text_ids::kDesktopUsage).c_str(), stdout);
  return 0;
}

int RejectArgument(const std::string& argument) {
  TheApp().ReadSettings();
  std::fprintf(stderr, "%s: %s\n\n%s", kProgramName,
               FormatText(LoadText(text_ids::kUnknownOption), argument.c_str()).c_str(),
               LoadText(text_ids::kDesktopUsage).c_str());
  return 2;
}

bool CheckNamedPaths() {
  CTavixApp& app = TheApp();
  if (const std::optional<NamedPath> settings = NamedSettingsFile(std::nullopt)) {
    // Before the file is read the language is not known: the message is German.
    if (std::optional<std::string> problem = SettingsFileProblem(*settings)) return Refuse(*problem);
    app.SetSettingsPath(settings->path);
    if (!app.ReadSettings()) return Refuse(SettingsReadProblem(*settings));
  }
  if (const std::optional<NamedPath> folder = NamedFirmwareFolder(std::nullopt)) {
    if (std::optional<std::string> problem = FirmwareFolderProblem(*folder)) return Refuse(*problem);
  }
  return true;
}

void TakeFirmwareDirectoryFromEnvironment() {
  if (const std::optional<NamedPath> folder = NamedFirmwareFolder(std::nullopt)) SetFirmwareDirectory(folder->path);
}

bool InitInstance(COemLogo& logo) {
  CTavixApp& app = TheApp();
  TakeFirmwareDirectoryFromEnvironment();
  // The logo comes before the settings: its messages are German, also when a named
  // settings file was read already to check it.
  app.SetLanguageOffset(kLanguageGerman);
  logo.Load(ProgramFilePath("OEM.BMP"));
  app.ReadSettings();
  // A running Portix holds a port or the cable; the user may rather end here. The
  // question comes even with -PORTIX, which only lifts the reservation.
  if (app.PortixIsRunning() &&
      app.MessageBoxId(text_ids::kPortixRunning, MsgButtons::kYesNo, MsgIcon::kQuestion) == MsgResult::kYes) {
    return false;
  }
  return true;
}

int RunProgram(const std::function<void(COemLogo& logo)>& runWindow) {
  if (!CheckNamedPaths() || !StartSupportRecords()) return 2;
  COemLogo logo;
  if (InitInstance(logo)) runWindow(logo);
  return ExitInstance() ? 0 : 1;
}

bool ExitInstance() {
  std::string error;
  if (TheApp().WriteSettings(&error)) return true;
  std::fprintf(stderr, "tavix: the settings were not saved: %s\n", error.c_str());
  return false;
}

}  // namespace tavix
