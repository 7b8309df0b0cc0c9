// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A channel whose far end is a fuzz input: the bytes a cable sends, one after the other,
// each arriving when the program reads. The program's own writes are taken and dropped.
//
// One byte value, chosen by the input, stands for a silence on the line: reading it is a
// read that times out. That lets an input reach the paths where a cable stops answering
// in the middle of a reply and the program tries again, not only at the input's end.
// After the last byte every read times out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transport/channel.h"

namespace tavix::fuzz {

class CFuzzLine : public CChannel {
 public:
  CFuzzLine(std::span<const std::uint8_t> line, std::uint8_t silence)
      : CChannel(kPortCom), line_(line), silence_(silence) {}

  bool Open() override {
    open_ = true;
    return true;
  }
  int Close() override {
    open_ = false;
    return 1;
  }
  bool IsOpen() const override { return open_; }
  int SetTimeouts(int) override { return 1; }
  // The bytes are still on their way when the program purges: nothing to drop.
  int Purge() override { return 1; }
  ReadResult Read(ReadDeadline) override {
    if (next_ >= line_.size()) return {};
    const std::uint8_t b = line_[next_++];
    if (b == silence_) return {};
    return {ReadStatus::kByte, b};
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    written_ += length;
    return buffer != nullptr || length == 0;
  }

  std::size_t Written() const { return written_; }

 private:
  std::span<const std::uint8_t> line_;
  std::uint8_t silence_;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool open_ = false;
};

}  // namespace tavix::fuzz
