// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/modem_queries.h"

#include <optional>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "param/modem_commands.h"

namespace tavix {
namespace {

// Runs ask on a link open to the port, with the wait cursor; false when it did not open.
template <typename Ask>
bool OnOpenLink(const CPortInfo& port, Ask ask) {
  CWaitCursorScope wait;
  CCableLink link;
  if (!link.Attach(port)) return false;
  // Declared after link and so destroyed before it, while the link it was given still exists.
  COpenLink open(link);
  if (!open) return false;
  ask(link);
  return true;
}

}  // namespace

int IdentifyModem(const CPortInfo& port) {
  int type = kModemNone;
  // The return value is dropped: type stays kModemNone when the port did not open, and the caller
  // cannot tell the two cases apart.
  OnOpenLink(port, [&](CCableLink& link) { type = IdentifyModemOn(link); });
  return type;
}

SModemTypeQuery QueryModemType(const CPortInfo& port) {
  SModemTypeQuery result;
  std::optional<std::string> answer;
  if (!OnOpenLink(port, [&](CCableLink& link) { answer = AskModemPastNoise(link, modem_command::kIdentify); })) {
    return result;
  }
  result.status = answer ? ModemQuery::kDone : ModemQuery::kNoAnswer;
  if (answer) result.type = ModemTypeOfAnswer(*answer);
  return result;
}

SSignalQuery QuerySignal(const CPortInfo& port) {
  SSignalQuery result;
  std::optional<SSignalValues> values;
  if (!OnOpenLink(port, [&](CCableLink& link) { values = QuerySignalOn(link); })) return result;
  if (!values) {
    result.status = ModemQuery::kNoAnswer;
    TheApp().MessageBoxId(text_ids::kSignalUnreadable);
    return result;
  }
  result.status = ModemQuery::kDone;
  result.values = *values;
  result.text = SignalText(*values, CurrentLanguageOffset());
  return result;
}

SOperatorQuery QueryOperator(const CPortInfo& port) {
  SOperatorQuery result;
  std::optional<std::string> answer;
  if (!OnOpenLink(port, [&](CCableLink& link) { answer = QueryOperatorOn(link); })) return result;
  // An answer without COPS counts as kNoAnswer but is still passed to OperatorText, so the text is
  // set for both statuses.
  const bool named = answer && answer->find("COPS") != std::string::npos;
  result.status = named ? ModemQuery::kDone : ModemQuery::kNoAnswer;
  result.text = answer ? OperatorText(*answer, CurrentLanguageOffset()) : OperatorUnreadableText(CurrentLanguageOffset());
  return result;
}

SSmsCentreQuery ReadSmsCentre(const CPortInfo& port) {
  SSmsCentreQuery result;
  std::optional<std::string> number;
  if (!OnOpenLink(port, [&](CCableLink& link) { number = ReadSmsCentreOn(link); })) return result;
  result.status = number ? ModemQuery::kDone : ModemQuery::kNoAnswer;
  if (number) result.number = std::move(*number);
  return result;
}

SNetworkQuery QueryNetworks(const CPortInfo& port) {
  SNetworkQuery result;
  std::optional<std::vector<SGsmNetwork>> networks;
  if (!OnOpenLink(port, [&](CCableLink& link) { networks = QueryNetworksOn(link); })) return result;
  // An empty list that was read counts as kDone; only a missing one is kNoAnswer.
  result.status = networks ? ModemQuery::kDone : ModemQuery::kNoAnswer;
  if (networks) result.networks = std::move(*networks);
  return result;
}

}  // namespace tavix
