// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_input.h"

#include "core/tavix_app.h"

namespace tavix::fuzz {

void QuietTheApplication() {
  static CSilentMessages messages;
  TheApp().SetMessageSink(&messages);
}

}  // namespace tavix::fuzz
