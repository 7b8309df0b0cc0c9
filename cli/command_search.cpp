// SPDX-License-Identifier: GPL-3.0-or-later
// search: one search over the chosen transports, as the desktop's Search button runs
// it, with the progress on stderr and the devices in list order (the device found
// last first).
#include <algorithm>

#include "cable/device_list.h"
#include "cli/commands.h"
#include "cli/device_output.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/search_run.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "firmware/firmware_catalogue.h"
#include "session/update_offer.h"

namespace tavix::cli {
namespace {

void PrintDevices(const CliContext& context, const std::vector<DeviceReport>& devices) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginArray();
    for (const DeviceReport& facts : devices) WriteDeviceJson(json, facts);
    json.EndArray();
    PrintResult(json.Text());
  } else if (!devices.empty()) {
    PrintResult(DeviceTable(devices));
  }
}

}  // namespace

int RunSearch(const CliContext& context) {
  const SearchTransports transports = ChosenTransports(context.options);
  if (!transports.Any()) {
    // Old discovery answers must not name adapters of a search that finds nothing.
    SharedLanAnswers().Clear();
    return Fail(context, kExitUsage, LoadText(text_ids::kNoTransportChosen));
  }
  CDeviceListModel list(NewFirmwareCatalogue(), UpdateOfferOfTheProgram());
  SearchInto(context, transports, list);

  std::vector<DeviceReport> devices;
  for (std::size_t row = 0; row < list.Count(); ++row) devices.push_back(ReportOf(*list.DeviceAt(row), false));
  PrintDevices(context, devices);
  if (devices.empty()) return Fail(context, kExitNothing, LoadText(text_ids::kNothingFound));
  return kExitSuccess;
}

}  // namespace tavix::cli
