// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The factory write of both configuration copies through the loader, with the message
// that names the block where it stopped.
#include "param/factory_image.h"

namespace tavix {

// WriteFactoryImage; after a failed block, messages 5372 (read) or 5373 (write) with
// the copy and the block's address, and *failure set when given.
bool WriteFactoryDefaults(CCableLink& link, SFactoryWriteFailure* failure = nullptr);

}  // namespace tavix
