// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GSM/ISDN/SMS page's work with the adapter, apart from any window: its creation
// (error report, modem queries, area query, hardware variant) and its save, with the
// page's messages. The desktop page shows what comes back; the terminal program can
// run the same.
#include <optional>
#include <string>
#include <vector>

#include "param/gsm_page_model.h"
#include "session/modem_queries.h"

namespace tavix {

class CPortInfo;

struct SGsmPageStart {
  // The error evaluation list; none when the port did not open (the list keeps its lines).
  std::optional<std::vector<std::string>> errorLines;
  SSignalQuery signal;         // the last signal query
  SOperatorQuery operatorQuery;  // the last operator query
  // The page's creation ran to its end: the tooltips and the "< SMSC" buttons follow.
  bool complete = false;
};

// The error evaluation list as the page shows it (line 2034 when 'C' could not be
// sent); none when the port did not open.
std::optional<std::vector<std::string>> GsmErrorLines(const CPortInfo& port);

// The page's creation: the error report, the modem identification (into the model's
// context), the signal and operator queries, the area query (areaRefused, message 2012
// when it could not be sent), the operator and signal queries again for a GSM modem, and the hardware
// variant from configuration copy 1.
SGsmPageStart StartGsmPage(const CPortInfo& port, CGsmPageModel& model);

// The hardware variant from the hardware type byte of configuration copy 1, into the
// model; a failed read leaves the variant as it was. False for a type the page does
// not know (its creation then ends there).
bool ReadGsmHardwareVariant(const CPortInfo& port, CGsmPageModel& model);

enum class GsmSave { kSaved, kRefusedArea, kNotOpened, kFailed };
// The page's save: nothing is sent while the area is refused; 2012 or 2031 when the
// frame could not be sent or its reply did not come.
GsmSave SaveGsmPage(const CPortInfo& port, const CGsmPageModel& model);

}  // namespace tavix
