// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/factory_defaults_write.h"

#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

bool WriteFactoryDefaults(CCableLink& link, SFactoryWriteFailure* failure) {
  SFactoryWriteFailure stopped;
  if (WriteFactoryImage(link, &stopped)) return true;
  if (failure) *failure = stopped;
  const int textId = stopped.reading ? text_ids::kConfigReadFaulty : text_ids::kConfigWriteFaulty;
  TheApp().MessageBox(FormatText(LoadText(textId), stopped.copy, static_cast<unsigned long>(stopped.address)),
                      MsgButtons::kOk);
  return false;
}

}  // namespace tavix
