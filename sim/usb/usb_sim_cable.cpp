// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/usb/usb_sim_cable.h"

namespace tavix::sim {

namespace {

CableConfig OnUsb(CableConfig config) {
  config.onUsb = true;
  return config;
}

}  // namespace

CUsbSimCable::CUsbSimCable(CableConfig config) : cable_(OnUsb(std::move(config))) {}

CUsbSimCable::~CUsbSimCable() { Stop(); }

bool CUsbSimCable::Start(std::string* error) {
  if (!cable_.Start(error)) return false;
  if (!pipes_.Open(cable_.DevicePath(), error) || !testbed_.Start(server_, error)) {
    Stop();
    return false;
  }
  return true;
}

void CUsbSimCable::Stop() {
  testbed_.Stop();
  pipes_.Close();
  cable_.Stop();
}

void CUsbSimCable::Unplug() {
  // Open URBs get their final status before the device entry disappears.
  server_.Unplug();
  testbed_.RemoveDevice();
}

}  // namespace tavix::sim
