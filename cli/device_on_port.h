// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device behind the PORT of identify, update and history, found the way a search
// probe finds it: the port is checked, the device identified, its firmware looked up
// in the firmware folder, and the object made of the class of its kind.
#include <memory>

#include "cable/device.h"
#include "cli/port_argument.h"
#include "cli/report.h"
#include "session/recovery_target.h"

namespace tavix::cli {

// Resolves --port, checks that it opens and identifies the device there. On failure
// the line is reported and the exit code returned; 0 with *device set otherwise.
int FindDeviceOnPort(const CliContext& context, ResolvedPort* resolved, std::unique_ptr<CDevice>* device);

// The same for update --recover: a port where nothing answers and the journal knows
// nothing gives a device of the kind of --kind (which it then needs), taken to wait in
// its boot loader once the user power-cycles it.
int FindDeviceToRecover(const CliContext& context, ResolvedPort* resolved, std::unique_ptr<CDevice>* device);

// Gives the device the kind of --kind where the journal does not tell it; refuses a
// --kind that differs from the kind the device reports, --kind for a running device
// that reports none, and an update of a device in a loader whose kind is not known
// without one. 0, or the reported failure's code.
int ApplyKindOption(const CliContext& context, const ResolvedPort& resolved, std::unique_ptr<CDevice>* device);

}  // namespace tavix::cli
