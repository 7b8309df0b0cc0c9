// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/fleet_update.h"

#include "cable/device.h"
#include "cable/device_list.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "lan/lan_subnet.h"

namespace tavix {

std::vector<FleetItem> PlanFleetUpdate(const std::vector<CDevice*>& rows, UpdateMode mode) {
  std::vector<FleetItem> plan;
  for (CDevice* device : rows) {
    if (!device || !device->IsUpdateable()) continue;
    FleetItem item;
    item.device = device;
    item.kindName = device->GetKindName();
    item.from = device->GetVersionText();
    item.to = device->GetAvailableVersionText();
    item.refusal = RefusalOf(*device, mode);
    if (item.refusal == UpdateRefusal::kNone && device->Record().port.portKind == kPortLan) {
      item.outsideSubnet = IsInLocalSubnet(*device) != kInLocalSubnet;
    }
    if (item.refusal != UpdateRefusal::kNone || item.outsideSubnet) item.result = FleetResult::kSkipped;
    plan.push_back(std::move(item));
  }
  return plan;
}

std::vector<FleetItem> PlanFleetUpdate(const CDeviceListModel& list, UpdateMode mode) {
  std::vector<CDevice*> rows;
  for (std::size_t row = 0; row < list.Count(); ++row) rows.push_back(list.DeviceAt(row));
  return PlanFleetUpdate(rows, mode);
}

std::size_t FleetUpdateCount(const std::vector<FleetItem>& plan) {
  std::size_t n = 0;
  // An item that has run is no longer kPlanned, so the total for the progress text has to be taken
  // before the first RunFleetItem.
  for (const FleetItem& item : plan) n += item.result == FleetResult::kPlanned ? 1 : 0;
  return n;
}

void CFleetProgress::SetDevice(std::size_t i, std::size_t n) {
  // Only stores the prefix; it becomes visible with the next SetLabel, not at once.
  prefix_ = FormatText(LoadText(text_ids::kFleetDeviceOf), static_cast<int>(i), static_cast<int>(n)) + ": ";
}

std::string FleetSkipReason(const FleetItem& item, const std::string& port) {
  if (item.outsideSubnet) return FormatText(LoadText(text_ids::kFleetOutsideSubnet), item.kindName.c_str(), port.c_str());
  switch (item.refusal) {
    case UpdateRefusal::kNoUsableFirmware:
      return FormatText(LoadText(text_ids::kNoUsableFirmware), item.kindName.c_str(), FirmwareDirectory().c_str());
    case UpdateRefusal::kNoFactoryDefaults:
      return FormatText(LoadText(text_ids::kNoFactoryDefaultsUpdate), item.kindName.c_str());
    case UpdateRefusal::kNotACableUpdate:
    case UpdateRefusal::kAlreadyCurrent:
    case UpdateRefusal::kNeedsPowerCycle:
    case UpdateRefusal::kNone: break;
  }
  return FormatText(LoadText(text_ids::kFleetNotUpdatedThisWay), item.kindName.c_str(), port.c_str());
}

const char* FleetResultName(FleetResult result) {
  switch (result) {
    case FleetResult::kPlanned: return "planned";
    case FleetResult::kOk: return "ok";
    case FleetResult::kFailed: return "failed";
    case FleetResult::kSkipped: return "skipped";
    case FleetResult::kNotAttempted: return "not-attempted";
  }
  return "";
}

}  // namespace tavix
