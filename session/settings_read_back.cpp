// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/settings_read_back.h"

#include <algorithm>
#include <array>

#include "cable/cable_link.h"
#include "cable/device.h"
#include "param/page_models.h"
#include "session/param_page_exchange.h"
#include "session/tuning_commands.h"

namespace tavix {
namespace {

// Reads settings from the device and names what differs from the values meant to be stored. Each
// kind of setting is turned into a list of keys and texts, so that one comparison,
// DifferingFields, serves pages, bus record and tuning values alike. The plain readers return none
// on failure; the checks built on them turn that into a result with read false, which is distinct
// from a read that found differences. Pages are compared by their bytes first, and their fields
// serve to name a difference.
constexpr int kTuningReadTries = 3;

// Call it only after a successful read, as it sets read to true without a test.
SReadBack Compare(const std::vector<SPageField>& meant, const std::vector<SPageField>& read) {
  return {true, DifferingFields(meant, read)};
}

std::string YesNo(bool value) { return value ? "on" : "off"; }

}  // namespace

// Goes through meant alone: a key missing from read counts as different, while an extra key in
// read is not reported. With delay 5 and hmi on meant, and delay 7 and hmi on read, the result is
// "delay".
std::vector<std::string> DifferingFields(const std::vector<SPageField>& meant, const std::vector<SPageField>& read) {
  std::vector<std::string> differ;
  for (const SPageField& field : meant) {
    const auto same = std::find_if(read.begin(), read.end(), [&field](const SPageField& r) { return r.key == field.key; });
    if (same == read.end() || same->value != field.value) differ.push_back(field.key);
  }
  return differ;
}

SReadBack ReadBackPage(const CPortInfo& port, const IPageModel& saved, const SPageContext& context) {
  return ReadBackAreaBytes(port, saved.Area(), saved.SavePayload(), context);
}

// Opens the cable for this one query and lets go of it on return, so no caller may rely on a link
// staying open between areas.
std::optional<std::vector<std::uint8_t>> ReadAreaBytes(const CPortInfo& port, ParameterArea area) {
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  const int stored = QueryArea(link, area, buffer);
  // Zero bytes count as a failure too, so an empty reply is never taken for a payload.
  if (stored <= 0) return std::nullopt;
  // Only the bytes stored by the query are shown to the reply, not the zeros that fill the rest of
  // the buffer.
  const CAreaReply reply(area, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(stored)));
  if (!reply.Accepted()) return std::nullopt;
  const std::span<const std::uint8_t> payload = reply.Payload();
  // Copied out because the buffer and the reply both end with this function.
  return std::vector<std::uint8_t>(payload.begin(), payload.end());
}

SReadBack ReadBackAreaBytes(const CPortInfo& port, ParameterArea area, const std::vector<std::uint8_t>& written,
                            const SPageContext& context) {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadAreaBytes(port, area);
  if (!bytes) return {};
  if (*bytes == written) return {true, {}};
  std::unique_ptr<IPageModel> read = MakePageModel(area, context);
  std::unique_ptr<IPageModel> meant = MakePageModel(area, context);
  // Both byte strings go through the same page model, so the fields differ only where the bytes
  // do, not through two ways of reading them.
  read->Load(*bytes);
  meant->Load(written);
  SReadBack result = Compare(meant->Fields(), read->Fields());
  // Bytes no field shows (kept for the firmware, carried through) are named by offset.
  if (result.differ.empty()) {
    // Stops at the shorter of the two. Written 1, 2, 3 against read 1, 9, 3 gives "byte 1",
    // counted from 0.
    for (std::size_t i = 0; i < written.size() && i < bytes->size(); ++i) {
      if (written[i] != (*bytes)[i]) result.differ.push_back("byte " + std::to_string(i));
    }
  }
  // Reached when the common bytes agree and only the sizes differ, such as 4 bytes written and 3
  // read. It keeps differ from staying empty, which Same() would take for a match.
  if (result.differ.empty()) result.differ.push_back("length");
  return result;
}

std::optional<SBusSettingsRecord> ReadBusRecord(const CPortInfo& port) {
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  SBusSettingsRecord record;
  // Any result but kRead gives none, so a partly filled record does not get out.
  if (ReadBusSettings(link, &record) != BusReadResult::kRead) return std::nullopt;
  return record;
}

std::vector<SPageField> BusRecordFields(const SBusSettingsRecord& record) {
  // The record's own bytes: a code the dialog's lists cannot show still counts.
  const std::array<std::pair<const char*, std::uint8_t>, 8> bytes{{{"pc-config", record.usePcConfig},
                                                                    {"baud", record.baud},
                                                                    {"highest", record.highestAddress},
                                                                    {"only-master", record.flags},
                                                                    {"profile", record.profile},
                                                                    {"address", record.localAddress},
                                                                    {"protocol", record.protocol},
                                                                    {"boot", record.boot}}};
  std::vector<SPageField> fields;
  // to_string takes the byte as a number: 3 becomes "3", not a control character.
  for (const auto& [key, byte] : bytes) fields.push_back({key, std::to_string(byte)});
  return fields;
}

SReadBack ReadBackBusSettings(const CPortInfo& port, const SBusSettingsRecord& written) {
  const std::optional<SBusSettingsRecord> read = ReadBusRecord(port);
  if (!read) return {};
  return Compare(BusRecordFields(written), BusRecordFields(*read));
}

// These keys and texts are also stored in a backup's fields, and RestorePart compares them to
// decide whether a tuning write is needed at all.
std::vector<SPageField> TuningFields(const STuningValues& values) {
  return {{"delay", std::to_string(values.delay)},     {"hmi", YesNo(values.hmi)},
          {"a20", YesNo(values.a20)},                  {"show-errors", YesNo(values.showErrors)},
          {"boot", std::to_string(values.bootSetting)}, {"language", std::to_string(values.language)}};
}

SReadBack ReadBackTuning(const CDevice& device, const STuningValues& written) {
  std::optional<STuningValues> read;
  // Ends at the first success, after three tries at most. The loop itself does not wait between
  // tries.
  for (int i = 0; i < kTuningReadTries && !read; ++i) read = GetTuningParameters(&device);
  if (!read) return {};
  return Compare(TuningFields(written), TuningFields(*read));
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace tavix
