// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/wire.h"
#include "tests/update/loader_peer.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tavix::testing {
namespace {

constexpr std::uint8_t kRestartCommand = '!';
constexpr std::uint8_t kStartCode = 0x04;
constexpr std::uint8_t kReadCode = 0x40;  // also the first byte of a read reply
constexpr std::uint32_t kRamLoaderStart = 0x200;
constexpr std::size_t kDataSize = 128;
// Three address bytes, 128 data bytes and a two-byte sum make 133; there is no code byte.
constexpr std::size_t kKind1BlockBytes = 3 + kDataSize + 2;
// A frame that stops for this long is given up, as a device's receiver does.
constexpr long long kFrameIdleMs = 300;

// The steady clock keeps quiet and idle times right even if the wall clock is set during a test.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

unsigned Sum(const Bytes& bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum & 0xFFFF;
}

// Kinds whose RAM loader start gets no answer from the default responder.
bool SilentStart(int kind) { return kind == 5 || kind == 6 || kind == 8; }

}  // namespace

bool LoaderCodeCarriesData(std::uint8_t code) {
  return code == 0x01 || code == 0x02 || code == 0x08 || code == 0x10 || code == 0x20 || code == 0x80;
}

// The sum covers code, address and data and goes out high byte first. Code 0x04 with address 0x200
// and no data gives 04 00 02 00 and the sum 00 06.
Bytes LoaderFrameBytes(std::uint8_t code, std::uint32_t address, const Bytes& data) {
  Bytes frame;
  frame.reserve(4 + data.size() + 2);
  frame.push_back(code);
  frame.push_back(static_cast<std::uint8_t>(address >> 16));
  frame.push_back(static_cast<std::uint8_t>(address >> 8));
  frame.push_back(static_cast<std::uint8_t>(address));
  for (std::uint8_t b : data) frame.push_back(b);
  const unsigned sum = Sum(frame, frame.size());
  frame.push_back(static_cast<std::uint8_t>(sum >> 8));
  frame.push_back(static_cast<std::uint8_t>(sum));
  return frame;
}

// The stage is read from options_, not from the moved-from parameter, which works because options_
// is declared before stage_. Only a reference to pty is kept, so the device must outlive the peer.
CLoaderPeer::CLoaderPeer(const CPtyDevice& pty, Options options)
    : pty_(pty), options_(std::move(options)), stage_(options_.start) {}

// Stops without waiting for a quiet line. The join is needed because the thread uses these members
// and a std::thread may not be destroyed while joinable.
CLoaderPeer::~CLoaderPeer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void CLoaderPeer::Start() {
  if (!responder_) {
    const int kind = options_.kind;
    responder_ = [kind](const SPeerFrame& frame, int) {
      const bool ramLoaderStart = frame.stage == PeerStage::kBootHeld && frame.code == kStartCode &&
                                  frame.address == kRamLoaderStart;
      if (ramLoaderStart && SilentStart(kind)) return SPeerAnswer{};
      return SPeerAnswer{{kAck}};
    };
  }
  // Counts as a first byte, so a Finish on a line that stays silent still waits quietMs from here.
  // It must be set before the thread starts.
  lastByteMs_ = NowMs();
  thread_ = std::thread([this] { Run(); });
}

