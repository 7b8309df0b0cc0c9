// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/firmware_mode.h"

#include "sim/command_exchange.h"
#include "sim/command_handler.h"
#include "sim/frame_codec.h"
#include "sim/parameter_areas.h"

namespace tavix::sim {

void CFirmwareMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  // Only an STX starts an exchange; anything else between exchanges is line noise.
  if (byte != kStx) return;
  std::vector<std::uint8_t> frame;
  if (ReceiveRequest(core, &frame) != RequestResult::Received) return;
  const bool areaSave = IsParameterAreaSave(frame);
  CommandOutcome outcome =
      areaSave && core.Faults().TakeForgetAreaSave()
          ? ForgottenAreaSave(frame)
          : core.WithState([&](DeviceState& state) { return HandleCommand(frame, core.Identity(), state); });
  core.Trace(outcome.summary);
  if (outcome.hasReply && areaSave && core.Faults().TakeDropAreaSaveReply()) {
    core.Trace("area save reply dropped (fault)");
    outcome.hasReply = false;
  }
  if (outcome.hasReply) {
    int repeats = core.WithState([](DeviceState& state) { return state.replyRepeats; });
    while (SendReply(core, outcome.reply, outcome.lateBy, outcome.heldFor) == ReplyResult::Refused &&
           repeats-- > 0) {
      core.Trace("refused reply sent again");
    }
  }
  if (outcome.action == DeviceAction::RestartIntoLoader) core.RequestMode(DeviceModeId::BootLoader);
}

}  // namespace tavix::sim
