// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup a command writes before it changes a device's settings.
#include <string>

#include "cli/service_device.h"
#include "param/page_model.h"
#include "session/settings_capture.h"

namespace tavix::cli {

// Reads the parts of the scope and writes them as a backup, unless --no-backup was
// given or the scope is empty. 0, or the exit code after the reported failure: a part
// that cannot be read or a backup that cannot be written stops the command before it
// writes anything, with how to go on without one.
int BackUpFirst(const CliContext& context, const CDevice& device, const ResolvedPort& resolved,
                const SPageContext& pageContext, const SBackupScope& scope);

}  // namespace tavix::cli
