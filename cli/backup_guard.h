// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup a command writes before it changes a device's settings.
#include <string>
#include <vector>

#include "cli/service_device.h"
#include "lan/lan_answer.h"
#include "param/page_model.h"
#include "session/settings_capture.h"

namespace tavix::cli {

// Reads the parts of the scope and writes them as a backup, unless --no-backup was
// given or the scope is empty. 0, or the exit code after the reported failure: a part
// that cannot be read or a backup that cannot be written stops the command before it
// writes anything, with how to go on without one.
int BackUpFirst(const CliContext& context, const CDevice& device, const ResolvedPort& resolved,
                const SPageContext& pageContext, const SBackupScope& scope);

// The same for one device of update --all, which goes on with the others: empty when
// the backup of everything the mode's erase takes was written (or --no-backup was
// given), else the line that says why this device is not updated.
std::string BackUpBeforeFleetUpdate(const CliContext& context, const CDevice& device, const ResolvedPort& resolved);

// The LAN settings of the adapters that gave these answers, one backup each, unless
// --no-backup was given. Empty when written, else why not.
std::string BackUpLanAnswers(const CliContext& context, const std::vector<LanAnswer>& answers);

}  // namespace tavix::cli
