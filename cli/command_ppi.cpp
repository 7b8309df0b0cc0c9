// SPDX-License-Identifier: GPL-3.0-or-later
// ppi-boot-off: brings a cable out of its PPI start-up mode, on a serial port or over
// the USB cable driver.
#include <cctype>
#include <chrono>
#include <thread>

#include "cable/ppi_boot_off.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/port_argument.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/ppi_boot_off_command.h"

namespace tavix::cli {
namespace {

// The length is checked first, so the three indexes are in range and "USB1" is not taken for the
// driver. The casts are needed because toupper is undefined for negative char values.
bool IsUsb(const std::string& text) {
  return text.size() == 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'U' &&
         std::toupper(static_cast<unsigned char>(text[1])) == 'S' &&
         std::toupper(static_cast<unsigned char>(text[2])) == 'B';
}

// Fixed words for the JSON "outcome", independent of the language of the texts.
const char* OutcomeName(PpiBootOffResult result) {
  switch (result) {
    case PpiBootOffResult::kResetTriggered: return "reset-triggered";
    case PpiBootOffResult::kResetDone: return "reset-done";
    case PpiBootOffResult::kNoAnswer: break;
  }
  return "no-answer";
}

// Over USB the program's message (134 or 135) tells the outcome.
int RunUsbVariant(const CliContext& context) {
  CPortInfo usb;
  usb.portKind = kPortUsb;
  std::unique_ptr<CChannel> channel = CreateChannel(usb);
  if (!channel) return Fail(context, kExitFailed, LoadText(text_ids::kPpiUsbMissing));
  UsbPpiBootOffResult result = UsbPpiBootOffResult::kNotOpened;
  {
    CWaitCursorScope wait;
    result = RunUsbPpiBootOff(*channel, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  }
  ShowUsbPpiBootOffResult(result);
  if (result == UsbPpiBootOffResult::kNotOpened) {
    return Fail(context, kExitNothing, FormatText(LoadText(text_ids::kPpiNoAnswer), "USB", "USB"));
  }
  const bool ok = result == UsbPpiBootOffResult::kSucceeded;
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("result", ok ? "ok" : "failed").EndObject();
    PrintResult(json.Text());
  }
  return ok ? kExitSuccess : kExitFailed;
}

}  // namespace

int RunPpiBootOff(const CliContext& context) {
  const std::string& port = *context.options.port;
  if (IsUsb(port)) return RunUsbVariant(context);
  if (IsLanPortText(port)) return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kPpiPortBad), port.c_str()));
  ResolvedPort resolved;
  PortProblem problem;
  if (!ResolvePort(port, &resolved, &problem) || !CheckPortOpens(resolved, &problem)) {
    return Fail(context, problem.exitCode, problem.message);
  }
  SPpiBootOffReport report;
  {
    CWaitCursorScope wait;
    if (std::unique_ptr<ISerialLine> line = CreateSerialLine(resolved.port)) report = RunSerialPpiBootOff(*line);
  }
  ShowPpiBootOffReport(report);
  const bool answered = report.result != PpiBootOffResult::kNoAnswer;
  const std::string failure =
      answered ? std::string()
               : FormatText(LoadText(text_ids::kPpiNoAnswer), resolved.comName.c_str(), resolved.path.c_str());
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("result", answered ? "ok" : "failed").Member("outcome", OutcomeName(report.result));
    if (!answered) json.Member("error", FailureDetail(failure));
    json.EndObject();
    PrintResult(json.Text());
  }
  return answered ? kExitSuccess : Fail(context, kExitFailed, failure);
}

}  // namespace tavix::cli
