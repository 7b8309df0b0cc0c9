// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/command_exchange.h"

#include <algorithm>
#include <thread>

#include "sim/frame_codec.h"

namespace tavix::sim {
namespace {

// The program writes a whole frame at once; a pause this long inside one means it gave up.
constexpr std::chrono::milliseconds kFrameByteTimeout{1000};
// How long the cable waits for the program's DLE after its own STX and after its frame.
constexpr std::chrono::milliseconds kAnswerTimeout{2000};
// Longest command frame the cable takes (the largest parameter area is about 300 bytes).
constexpr std::size_t kMaxFrameLength = 1024;

}  // namespace

// Sleeps in slices of at most 20 ms, so a stop is noticed soon even in a long pause: 50 ms becomes
// about 20, 20 and 10. A delay of zero skips the loop and only reports whether a stop was
// requested.
bool PauseUnlessStopped(CDeviceCore& core, std::chrono::milliseconds delay) {
  const auto until = SimClock::now() + delay;
  while (SimClock::now() < until) {
    if (core.Line().StopRequested()) return false;
    auto slice = std::min<SimClock::duration>(until - SimClock::now(), std::chrono::milliseconds(20));
    std::this_thread::sleep_for(slice);
  }
  return !core.Line().StopRequested();
}

// Takes over once the program's STX has been read: grants it with DLE, collects the frame byte by
// byte and answers its block check. *frame is written only for Received; with every other result
// it keeps what it held.
RequestResult ReceiveRequest(CDeviceCore& core, std::vector<std::uint8_t>* frame) {
  CSimLine& line = core.Line();
  if (core.Faults().TakeHandshakeNak()) {
    core.WithState([](DeviceState& s) { ++s.stats.handshakesRefused; });
    core.Trace("STX refused with '!' (fault)");
    return line.WriteByte(kNak) ? RequestResult::Refused : RequestResult::Stopped;
  }
  if (!line.WriteByte(kDle)) return RequestResult::Stopped;

  CFrameDecoder decoder(kMaxFrameLength);
  for (;;) {
    std::uint8_t byte = 0;
    // The timeout applies to each byte and not to the whole frame, so a long frame may take more
    // than a second in all.
    switch (line.ReadByte(&byte, kFrameByteTimeout)) {
      case CSimLine::Result::Byte: break;
      case CSimLine::Result::Timeout:
        core.Trace("command frame broken off");
        return RequestResult::Broken;
      case CSimLine::Result::Stopped: return RequestResult::Stopped;
    }
    CFrameDecoder::Step step = decoder.Feed(byte);
    if (step == CFrameDecoder::Step::Overlong) {
      // Nothing is written back for an overlong or broken-off frame, unlike one with a bad block
      // check, which gets '!'.
      core.Trace("command frame too long, ignored");
      return RequestResult::Broken;
    }
    if (step == CFrameDecoder::Step::Complete) break;
  }
  if (!decoder.BlockCheckMatches()) {
    core.WithState([](DeviceState& s) { ++s.stats.blockCheckErrors; });
    core.Trace("command frame with a bad block check, answered '!'");
    return line.WriteByte(kNak) ? RequestResult::BadBlockCheck : RequestResult::Stopped;
  }
  if (!line.WriteByte(kDle)) return RequestResult::Stopped;
  core.WithState([](DeviceState& s) { ++s.stats.framesReceived; });
  *frame = decoder.Frame();
  return RequestResult::Received;
}

// Sends STX, waits for DLE, sends the body with its block check and waits for the verdict. Nothing
// is repeated here: the result tells the caller how far the reply came.
ReplyResult SendReply(CDeviceCore& core, const std::vector<std::uint8_t>& frame, std::chrono::milliseconds lateBy,
                      std::chrono::milliseconds heldFor) {
  CSimLine& line = core.Line();
  CFaultInjector& faults = core.Faults();
  // Asked before the pause, so a dropped reply costs no delay and puts no byte on the line.
  if (faults.TakeDropReply()) {
    core.WithState([](DeviceState& s) { ++s.stats.repliesDropped; });
    core.Trace("reply dropped (fault)");
    return ReplyResult::Dropped;
  }
  if (!PauseUnlessStopped(core, faults.ReplyDelay() + lateBy)) return ReplyResult::Stopped;

  auto unanswered = [&](const char* what) {
    core.WithState([](DeviceState& s) { ++s.stats.repliesUnanswered; });
    core.Trace(what);
    return ReplyResult::Unanswered;
  };
  if (!line.WriteByte(kStx)) return ReplyResult::Stopped;
  std::uint8_t answer = 0;
  // heldFor can only lengthen this first wait: 500 ms still gives 2000, 5000 ms gives 5000. The
  // wait after the frame stays at kAnswerTimeout.
  switch (line.ReadByte(&answer, std::max<std::chrono::milliseconds>(kAnswerTimeout, heldFor))) {
    case CSimLine::Result::Byte: break;
    case CSimLine::Result::Timeout: return unanswered("reply STX not answered");
    case CSimLine::Result::Stopped: return ReplyResult::Stopped;
  }
  if (answer != kDle) return unanswered("reply STX answered with something other than DLE");

  std::vector<std::uint8_t> body = EncodeFrameBody(frame);
  // Computed over the encoded body before the check byte itself is appended.
  std::uint8_t check = BlockCheck(body);
  if (faults.TakeCorruptBlockCheck()) {
    // Flipping all eight bits gives a value that surely differs from the right one, for example
    // 0x3C becomes 0xC3.
    check = static_cast<std::uint8_t>(check ^ 0xFF);
    core.Trace("reply sent with a wrong block check (fault)");
  }
  body.push_back(check);
  if (!line.Write(body)) return ReplyResult::Stopped;
  core.WithState([](DeviceState& s) { ++s.stats.repliesSent; });

  switch (line.ReadByte(&answer, kAnswerTimeout)) {
    case CSimLine::Result::Byte: break;
    case CSimLine::Result::Timeout: return unanswered("reply frame not acknowledged");
    case CSimLine::Result::Stopped: return ReplyResult::Stopped;
  }
  // Any byte but DLE counts as a refusal, not just '!'.
  if (answer == kDle) {
    core.WithState([](DeviceState& s) { ++s.stats.repliesAcknowledged; });
    return ReplyResult::Acknowledged;
  }
  core.WithState([](DeviceState& s) { ++s.stats.repliesRefused; });
  core.Trace("reply frame refused");
  return ReplyResult::Refused;
}

}  // namespace tavix::sim
