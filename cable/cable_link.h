// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link to one interface cable or adapter over one channel. It speaks the
// command protocol of the running firmware (STX/DLE handshake, DLE ETX, block
// check) and the loader protocol of the boot loader (raw frames with a 24-bit
// address and a 16-bit sum). Failures are reported by results only.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "cable/link_protocol.h"
#include "transport/channel.h"

namespace tavix {

class IProgressDisplay;

class CCableLink {
 public:
  // Waits the given number of milliseconds; tests replace it to see the pauses.
  using PauseFunction = std::function<void(int ms)>;

  CCableLink();
  ~CCableLink();
  CCableLink(const CCableLink&) = delete;
  CCableLink& operator=(const CCableLink&) = delete;

  // Replaces the channel by a new, closed one for the descriptor. False when no
  // channel class exists for its port kind (the link then has no channel).
  bool Attach(const CPortInfo& descriptor);
  // Replaces the channel by the one given.
  void Attach(std::unique_ptr<CChannel> channel);
  CChannel* Channel() const { return channel_.get(); }

  bool Open();
  bool Close();  // true

  // Where the burn procedures report progress; null for none.
  int SetProgress(IProgressDisplay* display);
  IProgressDisplay* Progress() const { return progress_; }
  void SetPauseFunction(PauseFunction pause);
  // Waits through the pause function.
  void Pause(int ms);
  // Longest wait of one read from now on.
  void SetTimeouts(int ms);
  // One byte within the read time-out.
  bool ReadOne(std::uint8_t* byte);

  // Command protocol.
  // One complete frame (doubled DLEs and the closing DLE ETX included); the link adds
  // the STX handshake and the block check. True when the cable acknowledged it.
  bool SendFrame(std::span<const std::uint8_t> frame);
  // One reply frame into buffer: the number of stored bytes (the DLE of the closing
  // DLE ETX included, the ETX not), 0 on failure. A reply that does not fit in buffer
  // is refused and fails.
  int ReceiveFrame(std::span<std::uint8_t> buffer);
  // 'V' on a channel it opens and closes; version 0x123 for "1.23".
  bool QueryVersion(int* version, bool* extended);
  // The hardware type byte (memory 0x31A2) on a channel it opens and closes; 0 on failure.
  std::uint8_t ReadHardwareType();
  // 'R': 128 bytes at address; the channel must be open.
  bool ReadConfigBlock(std::uint32_t address, std::span<std::uint8_t, link::kConfigBlockSize> out);
  // The boot identity (unscrambled) and the 4096-byte configuration image; opens and closes.
  bool ReadIdentity(std::span<std::uint8_t, link::kConfigImageSize> configImage,
                    std::span<std::uint8_t, link::kBootIdentitySize> bootIdentity);
  // Opens and sends '!'. Stays open on success (the greeting follows), closed on failure.
  bool Restart();
  // 'M' with an AT text for the adapter's modem; the answer text starts at reply byte 7.
  // False for a text with a zero byte or too long for the 128-byte frame.
  bool SendModemCommand(std::string_view text, std::span<std::uint8_t> reply);

  // Loader protocol.
  // Reads and drops the loader's greeting after a restart.
  bool WaitForGreeting();
  // The greeting of a boot loader that comes up by itself (after a power cycle):
  // waited for up to waitMs, false at once when givenUp (asked between short reads)
  // says the user gave up. Bytes waiting on the line before the call are purged, and
  // bytes read that do not form a boot loader's greeting are dropped.
  bool AwaitGreeting(int waitMs, const std::function<bool()>& givenUp);
  // 'b' between pauses of 100 and 10 ms; the result of the write.
  bool SendBootRequest();
  // With start: loader command 0x04 at address 0; then Close. Returns 1.
  int Finish(bool start);
  // One loader frame, up to three attempts. data: 128 bytes, sent for the codes that
  // carry data and filled by a read; may be null only for code 0x04. A command that
  // the device answered with '!' at least once counts as done.
  bool LoaderTransact(std::uint8_t code, std::uint32_t address, std::uint8_t* data, int replyTimeoutMs);
  // True when the last LoaderTransact counted as done only because the device refused
  // it with '!': the device never confirmed that it carried the command out.
  bool LoaderRefused() const { return loaderRefused_; }
  // How a loader answered one frame.
  enum class LoaderAnswer { kSilent, kRefused, kAcknowledged, kReply, kGarbled };
  // One loader frame, one attempt, nothing drained or repeated: what a probe needs to
  // tell the loaders apart. data as for LoaderTransact; a read reply fills it only
  // when its sum checks.
  LoaderAnswer LoaderProbe(std::uint8_t code, std::uint32_t address, std::uint8_t* data, int replyTimeoutMs);
  // One loader frame; one answer byte is awaited (except when starting an image of
  // kind 5, 6 or 8) and ignored.
  bool LoaderSend(std::uint8_t code, std::uint32_t address, const std::uint8_t* data, int imageKind);
  // True as soon as any byte arrives; at most tries reads, seconds of pause after each
  // empty one.
  bool WaitForAnyByte(int seconds, int tries);

  // True when the channel's port went away (unplugged, hung up): no answer can come.
  bool PortGone() const { return channel_ && channel_->IsGone(); }

 private:
  bool ReadRestOfGreeting(std::uint8_t first);
  struct LoaderExchange {
    LoaderAnswer answer = LoaderAnswer::kSilent;
    std::uint8_t first = 0;      // the first byte of the answer, when one came
    bool replyCutShort = false;  // an acknowledgement came, the reply code did not
  };
  // One loader frame out, its answer in: what both loader exchanges are made of.
  LoaderExchange ExchangeLoaderFrame(std::span<const std::uint8_t> frame, std::uint8_t code, std::uint8_t* data,
                                     int replyTimeoutMs);
  bool ReadLoaderReply(std::uint8_t replyCode, std::uint8_t* data);
  void DrainAfterFailedLoaderAttempt();

  std::unique_ptr<CChannel> channel_;
  IProgressDisplay* progress_ = nullptr;
  PauseFunction pause_;
  bool loaderRefused_ = false;
};

// The link open for the lifetime of the scope and closed however the scope is left.
class COpenLink {
 public:
  explicit COpenLink(CCableLink& link) : link_(link), open_(link.Open()) {}
  ~COpenLink() { Close(); }
  COpenLink(const COpenLink&) = delete;
  COpenLink& operator=(const COpenLink&) = delete;

  // False when the link did not open.
  explicit operator bool() const { return open_; }
  // Closes before the scope ends, for a caller that must not hold the port meanwhile.
  void Close() {
    if (open_) link_.Close();
    open_ = false;
  }

 private:
  CCableLink& link_;
  bool open_;
};

}  // namespace tavix
