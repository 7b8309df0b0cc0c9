// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network page's configured bus rate, with the message of a failed read.
namespace tavix {

class CCableLink;

// The rate index (12 for any value above 12); -1 after a failed block read, which is
// shown as a message with the block's address once the link is closed; 0 when the
// link cannot be opened.
int ReadConfiguredBusRate(CCableLink& link);

}  // namespace tavix
