// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/param_page_exchange.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "core/ui.h"
#include "transport/exchange_trace.h"

namespace tavix {
namespace {

// The area of a page with passwords carries them (scrambled or plain) both ways: an
// exchange trace records such an exchange without its bytes.
bool CarriesSecrets(const IPageModel& model) {
  const std::vector<SPageField> fields = model.Fields();
  return std::any_of(fields.begin(), fields.end(), [](const SPageField& field) { return field.secret; });
}

PageExchange Report(PageExchange result, int textId) {
  if (textId != 0) TheApp().MessageBoxId(textId);
  return result;
}

// One frame out and its reply back, on a link of its own that is closed again before
// the caller shows a message. A frame the page could not build counts as not sent.
PageExchange ExchangeFrame(const CPortInfo& port, const IPageModel& model,
                           const std::optional<std::vector<std::uint8_t>>& frame,
                           std::span<std::uint8_t> reply, int* stored) {
  CWaitCursorScope wait;
  CWithheldBytesScope withheld(CarriesSecrets(model));
  CCableLink link;
  if (!link.Attach(port)) return PageExchange::kNotOpened;
  COpenLink open(link);
  if (!open) return PageExchange::kNotOpened;
  if (!frame || !link.SendFrame(*frame)) return PageExchange::kSendFailed;
  *stored = link.ReceiveFrame(reply);
  return *stored > 0 ? PageExchange::kDone : PageExchange::kReceiveFailed;
}

}  // namespace

PageExchange LoadPage(const CPortInfo& port, IPageModel& model, const SPageMessages& messages) {
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  int stored = 0;
  switch (ExchangeFrame(port, model, AreaQueryFrame(model.Area()), buffer, &stored)) {
    case PageExchange::kDone: break;
    case PageExchange::kNotOpened: return PageExchange::kNotOpened;
    case PageExchange::kSendFailed: return Report(PageExchange::kSendFailed, messages.querySendFailed);
    case PageExchange::kReceiveFailed:
    case PageExchange::kRefused: return Report(PageExchange::kReceiveFailed, messages.queryReceiveFailed);
  }
  const CAreaReply reply(model.Area(), std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(stored)));
  if (!reply.Accepted()) return Report(PageExchange::kRefused, messages.refused);
  model.Load(reply.Payload());
  return PageExchange::kDone;
}

PageExchange SavePage(const CPortInfo& port, const IPageModel& model, const SPageMessages& messages) {
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  int stored = 0;
  switch (const PageExchange result =
              ExchangeFrame(port, model, AreaSaveFrame(model.Area(), model.SavePayload()), buffer, &stored)) {
    case PageExchange::kSendFailed: return Report(result, messages.saveSendFailed);
    case PageExchange::kReceiveFailed: return Report(result, messages.saveReceiveFailed);
    default: return result;
  }
}

}  // namespace tavix
