// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/loader_frame_mode.h"

#include "sim/loader_exchange.h"

namespace tavix::sim {

void CLoaderFrameMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  switch (reader_.Feed(byte)) {
    case CLoaderFrameReader::Step::NeedMore: return;
    case CLoaderFrameReader::Step::BadSum:
      core.WithState([](DeviceState& state) { ++state.stats.loaderSumErrors; });
      core.Trace(Describe(reader_.Frame()) + " with a bad sum: '!'");
      AnswerLoader(core, kLoaderNak);
      return;
    case CLoaderFrameReader::Step::Complete: break;
  }
  core.WithState([](DeviceState& state) { ++state.stats.loaderFrames; });
  // The frame already counts as received, so a forced refusal raises both loaderFrames and
  // loaderRefused.
  if (core.Faults().TakeLoaderNak()) {
    Refuse(core, Describe(reader_.Frame()) + " refused (fault)");
    return;
  }
  OnFrame(reader_.Frame(), core);
}

void CLoaderFrameMode::OnIdle(CDeviceCore& core) {
  // A frame that stopped half-way is given up, so the next one starts cleanly.
  if (!reader_.Empty()) core.Trace("loader frame broken off");
  reader_.Reset();
}

}  // namespace tavix::sim
