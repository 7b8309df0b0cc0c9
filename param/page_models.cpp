#include "param/page_models.h"

#include <array>

#include "param/access_page_model.h"
#include "param/mail_page_model.h"

namespace tavix {
namespace {

constexpr std::array kPageOrder{ParameterArea::kNetwork, ParameterArea::kModem,        ParameterArea::kSerial,
                                ParameterArea::kAccess,  ParameterArea::kGsm,          ParameterArea::kInternetMail};

constexpr int kModemAdapter = 3;
constexpr int kTeleServiceDevice = 4;

bool GsmShown(const SPageContext& context) {
  return (context.kind == kModemAdapter || context.kind == kTeleServiceDevice) && context.modemType != 0;
}

}  // namespace

std::span<const ParameterArea> PageOrder() { return kPageOrder; }

bool PageShown(ParameterArea area, const SPageContext& context) {
  switch (area) {
    case ParameterArea::kGsm: return GsmShown(context);
    case ParameterArea::kInternetMail: return context.kind == kTeleServiceDevice;
    default: return true;
  }
}

bool PageSaved(ParameterArea area, const SPageContext& context) {
  if (area == ParameterArea::kInternetMail) return PageShown(area, context) && GsmShown(context);
  return PageShown(area, context);
}

// Each page's model joins here as it is written.
std::unique_ptr<IPageModel> MakePageModel(ParameterArea area, const SPageContext& context) {
  switch (area) {
    case ParameterArea::kAccess: return std::make_unique<CAccessPageModel>(context);
    case ParameterArea::kInternetMail: return std::make_unique<CMailPageModel>(context);
    default: return nullptr;
  }
}

}  // namespace tavix
