// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device a service command works on: identified on its port as identify does,
// running its firmware, and (for a LAN adapter) inside a local subnet.
#include <memory>
#include <string>

#include "cable/device.h"
#include "cli/port_argument.h"
#include "cli/report.h"

namespace tavix::cli {

struct ServiceDevice {
  ResolvedPort resolved;
  std::unique_ptr<CDevice> device;

  // A message of the form "... %s on %s (%s) ..." filled with kind name, COM and path.
  std::string Say(int textId) const;
};

// 0 with *found set; otherwise the failure was reported and its exit code comes back:
// 3 when nothing answers, 1 for a device waiting in its loader or a LAN adapter outside
// every local subnet (message 2003 first).
int FindServiceDevice(const CliContext& context, ServiceDevice* found);

// {"result": "ok"} with --json; for the commands whose result is only that.
void PrintOkResult(const CliContext& context);
// {"result": "failed", "error": ...} with --json, then the failure line.
int FailServiceCommand(const CliContext& context, int exitCode, const std::string& message);

}  // namespace tavix::cli
