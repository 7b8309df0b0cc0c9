// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/service_commands.h"

#include <array>

#include "cable/cable_link.h"
#include "cable/command_frame.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/local_subnet_check.h"

namespace tavix {
namespace {

// The cable needs this long to put its settings back before it answers again.
constexpr int kFactoryDefaultsSettleMs = 1000;

}  // namespace

// The link is attached only after the subnet check, the question and beforeWrite have all passed.
// A question not answered with yes and a beforeWrite that returns false both give kDeclined, so
// the caller cannot tell them apart by the outcome.
FactoryDefaultsOutcome LoadFactoryDefaults(const CDevice& device, bool ask, const std::function<bool()>& beforeWrite) {
  if (!ConfirmLocalSubnet(device)) return FactoryDefaultsOutcome::kOutsideSubnet;
  if (ask && TheApp().MessageBoxId(text_ids::kFactoryDefaultsQuestion, MsgButtons::kYesNo) != MsgResult::kYes) {
    return FactoryDefaultsOutcome::kDeclined;
  }
  if (beforeWrite && !beforeWrite()) return FactoryDefaultsOutcome::kDeclined;
  // Declared outside the block because the message boxes below come after the link and the wait
  // cursor have gone out of scope.
  bool acknowledged = false;
  {
    CWaitCursorScope wait;
    CCableLink link;
    if (!link.Attach(device.Record().port)) return FactoryDefaultsOutcome::kNotOpened;
    COpenLink open(link);
    if (!open) return FactoryDefaultsOutcome::kNotOpened;
    acknowledged = link.SendFrame(FactoryDefaultsFrame());
    // The pause falls within the open link's scope and is skipped without an acknowledgement.
    if (acknowledged) link.Pause(kFactoryDefaultsSettleMs);
  }
  if (!acknowledged) {
    TheApp().MessageBoxId(text_ids::kFactoryDefaultsNotLoaded);
    return FactoryDefaultsOutcome::kNotLoaded;
  }
  TheApp().MessageBoxId(text_ids::kFactoryDefaultsLoaded);
  return FactoryDefaultsOutcome::kLoaded;
}

SErrorReportResult QueryErrorReport(const CPortInfo& port, ErrorReportView view) {
  // The status starts as kNotOpened, which is what both early returns below report.
  SErrorReportResult result;
  CWaitCursorScope wait;
  CCableLink link;
  if (!link.Attach(port)) return result;
  COpenLink open(link);
  if (!open) return result;
  std::array<std::uint8_t, error_report::kReplyBufferSize> reply{};
  bool sent = false;
  const int stored = ReadErrorReport(link, reply, &sent);
  // A count of zero is a failure like a negative one; sent then tells a lost reply from a query
  // that never went out.
  if (stored <= 0) {
    result.status = sent ? ServiceExchange::kReceiveFailed : ServiceExchange::kSendFailed;
    return result;
  }
  result.status = ServiceExchange::kDone;
  result.lines = DecodeErrorReport(reply, static_cast<std::size_t>(stored), view, CurrentLanguageOffset());
  return result;
}

}  // namespace tavix
