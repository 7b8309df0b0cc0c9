// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ts_switch_commands.h"

#include <array>

#include "cable/cable_link.h"
#include "cable/command_frame.h"
#include "cable/tuning_options.h"
#include "core/tavix_app.h"
#include "core/ui.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

constexpr std::uint8_t kOn = 0xAA;
constexpr std::uint8_t kOff = 0x55;
constexpr std::uint8_t kNotSet = 0xFF;
constexpr int kRestartWaitMs = 4000;

}  // namespace

std::optional<bool> QueryTsFunction(const CPortInfo& port) {
  CWaitCursorScope wait;
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  COpenLink open(link);
  if (!open) return std::nullopt;
  if (!link.SendFrame(ReadFunctionParametersFrame())) {
    // Closes the port first, so that it is not held while the message is shown.
    open.Close();
    TheApp().MessageBoxId(text_ids::kTsQuerySendFailed);
    return std::nullopt;
  }
  std::array<std::uint8_t, tuning::kReplyBufferSize> reply{};
  if (link.ReceiveFrame(reply) <= 0) {
    open.Close();
    TheApp().MessageBoxId(text_ids::kTsQueryReceiveFailed);
    return std::nullopt;
  }
  const std::uint8_t state = reply[tuning::kTeleService];
  if (state == kOn) return true;
  // kNotSet counts as off. Any other value gives none, such as the 0 the buffer holds where the
  // reply wrote nothing.
  if (state == kOff || state == kNotSet) return false;
  return std::nullopt;
}

bool SwitchTsFunction(const CPortInfo& port, int kind, bool tsOn, const std::function<void(int ms)>& pause) {
  const std::uint8_t wanted = tsOn ? kOff : kOn;
  bool state = tsOn;
  {
    CWaitCursorScope wait;
    CCableLink link;
    if (!link.Attach(port)) return state;
    COpenLink open(link);
    if (!open) return state;
    if (!link.SendFrame(TeleServiceSwitchFrame(wanted))) return state;
    const int receives = TuningWriteReceives(kind);
    std::array<std::uint8_t, tuning::kReplyBufferSize> reply{};
    bool answered = false;
    for (int i = 0; i < receives && !answered; ++i) answered = link.ReceiveFrame(reply) > 0;
    if (!answered) return state;
    if (reply[tuning::kTeleService] == wanted) state = !tsOn;
    // The cable takes the new state at its restart.
    if (!link.SendFrame(RestartFrame())) {
      TheApp().MessageBoxId(text_ids::kTsQuerySendFailed);
      std::array<std::uint8_t, tuning::kReplyBufferSize> answer{};
      if (link.ReceiveFrame(answer) <= 0) TheApp().MessageBoxId(text_ids::kTsQueryReceiveFailed);
    }
  }
  if (pause) pause(kRestartWaitMs);
  return state;
}

}  // namespace tavix
