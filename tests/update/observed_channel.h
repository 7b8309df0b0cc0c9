// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial channel the test can watch and steer: it forwards everything to a real
// CComChannel on a pseudo-terminal, tells the test when the line was opened, can refuse
// a number of opens (a device that is not back yet) and can present itself as another
// port kind (a USB cable, whose loader parameters are all zero).
#include <functional>
#include <memory>

#include "transport/com_channel.h"

namespace tavix::testing {

class CObservedChannel : public CChannel {
 public:
  // The descriptor's port kind decides what the channel says it is; the bytes always
  // go through a serial channel on the descriptor's COM number.
  explicit CObservedChannel(const CPortInfo& descriptor);

  // Called after every successful Open with the number of opens so far.
  void OnOpen(std::function<void(int opens)> hook) { onOpen_ = std::move(hook); }
  // The next `count` opens fail.
  void RefuseOpens(int count) { refuseOpens_ = count; }
  int Opens() const { return opens_; }
  int RefusedOpens() const { return refused_; }

  int SetTimeouts(int ms) override {
    CChannel::SetTimeouts(ms);
    return inner_.SetTimeouts(ms);
  }
  bool IsOpen() const override { return inner_.IsOpen(); }
  int Purge() override { return inner_.Purge(); }
  ReadResult Read(ReadDeadline deadline) override { return inner_.Read(deadline); }
  bool Write(const std::uint8_t* buffer, std::size_t length) override { return inner_.Write(buffer, length); }
  int Close() override { return inner_.Close(); }
  bool Open() override;
  int FillLoaderParams(LoaderParams block) override;

 private:
  CComChannel inner_;
  std::function<void(int)> onOpen_;
  int refuseOpens_ = 0;
  int opens_ = 0;
  int refused_ = 0;
};

}  // namespace tavix::testing
