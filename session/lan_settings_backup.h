// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A LAN adapter's network settings in a backup, and what it holds after a save. Both
// come from its discovery answer, asked again: the settings request is only confirmed
// by some answer with the new values, and a changed address or name no longer leads
// to the adapter, so it is found by its hardware address alone.
#include <optional>
#include <string>
#include <vector>

#include "lan/lan_answer.h"
#include "lan/lan_settings_request.h"
#include "session/settings_backup.h"
#include "session/settings_read_back.h"

namespace tavix {

// The name of the backup part that holds the LAN settings.
inline constexpr char kLanPartName[] = "lan";

// The adapter's answer to a question asked now; none when the socket did not open or
// no answer carries that hardware address.
std::optional<LanAnswer> AskLanAdapter(const MacAddress& adapter);

// The answer as the adapter gave it (all its bytes), with its settings beside them.
BackupPart LanPartOfAnswer(const LanAnswer& answer);
// A backup that holds the LAN part alone, for the commands that change nothing else
// (the LAN settings, the LAN factory reset). The port is the adapter's address.
SettingsBackup LanBackupOfAnswer(const LanAnswer& answer, const std::string& command);

// The settings an answer reports, with the name field as it stands (only the zero
// bytes after it dropped), so that sending them back leaves the field as it was.
LanSettings StoredLanSettings(const LanAnswer& answer);

// Asks the adapter again and compares what it reports with what was meant: the name
// field and the DHCP setting always, the addresses only with DHCP off (with it on the
// adapter takes its addresses from the network). read is false when no answer of that
// hardware address came.
SReadBack ReadBackLanSettings(const MacAddress& adapter, const LanSettings& meant);

// Sends the part's settings to the adapter with that hardware address and reads them
// back. read is false when the part holds no answer or the request could not be sent.
SReadBack RestoreLanPart(const MacAddress& adapter, const BackupPart& part);

// Writes one backup of the LAN part per answer into the user's backup folder; empty when
// all were written (or there were none), else why not. paths receives each file.
std::string WriteLanBackups(const std::vector<LanAnswer>& answers, const std::string& command,
                            std::vector<std::string>* paths);

// Every adapter that answers a question now, each once (the first answer of each
// hardware address); false when the socket did not open.
bool AskEveryLanAdapter(std::vector<LanAnswer>* answers);

}  // namespace tavix
