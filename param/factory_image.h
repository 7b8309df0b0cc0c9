// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The factory state of an adapter's configuration memory, and the writer that puts
// both copies back to it through the loader while keeping what describes the device
// itself (hardware type, firmware date and version, option bytes, copy counter).
#include <cstdint>

#include "param/config_image.h"

namespace tavix {

class CCableLink;

// The factory image before any device's values are merged in.
CConfigImage BuildFactoryImage();

// The factory image with the kept fields of one copy as read from the device, and
// both checksums computed over the result.
CConfigImage MergeFactoryImage(const CConfigImage& factory, const CConfigImage& read);

// Where a factory write stopped.
struct SFactoryWriteFailure {
  bool reading = true;       // false: while writing
  int copy = 0;              // 1 or 2
  std::uint32_t address = 0;
};

// On a link whose channel is open and whose cable runs its loader: reads both copies
// (nothing is written unless both were read), merges each with the factory image and
// writes them back, copy 1 first. False after the first failed block (also one the
// loader only ever refused), with *failure set when given.
bool WriteFactoryImage(CCableLink& link, SFactoryWriteFailure* failure = nullptr);

}  // namespace tavix
