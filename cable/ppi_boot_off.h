// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PPI boot off on a serial port: wakes a cable that started in its PPI mode at the
// PPI line settings, probes it at the command protocol's, and as a last resort resets
// it with a pattern of the modem control lines.
#include <functional>

#include "transport/channel.h"
#include "transport/serial_line.h"

namespace tavix {

enum class PpiBootOffResult {
  kResetTriggered,  // a probe was answered with DLE: "Reset ausgelöst"
  kResetDone,       // the cable restarted after the line pattern and greeted: "Reset ausgeführt"
  kNoAnswer,        // nothing of the above (also when the port did not open)
};

struct SPpiBootOffReport {
  PpiBootOffResult result = PpiBootOffResult::kNoAnswer;
  int naks = 0;  // probes answered with '!' ("NAK")
};

// Runs the serial variant on the line. What it found is for the caller to show: one
// "NAK" per NAK, then "Reset ausgelöst" or "Reset ausgeführt" by the result.
SPpiBootOffReport RunSerialPpiBootOff(ISerialLine& line);

enum class UsbPpiBootOffResult { kNotOpened, kSucceeded, kFailed };

// The USB variant on the cable driver's channel: three '*', then a reopened channel
// gets an STX; any answer but DLE counts as success (for message 134), a DLE, silence
// or a failed reopening as failure (135). A channel that does not open at first is
// kNotOpened, which has no message. pause waits the given milliseconds.
UsbPpiBootOffResult RunUsbPpiBootOff(CChannel& channel, const std::function<void(int ms)>& pause);

}  // namespace tavix
