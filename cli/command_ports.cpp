// ports: the COM table.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"

namespace tavix::cli {

int RunPorts(const CliContext& context) {
  const auto table = TheApp().SerialPorts();
  if (context.options.json) {
    CJsonWriter json;
    json.BeginArray();
    for (const auto& [index, path] : table->Entries()) {
      // The table counts from 0 and the names from 1, so index 2 is COM3. The path stays unescaped
      // here, unlike in the terminal list.
      json.BeginObject().Member("port", "COM" + std::to_string(index + 1)).Member("path", path).EndObject();
    }
    json.EndArray();
    PrintResult(json.Text());
    return kExitSuccess;
  }
  std::string text;
  for (const auto& [index, path] : table->Entries()) {
    text += "COM" + std::to_string(index + 1) + "\t" + TerminalText(path) + "\n";
  }
  // With no ports the terminal gets no output and JSON an empty array; both end with success.
  if (!text.empty()) PrintResult(text);
  return kExitSuccess;
}

}  // namespace tavix::cli
