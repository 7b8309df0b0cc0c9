#include "app/param_pages.h"

namespace tavix {

// Each page joins here as it is written.
std::unique_ptr<CParamPage> MakeParamPage(ParameterArea area, const CDevice& device, const SPageContext& context,
                                          QWidget* parent) {
  (void)device;
  (void)context;
  (void)parent;
  switch (area) {
    default: return nullptr;
  }
}

}  // namespace tavix
