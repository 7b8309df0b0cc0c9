// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/page_models.h"

#include <array>

#include "cable/kind_profiles.h"
#include "param/modem_page_model.h"
#include "param/net_page_model.h"
#include "param/serial_page_model.h"
#include "param/gsm_page_model.h"
#include "param/access_page_model.h"
#include "param/mail_page_model.h"

namespace tavix {
namespace {

constexpr std::array kPageOrder{ParameterArea::kNetwork, ParameterArea::kModem,        ParameterArea::kSerial,
                                ParameterArea::kAccess,  ParameterArea::kGsm,          ParameterArea::kInternetMail};

bool GsmShown(const SPageContext& context) { return ProfileOf(context.kind).modem && context.modemType != 0; }

}  // namespace

std::span<const ParameterArea> PageOrder() { return kPageOrder; }

bool PageShown(ParameterArea area, const SPageContext& context) {
  switch (area) {
    case ParameterArea::kGsm: return GsmShown(context);
    case ParameterArea::kInternetMail: return ProfileOf(context.kind).mailPage;
    default: return true;
  }
}

bool PageSaved(ParameterArea area, const SPageContext& context) {
  // Kind 4 with modem type 0 shows this page but does not save it; with modem type 1 it does both.
  if (area == ParameterArea::kInternetMail) return PageShown(area, context) && GsmShown(context);
  return PageShown(area, context);
}

// Each page's model joins here as it is written.
std::unique_ptr<IPageModel> MakePageModel(ParameterArea area, const SPageContext& context) {
  // Three models need only the language; the other three take the whole context. An area without a
  // case gives a null pointer, so a new area needs its case here.
  switch (area) {
    case ParameterArea::kNetwork: return std::make_unique<CNetPageModel>(context.languageOffset);
    case ParameterArea::kModem: return std::make_unique<CModemPageModel>(context.languageOffset);
    case ParameterArea::kSerial: return std::make_unique<CSerialPageModel>(context.languageOffset);
    case ParameterArea::kGsm: return std::make_unique<CGsmPageModel>(context);
    case ParameterArea::kAccess: return std::make_unique<CAccessPageModel>(context);
    case ParameterArea::kInternetMail: return std::make_unique<CMailPageModel>(context);
    default: return nullptr;
  }
}

}  // namespace tavix
