// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/gsm_page_commands.h"

#include <array>

#include "cable/cable_link.h"
#include "cable/link_protocol.h"
#include "core/ui.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/param_page_session.h"
#include "session/service_commands.h"

namespace tavix {
namespace {

// Configuration copy 1 from offset 0x180, read through the running firmware; the
// hardware type byte lies at 0x1A2.
constexpr std::uint32_t kCopy1DeviceBlock = 0x00003180;
// 0x1A2 - 0x180 = 0x22, the index of the byte within the block just read.
constexpr std::size_t kHardwareTypeInBlock = 0x22;

// The hardware type byte of copy 1; none when the port did not open or the read failed.
std::optional<std::uint8_t> ReadHardwareTypeOfCopy1(const CPortInfo& port) {
  CWaitCursorScope wait;
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  std::array<std::uint8_t, link::kConfigBlockSize> block{};
  if (!link.ReadConfigBlock(kCopy1DeviceBlock, block)) return std::nullopt;
  return block[kHardwareTypeInBlock];
}

void RunSignalQuery(const CPortInfo& port, SGsmPageStart& start) {
  SSignalQuery signal = QuerySignal(port);
  if (signal.status == ModemQuery::kDone) start.signal = std::move(signal);
}

}  // namespace

std::optional<std::vector<std::string>> GsmErrorLines(const CPortInfo& port) {
  const SErrorReportResult report = QueryErrorReport(port, ErrorReportView::kParameterPage);
  switch (report.status) {
    case ServiceExchange::kNotOpened: return std::nullopt;
    case ServiceExchange::kSendFailed: return std::vector<std::string>{LoadText(text_ids::kErrorCodesUnreadable)};
    // An empty list rather than none: the port did open, and the caller can tell this from
    // kNotOpened.
    case ServiceExchange::kReceiveFailed: return std::vector<std::string>{};
    case ServiceExchange::kDone: break;
  }
  return report.lines.All();
}

bool ReadGsmHardwareVariant(const CPortInfo& port, CGsmPageModel& model) {
  const std::optional<std::uint8_t> type = ReadHardwareTypeOfCopy1(port);
  if (!type) return true;
  const std::optional<int> variant = HardwareVariantOf(*type);
  if (!variant) return false;
  model.SetHardwareVariant(*variant);
  return true;
}

SGsmPageStart StartGsmPage(const CPortInfo& port, CGsmPageModel& model) {
  SGsmPageStart start;
  start.errorLines = GsmErrorLines(port);
  model.SetModemType(IdentifyModem(port));
  RunSignalQuery(port, start);
  start.operatorQuery = QueryOperator(port);

  const PageExchange loaded = LoadPage(port, model, PageMessagesOf(ParameterArea::kGsm));
  if (loaded == PageExchange::kNotOpened) return start;
  model.SetAreaRefused(loaded != PageExchange::kDone);
  if (model.AreaRefused()) return start;
  // Once the area is read, the operator comes first.
  if (model.Context().modemType == kModemGsm) {
    start.operatorQuery = QueryOperator(port);
    RunSignalQuery(port, start);
  }

  start.complete = ReadGsmHardwareVariant(port, model);
  return start;
}

GsmSave SaveGsmPage(const CPortInfo& port, const CGsmPageModel& model) {
  if (model.AreaRefused()) return GsmSave::kRefusedArea;
  switch (SavePage(port, model, PageMessagesOf(ParameterArea::kGsm))) {
    case PageExchange::kDone: return GsmSave::kSaved;
    case PageExchange::kNotOpened: return GsmSave::kNotOpened;
    default: return GsmSave::kFailed;
  }
}

}  // namespace tavix
