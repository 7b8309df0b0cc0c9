// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter page's creation and save as the desktop page and the terminal program
// both run them: the area exchange with the page's own messages and, for the network
// page, the configured bus rate from the configuration memory.
#include "session/param_page_exchange.h"

namespace tavix {

// The messages a page shows for its exchanges.
SPageMessages PageMessagesOf(ParameterArea area);

// Loads the page's area into the model (its messages on failures); the network page
// then reads the configured rate, the GSM page the hardware variant.
PageExchange LoadPageOf(const CPortInfo& port, IPageModel& model);
// Saves the model's area (its messages on failures).
PageExchange SavePageOf(const CPortInfo& port, const IPageModel& model);

}  // namespace tavix
