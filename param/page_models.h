// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page models by area, for the callers that go through all pages of a device (the
// parameter dialog's order, the terminal program's params command).
#include <memory>
#include <span>

#include "param/page_model.h"

namespace tavix {

// The pages in the order the parameter dialog creates and saves them.
std::span<const ParameterArea> PageOrder();

// Whether a device shows the page: network, modem, serial and access always; GSM for
// kinds 3 and 4 with an identified modem; internet/mail for kind 4.
bool PageShown(ParameterArea area, const SPageContext& context);
// Whether OK saves the page: the shown pages, but internet/mail only with the GSM page.
bool PageSaved(ParameterArea area, const SPageContext& context);

// A fresh model with the page's initial values.
std::unique_ptr<IPageModel> MakePageModel(ParameterArea area, const SPageContext& context);

}  // namespace tavix
