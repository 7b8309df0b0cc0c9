// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated cable on USB: one of the simulator's cable models (any kind, with its
// loaders and faults), reached through the USB cable's pipes in a umockdev test bed.
//
//   tavix::sim::CableConfig config;  config.kind = 2;  config.version = 0x105;
//   tavix::sim::CUsbSimCable cable(config);
//   cable.Start(&error);              // the bed, the device 0403:ECA8, the server
//   cable.Root();                     // UMOCKDEV_DIR of the programs that use it
//   cable.Cable();                    // the cable model: Flash(), Faults(), ...
//   cable.Server().Stats();           // claims, resets, packets
//   cable.Unplug();                   // pulled out while open
#include <memory>
#include <string>

#include "sim/sim_cable.h"
#include "sim/usb/pty_usb_pipes.h"
#include "sim/usb/urb_server.h"
#include "sim/usb/usb_testbed.h"

namespace tavix::sim {

class CUsbSimCable {
 public:
  explicit CUsbSimCable(CableConfig config);
  ~CUsbSimCable();
  CUsbSimCable(const CUsbSimCable&) = delete;
  CUsbSimCable& operator=(const CUsbSimCable&) = delete;

  bool Start(std::string* error);
  void Stop();

  const std::string& Root() const { return testbed_.Root(); }
  CSimCable& Cable() { return cable_; }
  CUrbServer& Server() { return server_; }
  // Pulled out: open transfers end, later requests fail, the device leaves the bus.
  void Unplug();

 private:
  CSimCable cable_;
  CPtyUsbPipes pipes_;
  CUrbServer server_{pipes_};
  CUsbTestbed testbed_;
};

}  // namespace tavix::sim
