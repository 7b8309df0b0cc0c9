// SPDX-License-Identifier: GPL-3.0-or-later
// The OEM logo file (OEM.BMP beside the program) and the pixels the about box draws.
//
// Input: the file, whole.
#include <cstdint>
#include <span>

#include "core/oem_logo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  COemLogo logo;
  if (logo.Parse(std::span<const std::uint8_t>(data, size)) != OemLogoStatus::kLoaded) return 0;
  const OemLogoPixels pixels = logo.VisiblePixels();
  volatile std::uint32_t sink = 0;
  for (std::uint32_t pixel : pixels.argb) sink = sink ^ pixel;
  (void)sink;
  return 0;
}
