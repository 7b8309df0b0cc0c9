// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a firmware update or one of its burns ended: where it stopped and why, so that
// each front end can say so in its own words. The device-facing messages of the
// update itself stay where they are; this is the detail a caller adds.
#include <cstdint>
#include <optional>

namespace tavix {

// The step an update had reached when it stopped.
enum class UpdateStep {
  kDone,             // nothing stopped it
  kNoFirmware,       // no usable firmware file was offered for the device
  kNotACableUpdate,  // the kind has no firmware update (the unknown device)
  kPreparation,      // the LAN adapter's preparation datagram could not be sent
  kNoChannel,        // no channel exists for the device's port
  kBootLoader,       // the device could not be brought into its boot loader
  kStub,             // the stub or the RAM loader did not reach the device's memory
  kReopen,           // the line did not come back after the RAM loader started
  kSection,          // a section was not begun
  kBlock,            // a block of the image was not taken
};

enum class UpdateCause {
  kNone,
  kNoAnswer,       // the device stayed silent or answered something else
  kRefused,        // the device only ever refused the frame
  kImageUnusable,  // the image does not hold what this kind and mode need
  kPortGone,       // the port went away (unplugged, hung up): nothing could answer
};

struct UpdateOutcome {
  UpdateStep step = UpdateStep::kDone;
  UpdateCause cause = UpdateCause::kNone;
  // The device address of the frame that failed, where one did.
  std::optional<std::uint32_t> address;
  // The socket error (10000 and up) that stopped the preparation.
  int socketError = 0;

  bool Succeeded() const { return step == UpdateStep::kDone; }
  static UpdateOutcome Failed(UpdateStep step, UpdateCause cause = UpdateCause::kNone,
                              std::optional<std::uint32_t> address = std::nullopt) {
    return UpdateOutcome{step, cause, address, 0};
  }
};

}  // namespace tavix
