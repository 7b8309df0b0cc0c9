#pragma once
// The commands of tavix-cli. Each prints its result on stdout (one JSON document with
// --json), its progress on stderr, and returns the exit code.
#include "cli/report.h"

namespace tavix::cli {

int RunPorts(const CliContext& context);
int RunSearch(const CliContext& context);
int RunIdentify(const CliContext& context);
int RunUpdate(const CliContext& context);
// update --all
int RunUpdateAll(const CliContext& context);
int RunHistory(const CliContext& context);
int RunLanSet(const CliContext& context);
int RunLanFactoryReset(const CliContext& context);
int RunLog(const CliContext& context);
int RunEmergency(const CliContext& context);

}  // namespace tavix::cli
