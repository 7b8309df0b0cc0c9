// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of the main window with real rows: a search over simulated cables with a
// generated firmware folder, the update of the blue row while it runs, and "Update all"
// over the rows still blue while their bars run.
#include <QString>

namespace tavix::screenshots {

// Saves main_search_<suffix>.png, main_update_<suffix>.png and
// main_update_all_<suffix>.png into folder, in the current language. False when a picture could not be taken.
bool SaveSearchAndUpdate(const QString& folder, const QString& suffix);

}  // namespace tavix::screenshots
