// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/param_pages.h"

#include "app/modem_page.h"
#include "app/net_page.h"
#include "app/serial_page.h"
#include "app/gsm_page.h"
#include "app/access_page.h"
#include "app/mail_page.h"

namespace tavix {

// Each page joins here as it is written.
std::unique_ptr<CParamPage> MakeParamPage(ParameterArea area, const CDevice& device, const SPageContext& context,
                                          QWidget* parent) {
  // The page is only built here; running its Create, and with it the first exchange with the
  // adapter, is left to the caller. A Qt parent deletes its children, so a page constructed with a
  // parent has to leave the unique_ptr, or be destroyed, before that parent goes.
  switch (area) {
    case ParameterArea::kNetwork: return std::make_unique<CNetPage>(device, context, parent);
    case ParameterArea::kModem: return std::make_unique<CModemPage>(device, context, parent);
    case ParameterArea::kSerial: return std::make_unique<CSerialPage>(device, context, parent);
    case ParameterArea::kGsm: return std::make_unique<CGsmPage>(device, context, parent);
    case ParameterArea::kAccess: return std::make_unique<CAccessPage>(device, context, parent);
    case ParameterArea::kInternetMail: return std::make_unique<CMailPage>(device, context, parent);
    // An area without a page gives null, so the result has to be tested before it is used.
    default: return nullptr;
  }
}

}  // namespace tavix
