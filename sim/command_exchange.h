// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cable's side of the command protocol's handshakes: taking a command frame after
// the program's STX, and offering a reply frame with an STX of its own.
#include <cstdint>
#include <vector>

#include "sim/device_core.h"

namespace tavix::sim {

enum class RequestResult { Received, Refused, BadBlockCheck, Broken, Stopped };
enum class ReplyResult { Acknowledged, Refused, Unanswered, Dropped, Stopped };

// Call after an STX arrived: answers it, collects the frame, checks its block check
// and acknowledges it. `frame` receives the frame content (doubled DLEs made single).
RequestResult ReceiveRequest(CDeviceCore& core, std::vector<std::uint8_t>* frame);

// Sends one reply frame, honouring the drop, delay and block-check faults. A late reply
// waits `lateBy` more and then waits up to `heldFor` (when longer than the usual wait)
// for the program to take its STX.
ReplyResult SendReply(CDeviceCore& core, const std::vector<std::uint8_t>& frame,
                      std::chrono::milliseconds lateBy = std::chrono::milliseconds(0),
                      std::chrono::milliseconds heldFor = std::chrono::milliseconds(0));

// Waits `delay`, returning early (false) when the cable is being stopped.
bool PauseUnlessStopped(CDeviceCore& core, std::chrono::milliseconds delay);

}  // namespace tavix::sim
