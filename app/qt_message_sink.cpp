// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_message_sink.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <condition_variable>
#include <mutex>

#include "app/qt_text.h"
#include "app/queued_call.h"

namespace tavix {
namespace {

// Turns a message request of the core into a QMessageBox and the pressed button into a MsgResult.
// On the UI thread Show runs the box directly; from another thread it queues a call to the UI
// thread and sleeps until its question is answered or the questions are released. One mutex and
// one condition variable serve all the waiting threads. ReleaseOtherThreads wakes them with the
// safe answer, so that the UI thread can wait for a thread that is itself asking.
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

// The questions other threads wait on, and whether the UI thread still answers them.
struct CrossThreadQuestions {
  std::mutex mutex;
  std::condition_variable answered;
  bool released = false;
};

CrossThreadQuestions& Questions() {
  // A local static gives all threads the same mutex, condition and flag, and C++ makes its first
  // construction thread-safe.
  static CrossThreadQuestions questions;
  return questions;
}

// One question from another thread: answered by the UI thread or given up.
struct PendingQuestion {
  bool done = false;
  // Set by a caller that stopped waiting, so that a call still in the queue opens no box.
  bool abandoned = false;
  MsgResult result = MsgResult::kCancel;
};

void Relabel(QMessageBox& box, QMessageBox::StandardButton which, const std::string& text) {
  // A box without this button gives null and the text is dropped; an empty text leaves Qt's own
  // caption.
  if (QAbstractButton* button = box.button(which); button && !text.empty()) button->setText(ToQt(text));
}

}  // namespace

std::unique_ptr<QMessageBox> CQtMessageSink::MakeBox(const MessageBoxRequest& request, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(ToQt(request.caption));
  // Plain text keeps Qt from reading a "<" in a message as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQt(request.text));
  box->setIcon(IconOf(request.icon));
  // The buttons must exist before the next lines, which look them up to set the default and the
  // captions.
  box->setStandardButtons(ButtonsOf(request.buttons));
  box->setDefaultButton(request.noIsDefault ? QMessageBox::No : FirstButtonOf(request.buttons));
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
  // Takes off only the arrow pushed above, so the busy cursor underneath shows again.
  if (busy) QApplication::restoreOverrideCursor();
  return ResultOf(pressed);
}

MsgResult CQtMessageSink::Show(const MessageBoxRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no window to ask: take the first button.
  if (!app) return ResultOf(FirstButtonOf(request.buttons));
  // The UI thread must not take the path below: it would wait for a call that only it can run.
  if (QThread::currentThread() == app->thread()) return ShowOnUiThread(request);

  CrossThreadQuestions& questions = Questions();
  // Shared, because the queued call may run after this function has returned with the safe answer;
  // the request is copied into the call for the same reason.
  auto pending = std::make_shared<PendingQuestion>();
  {
    std::lock_guard lock(questions.mutex);
    // A release that comes after this check is caught by the condition of the wait below.
    if (questions.released) return SafeAnswer(request.buttons);
  }
  PostQueuedCall(
      app,
      [pending, request] {
        CrossThreadQuestions& q = Questions();
        {
          std::lock_guard lock(q.mutex);
          // The state may have changed while the call was queued, so it is checked again before a
          // box opens.
          if (q.released || pending->abandoned) return;
        }
        // The mutex is free while the box is open, since other threads and ReleaseOtherThreads
        // need it meanwhile.
        const MsgResult result = ShowOnUiThread(request);
        std::lock_guard lock(q.mutex);
        pending->result = result;
        pending->done = true;
        // All callers wait on the same condition, so waking just one could wake the wrong one;
        // each then tests its own question.
        q.answered.notify_all();
      });
  std::unique_lock lock(questions.mutex);
  questions.answered.wait(lock, [&] { return pending->done || questions.released; });
  // An answer already given counts even when the release came at the same moment.
  if (pending->done) return pending->result;
  // This does not close a box that is already open; its answer is stored but no longer read.
  pending->abandoned = true;
  return SafeAnswer(request.buttons);
}

void CQtMessageSink::ReleaseOtherThreads(bool released) {
  CrossThreadQuestions& questions = Questions();
  std::lock_guard lock(questions.mutex);
  questions.released = released;
  questions.answered.notify_all();
}

MsgResult CQtMessageSink::SafeAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk: return MsgResult::kOk;
    case MsgButtons::kYesNo: return MsgResult::kNo;
    case MsgButtons::kAbortRetryIgnore: return MsgResult::kAbort;
    // Both kinds with a Cancel button beside Yes, No or Retry end here, as does OK with Cancel.
    default: return MsgResult::kCancel;
  }
}

}  // namespace tavix
