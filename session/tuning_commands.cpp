// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/tuning_commands.h"

#include <array>

#include "cable/cable_link.h"
#include "cable/command_frame.h"
#include "cable/device.h"
#include "cable/link_protocol.h"
#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/factory_defaults_write.h"

namespace tavix {
namespace {

constexpr int kOpeningTries = 3;
constexpr int kResetTries = 3;
constexpr int kResetLeadMs = 200;
constexpr int kSignOfLifeSeconds = 1;
constexpr int kSignOfLifeTries = 30;
constexpr int kStartReplyTimeoutMs = 5000;

// Shows the text and hands the outcome back, so that a failing step can report and return in one
// statement.
TuningWriteOutcome Diagnose(const char* text, TuningWriteOutcome outcome) {
  TheApp().MessageBox(text);
  return outcome;
}

}  // namespace

std::optional<SErrorReportLines> LoadErrorList(const CDevice* device) {
  CWaitCursorScope wait;
  if (!device) {
    TheApp().MessageBox(fixed::kErrorReportNoDevice);
    return std::nullopt;
  }
  CCableLink link;
  if (!link.Attach(device->Record().port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  std::array<std::uint8_t, error_report::kReplyBufferSize> reply{};
  const int stored = ReadErrorReport(link, reply);
  if (stored <= 0) return std::nullopt;
  // The stored count limits decoding to the bytes received; the rest of the buffer is only zeros.
  return DecodeErrorReport(reply, static_cast<std::size_t>(stored), ErrorReportView::kTuning, CurrentLanguageOffset());
}

std::optional<STuningValues> GetTuningParameters(const CDevice* device) {
  CWaitCursorScope wait;
  if (!device) {
    TheApp().MessageBox(fixed::kTuningNoDeviceParameters);
    return std::nullopt;
  }
  CCableLink link;
  if (!link.Attach(device->Record().port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  std::array<std::uint8_t, tuning::kReplyBufferSize> reply{};
  if (ReadFunctionParameters(link, reply) <= 0) return std::nullopt;
  return TuningValuesOf(reply);
}

// The error list comes first and decides whether the options are read at all: without it, values
// stays empty and controls keeps its defaults.
STuningStart OpenTuning(const CDevice* device) {
  STuningStart start;
  // Ends at the first success, so a list read on the second try costs two exchanges, not three.
  for (int i = 0; i < kOpeningTries && !start.errors; ++i) start.errors = LoadErrorList(device);
  if (!start.errors) {
    TheApp().MessageBoxId(text_ids::kErrorReportUnreadable);
    return start;
  }
  for (int i = 0; i < kOpeningTries && !start.values; ++i) start.values = GetTuningParameters(device);
  if (!start.values) TheApp().MessageBoxId(text_ids::kTuningUnreadable);
  // Depends on the device's kind alone, so it is also set when the options could not be read.
  if (device) start.controls = TuningControlsOf(device->GetKind());
  return start;
}

TuningWriteOutcome WriteTuningParameters(const CDevice* device, const STuningValues& values) {
  if (!device) return TuningWriteOutcome::kNotOpened;
  CWaitCursorScope wait;
  CCableLink link;
  if (!link.Attach(device->Record().port)) return TuningWriteOutcome::kNotOpened;
  COpenLink open(link);
  if (!open) return TuningWriteOutcome::kNotOpened;
  if (!link.SendFrame(ReadFunctionParametersFrame())) {
    return Diagnose(fixed::kTuningSendQueryFailed, TuningWriteOutcome::kQueryFailed);
  }
  std::array<std::uint8_t, tuning::kReplyBufferSize> reply{};
  if (link.ReceiveFrame(reply) <= 0) return Diagnose(fixed::kTuningReceiveQueryFailed, TuningWriteOutcome::kQueryFailed);
  const int kind = device->GetKind();
  if (!link.SendFrame(FunctionParametersWriteFrame(reply, values, kind))) {
    return Diagnose(fixed::kTuningSendWriteFailed, TuningWriteOutcome::kWriteFailed);
  }
  const int receives = TuningWriteReceives(kind);
  bool answered = false;
  std::array<std::uint8_t, tuning::kReplyBufferSize> answer{};
  for (int i = 0; i < receives && !answered; ++i) answered = link.ReceiveFrame(answer) > 0;
  if (!answered) return Diagnose(fixed::kTuningReceiveWriteFailed, TuningWriteOutcome::kWriteFailed);
  // The cable takes the new options at its restart.
  link.SendFrame(RestartFrame());
  return TuningWriteOutcome::kWritten;
}

bool SendCableReset(const CDevice* device) {
  CWaitCursorScope wait;
  if (!device) {
    TheApp().MessageBox(fixed::kTuningNoDeviceReset);
    return false;
  }
  CCableLink link;
  if (!link.Attach(device->Record().port)) return false;
  COpenLink open(link);
  if (!open) return false;
  // Gives the link 200 ms after opening before the first restart try.
  link.Pause(kResetLeadMs);
  bool restarted = false;
  // Tries again only after a failure, so a restart that went out is not sent twice.
  for (int i = 0; i < kResetTries && !restarted; ++i) restarted = link.Restart();
  return restarted;
}

WrenOffOutcome SwitchWrenModeOff(const CDevice* device) {
  // Lives outside the block so that the link is closed before the final message. Each failure
  // inside returns, so a value is always present when it is read below.
  std::optional<bool> started;
  {
    CWaitCursorScope wait;
    if (!device) {
      TheApp().MessageBox(fixed::kTuningNoDeviceWren);
      return WrenOffOutcome::kNoDevice;
    }
    CCableLink link;
    if (!link.Attach(device->Record().port)) return WrenOffOutcome::kNotOpened;
    COpenLink open(link);
    if (!open) return WrenOffOutcome::kNotOpened;
    // Thirty tries of one second each make up the wait of up to 30 s.
    if (!link.WaitForAnyByte(kSignOfLifeSeconds, kSignOfLifeTries)) return WrenOffOutcome::kNoSignOfLife;
    // The order matters: the loader must be held before the defaults are written, and the firmware
    // is started only after the write succeeded. A failure on the way returns without sending the
    // start command.
    if (!link.SendBootRequest()) return WrenOffOutcome::kNotHeld;
    if (!WriteFactoryDefaults(link)) return WrenOffOutcome::kWriteFailed;
    started = link.LoaderTransact(link::kLoaderStart, 0, nullptr, kStartReplyTimeoutMs);
  }
  // Both results come after a completed write; they differ only in whether the start command
  // succeeded.
  TheApp().MessageBox(*started ? fixed::kFactoryConfigurationOk : fixed::kFactoryConfigurationNotOk);
  return *started ? WrenOffOutcome::kStarted : WrenOffOutcome::kNotStarted;
}

}  // namespace tavix
