#include "session/network_messages.h"

#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

void CNetworkMessages::NoNetwork() { TheApp().MessageBoxId(text_ids::kNoNetwork); }

void CNetworkMessages::SocketNotCreated(int socketError) {
  TheApp().MessageBox(FormatText(fixed::kUdpSocketOpenError, socketError));
}

void CNetworkMessages::TooManyInterfaces() { TheApp().MessageBoxId(text_ids::kTooManyNetworkCards); }

}  // namespace tavix
