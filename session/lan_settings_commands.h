// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The LAN settings commands as the user meets them, for the desktop dialog and the
// terminal alike: they run the exchange and tell the result through the application's
// message box.
#include <functional>
#include <optional>
#include <string>

#include "lan/lan_address_rules.h"
#include "lan/lan_answer.h"
#include "lan/lan_settings_exchange.h"
#include "session/settings_read_back.h"

namespace tavix {

// Sends the settings for the adapter with that hardware address and waits for the
// confirmation, with the wait cursor; then asks that adapter again and compares what it
// reports with the settings (*readBack). Confirmed only when both hold: shows 122; else
// 123 and then what the read found (the fields that differ); 124 when the socket did
// not open.
LanTransferResult ApplyLanSettings(const LanSettings& settings, const MacAddress& adapter,
                                   SReadBack* readBack = nullptr);

// The read-back's failure in words, naming the adapter; empty when it is as meant.
std::string LanReadBackProblem(const MacAddress& adapter, const SReadBack& readBack);

// Called once the settings are known and before the request goes out, with the
// adapter's answer (null when it did not answer); false stops before anything is sent.
using LanBackupStep = std::function<bool(const LanAnswer* current)>;

// What the terminal gives for `lan set`: the fields that change; the others keep the
// adapter's current values.
struct LanSettingsChange {
  std::optional<Ipv4Address> ipAddress;
  std::optional<Ipv4Address> subnetMask;
  std::optional<Ipv4Address> gateway;
  std::optional<bool> dhcp;
  std::optional<std::string> name;
  bool Complete() const { return ipAddress && subnetMask && gateway && dhcp && name; }
  bool ChangesAddresses() const { return ipAddress || subnetMask || gateway || dhcp; }
};

enum class LanSetOutcome {
  kConfirmed,
  kNotConfirmed,
  kAdapterNotFound,
  kSocketError,
  kRefused,
  kAddressShared,
  kNoBackup,
};

// Asks the adapters first (QueryLanAnswers) for the current values of the adapter with
// that hardware address, fills in the fields the change leaves open, then runs
// ApplyLanSettings. An adapter that did not answer is changed only when the change
// gives every field; otherwise nothing is sent and message 123 is shown.
// Addresses that would leave the adapter unreachable (CheckLanAddresses) are refused
// with *refused set and no message: those the change gives before anything is sent,
// and, when the change touches the addresses and DHCP stays off, the addresses the
// adapter would have after it before the settings are sent.
// The request names the adapter by its hardware address alone: when adapters at two or
// more addresses answer with it, every one of them would take it, so nothing is sent and
// *sharers receives their addresses (kAddressShared). A socket that cannot be opened for
// the question shows message 124 (kSocketError). backUp runs last before the request;
// when it stops, nothing is sent and no message is shown (kNoBackup). *readBack: what
// ApplyLanSettings found when it asked again.
LanSetOutcome SetLanAdapterSettings(const MacAddress& adapter, const LanSettingsChange& change,
                                    LanAddressProblem* refused = nullptr, std::vector<Ipv4Address>* sharers = nullptr,
                                    const LanBackupStep& backUp = {}, SReadBack* readBack = nullptr);

// The current values of an answer as settings.
LanSettings SettingsOfAnswer(const LanAnswer& answer);

enum class LanResetOutcome { kDeclined, kSent, kSendFailed, kSocketError, kNoBackup };

// Resets every adapter that hears the broadcast to its factory network settings. With
// askFirst, the two questions come first (2000: Yes goes on; 2001: No goes on, Yes
// cancels). Shows 2002 when sent, 120 with the error when the send failed, 124 when
// the socket did not open. backUp runs after the questions and before the request; when
// it stops, nothing is sent and no message is shown (kNoBackup).
LanResetOutcome ResetLanAdaptersToFactory(bool askFirst, const std::function<bool()>& backUp = {});

}  // namespace tavix
