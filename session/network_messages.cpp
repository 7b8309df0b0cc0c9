// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/network_messages.h"

#include "core/fixed_texts.h"
#include "core/paths.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

void CNetworkMessages::NoNetwork() { TheApp().MessageBoxId(text_ids::kNoNetwork); }

void CNetworkMessages::SocketNotCreated(int socketError) {
  TheApp().MessageBox(FormatText(fixed::kUdpSocketOpenError, socketError));
}

void CNetworkMessages::TooManyInterfaces() { TheApp().MessageBoxId(text_ids::kTooManyNetworkCards); }

void CNetworkMessages::PortNeedsPrivilege(std::uint16_t port) {
  TheApp().MessageBox(FormatText(LoadText(text_ids::kPortNeedsCapability), static_cast<unsigned>(port),
                                 ProgramPath().c_str()));
}

}  // namespace tavix
