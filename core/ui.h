// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the core asks of a window. Each front end (desktop, terminal, tests)
// implements these; the core never includes a toolkit header.
#include <cstdint>
#include <string>

namespace tavix {

enum class MsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kRetryCancel, kAbortRetryIgnore };
enum class MsgIcon { kNone, kExclamation, kInformation, kQuestion, kError };
enum class MsgResult { kOk, kCancel, kYes, kNo, kRetry, kAbort, kIgnore };

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  MsgButtons buttons = MsgButtons::kOk;
  MsgIcon icon = MsgIcon::kNone;
  // Button captions in the program's language, whatever the system's language is.
  std::string yesText;
  std::string noText;
  std::string okText;
  // A question whose safe answer is No: No is the button Enter presses.
  bool noIsDefault = false;
};

class IMessageSink {
 public:
  virtual ~IMessageSink() = default;
  virtual MsgResult Show(const MessageBoxRequest& request) = 0;
};

// The main progress bar: percentage, label and, during a transfer, an address.
class IProgressDisplay {
 public:
  virtual ~IProgressDisplay() = default;
  virtual void SetRange(std::int32_t low, std::int32_t high) = 0;
  virtual void SetStep(std::int32_t step) = 0;
  virtual void SetPos(std::int32_t pos) = 0;
  virtual void StepIt() = 0;
  virtual void SetLabel(const std::string& label) = 0;
  virtual void SetAddress(std::uint32_t address) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Invalidate and repaint at once; a repaint at the upper bound hides the bar
  // and marks it complete.
  virtual void RepaintNow() = 0;
  virtual bool IsComplete() const = 0;
};

// Shows that the program is busy (a wait cursor on the desktop).
class IBusyIndicator {
 public:
  virtual ~IBusyIndicator() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
};

// The wait cursor for the lifetime of the scope.
class CWaitCursorScope {
 public:
  CWaitCursorScope();
  ~CWaitCursorScope();
  CWaitCursorScope(const CWaitCursorScope&) = delete;
  CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

 private:
  IBusyIndicator* indicator_;
};

}  // namespace tavix
