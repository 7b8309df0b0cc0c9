#pragma once
// The bus rate the adapter keeps in its configuration memory, read through the running
// firmware.
namespace tavix {

class CCableLink;

// Opens the link, reads the bus rate block and the copy counter block of both copies,
// picks the current copy and closes the link. The rate index (12 for any value above
// 12); -1 after a failed block read, which is shown as a message with the block's
// address; 0 when the link cannot be opened.
int ReadConfiguredBusRate(CCableLink& link);

}  // namespace tavix
