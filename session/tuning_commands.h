// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Tuning dialog's exchanges with their messages, for the desktop dialog and the
// terminal alike: the error list and the options when it opens, the write of the
// options (followed by a restart), the cable reset and the switch out of the Wren
// mode. Each attaches a link of its own to the device's port. Without a device each
// shows its fixed diagnostic and does nothing else.
#include <optional>

#include "cable/error_report.h"
#include "cable/tuning_options.h"

namespace tavix {

class CDevice;

// One read of the error report for the dialog's list (raw codes); none when the port
// did not open or the exchange failed.
std::optional<SErrorReportLines> LoadErrorList(const CDevice* device);
// One read of the function parameters; none when the port did not open or the
// exchange failed.
std::optional<STuningValues> GetTuningParameters(const CDevice* device);

struct STuningStart {
  std::optional<SErrorReportLines> errors;
  std::optional<STuningValues> values;
  STuningControls controls;  // the kind's rules once both were read
};
// What the dialog does when it opens: up to three reads of the error list (none read:
// 5374, and nothing more), then up to three of the options (none read: 5375).
STuningStart OpenTuning(const CDevice* device);

enum class TuningWriteOutcome { kNotOpened, kQueryFailed, kWriteFailed, kWritten };
// Reads the record again, writes the values over it and restarts the cable. The
// failures show the fixed "Tuning Parameter" diagnostics.
TuningWriteOutcome WriteTuningParameters(const CDevice* device, const STuningValues& values);

// Restarts the cable ('!', up to three tries). False when it did not go out.
bool SendCableReset(const CDevice* device);

enum class WrenOffOutcome { kNoDevice, kNotOpened, kNoSignOfLife, kNotHeld, kWriteFailed, kStarted, kNotStarted };
// Waits up to 30 s for a sign of life, holds the boot loader, writes the factory
// configuration into both copies and starts the firmware: "Werkseinstellung ok" or
// "... NICHT ok" after the start; the writer's own messages on its failures.
WrenOffOutcome SwitchWrenModeOff(const CDevice* device);

}  // namespace tavix
