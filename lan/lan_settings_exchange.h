// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network side of the LAN settings: sending a settings request and waiting for an
// adapter to confirm it, and sending the factory reset. No messages here beyond the
// socket's own; the callers tell the user.
#include "lan/lan_settings_request.h"

namespace tavix {

inline constexpr int kSettingsAttempts = 3;

enum class LanTransferResult { kConfirmed, kNotConfirmed, kSocketNotOpened };

// Up to three attempts, each: the request and, a second later, the question, both to
// 255.255.255.255; then the answers until a second passes without one. Stops at the
// first answer that confirms the request. The socket: port 292 on the any-address, so
// that answers sent by broadcast arrive as well.
LanTransferResult TransferLanSettings(const LanSettingsRequest& request);

enum class LanResetSendResult { kSent, kSendFailed, kSocketNotOpened };

// The factory reset request once to 255.255.255.255 from interface 0's address;
// *socketError receives the error of a failed send.
LanResetSendResult SendFactoryResetRequest(int* socketError);

}  // namespace tavix
