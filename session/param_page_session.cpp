// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/param_page_session.h"

#include "cable/cable_link.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/configured_bus_rate.h"
#include "param/gsm_page_model.h"
#include "param/net_page_model.h"
#include "session/gsm_page_commands.h"

namespace tavix {

// Each page's messages join here with its model.
SPageMessages PageMessagesOf(ParameterArea area) {
  // The positional lists follow the member order of SPageMessages: query send, query receive,
  // refused, save send, save receive. Reordering the struct would silently swap messages.
  switch (area) {
    case ParameterArea::kNetwork:
      return {text_ids::kNetQuerySendFailed, text_ids::kNetQueryReceiveFailed, 0, text_ids::kNetSaveFailed,
              text_ids::kNetSaveFailed};
    case ParameterArea::kModem:
      return {text_ids::kModemQuerySendFailed, text_ids::kModemQueryReceiveFailed, text_ids::kModemAreaProtected,
              text_ids::kModemQuerySendFailed, text_ids::kModemQueryReceiveFailed};
    case ParameterArea::kSerial:
      return {text_ids::kSerialQuerySendFailed, text_ids::kSerialQueryReceiveFailed, 0, text_ids::kSerialSaveFailed,
              text_ids::kSerialSaveFailed};
    case ParameterArea::kAccess:
      return {text_ids::kAccessQueryFailed, text_ids::kAccessQueryFailed, 0, text_ids::kAccessSaveFailed,
              text_ids::kAccessSaveFailed};
    // The internet/mail query fails silently (the page then only refuses to save).
    case ParameterArea::kInternetMail:
      return {0, 0, 0, text_ids::kMailSaveSendFailed, text_ids::kMailSaveReceiveFailed};
    case ParameterArea::kGsm:
      // The members not named stay 0, so a GSM query that goes out but gets no reply ends in
      // kReceiveFailed without a message.
      return {.querySendFailed = text_ids::kGsmQuerySendFailed,
              .saveSendFailed = text_ids::kGsmQuerySendFailed,
              .saveReceiveFailed = text_ids::kGsmQueryReceiveFailed};
  }
  return {};
}

PageExchange LoadPageOf(const CPortInfo& port, IPageModel& model) {
  const PageExchange loaded = LoadPage(port, model, PageMessagesOf(model.Area()));
  if (loaded != PageExchange::kDone) return loaded;
  if (auto* net = dynamic_cast<CNetPageModel*>(&model)) {
    CWaitCursorScope wait;
    CCableLink link;
    // A port gone meanwhile reads as the rate of a link that does not open.
    net->SetConfiguredRate(link.Attach(port) ? ReadConfiguredBusRate(link) : 0);
  }
  // The country a modem adapter stores depends on its hardware variant: a save without
  // it would store the list index instead.
  if (auto* gsm = dynamic_cast<CGsmPageModel*>(&model)) ReadGsmHardwareVariant(port, *gsm);
  return loaded;
}

PageExchange SavePageOf(const CPortInfo& port, const IPageModel& model) {
  return SavePage(port, model, PageMessagesOf(model.Area()));
}

}  // namespace tavix
