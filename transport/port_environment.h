// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a channel needs to know of the program around it, given to it when it is made:
// where a COM number leads and which port another program holds. The transports
// never reach for the program's settings themselves.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "transport/port_survey.h"

namespace tavix {

struct PortEnvironment {
  // The device path behind a 0-based COM index; empty when the number leads nowhere.
  std::function<std::string(int comIndex)> serialDevicePath;
  // The 0-based COM index of the port another program holds, which is never opened;
  // -1 for none.
  std::function<int()> guardedComIndex;
  // True while another program holds the USB cable, which is then never opened.
  std::function<bool()> usbCableHeld;
  // Looks for serial devices again (one plugged in since the last look); a search
  // calls it before it lists its candidates.
  std::function<void()> refreshSerialPorts;
  // Where the console list, the lock files and udev's marks are read.
  PortPlaces places = PortPlaces::FromEnvironment();
  // A survey just taken for many ports at once (a search), which the opens of its
  // candidates use instead of each taking its own until `surveyUntil`.
  std::shared_ptr<const CPortSurvey> recentSurvey;
  std::chrono::steady_clock::time_point surveyUntil{};

  std::string DevicePath(int comIndex) const { return serialDevicePath ? serialDevicePath(comIndex) : std::string(); }
  int GuardedComIndex() const { return guardedComIndex ? guardedComIndex() : -1; }
  bool UsbCableHeld() const { return usbCableHeld ? usbCableHeld() : false; }
  void RefreshSerialPorts() const {
    if (refreshSerialPorts) refreshSerialPorts();
  }
  // The survey an open goes by: the recent one while it is fresh, else a new one.
  std::shared_ptr<const CPortSurvey> Survey() const {
    if (recentSurvey && std::chrono::steady_clock::now() < surveyUntil) return recentSurvey;
    return std::make_shared<const CPortSurvey>(CPortSurvey::Take(places));
  }
};

// The environment of the channels CreateChannel makes; the program installs its own
// at start-up. Until then no COM number leads anywhere.
void SetDefaultPortEnvironment(PortEnvironment environment);
PortEnvironment DefaultPortEnvironment();

}  // namespace tavix
