// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/update/observed_channel.h"

#include <algorithm>

namespace tavix::testing {

// Presents the descriptor's port kind outside while a serial inner channel carries the bytes; Open
// passes the loader mode inward before each attempt, and FillLoaderParams zeroes the block for
// other kinds.
CObservedChannel::CObservedChannel(const CPortInfo& descriptor) : CChannel(descriptor.portKind) {
  SetPortInfo(descriptor);
  CPortInfo serial = descriptor;
  serial.portKind = kPortCom;
  inner_.SetPortInfo(serial);
}

bool CObservedChannel::Open() {
  inner_.SetLoaderMode(GetLoaderMode());
  // After RefuseOpens(2) two calls fail without raising opens_; the third reaches the inner
  // channel.
  if (refuseOpens_ > 0) {
    --refuseOpens_;
    ++refused_;
    inner_.Close();
    return false;
  }
  if (!inner_.Open()) return false;
  ++opens_;
  if (onOpen_) onOpen_(opens_);
  return true;
}

int CObservedChannel::FillLoaderParams(LoaderParams block) {
  if (GetPortKind() == kPortCom) return inner_.FillLoaderParams(block);
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  return 1;
}

}  // namespace tavix::testing
