// SPDX-License-Identifier: GPL-3.0-or-later
// What an adapter in the emergency state sends back to a reading block command: the
// reply frame, as the emergency loader's exchange checks it before any of its bytes
// reach the caller.
//
// Input: the reply frame, whole (134 bytes are read; shorter inputs are short replies).
#include <cstdint>
#include <span>

#include "fuzz/fuzz_input.h"
#include "lan/emergency_frame.h"
#include "session/program_parts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  tavix::fuzz::QuietTheApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  const std::span<const std::uint8_t> reply(data, size);
  if (const auto checked = emergency::CheckReplyFrame(reply)) {
    fuzz::Use(checked->carriesData);
    for (std::uint8_t b : checked->data) fuzz::Use(b);
    // A frame taken as sound carries the type code the command reads.
    fuzz::Use(emergency::VariantOfTypeCode(checked->data[emergency::kTypeCodeOffset]));
  }
  return 0;
}
