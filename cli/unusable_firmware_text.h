// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware files of a device's kind that cannot be used, as JSON.
#include <vector>

#include "session/unusable_firmware_text.h"

namespace tavix::cli {

class CJsonWriter;

// The member "unusableFiles": an array of {"file", "reason"}.
void WriteUnusableFirmwareJson(CJsonWriter& json, const std::vector<UnusableFirmwareFile>& files);

}  // namespace tavix::cli
