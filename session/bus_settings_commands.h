// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bus settings dialog's two exchanges with their messages, for the desktop dialog
// and the terminal alike.
#include "cable/bus_settings.h"

namespace tavix {

class CPortInfo;

enum class BusSettingsOutcome { kDone, kNotOpened, kFailed, kFirmwareTooOld };

// Reads the cable's record into the model. kFailed shows 5057, kFirmwareTooOld 5058;
// after a read, a code the lists cannot show shows 5059 or 5060 and leaves its list
// without a selection. A port that does not open: no message.
BusSettingsOutcome LoadBusSettings(const CPortInfo& port, CBusSettingsModel* model);

// Writes the model's record; kFailed shows 5068. The cable's answer is not examined.
BusSettingsOutcome SaveBusSettings(const CPortInfo& port, const CBusSettingsModel& model);

}  // namespace tavix
