// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tavix_app.h"

#include <cstdio>

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

CTavixApp::CTavixApp()
    : settingsPath_(DefaultSettingsPath()), portixProbe_(std::make_unique<CNoPortixProbe>()) {
  // Needs the probe set in the initializer list, because the pointer is dereferenced unchecked.
  RefreshPortixGuard();
}

CTavixApp& CTavixApp::Instance() {
  static CTavixApp app;
  return app;
}

bool CTavixApp::ReadSettings() {
  settingsFile_ = CSettingsFile(settingsPath_);
  bool ok = settingsFile_.Load();
  ProgramSettings s = ReadProgramSettings(settingsFile_);
  lan = s.lan;
  usb = s.usb;
  serial = s.serial;
  SetLanguageOffset(s.languageOffset);
  // Must follow Load, as the table is built from settingsFile_.
  RebuildSerialPorts();
  return ok;
}

bool CTavixApp::WriteSettings(std::string* error) {
  // Read the file again so that whatever else changed it meanwhile is kept.
  CSettingsFile file(settingsPath_);
  file.Load();
  ProgramSettings s;
  s.lan = lan;
  s.usb = usb;
  s.serial = serial;
  s.languageOffset = LanguageOffset();
  WriteProgramSettings(file, s);
  if (!file.Save(error)) return false;
  // Reached only after a successful save, so a failed one leaves the copy in memory as it was.
  settingsFile_ = file;
  return true;
}

// The returned pointer keeps its table alive even after SetSerialPorts has put another in place.
std::shared_ptr<const CSerialPortTable> CTavixApp::SerialPorts() const {
  std::lock_guard lock(serialPortsMutex_);
  return serialPorts_;
}

void CTavixApp::SetSerialPorts(CSerialPortTable table) {
  // Built before the lock is taken, so readers wait only for the pointer assignment.
  auto fresh = std::make_shared<const CSerialPortTable>(std::move(table));
  std::lock_guard lock(serialPortsMutex_);
  serialPorts_ = std::move(fresh);
}

void CTavixApp::RebuildSerialPorts() { SetSerialPorts(CSerialPortTable::FromSettings(settingsFile_)); }

void CTavixApp::SetPortixProbe(std::unique_ptr<IPortixProbe> probe) {
  // Null becomes a CNoPortixProbe, which keeps the pointer valid for RefreshPortixGuard and
  // PortixIsRunning. The guard itself changes only at the next refresh.
  portixProbe_ = probe ? std::move(probe) : std::make_unique<CNoPortixProbe>();
}

void CTavixApp::RefreshPortixGuard() { portixGuard_.Refresh(commandLine_, *portixProbe_); }

std::string CTavixApp::ProgramName() const { return "TAVIX"; }

MsgResult CTavixApp::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) {
  return Show(text, buttons, icon, false);
}

MsgResult CTavixApp::AskNoByDefault(const std::string& text, MsgIcon icon) {
  return Show(text, MsgButtons::kYesNo, icon, true);
}

MsgResult CTavixApp::Show(const std::string& text, MsgButtons buttons, MsgIcon icon, bool noIsDefault) {
  MessageBoxRequest request;
  request.caption = ProgramName();
  request.text = text;
  request.buttons = buttons;
  request.icon = icon == MsgIcon::kNone ? MsgIcon::kExclamation : icon;
  request.yesText = LoadText(text_ids::kYes);
  request.noText = LoadText(text_ids::kNo);
  request.okText = LoadTextFor(text_ids::kOk, kLanguageGerman);
  request.noIsDefault = noIsDefault;
  if (messageSink_) return messageSink_->Show(request);
  // Without a window nobody can answer: report the text and take the safe choice.
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), text.c_str());
  switch (buttons) {
    case MsgButtons::kOk: return MsgResult::kOk;
    case MsgButtons::kYesNo: case MsgButtons::kYesNoCancel: return MsgResult::kNo;
    case MsgButtons::kAbortRetryIgnore: return MsgResult::kAbort;
    default: return MsgResult::kCancel;
  }
}

MsgResult CTavixApp::MessageBoxId(int textId, MsgButtons buttons, MsgIcon icon) {
  return MessageBox(LoadText(textId), buttons, icon);
}

void CTavixApp::ResetForTests() {
  SetLanguageOffset(kLanguageGerman);
  SetTsSoftware(true);
  commandLine_ = CCommandLine();
  usb = serial = lan = 1;
  settingsFile_ = CSettingsFile();
  SetPortixProbe(nullptr);
  RefreshPortixGuard();
  messageSink_ = nullptr;
  busy_ = nullptr;
  SetSerialPorts(CSerialPortTable());
  std::vector<std::function<void()>> resets;
  {
    std::lock_guard lock(resetsMutex_);
    resets = resets_;
  }
  for (const auto& reset : resets) reset();
}

void CTavixApp::AddResetForTests(std::function<void()> reset) {
  std::lock_guard lock(resetsMutex_);
  resets_.push_back(std::move(reset));
}

}  // namespace tavix
