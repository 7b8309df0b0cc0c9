// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's message boxes: the core's request (caption, text, icon, buttons and
// the button captions in the program's language) as a QMessageBox.
#include <QMessageBox>
#include <memory>

#include "core/ui.h"

namespace tavix {

class CQtMessageSink : public IMessageSink {
 public:
  // Shows the box modally over the active window and returns the button pressed.
  // From another thread the box is shown by the UI thread, which the caller waits for,
  // unless the UI thread has released the other threads: then the caller gets the
  // safe answer at once (No, Cancel or Abort; OK for a box with OK alone).
  MsgResult Show(const MessageBoxRequest& request) override;

  // The UI thread releases the other threads before it waits for threads that may be
  // asking: the waiting questions and every later one from another thread get the safe
  // answer instead of a box, until it takes the questions again.
  static void ReleaseOtherThreads(bool released);
  static MsgResult SafeAnswer(MsgButtons buttons);

  static std::unique_ptr<QMessageBox> MakeBox(const MessageBoxRequest& request, QWidget* parent);
  static MsgResult ResultOf(int standardButton);

 private:
  static MsgResult ShowOnUiThread(const MessageBoxRequest& request);
};

}  // namespace tavix
