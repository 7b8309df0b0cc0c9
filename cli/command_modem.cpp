// SPDX-License-Identifier: GPL-3.0-or-later
// modem info|signal|operator|smsc|networks: the GSM/ISDN/SMS page's modem queries from a
// terminal. The core asks the modem and shows the program's own messages (on stderr
// here); this adds the exit code, the one failure line and the JSON result. What the
// modem says is outside text and reaches the terminal escaped.
#include "cable/kind_profiles.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/service_device.h"
#include "cli/terminal_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/modem_commands.h"
#include "session/modem_queries.h"

namespace tavix::cli {
namespace {

bool HasModem(int kind) { return ProfileOf(kind).modem; }

// Returns 0 only with a device in found that carries a modem. Otherwise the failure has already
// been reported and the value is the exit code, so callers pass it on without a message of their
// own and must not use found.
int FindModemDevice(const CliContext& context, ServiceDevice* found) {
  if (int failed = FindServiceDevice(context, found)) return failed;
  if (!HasModem(found->device->GetKind())) {
    return FailServiceCommand(context, kExitFailed, found->Say(text_ids::kNoModemOnDevice));
  }
  return kExitSuccess;
}

// Gives exit code 3, which tells a script that the port did not open, apart from the 1 that
// NoAnswer gives for a modem that stayed silent.
int NotOpened(const CliContext& context, const ServiceDevice& found) {
  return FailServiceCommand(context, kExitNothing,
                            FormatText(LoadText(text_ids::kNoDeviceAnswers), found.resolved.comName.c_str(),
                                       found.resolved.path.c_str()));
}

// The command goes into the message as it was named by the caller, so each query has to pass the
// one it really sent.
int NoAnswer(const CliContext& context, const ServiceDevice& found, const char* command) {
  return FailServiceCommand(context, kExitFailed,
                            FormatText(LoadText(text_ids::kModemDidNotAnswer), found.device->GetKindName().c_str(),
                                       found.resolved.comName.c_str(), found.resolved.path.c_str(), command));
}

// The query's failure reported, or 0 when it was done.
int Outcome(const CliContext& context, const ServiceDevice& found, ModemQuery status, const char* command) {
  // Without a default the compiler can warn when ModemQuery gains a value. A status not handled
  // here leaves the switch and is reported as a port that did not open.
  switch (status) {
    case ModemQuery::kDone: return kExitSuccess;
    case ModemQuery::kNoAnswer: return NoAnswer(context, found, command);
    case ModemQuery::kNotOpened: break;
  }
  return NotOpened(context, found);
}

// One modem type in its three forms: the number the core uses, the fixed word for JSON, which does
// not change with the language, and the id of the text for the terminal.
struct ModemTypeName {
  int type;
  const char* key;
  int textId;
};
// The entry for no modem has to stay first, because TypeName falls back to index 0.
constexpr ModemTypeName kModemTypes[] = {{kModemNone, "none", text_ids::kModemTypeNone},
                                         {kModemAnalog, "analog", text_ids::kModemTypeAnalog},
                                         {kModemIsdn, "isdn", text_ids::kModemTypeIsdn},
                                         {kModemGsm, "gsm", text_ids::kModemTypeGsm}};

// A type that is not in the table comes back as the entry for no modem, so its own number is lost
// and the JSON shows that entry's number too. The reference stays valid, as the table lives as
// long as the program.
const ModemTypeName& TypeName(int type) {
  for (const ModemTypeName& name : kModemTypes) {
    if (name.type == type) return name;
  }
  return kModemTypes[0];
}

// The answer of a query with a single text. It is escaped for the terminal only; JSON gets it as
// the modem gave it, under key, and the quoting is left to the writer.
void PrintOne(const CliContext& context, const char* key, const std::string& text) {
  if (!context.options.json) {
    PrintResult(TerminalText(text) + "\n");
    return;
  }
  CJsonWriter json;
  json.BeginObject().Member(key, text).EndObject();
  PrintResult(json.Text());
}

// A modem that does not answer keeps the command waiting for a minute: the user is told
// what is asked before each AT command.
void SayAsking(const CliContext& context, const char* command) {
  Note(context, FormatText(LoadText(text_ids::kModemAsking), command));
}

// The modem's type, or the failure reported: no answer (1) or a port that does not open.
int AskModemType(const CliContext& context, const ServiceDevice& found, int* type) {
  SayAsking(context, modem_command::kIdentify);
  const SModemTypeQuery query = QueryModemType(found.device->Record().port);
  if (int failed = Outcome(context, found, query.status, modem_command::kIdentify)) return failed;
  *type = query.type;
  return kExitSuccess;
}

// The queries of a GSM modem: refused (2) for a device whose modem is another or none.
int FindGsmModem(const CliContext& context, ServiceDevice* found, const char* command) {
  if (int failed = FindModemDevice(context, found)) return failed;
  int type = kModemNone;
  if (int failed = AskModemType(context, *found, &type)) return failed;
  if (type != kModemGsm) {
    return FailServiceCommand(context, kExitUsage,
                              FormatText(LoadText(text_ids::kModemNotGsm), found->device->GetKindName().c_str(),
                                         found->resolved.comName.c_str(), found->resolved.path.c_str(),
                                         LoadText(TypeName(type).textId).c_str(), context.options.commandName.c_str()));
  }
  SayAsking(context, command);
  return kExitSuccess;
}

}  // namespace

int RunModemInfo(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindModemDevice(context, &found)) return failed;
  int type = kModemNone;
  if (int failed = AskModemType(context, found, &type)) return failed;
  const ModemTypeName& name = TypeName(type);
  if (!context.options.json) {
    PrintResult(LoadText(name.textId) + "\n");
    return kExitSuccess;
  }
  CJsonWriter json;
  json.BeginObject().Member("modemType", std::int64_t{name.type}).Member("modem", name.key).EndObject();
  PrintResult(json.Text());
  return kExitSuccess;
}

