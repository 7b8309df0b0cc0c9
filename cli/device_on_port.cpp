// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/device_on_port.h"

#include <optional>

#include "cli/exit_codes.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_discovery.h"
#include "session/recovery_target.h"

namespace tavix::cli {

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
  // options.port must hold a value here, since it is dereferenced unchecked. LAN texts branch off
  // first because CheckPortOpens does not apply to them.
  if (IsLanPortText(*context.options.port)) {
    if (!ResolvePort(*context.options.port, resolved, &problem)) return Fail(context, problem.exitCode, problem.message);
    return FindLanAdapter(context, *resolved, device);
  }
  // The opening check runs only once the port is resolved, and whichever step fails supplies the
  // exit code and message in problem.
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
  *device = SilentDeviceOfKind(resolved->port, *context.options.kind);
  return kExitSuccess;
}

int ApplyKindOption(const CliContext& context, const ResolvedPort& resolved, std::unique_ptr<CDevice>* device) {
  const int reported = (*device)->GetKind();
  const char* com = resolved.comName.c_str();
  const char* path = resolved.path.c_str();
  switch (ApplyKindChoice(context.options.kind, device)) {
    case KindChoice::kFits: return kExitSuccess;
    case KindChoice::kNeeded:
      return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kLoaderNeedsKind), com, path));
    case KindChoice::kOnlyInLoader:
      return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kKindOnlyInLoader), com, path));
    case KindChoice::kDiffers:
      return Fail(context, kExitUsage,
                  FormatText(LoadText(text_ids::kKindDiffers), com, path, reported, *context.options.kind));
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
