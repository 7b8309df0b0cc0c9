// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TeleService function switch of a cable ('F' '?' and 'F' 'W'): whether the
// function is on, and switching it, after which the cable restarts.
#include <functional>
#include <optional>

namespace tavix {

class CPortInfo;

// 'F' '?': true when the function is on, false when off or not set; none when the
// port did not open, an exchange failed (its message shown: 2005 sending, 2006
// receiving) or the reply names no state.
std::optional<bool> QueryTsFunction(const CPortInfo& port);

// Asks the cable to switch the function to the other state, then restarts it and
// waits 4 s through pause. The state afterwards: the other one when the cable's reply
// confirmed it, else tsOn. A kind-1 cable gets eight receives for its reply.
bool SwitchTsFunction(const CPortInfo& port, int kind, bool tsOn, const std::function<void(int ms)>& pause);

}  // namespace tavix
