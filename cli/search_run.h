// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One search from the terminal, as search and update --all run it: the transports of
// the flags (or of the settings), the probes with the bar on stderr, and the note about
// serial ports the user may not open.
#include "cable/device_list.h"
#include "cable/search.h"
#include "cli/report.h"

namespace tavix::cli {

// The transports of --serial, --usb and --lan; without any, those of the settings.
SearchTransports ChosenTransports(const CliOptions& options);

// Runs the search to its end and fills list (the device found last first).
void SearchInto(const CliContext& context, const SearchTransports& transports, CDeviceListModel& list);
// The same on any bar, from any thread; returns the note about the serial ports the user
// may not open, empty when there is none.
std::string SearchWith(const SearchTransports& transports, CDeviceListModel& list, IProgressDisplay& bar);

}  // namespace tavix::cli