int RunModemSignal(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindGsmModem(context, &found, modem_command::kSignal)) return failed;
  const SSignalQuery signal = QuerySignal(found.device->Record().port);
  if (int failed = Outcome(context, found, signal.status, modem_command::kSignal)) return failed;
  if (!context.options.json) {
    PrintResult(signal.text + "\n");
    return kExitSuccess;
  }
  CJsonWriter json;
  json.BeginObject()
      .Member("rssi", std::int64_t{signal.values.rssi})
      .Member("ber", std::int64_t{signal.values.ber})
      .Member("registration", std::int64_t{signal.values.stat})
      .Member("text", signal.text)
      .EndObject();
  PrintResult(json.Text());
  return kExitSuccess;
}

int RunModemOperator(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindGsmModem(context, &found, modem_command::kOperator)) return failed;
  const SOperatorQuery query = QueryOperator(found.device->Record().port);
  if (int failed = Outcome(context, found, query.status, modem_command::kOperator)) return failed;
  PrintOne(context, "operator", query.text);
  return kExitSuccess;
}

int RunModemSmsc(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindGsmModem(context, &found, modem_command::kSmsCentre)) return failed;
  const SSmsCentreQuery query = ReadSmsCentre(found.device->Record().port);
  if (int failed = Outcome(context, found, query.status, modem_command::kSmsCentre)) return failed;
  PrintOne(context, "number", query.number);
  return kExitSuccess;
}

int RunModemNetworks(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindGsmModem(context, &found, modem_command::kNetworks)) return failed;
  const SNetworkQuery query = QueryNetworks(found.device->Record().port);
  if (int failed = Outcome(context, found, query.status, modem_command::kNetworks)) return failed;
  if (!context.options.json) {
    std::string text;
    for (const SGsmNetwork& network : query.networks) {
      text += FormatText(std::string("%08lld  %s (%s)\n"), network.number, TerminalText(network.longName),
                         TerminalText(network.shortName));
    }
    if (!text.empty()) PrintResult(text);
    return kExitSuccess;
  }
  CJsonWriter json;
  json.BeginArray();
  for (const SGsmNetwork& network : query.networks) {
    json.BeginObject()
        .Member("code", static_cast<std::int64_t>(network.number))
        .Member("longName", network.longName)
        .Member("shortName", network.shortName)
        .Member("status", std::int64_t{network.status})
        .EndObject();
  }
  json.EndArray();
  PrintResult(json.Text());
  return kExitSuccess;
}

}  // namespace tavix::cli
