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
  // One flag sets the settings aside: --usb alone leaves serial and LAN off even when they are
  // enabled there.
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
  const std::string note = SearchWith(transports, list, context.progress);
  if (!note.empty()) Note(context, note);
}

std::string SearchWith(const SearchTransports& transports, CDeviceListModel& list, IProgressDisplay& bar) {
  CSearchSession::Begin(bar);
  // The terminal program has no window for the emergency loader's findings, so it
  // starts no listener after the LAN candidates.
  CChannelList candidates = CSearchSession::Candidates(transports);
  {
    CSearchSession search;
    search.StartProbes(candidates, list, bar, {});
    candidates.RemoveAll();
    search.Wait();
  }
  bar.Hide();
  if (!transports.serial) return {};
  return PermissionNote(PortsWithoutPermission(TheApp().SerialPorts()->Entries()));
}

}  // namespace tavix::cli
