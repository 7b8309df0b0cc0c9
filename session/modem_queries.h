// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The queries of the modem inside a modem adapter or TeleService device, for the
// parameter dialog, the GSM/ISDN/SMS page and the terminal program alike. Each
// attaches a link of its own to the device's port, opens it, asks, closes it, with
// the wait cursor meanwhile. A modem that does not answer costs up to a minute per AT
// command (three receives with their pauses).
#include <string>
#include <vector>

#include "param/modem_answers.h"

namespace tavix {

class CPortInfo;

enum class ModemQuery { kDone, kNotOpened, kNoAnswer };

// The modem type: kModemNone, kModemAnalog, kModemIsdn or kModemGsm; none also when
// the port does not open or the modem does not answer.
int IdentifyModem(const CPortInfo& port);

struct SModemTypeQuery {
  ModemQuery status = ModemQuery::kNotOpened;
  int type = kModemNone;  // when kDone: what the modem's answer names
};
// The modem type as IdentifyModem finds it, but a modem that does not answer (kNoAnswer)
// is told apart from an answer that names no modem.
SModemTypeQuery QueryModemType(const CPortInfo& port);

struct SSignalQuery {
  ModemQuery status = ModemQuery::kNotOpened;
  SSignalValues values;
  std::string text;  // the page's signal text; empty unless kDone
};
// Signal quality and registration in the program's language. A modem that does not
// answer shows message 2035.
SSignalQuery QuerySignal(const CPortInfo& port);

struct SOperatorQuery {
  ModemQuery status = ModemQuery::kNotOpened;
  std::string text;  // "Automatic (SIM-NET One)"; text 2051 when the operator was not read
};
// kNoAnswer also for an answer that does not name COPS.
SOperatorQuery QueryOperator(const CPortInfo& port);

struct SSmsCentreQuery {
  ModemQuery status = ModemQuery::kNotOpened;
  std::string number;  // empty when the answer had none
};
SSmsCentreQuery ReadSmsCentre(const CPortInfo& port);

struct SNetworkQuery {
  ModemQuery status = ModemQuery::kNotOpened;
  std::vector<SGsmNetwork> networks;  // without the forbidden ones
};
SNetworkQuery QueryNetworks(const CPortInfo& port);

}  // namespace tavix
