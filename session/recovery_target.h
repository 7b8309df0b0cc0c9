// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device a recovery works on, found the same way by the terminal's
// `update --recover` and the window's Recover: what answers on the port (its firmware,
// or the journal's entry of a device waiting in a loader), else, for a silent port the
// journal knows nothing of, a device of the kind the user names, taken to wait in its
// boot loader once the user has power-cycled it.
#include <memory>
#include <optional>

#include "cable/device.h"
#include "transport/port_info.h"

namespace tavix {

// Keeps the first device a probe reports, made as the device list makes it: of its
// kind's class, with its kind's firmware from the folder.
class CFirstDevice : public IDeviceList {
 public:
  int AddDevice(const SDeviceIdentity& found) override;
  // The device, or null when none was reported.
  std::unique_ptr<CDevice> Take();

 private:
  std::optional<SDeviceIdentity> found_;
};

// What a probe of the port finds: a device of its kind's class with its firmware
// entry loaded; null when nothing answers.
std::unique_ptr<CDevice> IdentifyDeviceOn(const CPortInfo& port);

// A device of the kind on a silent port, waiting in its boot loader.
std::unique_ptr<CDevice> SilentDeviceOfKind(const CPortInfo& port, int kind);

// Why the kind the user named (or did not name) does not go with the device found.
enum class KindChoice {
  kFits,            // nothing named where the device tells its kind, or the same kind
  kNeeded,          // a device in a loader that does not tell its kind, and none named
  kDiffers,         // the device reports another kind
  kOnlyInLoader,    // a running device that reports no kind (kind 0) is not updated
};

// Checks the named kind against the device; where it fits and the device reports no
// kind of its own (a loader that does not tell it), *device becomes one of that kind.
KindChoice ApplyKindChoice(std::optional<int> kind, std::unique_ptr<CDevice>* device);

}  // namespace tavix
