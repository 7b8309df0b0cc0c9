// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one QApplication of the test program (offscreen unless the caller chose a
// platform) and helpers for windows that run modally.
#include <QWidget>
#include <functional>

namespace tavix::testing {

// Runs action on the next modal window of the class (a dialog's exec() or a message
// box, e.g. "QMessageBox"), once the event loop has shown it. Several calls queue
// up and run in order.
void WhenModal(const char* className, std::function<void(QWidget*)> action);

// Modal windows that WhenModal saw and that no action closed are closed at the end
// of a test; this says whether any queued action did not run.
bool AllModalActionsRan();
void ForgetModalActions();

}  // namespace tavix::testing
