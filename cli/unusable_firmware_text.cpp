// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/unusable_firmware_text.h"

#include "cli/json_writer.h"

namespace tavix::cli {

void WriteUnusableFirmwareJson(CJsonWriter& json, const std::vector<UnusableFirmwareFile>& files) {
  json.Key("unusableFiles").BeginArray();
  for (const UnusableFirmwareFile& file : files) {
    json.BeginObject().Member("file", file.path).Member("reason", file.reason).EndObject();
  }
  json.EndArray();
}

}  // namespace tavix::cli
