// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device's loader played on the master side of a pseudo-terminal, written from the
// device's point of view: it takes loader frames, records them, and answers as the test
// says (acknowledge by default). It knows the stages of an update: the firmware that
// takes the restart command, the boot loader that greets and is held by 'b', the RAM
// loader that greets on the reopened line and waits for 'n', the flash loader, and the
// kind-1 block protocol.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/serial/pty_device.h"

namespace tavix::testing {

using Bytes = std::vector<std::uint8_t>;

enum class PeerStage {
  kFirmware,        // command protocol; '!' restarts into the boot loader
  kBootGreeted,     // greeted, waits for 'b'
  kBootHeld,        // loader frames (stub, RAM loader)
  kRamLoaderStart,  // the RAM loader runs; it greets once the line is reopened
  kFlashGreeted,    // waits for 'n'
  kFlashReady,      // loader frames (sections, blocks, start)
  kKind1Header,     // kind 1: waits for 03 FF
  kKind1Blocks,     // kind 1: address, 128 bytes, sum
  kKind1Restarted,  // kind 1 after 'S': waits for 'b'
  kStarted,         // the new firmware runs
};

struct SPeerFrame {
  PeerStage stage;        // where the frame arrived
  std::uint8_t code = 0;  // kind-1 blocks: 0
  std::uint32_t address = 0;
  Bytes data;
  bool sumOk = true;
};

struct SPeerAnswer {
  Bytes bytes;      // empty: no answer
  int delayMs = 0;  // before the answer
};

class CLoaderPeer {
 public:
  // repeat: how often this frame (stage, code, address) came before.
  using Responder = std::function<SPeerAnswer(const SPeerFrame& frame, int repeat)>;

  struct Options {
    int kind = 2;
    PeerStage start = PeerStage::kBootHeld;
    std::string bootGreeting = "1.00";
    std::string flashGreeting = "2.00";
    // Bytes of the flash greeting actually sent (fewer: a greeting broken off).
    std::size_t flashGreetingBytes = 4;
  };

  CLoaderPeer(const CPtyDevice& pty, Options options);
  ~CLoaderPeer();
  CLoaderPeer(const CLoaderPeer&) = delete;
  CLoaderPeer& operator=(const CLoaderPeer&) = delete;

  // Set before Start; the default acknowledges every frame (kinds 5, 6 and 8 do not
  // answer the RAM loader start).
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  void Start();
  // Waits until the line has been quiet for quietMs, then stops.
  void Finish(int quietMs = 200);

  // The program reopened the line after the RAM loader start: the RAM loader greets.
  void LineReopened();

  std::vector<SPeerFrame> Frames() const;
  Bytes Line() const;           // every byte received
  std::string Stray() const;    // bytes that fit no stage, as text for a failure message
  PeerStage Stage() const { return stage_.load(); }
  int GoCount() const { return goCount_.load(); }          // 'n' received
  int BootRequests() const { return bootRequests_.load(); } // 'b' received

 private:
  void Run();
  bool ReadByte(std::uint8_t* b, int timeoutMs);
  void OnByte(std::uint8_t b);
  void OnCommandByte(std::uint8_t b);
  void OnLoaderByte(std::uint8_t b);
  void OnKind1Byte(std::uint8_t b);
  void Answer(const SPeerFrame& frame);
  void Send(const Bytes& bytes) const { pty_.Send(bytes); }
  void Record(const SPeerFrame& frame);
  void NoteStray(std::uint8_t b);

  const CPtyDevice& pty_;
  Options options_;
  Responder responder_;
  std::atomic<PeerStage> stage_;
  std::atomic<int> goCount_{0};
  std::atomic<int> bootRequests_{0};
  std::atomic<bool> stop_{false};
  std::atomic<long long> lastByteMs_{0};
  Bytes pending_;  // bytes of the frame being received (peer thread only)
  bool awaitingVerdict_ = false;  // a read reply went out (peer thread only)
  mutable std::mutex mutex_;
  std::vector<SPeerFrame> frames_;
  Bytes line_;
  std::string stray_;
  std::thread thread_;
};

// Frame bytes as a device reads them.
bool LoaderCodeCarriesData(std::uint8_t code);
Bytes LoaderFrameBytes(std::uint8_t code, std::uint32_t address, const Bytes& data);

}  // namespace tavix::testing
