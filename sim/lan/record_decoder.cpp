// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/record_decoder.h"

namespace tavix::sim {

// Gathers records byte by byte across calls: the low length byte, the high one, then the data, so
// 05 01 announces 261 bytes. A length beyond the limit ends decoding for good.
CRecordDecoder::Step CRecordDecoder::Feed(std::uint8_t byte) {
  if (broken_) return Step::kBroken;
  if (lengthBytes_ < 2) {
    if (lengthBytes_ == 0) data_.clear();
    length_ |= static_cast<std::size_t>(byte) << (8 * lengthBytes_);
    ++lengthBytes_;
    if (lengthBytes_ < 2) return Step::kNeedMore;
    if (length_ > largest_) {
      broken_ = true;
      return Step::kBroken;
    }
  } else {
    data_.push_back(byte);
  }
  if (data_.size() < length_) return Step::kNeedMore;
  // Ready for the next length; data_ stays readable until that record's first byte arrives.
  lengthBytes_ = 0;
  length_ = 0;
  return Step::kRecord;
}

}  // namespace tavix::sim
