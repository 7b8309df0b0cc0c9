// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of the service commands and what the program makes of them: the error
// report ('C') decoded into the lines of both views in both languages, the bus settings
// ('G') with the dialog's model over them, and the function parameters ('F' '?') with
// the Tuning dialog's values and the write frame built over the reply.
//
// Input: byte 0 chooses the exchange, byte 1 is the byte that stands for a silence on
// the line (see fuzz_line.h), byte 2 the language (bit 0) and the device kind (the rest,
// for the tuning write frame), the rest is what the cable sends. The exchange
// "error record" takes the rest as the stored reply itself, without the line.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "cable/bus_settings.h"
#include "cable/cable_link.h"
#include "cable/device_record.h"
#include "cable/error_report.h"
#include "cable/tuning_options.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "session/program_parts.h"

namespace tavix::fuzz {
namespace {

constexpr int kLanguageOffsets[] = {0, 2000};

void UseLines(const SErrorReportLines& lines) {
  for (const std::string& line : lines.All()) {
    if (!line.empty()) Use(line.back());
  }
}

void DecodeBothViews(std::span<const std::uint8_t> reply, std::size_t stored, int languageOffset) {
  UseLines(DecodeErrorReport(reply, stored, ErrorReportView::kParameterPage, languageOffset));
  UseLines(DecodeErrorReport(reply, stored, ErrorReportView::kTuning, languageOffset));
}

void ErrorReport(CCableLink& link, int languageOffset) {
  std::array<std::uint8_t, error_report::kReplyBufferSize> reply{};
  const int stored = ReadErrorReport(link, reply);
  if (stored > 0) DecodeBothViews(reply, static_cast<std::size_t>(stored), languageOffset);
}

// A stored reply straight into the decoder, as large as the buffer the callers give:
// the decoder must keep to the count it is told, whatever the bytes say.
void ErrorRecord(std::span<const std::uint8_t> record, int languageOffset) {
  std::array<std::uint8_t, error_report::kReplyBufferSize> reply{};
  const std::size_t stored = std::min(record.size(), reply.size());
  std::copy_n(record.begin(), stored, reply.begin());
  DecodeBothViews(reply, stored, languageOffset);
}

void BusSettings(CCableLink& link, int languageOffset) {
  SBusSettingsRecord record;
  if (ReadBusSettings(link, &record) != BusReadResult::kRead) return;
  CBusSettingsModel model;
  for (int textId : model.Load(record)) Use(textId);
  struct SShown {
    BusList list;
    int position;
  };
  for (SShown shown : {SShown{BusList::kBaud, model.baudPosition}, SShown{BusList::kHighestAddress, model.highestPosition},
                       SShown{BusList::kProfile, model.profilePosition},
                       SShown{BusList::kProtocol, model.protocolPosition}, SShown{BusList::kBoot, model.bootPosition}}) {
    const std::span<const SBusChoice> choices = BusChoices(shown.list);
    if (shown.position >= 0 && static_cast<std::size_t>(shown.position) < choices.size()) {
      Use(BusChoiceText(choices[static_cast<std::size_t>(shown.position)], languageOffset).size());
    }
  }
  const Frame frame = BusSettingsWriteFrame(model.Record());
  Use(frame.size());
}

void Tuning(CCableLink& link, int kind) {
  std::array<std::uint8_t, tuning::kReplyBufferSize> reply{};
  if (ReadFunctionParameters(link, reply) <= 0) return;
  STuningValues values = TuningValuesOf(reply);
  Use(values.delay);
  Use(values.bootSetting);
  Use(values.language);
  // What the dialog writes back: the values as read, and the largest ones it takes.
  Use(FunctionParametersWriteFrame(reply, values, kind).size());
  values.delay = tuning::kMaxDelay;
  values.hmi = values.a20 = values.showErrors = true;
  values.bootSetting = static_cast<int>(TuningBoot::kPpiMultimaster);
  values.language = 1;
  const Frame frame = FunctionParametersWriteFrame(reply, values, kind);
  if (!frame.empty()) Use(frame.back());
}

enum EExchange : std::uint8_t { kErrorReport, kErrorRecord, kBusSettings, kTuning, kExchangeCount };

}  // namespace
}  // namespace tavix::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  tavix::fuzz::QuietTheApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  CInputHead head(std::span<const std::uint8_t>(data, size));
  const auto exchange = static_cast<EExchange>(head.Next() % kExchangeCount);
  const std::uint8_t silence = head.Next();
  const std::uint8_t choice = head.Next();
  const int languageOffset = kLanguageOffsets[choice & 1];
  const int kind = (choice >> 1) % kKindCount;
  const std::span<const std::uint8_t> line = head.Rest();

  if (exchange == kErrorRecord) {
    ErrorRecord(line, languageOffset);
    return 0;
  }
  CCableLink link;
  link.SetPauseFunction([](int) {});
  link.Attach(std::make_unique<CFuzzLine>(line, silence));
  COpenLink open(link);
  switch (exchange) {
    case kErrorReport: ErrorReport(link, languageOffset); break;
    case kBusSettings: BusSettings(link, languageOffset); break;
    case kTuning: Tuning(link, kind); break;
    case kErrorRecord:
    case kExchangeCount: break;
  }
  return 0;
}
