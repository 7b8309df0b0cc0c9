// SPDX-License-Identifier: GPL-3.0-or-later
// ports: the COM table, each port with its state.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "session/port_states.h"

namespace tavix::cli {

int RunPorts(const CliContext& context) {
  const std::vector<ComPortState> ports = SurveyComPorts();
  if (context.options.json) {
    CJsonWriter json;
    json.BeginArray();
    for (const ComPortState& p : ports) {
      json.BeginObject()
          .Member("port", "COM" + std::to_string(p.comIndex + 1))
          .Member("path", p.path)
          .Member("state", PortStateKey(p.status.state));
      if (p.status.pid > 0) json.Member("pid", static_cast<std::int64_t>(p.status.pid));
      if (!p.status.program.empty()) json.Member("program", p.status.program);
      json.EndObject();
    }
    json.EndArray();
    PrintResult(json.Text());
    return kExitSuccess;
  }
  std::string text;
  for (const ComPortState& p : ports) {
    text += "COM" + std::to_string(p.comIndex + 1) + "\t" + TerminalText(p.path) + "\t" +
            TerminalText(PortStatusText(p.status)) + "\n";
  }
  if (!text.empty()) PrintResult(text);
  return kExitSuccess;
}

}  // namespace tavix::cli
