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

constexpr int kTuningReadTries = 3;

SReadBack Compare(const std::vector<SPageField>& meant, const std::vector<SPageField>& read) {
  return {true, DifferingFields(meant, read)};
}

std::string YesNo(bool value) { return value ? "on" : "off"; }

}  // namespace

std::vector<std::string> DifferingFields(const std::vector<SPageField>& meant, const std::vector<SPageField>& read) {
  std::vector<std::string> differ;
  for (const SPageField& field : meant) {
    const auto same = std::find_if(read.begin(), read.end(), [&field](const SPageField& r) { return r.key == field.key; });
    if (same == read.end() || same->value != field.value) differ.push_back(field.key);
  }
  return differ;
}

SReadBack ReadBackPage(const CPortInfo& port, const IPageModel& saved, const SPageContext& context) {
  std::unique_ptr<IPageModel> read = MakePageModel(saved.Area(), context);
  if (!read || LoadPage(port, *read, {}) != PageExchange::kDone) return {};
  if (read->SavePayload() == saved.SavePayload()) return {true, {}};
  SReadBack result = Compare(saved.Fields(), read->Fields());
  if (result.differ.empty()) result.differ.push_back("bytes");
  return result;
}

SReadBack ReadBackAreaBytes(const CPortInfo& port, ParameterArea area, const std::vector<std::uint8_t>& written,
                            const SPageContext& context) {
  std::unique_ptr<IPageModel> read = MakePageModel(area, context);
  if (!read || LoadPage(port, *read, {}) != PageExchange::kDone) return {};
  if (read->SavePayload() == written) return {true, {}};
  std::unique_ptr<IPageModel> meant = MakePageModel(area, context);
  meant->Load(written);
  SReadBack result = Compare(meant->Fields(), read->Fields());
  if (result.differ.empty()) result.differ.push_back("bytes");
  return result;
}

std::optional<SBusSettingsRecord> ReadBusRecord(const CPortInfo& port) {
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  SBusSettingsRecord record;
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
  for (const auto& [key, byte] : bytes) fields.push_back({key, std::to_string(byte)});
  return fields;
}

SReadBack ReadBackBusSettings(const CPortInfo& port, const SBusSettingsRecord& written) {
  const std::optional<SBusSettingsRecord> read = ReadBusRecord(port);
  if (!read) return {};
  return Compare(BusRecordFields(written), BusRecordFields(*read));
}

std::vector<SPageField> TuningFields(const STuningValues& values) {
  return {{"delay", std::to_string(values.delay)},     {"hmi", YesNo(values.hmi)},
          {"a20", YesNo(values.a20)},                  {"show-errors", YesNo(values.showErrors)},
          {"boot", std::to_string(values.bootSetting)}, {"language", std::to_string(values.language)}};
}

SReadBack ReadBackTuning(const CDevice& device, const STuningValues& written) {
  std::optional<STuningValues> read;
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
