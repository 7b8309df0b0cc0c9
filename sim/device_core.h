// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the parts of a simulated cable share while it runs: its fixed identity, its
// changing state (memory, modem, counters, mode), its line and its faults.
#include <functional>
#include <mutex>
#include <string>

#include "sim/fault_injector.h"
#include "sim/flash_burn.h"
#include "sim/line_pacing.h"
#include "sim/memory_model.h"
#include "sim/modem_model.h"
#include "sim/service_records.h"

namespace tavix::sim {

// What program runs in the cable. The boot loader waits for 'b' after its greeting and
// is held once it came (kind 1: its block transfer); kinds 2 to 8 then run the stub,
// which takes the RAM loader, and the RAM loader, which programs the flash. A cable
// that lost its power is off for a moment; one that is lost answers nothing at all.
// A cable may start in its Wren or PPI mode instead of its firmware.
enum class DeviceModeId {
  Firmware, BootLoader, BootLoaderHeld, LoaderStub, FlashLoader, PoweredOff, Unresponsive,
  Wren,     // kind 7 in its S5 mode: signs of life between commands, 'b' holds the boot loader
  PpiBoot,  // started in its PPI mode: deaf to the command protocol until woken
};

const char* ModeName(DeviceModeId mode);

// How a cable that started in its PPI mode comes back: woken by three '*', or only by
// the reset pattern (DLE DLE DLE and four STX), after which it greets "SS" until 'p';
// until then it answers an STX with '!' (Nak) or not at all (Silent).
enum class PpiAnswer { Wake, Nak, Silent };

// Fixed for the life of a cable.
struct CableIdentity {
  int kind = 0;
  unsigned version = 0;     // packed digits, 0x105 is 1.05
  bool extendedVersion = true;
  char extendedMark = 'H';  // byte 2 of an extended version reply
  std::string greeting;     // sent by the boot loader after a restart
  std::string flashLoaderGreeting;  // sent by the RAM loader once it runs
  std::chrono::milliseconds sectionBurnTime{0};  // before the answer to a section's last block
  PpiAnswer ppiAnswer = PpiAnswer::Wake;
  bool onUsb = false;
};

// Counters a test can check to see what the device side went through.
struct CableStats {
  int framesReceived = 0;       // command frames with a good block check
  int blockCheckErrors = 0;     // frames answered with '!' for a bad block check
  int handshakesRefused = 0;    // STX answered with '!' (fault)
  int repliesSent = 0;          // reply frames put on the line
  int repliesAcknowledged = 0;  // ... and acknowledged by the program with DLE
  int repliesRefused = 0;       // ... refused with '!' or any other byte
  int repliesUnanswered = 0;    // handshake or final acknowledgement never came
  int repliesDropped = 0;       // not sent at all (fault)
  int restarts = 0;             // restarts into the boot loader
  int lastCommand = -1;         // command letter of the last good 'U' frame
  int loaderFrames = 0;         // loader frames and kind-1 blocks with a good sum
  int loaderSumErrors = 0;      // ... with a bad sum, answered '!'
  int loaderRefused = 0;        // good ones answered '!' (not possible here, or a fault)
  int loaderUnanswered = 0;     // good ones left without an answer (not played, or a fault)
};

struct DeviceState {
  CMemoryModel memory;
  CFlashBurn burn;
  CModemModel modem;
  ServiceRecords service;
  AreaRecords areas;
  // How often the firmware sends a reply again that the program refused (its block
  // check did not match).
  int replyRepeats = 0;
  CableStats stats;
  DeviceModeId mode = DeviceModeId::Firmware;
  unsigned firmwareVersion = 0;  // what 'V' reports; packed digits
};

class CDeviceCore {
 public:
  CDeviceCore(const CableIdentity& identity, CSimLine& line, CFaultInjector& faults, std::mutex& stateMutex,
              DeviceState& state)
      : identity_(identity), line_(line), faults_(faults), stateMutex_(stateMutex), state_(state) {}

  const CableIdentity& Identity() const { return identity_; }
  CSimLine& Line() { return line_; }
  CFaultInjector& Faults() { return faults_; }

  // Runs `change` on the state with the state lock held; the only way to touch it.
  template <typename Change>
  auto WithState(Change change) {
    std::lock_guard lock(stateMutex_);
    return change(state_);
  }

  // Asks the cable to switch programs once the current byte has been handled.
  void RequestMode(DeviceModeId mode) { requested_ = mode; hasRequest_ = true; }
  bool TakeModeRequest(DeviceModeId* mode) {
    if (!hasRequest_) return false;
    hasRequest_ = false;
    *mode = requested_;
    return true;
  }

  void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }
  void Trace(const std::string& text) const {
    if (trace_) trace_(text);
  }

 private:
  const CableIdentity& identity_;
  CSimLine& line_;
  CFaultInjector& faults_;
  std::mutex& stateMutex_;
  DeviceState& state_;
  DeviceModeId requested_ = DeviceModeId::Firmware;
  bool hasRequest_ = false;
  std::function<void(const std::string&)> trace_;
};

// One program of the cable. It gets the bytes that arrive while it waits for a new
// exchange, and a call when nothing arrived for a while.
class CDeviceMode {
 public:
  virtual ~CDeviceMode() = default;
  virtual DeviceModeId Id() const = 0;
  virtual void OnEnter(CDeviceCore&) {}
  virtual void OnByte(std::uint8_t byte, CDeviceCore& core) = 0;
  virtual void OnIdle(CDeviceCore&) {}
};

}  // namespace tavix::sim
