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
  // From another thread the box is shown by the UI thread, which the caller waits for.
  MsgResult Show(const MessageBoxRequest& request) override;

  static std::unique_ptr<QMessageBox> MakeBox(const MessageBoxRequest& request, QWidget* parent);
  static MsgResult ResultOf(int standardButton);

 private:
  static MsgResult ShowOnUiThread(const MessageBoxRequest& request);
};

}  // namespace tavix
