// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ppi_boot_off_command.h"

#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"

namespace tavix {

// Runs PPI boot off on a serial line or on a USB cable's channel and then tells the user the
// outcome in message boxes. Each Run function hands the procedure's result to its Show function
// and returns it unchanged, so the caller gets the result as well as the messages. No state is
// kept between calls, and a Show function works just as well with a result obtained elsewhere.
void ShowPpiBootOffReport(const SPpiBootOffReport& report) {
  // Every NAK came from a probe before the one that ended the procedure.
  for (int i = 0; i < report.naks; ++i) TheApp().MessageBox(fixed::kPpiNak);
  switch (report.result) {
    case PpiBootOffResult::kResetTriggered: TheApp().MessageBox(fixed::kPpiResetTriggered); break;
    case PpiBootOffResult::kResetDone: TheApp().MessageBox(fixed::kPpiResetDone); break;
    case PpiBootOffResult::kNoAnswer: break;
  }
}

void ShowUsbPpiBootOffResult(UsbPpiBootOffResult result) {
  switch (result) {
    case UsbPpiBootOffResult::kSucceeded: TheApp().MessageBoxId(text_ids::kPpiUsbDone); break;
    case UsbPpiBootOffResult::kFailed: TheApp().MessageBoxId(text_ids::kPpiUsbNotDone); break;
    case UsbPpiBootOffResult::kNotOpened: break;
  }
}

SPpiBootOffReport RunSerialPpiBootOffCommand(ISerialLine& line) {
  const SPpiBootOffReport report = RunSerialPpiBootOff(line);
  ShowPpiBootOffReport(report);
  return report;
}

UsbPpiBootOffResult RunUsbPpiBootOffCommand(CChannel& channel, const std::function<void(int ms)>& pause) {
  const UsbPpiBootOffResult result = RunUsbPpiBootOff(channel, pause);
  ShowUsbPpiBootOffResult(result);
  return result;
}

}  // namespace tavix
