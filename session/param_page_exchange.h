// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter page's two exchanges with the adapter, for the desktop pages and the
// terminal program alike: each attaches a link to the device's port, opens it, sends
// one frame, receives the reply and closes the link, with the wait cursor meanwhile.
// The messages are the page's own; 0 stands for "no message".
#include "param/page_model.h"

namespace tavix {

class CPortInfo;

struct SPageMessages {
  int querySendFailed = 0;
  int queryReceiveFailed = 0;
  int refused = 0;           // the reply was not accepted (a status other than 0)
  int saveSendFailed = 0;
  int saveReceiveFailed = 0;
};

enum class PageExchange { kDone, kNotOpened, kSendFailed, kReceiveFailed, kRefused };

// Queries the page's area and, when the reply is accepted, loads its payload into the
// model. A port that does not open gives kNotOpened without a message.
PageExchange LoadPage(const CPortInfo& port, IPageModel& model, const SPageMessages& messages);

// Sends the model's save frame and receives the reply (not examined).
PageExchange SavePage(const CPortInfo& port, const IPageModel& model, const SPageMessages& messages);

}  // namespace tavix
