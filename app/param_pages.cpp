#include "app/param_pages.h"

#include "app/gsm_page.h"

namespace tavix {

// Each page joins here as it is written.
std::unique_ptr<CParamPage> MakeParamPage(ParameterArea area, const CDevice& device, const SPageContext& context,
                                          QWidget* parent) {
  switch (area) {
    case ParameterArea::kGsm: return std::make_unique<CGsmPage>(device, context, parent);
    default: return nullptr;
  }
}

}  // namespace tavix
