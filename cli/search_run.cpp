// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/search_run.h"

#include "cli/port_permissions.h"
#include "cli/terminal_progress.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "session/search_session.h"

namespace tavix::cli {

SearchTransports ChosenTransports(const CliOptions& options) {
  SearchTransports transports;
  if (options.serial || options.usb || options.lan) {
    transports.serial = options.serial;
    transports.usb = options.usb;
    transports.lan = options.lan;
  } else {
    transports.serial = TheApp().serial == 1;
    transports.usb = TheApp().usb == 1;
    transports.lan = TheApp().lan == 1;
  }
  return transports;
}

void SearchInto(const CliContext& context, const SearchTransports& transports, CDeviceListModel& list) {
  CTerminalProgress& progress = context.progress;
  CSearchSession::Begin(progress);

  // The terminal program has no window for the emergency loader's findings, so it
  // starts no listener after the LAN candidates.
  CChannelList candidates = CSearchSession::Candidates(transports);
  {
    CSearchSession search;
    search.StartProbes(candidates, list, progress, {});
    candidates.RemoveAll();
    search.Wait();
  }
  progress.Hide();
  if (transports.serial) {
    const std::string note = PermissionNote(PortsWithoutPermission(TheApp().SerialPorts()->Entries()));
    if (!note.empty()) Note(context, note);
  }
}

}  // namespace tavix::cli
