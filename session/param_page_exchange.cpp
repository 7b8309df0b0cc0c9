#include "session/param_page_exchange.h"

#include <algorithm>
#include <array>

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

}  // namespace

PageExchange LoadPage(const CPortInfo& port, IPageModel& model, const SPageMessages& messages) {
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  int stored = 0;
  {
    CWaitCursorScope wait;
    CWithheldBytesScope withheld(CarriesSecrets(model));
    CCableLink link;
    if (!link.Attach(port)) return PageExchange::kNotOpened;
    COpenLink open(link);
    if (!open) return PageExchange::kNotOpened;
    if (!link.SendFrame(AreaQueryFrame(model.Area()))) {
      open.Close();
      return Report(PageExchange::kSendFailed, messages.querySendFailed);
    }
    stored = link.ReceiveFrame(buffer);
  }
  if (stored <= 0) return Report(PageExchange::kReceiveFailed, messages.queryReceiveFailed);
  const CAreaReply reply(model.Area(), std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(stored)));
  if (!reply.Accepted()) return Report(PageExchange::kRefused, messages.refused);
  model.Load(reply.Payload());
  return PageExchange::kDone;
}

PageExchange SavePage(const CPortInfo& port, const IPageModel& model, const SPageMessages& messages) {
  const std::optional<std::vector<std::uint8_t>> frame = AreaSaveFrame(model.Area(), model.SavePayload());
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  {
    CWaitCursorScope wait;
    CWithheldBytesScope withheld(CarriesSecrets(model));
    CCableLink link;
    if (!link.Attach(port)) return PageExchange::kNotOpened;
    COpenLink open(link);
    if (!open) return PageExchange::kNotOpened;
    if (!frame || !link.SendFrame(*frame)) {
      open.Close();
      return Report(PageExchange::kSendFailed, messages.saveSendFailed);
    }
    if (link.ReceiveFrame(buffer) <= 0) {
      open.Close();
      return Report(PageExchange::kReceiveFailed, messages.saveReceiveFailed);
    }
  }
  return PageExchange::kDone;
}

}  // namespace tavix
