// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/device_on_port.h"

#include <optional>

#include "cli/exit_codes.h"
#include "core/texts.h"
#include "firmware/firmware_catalogue.h"
#include "generated/text_ids.h"
#include "lan/lan_discovery.h"
#include "session/update_offer.h"

namespace tavix::cli {
namespace {

// A device made of what was found, as the device list makes it: with its kind's
// firmware from the folder.
std::unique_ptr<CDevice> DeviceOf(const SDeviceIdentity& found) {
  CFirmwareCatalogue catalogue;
  return std::make_unique<CDevice>(found, catalogue.OfferFor(found.firmwareKind), UpdateOfferOfTheProgram());
}

// Keeps the first device a probe reports.
class CFirstDevice : public IDeviceList {
 public:
  int AddDevice(const SDeviceIdentity& found) override {
    if (!found_) found_ = found;
    return 1;
  }
  std::unique_ptr<CDevice> Take() { return found_ ? DeviceOf(*found_) : nullptr; }

 private:
  std::optional<SDeviceIdentity> found_;
};

}  // namespace

std::unique_ptr<CDevice> IdentifyDeviceOn(const CPortInfo& port) {
  CFirstDevice list;
  IdentifyPort(port, kKindUnknown, list);
  return list.Take();
}

namespace {

// A LAN adapter is asked by a discovery question and over its stream; there is no
// port to open first. The question is this process's discovery: the subnet check of
// the service commands reads its answers from the program's list, as after a search.
int FindLanAdapter(const CliContext& context, const ResolvedPort& resolved, std::unique_ptr<CDevice>* device) {
  CFirstDevice list;
  std::vector<LanAnswer> answers;
  IdentifyLanAdapterAt(resolved.port.ipAddress, list, &answers);
  SharedLanAnswers().Clear();
  for (const LanAnswer& answer : answers) SharedLanAnswers().Add(answer);
  *device = list.Take();
  if (!*device) {
    return Fail(context, kExitNothing, FormatText(LoadText(text_ids::kNoAdapterAnswers), resolved.path.c_str()));
  }
  return kExitSuccess;
}

}  // namespace

int FindDeviceOnPort(const CliContext& context, ResolvedPort* resolved, std::unique_ptr<CDevice>* device) {
  PortProblem problem;
  if (IsLanPortText(*context.options.port)) {
    if (!ResolvePort(*context.options.port, resolved, &problem)) return Fail(context, problem.exitCode, problem.message);
    return FindLanAdapter(context, *resolved, device);
  }
  if (!ResolvePort(*context.options.port, resolved, &problem) || !CheckPortOpens(*resolved, &problem)) {
    return Fail(context, problem.exitCode, problem.message);
  }
  *device = IdentifyDeviceOn(resolved->port);
  if (!*device) {
    return Fail(context, kExitNothing,
                FormatText(LoadText(text_ids::kNoDeviceAnswers), resolved->comName.c_str(), resolved->path.c_str()));
  }
  return kExitSuccess;
}

int FindDeviceToRecover(const CliContext& context, ResolvedPort* resolved, std::unique_ptr<CDevice>* device) {
  PortProblem problem;
  if (IsLanPortText(*context.options.port)) return FindDeviceOnPort(context, resolved, device);
  if (!ResolvePort(*context.options.port, resolved, &problem) || !CheckPortOpens(*resolved, &problem)) {
    return Fail(context, problem.exitCode, problem.message);
  }
  *device = IdentifyDeviceOn(resolved->port);
  if (*device) return kExitSuccess;
  // Silent and unknown to the journal: the kind is the user's word.
  if (!context.options.kind) {
    return Fail(context, kExitUsage,
                FormatText(LoadText(text_ids::kRecoverNeedsKind), resolved->comName.c_str(), resolved->path.c_str()));
  }
  SDeviceIdentity silent = IdentityOfKind(*context.options.kind);
  silent.record.port = resolved->port;
  silent.record.loader = LoaderState::kBootLoader;
  silent.firmwareKind = FirmwareKindOf(silent.record.kind);
  *device = DeviceOf(silent);
  return kExitSuccess;
}

int ApplyKindOption(const CliContext& context, const ResolvedPort& resolved, std::unique_ptr<CDevice>* device) {
  const std::optional<int>& kind = context.options.kind;
  const int reported = (*device)->GetKind();
  const char* com = resolved.comName.c_str();
  const char* path = resolved.path.c_str();
  const bool inLoader = (*device)->Record().loader != LoaderState::kNone;
  if (!kind) {
    if (inLoader && reported == kKindUnknown) {
      return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kLoaderNeedsKind), com, path));
    }
    return kExitSuccess;
  }
  if (reported == *kind) return kExitSuccess;
  // A running device tells its own kind; one that cannot (kind 0) is not updated.
  if (!inLoader && reported == kKindUnknown) {
    return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kKindOnlyInLoader), com, path));
  }
  if (reported != kKindUnknown) {
    return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kKindDiffers), com, path, reported, *kind));
  }
  SDeviceIdentity asKind = (*device)->Identity();
  asKind.record.kind = *kind;
  asKind.firmwareKind = *kind;
  *device = DeviceOf(asKind);
  return kExitSuccess;
}

}  // namespace tavix::cli
