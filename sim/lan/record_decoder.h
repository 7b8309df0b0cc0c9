// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The adapter's reader of the TCP command stream: records of a 16-bit little-endian
// length and that many data bytes. The data bytes are the cable protocol.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::sim {

class CRecordDecoder {
 public:
  enum class Step { kNeedMore, kRecord, kBroken };

  explicit CRecordDecoder(std::size_t largest) : largest_(largest) {}

  // One byte of the stream. kRecord: Data() holds a whole record's data (empty for a
  // record of length 0). kBroken: the length is beyond `largest`; the stream cannot be
  // followed any further.
  Step Feed(std::uint8_t byte);
  const std::vector<std::uint8_t>& Data() const { return data_; }

 private:
  std::size_t largest_;
  int lengthBytes_ = 0;
  std::size_t length_ = 0;
  std::vector<std::uint8_t> data_;
  bool broken_ = false;
};

}  // namespace tavix::sim
