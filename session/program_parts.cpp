// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/program_parts.h"

#include "lan/lan_parts.h"
#include "session/journalled_update.h"
#include "session/program_services.h"
#include "transport/channel_classes.h"

namespace tavix {

// Registers the transport channel classes and the LAN parts, then installs the program's services
// and the journal look-up.
void RegisterProgramParts() {
  RegisterTransportChannelClasses();
  RegisterLanParts();
  InstallProgramServices();
  InstallJournalLookUp();
}

}  // namespace tavix
