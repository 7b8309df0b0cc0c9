// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device side of the USB cable's two bulk pipes, as the URB server sees it: the
// payload of the next IN packet (the server adds the two status bytes) and the bytes
// of each OUT transfer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::sim {

class IUsbPipes {
 public:
  virtual ~IUsbPipes() = default;
  // Appends at most `room` payload bytes of the next IN packet; false when the cable
  // has nothing to send now.
  virtual bool TakeInPayload(std::vector<std::uint8_t>* payload, std::size_t room) = 0;
  // The bytes of one OUT transfer.
  virtual void PutOut(const std::uint8_t* data, std::size_t length) = 0;
};

}  // namespace tavix::sim
