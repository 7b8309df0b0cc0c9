// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/usb_messages.h"

#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"

namespace tavix {

// Turns the USB channel's events into message boxes; any step other than kDisable gets the text
// for a failed enable.
void CUsbMessages::RestartFailed(RestartStep step) {
  TheApp().MessageBox(step == RestartStep::kDisable ? fixed::kUsbRestartDisableError : fixed::kUsbRestartEnableError);
}

void CUsbMessages::AccessDenied() { TheApp().MessageBoxId(text_ids::kUsbAccessDenied); }

}  // namespace tavix
