// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial channel that keeps what the program reads from it: the bytes a simulated
// cable sent, and where a read timed out. That is the line a seed of the reply
// targets replays.
#include <cstdint>
#include <optional>
#include <vector>

#include "transport/com_channel.h"

namespace tavix::fuzz {

// One read: the byte, or none when the read timed out.
using LineEvent = std::optional<std::uint8_t>;

class CRecordingLine : public CChannel {
 public:
  CRecordingLine(const CPortInfo& port, PortEnvironment environment) : CChannel(kPortCom), inner_(environment) {
    inner_.SetPortInfo(port);
    SetPortInfo(port);
  }

  bool Open() override {
    inner_.SetLoaderMode(GetLoaderMode());
    return inner_.Open();
  }
  int Close() override { return inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  int SetTimeouts(int ms) override {
    CChannel::SetTimeouts(ms);
    return inner_.SetTimeouts(ms);
  }
  int Purge() override { return inner_.Purge(); }
  bool Write(const std::uint8_t* buffer, std::size_t length) override { return inner_.Write(buffer, length); }
  int FillLoaderParams(LoaderParams block) override { return inner_.FillLoaderParams(block); }
  ReadResult Read(ReadDeadline deadline) override {
    const ReadResult got = inner_.Read(deadline);
    events_.push_back(got.status == ReadStatus::kByte ? LineEvent(got.byte) : std::nullopt);
    return got;
  }

  // Everything read since the last call.
  std::vector<LineEvent> Take() {
    std::vector<LineEvent> taken;
    taken.swap(events_);
    return taken;
  }

 private:
  CComChannel inner_;
  std::vector<LineEvent> events_;
};

}  // namespace tavix::fuzz
