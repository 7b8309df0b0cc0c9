// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plan of updating every device a search found with newer firmware in the folder
// (the blue rows), in list order, as both front ends make it; an update run
// (update_run.h) writes them, side by side where their channels allow. A device that
// fails does not stop the others; a device whose kind cannot be updated this way is
// listed as skipped, with the reason, and nothing is sent to it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cable/update_mode.h"
#include "core/ui.h"
#include "firmware/update_outcome.h"
#include "firmware/update_phase.h"
#include "session/update_session.h"

namespace tavix {

class CDevice;
class CDeviceListModel;

// kNotAttempted: planned, but the run was stopped before the device's turn.
enum class FleetResult { kPlanned, kOk, kFailed, kSkipped, kNotAttempted };

struct FleetItem {
  CDevice* device = nullptr;  // owned by the list the plan was made of
  std::string kindName;
  std::string from;
  std::string to;
  // kNone for a device that is updated; the reason it is skipped otherwise.
  UpdateRefusal refusal = UpdateRefusal::kNone;
  // A LAN adapter outside every subnet of this PC is skipped too: the window's Update
  // refuses it the same way.
  bool outsideSubnet = false;
  FleetResult result = FleetResult::kPlanned;
  UpdateOutcome outcome;
  double seconds = 0;
  std::string historyProblem;
  // Where the update starts when not where the device and the journal say (the user's
  // power cycle).
  std::optional<SUpdateStart> start;
};

// The devices whose row is blue, in the order of rows: the ones this mode can update
// planned, the others marked skipped with the reason.
std::vector<FleetItem> PlanFleetUpdate(const std::vector<CDevice*>& rows, UpdateMode mode);
std::vector<FleetItem> PlanFleetUpdate(const CDeviceListModel& list, UpdateMode mode);

// How many of the plan are to be updated.
std::size_t FleetUpdateCount(const std::vector<FleetItem>& plan);

// "device i of n: " ahead of each label of the bar while one device of a fleet update
// runs.
class CFleetProgress : public IProgressDisplay {
 public:
  explicit CFleetProgress(IProgressDisplay& bar) : bar_(bar) {}
  // i counts from 1.
  void SetDevice(std::size_t i, std::size_t n);
  const std::string& Prefix() const { return prefix_; }

  void SetRange(std::int32_t low, std::int32_t high) override { bar_.SetRange(low, high); }
  void SetStep(std::int32_t step) override { bar_.SetStep(step); }
  void SetPos(std::int32_t pos) override { bar_.SetPos(pos); }
  void StepIt() override { bar_.StepIt(); }
  void SetLabel(const std::string& label) override { bar_.SetLabel(prefix_ + label); }
  void SetAddress(std::uint32_t address) override { bar_.SetAddress(address); }
  void Show() override { bar_.Show(); }
  void Hide() override { bar_.Hide(); }
  void RepaintNow() override { bar_.RepaintNow(); }
  bool IsComplete() const override { return bar_.IsComplete(); }

 private:
  IProgressDisplay& bar_;
  std::string prefix_;
};

// Why a skipped item is skipped, in the user's language; port as ShortPortName gives it.
std::string FleetSkipReason(const FleetItem& item, const std::string& port);

// "ok", "failed", "skipped", "not-attempted" (and "planned" before the run).
const char* FleetResultName(FleetResult result);

}  // namespace tavix
