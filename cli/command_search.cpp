// search: one search over the chosen transports, as the desktop's Search button runs
// it, with the progress on stderr and the devices in list order (the device found
// last first).
#include <algorithm>

#include "cable/device_list.h"
#include "cable/search.h"
#include "cli/cli_text_ids.h"
#include "cli/commands.h"
#include "cli/device_output.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "core/tavix_app.h"
#include "core/texts.h"

namespace tavix::cli {
namespace {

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

void PrintDevices(const CliContext& context, const std::vector<DeviceFacts>& devices) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginArray();
    for (const DeviceFacts& facts : devices) WriteDeviceJson(json, facts);
    json.EndArray();
    PrintResult(json.Text());
  } else if (!devices.empty()) {
    PrintResult(DeviceTable(devices));
  }
}

}  // namespace

int RunSearch(const CliContext& context) {
  CTerminalProgress& progress = context.progress;
  // Old discovery answers must not name adapters this search does not find.
  TheApp().ClearLanAnswers();
  const SearchTransports transports = ChosenTransports(context.options);
  if (!transports.Any()) return Fail(context, kExitUsage, LoadText(text_ids::kNoTransportChosen));
  TheApp().RefreshPortixGuard();

  progress.SetRange(0, 100);
  progress.SetStep(1);
  progress.SetPos(0);
  progress.SetAddress(0);
  progress.SetLabel(LoadText(text_ids::kSearchLabel));
  progress.Show();

  // The terminal program has no window for the emergency loader's findings, so it
  // starts no listener after the LAN candidates.
  CChannelList candidates = BuildCandidateList(transports);
  CDeviceListModel list;
  if (!candidates.IsEmpty()) {
    // Each probe steps the bar twice; the last step completes and hides it.
    progress.SetPos(0);
    progress.SetRange(0, static_cast<std::int32_t>(2 * candidates.GetCount()));
    CSearchRun run;
    CSearchRun::Hooks hooks;
    hooks.step = [&progress] {
      progress.StepIt();
      progress.RepaintNow();
    };
    run.Start(candidates, list, hooks);
    candidates.RemoveAll();
    run.Wait();
  }
  progress.Hide();

  std::vector<DeviceFacts> devices;
  for (std::size_t row = 0; row < list.Count(); ++row) devices.push_back(FactsOf(*list.DeviceAt(row), false));
  PrintDevices(context, devices);
  if (devices.empty()) return Fail(context, kExitNothing, LoadText(text_ids::kNothingFound));
  return kExitSuccess;
}

}  // namespace tavix::cli
