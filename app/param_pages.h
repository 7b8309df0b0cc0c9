// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of the parameter dialog by area.
#include <memory>

#include "app/param_page.h"

namespace tavix {

class CDevice;

// A fresh page for the device, not yet created (no exchange has run).
std::unique_ptr<CParamPage> MakeParamPage(ParameterArea area, const CDevice& device, const SPageContext& context,
                                          QWidget* parent);

}  // namespace tavix
