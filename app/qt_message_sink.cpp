#include "app/qt_message_sink.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>

#include "app/qt_text.h"

namespace tavix {
namespace {

QMessageBox::Icon IconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kExclamation: return QMessageBox::Warning;
    case MsgIcon::kInformation: return QMessageBox::Information;
    case MsgIcon::kQuestion: return QMessageBox::Question;
    case MsgIcon::kError: return QMessageBox::Critical;
    case MsgIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk: return QMessageBox::Ok;
    case MsgButtons::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::kRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::kAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

// The first button of each kind of box is its default, as the classic boxes have it.
QMessageBox::StandardButton FirstButtonOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kYesNo: case MsgButtons::kYesNoCancel: return QMessageBox::Yes;
    case MsgButtons::kRetryCancel: return QMessageBox::Retry;
    case MsgButtons::kAbortRetryIgnore: return QMessageBox::Abort;
    default: return QMessageBox::Ok;
  }
}

void Relabel(QMessageBox& box, QMessageBox::StandardButton which, const std::string& text) {
  if (QAbstractButton* button = box.button(which); button && !text.empty()) button->setText(ToQt(text));
}

}  // namespace

std::unique_ptr<QMessageBox> CQtMessageSink::MakeBox(const MessageBoxRequest& request, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(ToQt(request.caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQt(request.text));
  box->setIcon(IconOf(request.icon));
  box->setStandardButtons(ButtonsOf(request.buttons));
  box->setDefaultButton(FirstButtonOf(request.buttons));
  Relabel(*box, QMessageBox::Yes, request.yesText);
  Relabel(*box, QMessageBox::No, request.noText);
  Relabel(*box, QMessageBox::Ok, request.okText);
  return box;
}

MsgResult CQtMessageSink::ResultOf(int standardButton) {
  switch (standardButton) {
    case QMessageBox::Yes: return MsgResult::kYes;
    case QMessageBox::No: return MsgResult::kNo;
    case QMessageBox::Retry: return MsgResult::kRetry;
    case QMessageBox::Abort: return MsgResult::kAbort;
    case QMessageBox::Ignore: return MsgResult::kIgnore;
    case QMessageBox::Ok: return MsgResult::kOk;
    default: return MsgResult::kCancel;
  }
}

MsgResult CQtMessageSink::ShowOnUiThread(const MessageBoxRequest& request) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  std::unique_ptr<QMessageBox> box = MakeBox(request, parent);
  // A question asked while the program is busy gets the normal pointer to answer with.
  bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  int pressed = box->exec();
  if (busy) QApplication::restoreOverrideCursor();
  return ResultOf(pressed);
}

MsgResult CQtMessageSink::Show(const MessageBoxRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no window to ask: take the first button.
  if (!app) return ResultOf(FirstButtonOf(request.buttons));
  if (QThread::currentThread() == app->thread()) return ShowOnUiThread(request);
  MsgResult result = MsgResult::kCancel;
  QMetaObject::invokeMethod(
      app, [&result, &request] { result = ShowOnUiThread(request); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace tavix
