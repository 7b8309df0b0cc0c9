// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a save is worth is what the device gives back afterwards: an adapter that took
// a frame it could not use answers as if it had stored it. Each check reads the saved
// part again and names what differs from what was meant to be stored.
#include <optional>
#include <string>
#include <vector>

#include "cable/bus_settings.h"
#include "cable/tuning_options.h"
#include "param/page_model.h"

namespace tavix {

class CDevice;
class CPortInfo;

struct SReadBack {
  bool read = false;                // false: the part could not be read again
  std::vector<std::string> differ;  // the fields that differ; empty when it is as meant
  bool Same() const { return read && differ.empty(); }
};

// The keys of the fields whose values differ, in the order of meant.
std::vector<std::string> DifferingFields(const std::vector<SPageField>& meant, const std::vector<SPageField>& read);

// Reads the page's area again and compares it byte for byte with the payload the page
// saved; the fields that differ are named ("bytes" when the difference shows in no
// field).
SReadBack ReadBackPage(const CPortInfo& port, const IPageModel& saved, const SPageContext& context);
// The area's payload as the adapter gives it; none when it cannot be read or the
// reply is not one the page takes.
std::optional<std::vector<std::uint8_t>> ReadAreaBytes(const CPortInfo& port, ParameterArea area);
// Reads the area's payload again and compares it byte for byte with the one written.
SReadBack ReadBackAreaBytes(const CPortInfo& port, ParameterArea area, const std::vector<std::uint8_t>& written,
                            const SPageContext& context);

// The bus settings record as the cable gives it now; none when it cannot be read.
std::optional<SBusSettingsRecord> ReadBusRecord(const CPortInfo& port);
std::vector<SPageField> BusRecordFields(const SBusSettingsRecord& record);
SReadBack ReadBackBusSettings(const CPortInfo& port, const SBusSettingsRecord& written);

std::vector<SPageField> TuningFields(const STuningValues& values);
// The cable restarts after a tuning write: the read is tried a few times.
SReadBack ReadBackTuning(const CDevice& device, const STuningValues& written);

// "a, b, c".
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace tavix