void CLoaderPeer::Finish(int quietMs) {
  while (NowMs() - lastByteMs_.load() < quietMs) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void CLoaderPeer::Run() {
  // Opens of the device side of the line: the RAM loader greets on the reopened line.
  // Each round handles the opens seen so far before the bytes read after them: the
  // program has always written (and the peer read) the start frame before it closes
  // and reopens the line, so an open is never handled ahead of the frame before it.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Without a watch the loop still runs on the master alone, but then the greeting depends on a
  // call to LineReopened.
  if (watch >= 0) ::inotify_add_watch(watch, pty_.SlavePath().c_str(), IN_OPEN);
  while (!stop_) {
    // The 20 ms limit lets the loop notice stop_ and a stalled frame on a silent line.
    pollfd fds[2] = {{pty_.MasterFd(), POLLIN, 0}, {watch, POLLIN, 0}};
    ::poll(fds, watch >= 0 ? 2 : 1, 20);
    // While the program has the line closed the master reports a hang-up at once.
    if (fds[0].revents & POLLHUP) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (watch >= 0) {
      alignas(inotify_event) char events[1024];
      // The read comes first in the condition so that opens seen in other stages are drained and
      // cannot trigger the greeting later.
      if (::read(watch, events, sizeof events) > 0 && stage_ == PeerStage::kRamLoaderStart) {
        // Give the program the moment it needs to finish opening the line.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        LineReopened();
      }
    }
    Bytes got;
    std::uint8_t buffer[512];
    // Drains the line until a read returns nothing or fails, which relies on the master being
    // non-blocking.
    for (;;) {
      ssize_t n = ::read(pty_.MasterFd(), buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    if (!got.empty()) {
      lastByteMs_ = NowMs();
      {
        std::lock_guard lock(mutex_);
        line_.insert(line_.end(), got.begin(), got.end());
      }
      for (std::uint8_t b : got) OnByte(b);
    } else if (!pending_.empty() && NowMs() - lastByteMs_.load() > kFrameIdleMs) {
      // Drops the partial frame so that a resent one is parsed from its first byte.
      pending_.clear();
    }
  }
  if (watch >= 0) ::close(watch);
}

void CLoaderPeer::LineReopened() {
  // Only the first open after the RAM loader start greets; a further one finds the stage already
  // changed.
  if (stage_ != PeerStage::kRamLoaderStart) return;
  stage_ = PeerStage::kFlashGreeted;
  const std::string& g = options_.flashGreeting;
  // The minimum keeps the range inside the string. With "2.00", a limit of 2 sends "2." and a
  // limit of 9 sends all four characters.
  Send(Bytes(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(std::min(options_.flashGreetingBytes, g.size()))));
}

// The stage is looked up anew for each byte, so bytes of one read can fall into different stages
// when an earlier one changes it.
void CLoaderPeer::OnByte(std::uint8_t b) {
  switch (stage_.load()) {
    case PeerStage::kFirmware:
    case PeerStage::kStarted: OnCommandByte(b); return;
    case PeerStage::kBootGreeted:
      if (b == 'b') {
        ++bootRequests_;
        stage_ = options_.kind == 1 ? PeerStage::kKind1Header : PeerStage::kBootHeld;
      } else {
        NoteStray(b);
      }
      return;
    case PeerStage::kBootHeld:
    case PeerStage::kFlashReady: OnLoaderByte(b); return;
    case PeerStage::kRamLoaderStart: NoteStray(b); return;
    case PeerStage::kFlashGreeted:
      if (b == 'n') {
        ++goCount_;
        stage_ = PeerStage::kFlashReady;
      } else {
        NoteStray(b);
      }
      return;
    case PeerStage::kKind1Header:
    case PeerStage::kKind1Blocks:
    case PeerStage::kKind1Restarted: OnKind1Byte(b); return;
  }
}

void CLoaderPeer::OnCommandByte(std::uint8_t b) {
  // Handshake, frame up to DLE ETX, block check; a good frame is acknowledged and the
  // restart command sends the device into its boot loader.
  if (pending_.empty()) {
    if (b == kStx) {
      Send({kDle});
      pending_.push_back(b);
    } else {
      NoteStray(b);
    }
    return;
  }
  pending_.push_back(b);
  // Five bytes are the shortest frame: STX, one body byte, DLE, ETX and BCC.
  const std::size_t n = pending_.size();
  // STX, body, DLE, ETX, BCC: the BCC follows a DLE ETX that is not a doubled DLE.
  if (n < 5 || pending_[n - 3] != kDle || pending_[n - 2] != kEtx) return;
  std::size_t dles = 0;
  // Counts the run of DLEs that ends just before ETX. An odd run leaves one unpaired DLE, which
  // closes the frame; an even run is doubled data, so the ETX belongs to the body and reading goes
  // on.
  for (std::size_t i = n - 3; i > 0 && pending_[i] == kDle; --i) ++dles;
  if (dles % 2 == 0) return;
  std::uint8_t bcc = 0;
  // The check leaves out STX but takes in DLE and ETX. For 02 01 55 21 10 03 it is 01^55^21^10^03
  // = 66.
  for (std::size_t i = 1; i + 1 < n; ++i) bcc ^= pending_[i];
  const Bytes frame(pending_.begin() + 1, pending_.end() - 1);
  pending_.clear();
  if (bcc != b) {
    Send({kNak});
    return;
  }
  Send({kDle});
  if (frame.size() >= 3 && frame[0] == 0x01 && frame[1] == 0x55 && frame[2] == kRestartCommand) {
    stage_ = PeerStage::kBootGreeted;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string& g = options_.bootGreeting;
    Send(Bytes(g.begin(), g.end()));
  }
}

void CLoaderPeer::OnLoaderByte(std::uint8_t b) {
  // One byte after a read reply is swallowed here, since it would otherwise be taken as the code
  // of the next frame. It stays visible in Line.
  if (awaitingVerdict_) {
    awaitingVerdict_ = false;
    return;
  }
  pending_.push_back(b);
  // The first byte fixes the length: 134 bytes for codes that carry data, 6 for the others.
  const std::size_t size = LoaderCodeCarriesData(pending_[0]) ? 4 + kDataSize + 2 : 6;
  if (pending_.size() < size) return;
  SPeerFrame frame;
  // Taken before a start frame changes stage_, so the responder and the record see the stage in
  // which the frame arrived.
  frame.stage = stage_;
  frame.code = pending_[0];
  frame.address = static_cast<std::uint32_t>(pending_[1] << 16 | pending_[2] << 8 | pending_[3]);
  frame.data.assign(pending_.begin() + 4, pending_.end() - 2);
  frame.sumOk = Sum(pending_, size - 2) == static_cast<unsigned>(pending_[size - 2] << 8 | pending_[size - 1]);
  pending_.clear();
  // A bad sum is recorded and refused here without asking the responder.
  if (!frame.sumOk) {
    Record(frame);
    Send({kNak});
    return;
  }
  if (frame.code == kStartCode) {
    // Change the stage before answering: the program acts on the answer at once.
    if (frame.stage == PeerStage::kBootHeld && frame.address == kRamLoaderStart) stage_ = PeerStage::kRamLoaderStart;
    // Address 0 starts the new firmware from either loader stage; after that OnByte reads the
    // command protocol again.
    if (frame.address == 0) stage_ = PeerStage::kStarted;
  }
  Answer(frame);
}

void CLoaderPeer::OnKind1Byte(std::uint8_t b) {
  if (stage_ == PeerStage::kKind1Restarted) {
    if (b == 'b') {
      ++bootRequests_;
      stage_ = PeerStage::kKind1Header;
    } else {
      NoteStray(b);
    }
    return;
  }
  pending_.push_back(b);
  if (stage_ == PeerStage::kKind1Header) {
    if (pending_.size() < 2) return;
    if (pending_[0] == 0x03 && pending_[1] == 0xFF) {
      stage_ = PeerStage::kKind1Blocks;
    } else {
      // The header is read in pairs: a pair other than 03 FF is noted whole and the next byte
      // begins a new pair.
      for (std::uint8_t s : pending_) NoteStray(s);
    }
    pending_.clear();
    return;
  }
  if (pending_.size() < kKind1BlockBytes) return;
  SPeerFrame frame;
  frame.stage = PeerStage::kKind1Blocks;
  frame.address = static_cast<std::uint32_t>(pending_[0] << 16 | pending_[1] << 8 | pending_[2]);
  frame.data.assign(pending_.begin() + 3, pending_.begin() + 3 + kDataSize);
  // Unlike the sum of a loader frame, this one leaves out the address. A mismatch is passed on in
  // sumOk for the responder to judge.
  unsigned sum = 0;
  for (std::uint8_t d : frame.data) sum += d;
  frame.sumOk = (sum & 0xFFFF) == static_cast<unsigned>(pending_[kKind1BlockBytes - 2] << 8 |
                                                          pending_[kKind1BlockBytes - 1]);
  pending_.clear();
  Answer(frame);
}

void CLoaderPeer::Answer(const SPeerFrame& frame) {
  int repeat = 0;
  {
    std::lock_guard lock(mutex_);
    // Counted before the frame is recorded, so its first arrival gives 0. Loader frames refused
    // for their sum are in the list too and count when stage, code and address match.
    for (const SPeerFrame& f : frames_) {
      if (f.stage == frame.stage && f.code == frame.code && f.address == frame.address) ++repeat;
    }
  }
  Record(frame);
  // Called without the mutex held, so a responder may itself ask for Frames or Line.
  SPeerAnswer answer = responder_(frame, repeat);
  if (frame.stage == PeerStage::kKind1Blocks && answer.bytes == Bytes{'S'}) stage_ = PeerStage::kKind1Restarted;
  if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
  if (!answer.bytes.empty()) Send(answer.bytes);
  // A read reply is followed by the program's verdict on it, not by a frame.
  awaitingVerdict_ = frame.code == kReadCode && !answer.bytes.empty() && answer.bytes.front() == kReadCode;
}

void CLoaderPeer::Record(const SPeerFrame& frame) {
  std::lock_guard lock(mutex_);
  frames_.push_back(frame);
}

void CLoaderPeer::NoteStray(std::uint8_t b) {
  std::lock_guard lock(mutex_);
  char text[8];
  std::snprintf(text, sizeof text, "%02X ", b);
  stray_ += text;
}

std::vector<SPeerFrame> CLoaderPeer::Frames() const {
  // Returns a copy made under the lock, because the peer thread may append at the same time.
  std::lock_guard lock(mutex_);
  return frames_;
}

Bytes CLoaderPeer::Line() const {
  std::lock_guard lock(mutex_);
  return line_;
}

std::string CLoaderPeer::Stray() const {
  std::lock_guard lock(mutex_);
  return stray_;
}

}  // namespace tavix::testing
