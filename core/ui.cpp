// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ui.h"

#include "core/tavix_app.h"

namespace tavix {

CWaitCursorScope::CWaitCursorScope() : indicator_(TheApp().BusyIndicator()) {
  if (indicator_) indicator_->Begin();
}

CWaitCursorScope::~CWaitCursorScope() {
  if (indicator_) indicator_->End();
}

}  // namespace tavix
