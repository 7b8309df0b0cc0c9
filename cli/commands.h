// SPDX-License-Identifier: GPL-3.0-or-later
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
// The service commands.
int RunFactoryDefaults(const CliContext& context);
int RunErrors(const CliContext& context);
int RunBusGet(const CliContext& context);
int RunBusSet(const CliContext& context);
int RunTuningGet(const CliContext& context);
int RunTuningSet(const CliContext& context);
int RunRestart(const CliContext& context);
int RunPpiBootOff(const CliContext& context);
int RunWrenOff(const CliContext& context);
// The parameter pages.
int RunParamsGet(const CliContext& context);
int RunParamsSet(const CliContext& context);
// The modem queries of the GSM/ISDN/SMS page.
int RunModemInfo(const CliContext& context);
int RunModemSignal(const CliContext& context);
int RunModemOperator(const CliContext& context);
int RunModemSmsc(const CliContext& context);
int RunModemNetworks(const CliContext& context);
int RunServicePasswordSet(const CliContext& context);
// The settings backups.
int RunBackupList(const CliContext& context);
int RunBackupShow(const CliContext& context);
int RunBackupRestore(const CliContext& context);
int RunBackupPrune(const CliContext& context);

}  // namespace tavix::cli
