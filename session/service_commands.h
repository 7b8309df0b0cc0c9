// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's service exchanges on a device, for the desktop and the terminal
// alike: factory defaults ('E') and the error report ('C'). They attach a link of
// their own to the device's port for the time of the exchange.
#include <functional>

#include "cable/error_report.h"

namespace tavix {

class CDevice;
class CPortInfo;

enum class FactoryDefaultsOutcome { kOutsideSubnet, kDeclined, kNotOpened, kLoaded, kNotLoaded };

// The subnet check (message 2003), with ask the question 5100, then 'E' with the wait
// cursor; 5101 once the cable acknowledged it (after a second), 5102 when it did not.
// A port that does not open ends it without a message.
// beforeWrite runs after the question and before anything is sent; false declines.
FactoryDefaultsOutcome LoadFactoryDefaults(const CDevice& device, bool ask,
                                           const std::function<bool()>& beforeWrite = {});

enum class ServiceExchange { kDone, kNotOpened, kSendFailed, kReceiveFailed };

struct SErrorReportResult {
  ServiceExchange status = ServiceExchange::kNotOpened;
  SErrorReportLines lines;  // decoded only when the report was read
};

// Reads the error report with the wait cursor and decodes it for the view, in the
// program's language.
SErrorReportResult QueryErrorReport(const CPortInfo& port, ErrorReportView view);

}  // namespace tavix
