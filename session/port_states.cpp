// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/port_states.h"

#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "transport/channel.h"

namespace tavix {

// Refreshes the serial port table, pairs each of its entries with a state, and turns such a state
// into text for the user. The refresh has to precede the reading of the entries, or a port plugged
// in later would be absent from the list. The same survey object answers for every path.
std::vector<ComPortState> SurveyComPorts() {
  const PortEnvironment environment = DefaultPortEnvironment();
  environment.RefreshSerialPorts();
  const CPortSurvey survey = CPortSurvey::Take(environment.places);
  std::vector<ComPortState> states;
  for (const auto& [index, path] : TheApp().SerialPorts()->Entries()) {
    states.push_back({index, path, survey.StatusOf(path)});
  }
  return states;
}

std::string PortStatusText(const PortStatus& status) {
  switch (status.state) {
    case PortState::kFree: return LoadText(text_ids::kPortStateFree);
    case PortState::kInUse:
      // A user without a known program name still gets a complete sentence: the format receives
      // "?" in its place.
      return FormatText(LoadText(text_ids::kPortStateInUse), status.pid, status.program.empty() ? "?" : status.program.c_str());
    case PortState::kConsole: return LoadText(text_ids::kPortStateConsole);
    case PortState::kLocked: return FormatText(LoadText(text_ids::kPortStateLocked), status.pid);
    case PortState::kIgnored: return LoadText(text_ids::kPortStateIgnored);
    case PortState::kNoDevice: return LoadText(text_ids::kPortStateNoDevice);
  }
  return {};
}

}  // namespace tavix
