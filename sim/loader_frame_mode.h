// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every program of the cable that reads loader frames does alike: collect the
// frame, answer '!' to a bad sum (or to anything during a NAK storm), and give up a
// frame that stops half-way. The command protocol is not spoken here: an STX is just
// the code byte of a section begin.
#include "sim/device_core.h"
#include "sim/loader_frame.h"

namespace tavix::sim {

class CLoaderFrameMode : public CDeviceMode {
 public:
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 protected:
  // One loader frame with a correct sum.
  virtual void OnFrame(const LoaderFrame& frame, CDeviceCore& core) = 0;

 private:
  CLoaderFrameReader reader_;
};

}  // namespace tavix::sim
