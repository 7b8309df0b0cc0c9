// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help_text.h"

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {

std::string HelpText(Command command) {
  switch (command) {
    case Command::kPorts: return LoadText(text_ids::kHelpPorts);
    case Command::kSearch: return LoadText(text_ids::kHelpSearch);
    case Command::kIdentify: return LoadText(text_ids::kHelpIdentify);
    case Command::kUpdate: return LoadText(text_ids::kHelpUpdate) + "\n" + LoadText(text_ids::kHelpUpdateAll);
    case Command::kHistory: return LoadText(text_ids::kHelpHistory);
    case Command::kEmergency: return LoadText(text_ids::kHelpEmergency);
    case Command::kLan: case Command::kLanSet: case Command::kLanFactoryReset: return LoadText(text_ids::kHelpLan);
    case Command::kLog: return LoadText(text_ids::kHelpLog);
    case Command::kFactoryDefaults: return LoadText(text_ids::kHelpFactoryDefaults);
    case Command::kErrors: return LoadText(text_ids::kHelpErrors);
    case Command::kBus: case Command::kBusGet: case Command::kBusSet: return LoadText(text_ids::kHelpBus);
    case Command::kTuning: case Command::kTuningGet: case Command::kTuningSet: return LoadText(text_ids::kHelpTuning);
    case Command::kRestart: return LoadText(text_ids::kHelpRestart);
    case Command::kPpiBootOff: return LoadText(text_ids::kHelpPpiBootOff);
    case Command::kWrenOff: return LoadText(text_ids::kHelpWrenOff);
    case Command::kParams: case Command::kParamsGet: case Command::kParamsSet: return LoadText(text_ids::kHelpParams);
    case Command::kModem: case Command::kModemInfo: case Command::kModemSignal: case Command::kModemOperator:
    case Command::kModemSmsc: case Command::kModemNetworks: return LoadText(text_ids::kHelpModem);
    case Command::kServicePassword: case Command::kServicePasswordSet: return LoadText(text_ids::kHelpServicePassword);
    case Command::kBackup: case Command::kBackupList: case Command::kBackupShow: case Command::kBackupRestore:
    case Command::kBackupPrune: return LoadText(text_ids::kHelpBackup);
    case Command::kNone: break;
  }
  return LoadText(text_ids::kHelpProgram) + LoadText(text_ids::kHelpTrace);
}

}  // namespace tavix::cli
