// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_services.h"

#include <QApplication>
#include <QThread>

#include "app/queued_call.h"

namespace tavix {
namespace {

// Sets the wait cursor from whichever thread asks and answers two tooltip delays in place of the
// base style. Begin and End change Qt's stack of override cursors on the UI thread: at once when
// called there, otherwise through its event queue. Each Begin needs its End, or the wait cursor
// stays; without an application object both do nothing.
bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Runs the call on the UI thread, queued when the caller is another thread.
template <typename F>
void RunOnUiThread(F call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (OnUiThread()) {
    call();
  } else {
    PostQueuedCall(app, std::move(call));
  }
}

}  // namespace

void CWaitCursor::Begin() {
  RunOnUiThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void CWaitCursor::End() {
  RunOnUiThread([] { QApplication::restoreOverrideCursor(); });
}

int CTooltipTimingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ToolTip_WakeUpDelay: return kInitialDelayMs;
    case SH_ToolTip_FallAsleepDelay: return kReshowMs;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

}  // namespace tavix
