// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: the services every part of the program uses (language,
// command line, settings, serial port table, Portix guard, message boxes, the main
// progress bar). One per process. It knows nothing of devices or transports: the
// layers above are given what they need of it.
#include <array>
#include <functional>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/password_keys.h"
#include "core/portix_guard.h"
#include "core/program_settings.h"
#include "core/serial_port_table.h"
#include "core/ui.h"

namespace tavix {

class CTavixApp {
 public:
  CTavixApp();
  static CTavixApp& Instance();

  // Language: 0 German, 2000 English.
  int LanguageOffset() const { return languageOffset_.load(); }
  void SetLanguageOffset(int offset) { languageOffset_ = offset; }

  const CCommandLine& CommandLine() const { return commandLine_; }
  void SetCommandLine(CCommandLine commandLine) { commandLine_ = std::move(commandLine); }
  bool HasOption(std::string_view name) const { return commandLine_.HasOption(name); }

  // The user uses TeleService software V5.0 or later: set from the start, confirmed by
  // the question before the parameter dialog; the access page picks its password keys
  // by it.
  bool TsSoftware() const { return tsSoftware_.load(); }
  void SetTsSoftware(bool on) { tsSoftware_ = on; }

  // Search paths, as the main window's check boxes show them.
  int usb = 1;
  int serial = 1;
  int lan = 1;

  // Settings file: read at start-up, written at exit.
  void SetSettingsPath(std::string path) { settingsPath_ = std::move(path); }
  const std::string& SettingsPath() const { return settingsPath_; }
  bool ReadSettings();
  bool WriteSettings(std::string* error = nullptr);
  const CSettingsFile& SettingsFile() const { return settingsFile_; }
  CSettingsFile& SettingsFile() { return settingsFile_; }
  // The adapters' password keys as the settings read last give them.
  SPasswordKeys PasswordKeys() const { return ReadPasswordKeys(settingsFile_); }

  // COM number -> device path; rebuilt from the settings and the system's devices.
  std::shared_ptr<const CSerialPortTable> SerialPorts() const;
  void SetSerialPorts(CSerialPortTable table);
  void RebuildSerialPorts();

  CPortixGuard& PortixGuard() { return portixGuard_; }
  const CPortixGuard& PortixGuard() const { return portixGuard_; }
  void SetPortixProbe(std::unique_ptr<IPortixProbe> probe);
  void RefreshPortixGuard();
  // Whether the Portix product runs at all, whatever the -PORTIX option says (start-up question).
  bool PortixIsRunning() { return portixProbe_->PortixIsRunning(); }

  // The one message-box operation of the program: the program's name as caption,
  // the exclamation icon unless the caller gives one, and Yes/No/OK captions in the
  // program's language.
  MsgResult MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::kOk,
                       MsgIcon icon = MsgIcon::kNone);
  // A Yes/No question whose safe answer, No, is also the default button.
  MsgResult AskNoByDefault(const std::string& text, MsgIcon icon = MsgIcon::kQuestion);
  // Shortcut for a message given by its text id.
  MsgResult MessageBoxId(int textId, MsgButtons buttons = MsgButtons::kOk, MsgIcon icon = MsgIcon::kNone);
  std::string ProgramName() const;

  void SetMessageSink(IMessageSink* sink) { messageSink_ = sink; }
  IMessageSink* MessageSink() const { return messageSink_; }
  void SetBusyIndicator(IBusyIndicator* busy) { busy_ = busy; }
  IBusyIndicator* BusyIndicator() const { return busy_; }

  // Puts every member back to its state at construction, and runs the resets the
  // layers above added for the state they keep (tests).
  void ResetForTests();
  void AddResetForTests(std::function<void()> reset);

 private:
  MsgResult Show(const std::string& text, MsgButtons buttons, MsgIcon icon, bool noIsDefault);

  std::atomic<int> languageOffset_{0};
  std::atomic<bool> tsSoftware_{true};
  CCommandLine commandLine_;
  std::string settingsPath_;
  CSettingsFile settingsFile_;
  mutable std::mutex serialPortsMutex_;
  std::shared_ptr<const CSerialPortTable> serialPorts_ = std::make_shared<const CSerialPortTable>();
  CPortixGuard portixGuard_;
  std::unique_ptr<IPortixProbe> portixProbe_;
  IMessageSink* messageSink_ = nullptr;
  IBusyIndicator* busy_ = nullptr;
  std::mutex resetsMutex_;
  std::vector<std::function<void()>> resets_;
};

inline CTavixApp& TheApp() { return CTavixApp::Instance(); }

}  // namespace tavix
