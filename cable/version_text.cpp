// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/version_text.h"

#include "core/fixed_texts.h"
#include "core/texts.h"

namespace tavix {

std::string FormatFirmwareVersion(std::uint32_t version) {
  return FormatText(fixed::kVersionFormat, static_cast<int>((version >> 8) & 15),
                    static_cast<int>((version >> 4) & 15), static_cast<int>(version & 15));
}

}  // namespace tavix
