// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/cable_link.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "cable/boot_greeting.h"
#include "cable/command_frame.h"
#include "cable/config_secrets.h"
#include "cable/kind_profiles.h"
#include "cable/loader_frame.h"
#include "core/shared_values.h"
#include "transport/exchange_trace.h"

namespace tavix {
namespace {

using namespace link;

// Bytes a refused, too long reply may still bring before the link stops waiting
// for its end; a line that keeps sending beyond that is not a cable answering.
constexpr std::size_t kMaxDiscardedReplyBytes = 65536;
// Bytes drained after a failed loader attempt before the link gives up draining.
constexpr int kMaxDrainedLoaderBytes = 65536;

bool IsDecimalDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The commands whose loader ACK is the whole answer.
bool AckEndsLoaderCommand(std::uint8_t code) {
  return code == kLoaderWriteMemory || code == kLoaderProgramFlash || code == kLoaderCode20 ||
         code == kLoaderBeginSection || code == kLoaderStart;
}

// Images whose start command is not answered.
bool StartIsSilent(int imageKind) { return ProfileOf(imageKind).silentStart; }

}  // namespace

CCableLink::CCableLink()
    : pause_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

CCableLink::~CCableLink() = default;

bool CCableLink::Attach(const CPortInfo& descriptor) {
  // The old channel is destroyed before the new one is created, so the two never exist together,
  // and a failed creation leaves the link without a channel.
  channel_.reset();
  channel_ = CreateChannel(descriptor);
  return channel_ != nullptr;
}

void CCableLink::Attach(std::unique_ptr<CChannel> channel) { channel_ = std::move(channel); }

bool CCableLink::Open() { return channel_ && channel_->Open(); }

bool CCableLink::Close() {
  if (channel_) channel_->Close();
  return true;
}

int CCableLink::SetProgress(IProgressDisplay* display) {
  progress_ = display;
  return 1;
}

void CCableLink::SetPauseFunction(PauseFunction pause) { pause_ = std::move(pause); }

// Dereferences channel_ without a test, as SetTimeouts does: the protocol methods check for a
// channel before they get here. A count of zero or below means no byte.
bool CCableLink::ReadOne(std::uint8_t* byte) { return channel_->ReadByte(byte) > 0; }
void CCableLink::SetTimeouts(int ms) { channel_->SetTimeouts(ms); }
void CCableLink::Pause(int ms) {
  // An empty pause function turns every wait into none.
  if (pause_) pause_(ms);
}

// The frame goes out as given, so its DLEs must already be doubled. There is one first try plus
// kSendFrameRetries repeats, each starting again from STX.
bool CCableLink::SendFrame(std::span<const std::uint8_t> frame) {
  if (!channel_) return false;
  const std::uint8_t bcc = BlockCheck(frame);
  for (int failed = 0;; ++failed) {
    SetTimeouts(kHandshakeTimeoutMs);
    // Clears leftover input, so that an old DLE is not taken for the answer to this STX.
    channel_->Purge();
    channel_->WriteByte(kStx);
    std::uint8_t answer = 0;
    if (ReadOne(&answer) && answer == kDle) {
      // The block check follows only a frame that was written. After a failed write the read below
      // normally runs into its time-out and the frame is offered again.
      if (channel_->Write(frame.data(), frame.size())) channel_->WriteByte(bcc);
      if (ReadOne(&answer) && answer == kDle) return true;
    }
    // No answer, a NAK, another byte or no final DLE: offer the frame again.
    if (failed >= kSendFrameRetries) return false;
  }
}

// A time-out inside the frame returns 0 without any answer to the cable; only a frame read to its
// end gets DLE or NAK.
int CCableLink::ReceiveFrame(std::span<std::uint8_t> buffer) {
  if (!channel_) return 0;
  std::uint8_t b = 0;
  SetTimeouts(kHandshakeTimeoutMs);
  if (!ReadOne(&b) || b != kStx) return 0;
  SetTimeouts(kReplyByteTimeoutMs);
  channel_->WriteByte(kDle);

  std::uint8_t bcc = 0;
  std::size_t stored = 0;
  std::size_t discarded = 0;  // bytes of a reply too long for the buffer
  for (;;) {
    if (!ReadOne(&b)) return 0;
    // The check covers all bytes after the STX, dropped ones and the closing DLE ETX too. The line
    // bytes 41 10 10 42 10 03 give 0x10; 41 10 42 10 are stored and the result is 4.
    bcc ^= b;
    // A full buffer does not end the loop: reading goes on to DLE ETX so that the refusal comes at
    // the frame's end. A reply that fills the buffer exactly is still accepted.
    if (stored < buffer.size()) {
      buffer[stored++] = b;
    } else if (++discarded > kMaxDiscardedReplyBytes) {
      return 0;
    }
    if (b != kDle) continue;
    if (!ReadOne(&b)) return 0;
    bcc ^= b;
    if (b == kEtx) break;
    // The byte after a DLE is dropped: a doubled DLE leaves one DLE stored.
  }
  if (!ReadOne(&b)) return 0;
  // A reply that did not fit is refused like a damaged one, so the cable hears an
  // answer where it waits for one.
  if (b == bcc && discarded == 0) {
    channel_->WriteByte(kDle);
    return static_cast<int>(stored);
  }
  channel_->WriteByte(kNak);
  return 0;
}

// The version is set to 0 before anything can fail, while extended is written only on success.
// Either pointer may be null.
bool CCableLink::QueryVersion(int* version, bool* extended) {
  if (version) *version = 0;
  COpenLink open(*this);
  if (!open) return false;
  bool ok = false;
  std::array<std::uint8_t, kReplyBufferSize> r{};
  if (SendFrame(VersionFrame()) && ReceiveFrame(r) > 0) {
    const std::uint8_t marker = r[kVersionMarkerOffset];
    const bool isExtended = marker == 'H' || marker == 'h';
    // The extended form has its version text at another offset. From there "1.23" gives 1 * 256 +
    // 2 * 16 + 3 = 291, which is 0x123.
    const std::size_t p = isExtended ? kExtendedVersionOffset : kVersionOffset;
    // "1.23" at p: the point at p + 1 is skipped. The characters are not checked.
    const int value = (r[p] - '0') * 256 + (r[p + 2] - '0') * 16 + (r[p + 3] - '0');
    if (version) *version = value;
    if (extended) *extended = isExtended;
    ok = true;
  }
  return ok;
}

std::uint8_t CCableLink::ReadHardwareType() {
  COpenLink open(*this);
  if (!open) return 0;
  std::uint8_t type = 0;
  std::array<std::uint8_t, kReplyBufferSize> r{};
  if (SendFrame(ReadMemoryFrame(kHardwareTypeBlock)) && ReceiveFrame(r) > 0) type = r[kHardwareTypeReplyOffset];
  return type;
}

bool CCableLink::ReadConfigBlock(std::uint32_t address, std::span<std::uint8_t, kConfigBlockSize> out) {
  CWithheldBytesScope withheld(config::BlockHoldsSecret(address));
  if (!SendFrame(ReadMemoryFrame(address))) return false;
  std::array<std::uint8_t, kReplyBufferSize> r{};
  if (ReceiveFrame(r) <= 0) return false;
  std::copy_n(r.begin() + kReadReplyDataOffset, kConfigBlockSize, out.begin());
  return true;
}

// Takes 33 block reads on one open port: one for the boot identity, then 32 of 128 bytes for the
// image. The first failure ends it, and the outputs then keep what was already read.
bool CCableLink::ReadIdentity(std::span<std::uint8_t, kConfigImageSize> configImage,
                              std::span<std::uint8_t, kBootIdentitySize> bootIdentity) {
  COpenLink open(*this);
  if (!open) return false;
  std::array<std::uint8_t, kConfigBlockSize> block{};
  if (!ReadConfigBlock(kBootIdentityBlock, block)) return false;
  for (std::size_t i = 0; i < kBootIdentitySize; ++i) {
    bootIdentity[i] = block[kBootIdentityOffset + i] ^ shared::kScramblingKey;
  }
  for (std::size_t offset = 0; offset < kConfigImageSize; offset += kConfigBlockSize) {
    const auto address = static_cast<std::uint32_t>(kConfigImageAddress + offset);
    if (!ReadConfigBlock(address, configImage.subspan(offset).first<kConfigBlockSize>())) return false;
  }
  return true;
}

// Uses no COpenLink, because that would close the port on success too and the greeting would be
// lost.
bool CCableLink::Restart() {
  if (!Open()) return false;
  if (SendFrame(RestartFrame())) return true;
  Close();
  return false;
}

bool CCableLink::SendModemCommand(std::string_view text, std::span<std::uint8_t> reply) {
  if (!channel_) return false;
  std::optional<Frame> frame = ModemFrame(text);
  if (!frame) return false;
  if (!SendFrame(*frame)) return false;
  // Only the receive is repeated; the command itself is sent once. The pause grows with each
  // failed attempt, from one step to two and so on, and also follows the last one.
  for (int i = 1; i <= kModemReceiveAttempts; ++i) {
    // A failed receive may leave part of a frame behind; only a whole reply that
    // repeats the request's header is the modem's answer.
    std::fill(reply.begin(), reply.end(), std::uint8_t{0});
    const int stored = ReceiveFrame(reply);
    // The length test comes first so that the comparison stays inside reply; a buffer shorter than
    // the header can never succeed.
    if (stored >= static_cast<int>(kModemHeaderSize) &&
        std::equal(frame->begin(), frame->begin() + kModemHeaderSize, reply.begin())) {
      return true;
    }
    Pause(i * kModemRetryPauseStepMs);
  }
  return false;
}

bool CCableLink::WaitForGreeting() {
  if (!channel_) return false;
  SetTimeouts(kGreetingFirstByteTimeoutMs);
  std::uint8_t first = 0;
  if (!ReadOne(&first)) return false;
  return ReadRestOfGreeting(first);
}

bool CCableLink::AwaitGreeting(int waitMs, const std::function<bool()>& givenUp) {
  if (!channel_) return false;
  using Clock = std::chrono::steady_clock;
  // Short reads, so that the user's giving up is seen within a moment.
  constexpr int kSliceMs = 250;
  // Whatever waits on the line was sent before the user was asked to power-cycle
  // the device (a late answer to the version request that found it silent, say); the
  // greeting comes only after that.
  channel_->Purge();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  // Bytes read and not yet ruled out as the start of the greeting, the oldest first.
  // Anything else on the line (late answers of a loader that was never power-cycled,
  // refusals, noise) is dropped: only the boot loader's own greeting brings it to hold.
  std::deque<std::uint8_t> pending;
  Clock::time_point lastByteAt = Clock::now();
  for (;;) {
    const std::vector<std::uint8_t> bytes(pending.begin(), pending.end());
    const BootGreetingMatch match = MatchBootGreeting(bytes);
    if (match.verdict == BootGreetingMatch::Verdict::kNotAGreeting) {
      pending.pop_front();
      continue;
    }
    if (match.verdict == BootGreetingMatch::Verdict::kGreeting) {
      if (pending.size() > match.length) return true;  // its last byte came with it
      // The greeting may have one byte more; it belongs to the greeting, not to the
      // boot request's answer.
      const Clock::time_point tailUntil = lastByteAt + std::chrono::milliseconds(kGreetingByteTimeoutMs);
      for (Clock::time_point now = Clock::now(); now < tailUntil; now = Clock::now()) {
        if (givenUp && givenUp()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(tailUntil - now).count();
        SetTimeouts(static_cast<int>(std::clamp<long long>(left, 1, kSliceMs)));
        std::uint8_t tail = 0;
        if (ReadOne(&tail)) break;
      }
      return !(givenUp && givenUp());
    }
    if (givenUp && givenUp()) return false;
    const Clock::time_point now = Clock::now();
    if (pending.empty() && now >= deadline) return false;
    if (!pending.empty() && now - lastByteAt >= std::chrono::milliseconds(kGreetingByteTimeoutMs)) {
      // A greeting's start whose rest did not come: it was none.
      pending.pop_front();
      continue;
    }
    SetTimeouts(kSliceMs);
    std::uint8_t b = 0;
    if (ReadOne(&b)) {
      pending.push_back(b);
      lastByteAt = Clock::now();
    }
  }
}

bool CCableLink::ReadRestOfGreeting(std::uint8_t first) {
  std::vector<std::uint8_t> greeting{first};
  auto take = [&] {
    std::uint8_t b = 0;
    if (!ReadOne(&b)) return false;
    greeting.push_back(b);
    return true;
  };
  SetTimeouts(kGreetingByteTimeoutMs);
  for (int i = 1; i < 4; ++i) {
    if (!take()) return false;
  }
  // "1.23" is the whole greeting; a text greeting has one byte more.
  if (!IsDecimalDigit(greeting[0]) && !take()) return false;
  // Noise of the restart before the greeting.
  if (greeting[0] == 0x00 || greeting[0] == 0xFF) {
    if (!take()) return false;
    greeting.erase(greeting.begin());
  }
  if (greeting[0] == 'S' && greeting[1] == 'S') take();
  if (greeting[0] == 'H' || greeting[0] == 'h') take();
  return true;
}

bool CCableLink::SendBootRequest() {
  if (!channel_) return false;
  Pause(kBootRequestLeadMs);
  const bool written = channel_->WriteByte(kBootRequest);
  Pause(kBootRequestTrailMs);
  return written;
}

// The port is closed whether or not the device answered the start command.
int CCableLink::Finish(bool start) {
  if (start) LoaderTransact(kLoaderStart, 0, nullptr, kFinishStartReplyTimeoutMs);
  Close();
  return 1;
}

// The caller has already read the reply code, which still counts in the sum. What follows is the
// address, the data if the code carries any, and the sum with its high byte first: 12 34 means
// 0x1234.
bool CCableLink::ReadLoaderReply(std::uint8_t replyCode, std::uint8_t* data) {
  std::vector<std::uint8_t> frame{replyCode};
  const std::size_t bodySize = kLoaderAddressSize + (LoaderReplyCarriesData(replyCode) ? kLoaderDataSize : 0);
  for (std::size_t i = 0; i < bodySize; ++i) {
    std::uint8_t b = 0;
    if (!ReadOne(&b)) return false;
    frame.push_back(b);
  }
  std::uint8_t high = 0;
  std::uint8_t low = 0;
  if (!ReadOne(&high) || !ReadOne(&low)) return false;
  if (LoaderSum(frame) != static_cast<std::uint16_t>(high << 8 | low)) return false;
  // Only a good reply reaches the caller's data: the next attempt sends it again.
  if (data && LoaderReplyCarriesData(replyCode)) {
    std::copy(frame.begin() + 1 + kLoaderAddressSize, frame.end(), data);
  }
  return true;
}

// Reads until the line falls silent or a NAK arrives, so that the next attempt does not take the
// tail of this one for its answer. A NAK found here ends the draining but is not counted as a
// refusal.
void CCableLink::DrainAfterFailedLoaderAttempt() {
  Pause(kLoaderAnswerPauseMs);
  channel_->Purge();
  SetTimeouts(kLoaderDrainTimeoutMs);
  for (int i = 0; i < kMaxDrainedLoaderBytes; ++i) {
    std::uint8_t b = 0;
    if (!ReadOne(&b)) return;
    if (b == kLoaderNak) {
      SetTimeouts(kReplyByteTimeoutMs);
      return;
    }
  }
}

CCableLink::LoaderExchange CCableLink::ExchangeLoaderFrame(std::span<const std::uint8_t> frame, std::uint8_t code,
                                                            std::uint8_t* data, int replyTimeoutMs) {
  channel_->Purge();
  channel_->Write(frame.data(), frame.size());
  SetTimeouts(replyTimeoutMs);
  LoaderExchange exchange;
  if (!ReadOne(&exchange.first)) return exchange;
  SetTimeouts(kReplyByteTimeoutMs);
  const std::uint8_t first = exchange.first;
  exchange.answer = LoaderAnswer::kGarbled;
  if (first == kLoaderNak) {
    exchange.answer = LoaderAnswer::kRefused;
    return exchange;
  }
  std::optional<std::uint8_t> replyCode;
  if (first == kLoaderRead) {
    replyCode = kLoaderRead;
  } else if (first == kLoaderAck || code == kLoaderCode20) {
    if (AckEndsLoaderCommand(code)) {
      exchange.answer = LoaderAnswer::kAcknowledged;
      return exchange;
    }
    std::uint8_t c = 0;
    if (!ReadOne(&c)) {
      exchange.replyCutShort = true;
      return exchange;
    }
    replyCode = c;
  }
  if (!replyCode) return exchange;
  if (ReadLoaderReply(*replyCode, data)) {
    channel_->WriteByte(kLoaderAck);
    Pause(kLoaderAnswerPauseMs);
    exchange.answer = LoaderAnswer::kReply;
    return exchange;
  }
  channel_->WriteByte(kLoaderNak);
  return exchange;
}

bool CCableLink::LoaderTransact(std::uint8_t code, std::uint32_t address, std::uint8_t* data,
                                int replyTimeoutMs) {
  CWithheldBytesScope withheld(config::LoaderBlockHoldsSecret(code, address));
  loaderRefused_ = false;
  if (!channel_) return false;
  if (data == nullptr && code != kLoaderStart) return false;
  const std::vector<std::uint8_t> frame = BuildLoaderFrame(code, address, data);
  SetTimeouts(kLoaderSetupTimeoutMs);
  bool nakSeen = false;
  for (int attempt = 0; attempt < kLoaderAttempts && !PortGone(); ++attempt) {
    const LoaderExchange exchange = ExchangeLoaderFrame(frame, code, data, replyTimeoutMs);
    switch (exchange.answer) {
      case LoaderAnswer::kSilent:
        // A started program does not answer.
        if (code == kLoaderStart) return true;
        // A port that went away answers no later attempt either (the loop ends).
        continue;
      case LoaderAnswer::kAcknowledged:
      case LoaderAnswer::kReply: return true;
      case LoaderAnswer::kRefused: nakSeen = true; break;
      case LoaderAnswer::kGarbled:
        // An acknowledgement without the reply it announced is refused like a bad one.
        if (exchange.replyCutShort) channel_->WriteByte(kLoaderNak);
        break;
    }
    if (exchange.first == kLoaderRestartGreeting) {
      // The device restarted: drop the rest of its greeting and keep it in the loader.
      SetTimeouts(kLoaderDrainTimeoutMs);
      for (int i = 0; i < kRestartGreetingTailBytes; ++i) {
        std::uint8_t dropped = 0;
        ReadOne(&dropped);
      }
      channel_->WriteByte(kBootRequest);
    }
    DrainAfterFailedLoaderAttempt();
  }
  loaderRefused_ = nakSeen;
  return nakSeen;
}

CCableLink::LoaderAnswer CCableLink::LoaderProbe(std::uint8_t code, std::uint32_t address, std::uint8_t* data,
                                                 int replyTimeoutMs) {
  CWithheldBytesScope withheld(config::LoaderBlockHoldsSecret(code, address));
  if (!channel_ || (data == nullptr && code != kLoaderStart)) return LoaderAnswer::kSilent;
  return ExchangeLoaderFrame(BuildLoaderFrame(code, address, data), code, data, replyTimeoutMs).answer;
}

bool CCableLink::LoaderSend(std::uint8_t code, std::uint32_t address, const std::uint8_t* data, int imageKind) {
  CWithheldBytesScope withheld(config::LoaderBlockHoldsSecret(code, address));
  if (!channel_) return false;
  if (data == nullptr && code != kLoaderStart) return false;
  const std::vector<std::uint8_t> frame = BuildLoaderFrame(code, address, data);
  SetTimeouts(kLoaderSetupTimeoutMs);
  channel_->Purge();
  channel_->Write(frame.data(), frame.size());
  if (!(code == kLoaderStart && StartIsSilent(imageKind))) {
    SetTimeouts(kLoaderSendAnswerTimeoutMs);
    std::uint8_t ignored = 0;
    ReadOne(&ignored);
  }
  SetTimeouts(kReplyByteTimeoutMs);
  return true;
}

// Reads with the time-out already set and consumes the byte it finds. With 2 seconds and 3 tries a
// silent line costs three read time-outs and 6 seconds of pauses.
bool CCableLink::WaitForAnyByte(int seconds, int tries) {
  if (!channel_) return false;
  for (int i = 0; i < tries; ++i) {
    std::uint8_t b = 0;
    if (ReadOne(&b)) return true;
    Pause(seconds * 1000);
  }
  return false;
}

}  // namespace tavix
