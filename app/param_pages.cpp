#include "app/param_pages.h"

#include "app/access_page.h"
#include "app/mail_page.h"

namespace tavix {

// Each page joins here as it is written.
std::unique_ptr<CParamPage> MakeParamPage(ParameterArea area, const CDevice& device, const SPageContext& context,
                                          QWidget* parent) {
  switch (area) {
    case ParameterArea::kAccess: return std::make_unique<CAccessPage>(device, context, parent);
    case ParameterArea::kInternetMail: return std::make_unique<CMailPage>(device, context, parent);
    default: return nullptr;
  }
}

}  // namespace tavix
