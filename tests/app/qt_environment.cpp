// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/qt_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <memory>

#include "app/qt_services.h"

namespace tavix::testing {
namespace {

struct ModalAction {
  const char* className;
  std::function<void(QWidget*)> action;
};

std::deque<ModalAction>& Pending() {
  static std::deque<ModalAction> pending;
  return pending;
}

int& Misses() {
  static int misses = 0;
  return misses;
}

bool& GaveUp() {
  static bool gaveUp = false;
  return gaveUp;
}

// A window that never comes must not hang the test program: after this many looks
// the waiting action is dropped and the modal window in the way is rejected.
constexpr int kMaxMisses = 3000;

// Looks for the modal window every few milliseconds while actions are waiting.
void Poll() {
  if (Pending().empty()) return;
  QWidget* modal = QApplication::activeModalWidget();
  bool match = modal && modal->isVisible() && modal->inherits(Pending().front().className);
  if (!match && ++Misses() > kMaxMisses) {
    Misses() = 0;
    GaveUp() = true;
    Pending().pop_front();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  }
  if (match) Misses() = 0;
  // The next look is planned before the action runs: the action may open a nested
  // modal window that a later action has to answer.
  QTimer::singleShot(10, Poll);
  if (match) {
    ModalAction next = std::move(Pending().front());
    Pending().pop_front();
    next.action(modal);
  }
}

// The offscreen platform tells for every dialog which window operations it lacks
// (size hints, raise); that is noise here, anything else goes through.
QtMessageHandler standardHandler = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (standardHandler) standardHandler(type, context, message);
}

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    standardHandler = qInstallMessageHandler(QuietHandler);
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(new CTooltipTimingStyle);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void WhenModal(const char* className, std::function<void(QWidget*)> action) {
  bool idle = Pending().empty();
  Pending().push_back({className, std::move(action)});
  if (idle) QTimer::singleShot(0, Poll);
}

bool AllModalActionsRan() { return Pending().empty() && !GaveUp(); }

void ForgetModalActions() {
  Pending().clear();
  GaveUp() = false;
  Misses() = 0;
}

}  // namespace tavix::testing
