// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version a freshly started firmware reports: what the flash says about the
// firmware that was burnt into it.
#include <optional>

#include "sim/memory_model.h"

namespace tavix::sim {

// From the firmware's tag "FW<K> V<d.dd>" in the last 16 bytes of the kind's flash or
// at 0x3FFF0; else, for kinds with configuration copies, from the version digits of
// copy 1. None when the flash holds neither.
std::optional<unsigned> VersionInFlash(const CMemoryModel& memory, int kind);

}  // namespace tavix::sim
