// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the usbdevfs requests of the programs that opened the simulated USB cable, as
// the kernel would: claim and release of the interface, port reset, and the bulk
// URBs, submitted, reaped (libusb asks without waiting, many times a second) and
// discarded (a transfer whose time ran out). An IN URB completes with the two status
// bytes and what the cable has to send, or with the status bytes alone once the
// cable's latency time passed without data, as a real cable does.
//
// Each open of the node is a program of its own, as each open file is to the kernel:
// its URBs are reaped and discarded by it alone (a URB is an address in the program
// that submitted it), and while one program has the interface claimed, a claim or a
// bulk URB of another is refused with EBUSY.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

#include "sim/usb/usb_descriptors.h"
#include "sim/usb/usb_pipes.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace tavix::sim {

// What the program did to the cable, for the tests and the trace.
struct UsbServerStats {
  int opens = 0;          // program connections (opens of the device node)
  int claims = 0;
  int resets = 0;
  int inPackets = 0;      // IN URBs completed with data
  int idlePackets = 0;    // IN URBs completed with the status bytes alone
  int outTransfers = 0;
  long long outBytes = 0;
  int discarded = 0;      // URBs the program took back (its time-out)
  int claimsRefused = 0;  // claims (and URBs) refused: another program has the interface
};

class CUrbServer {
 public:
  explicit CUrbServer(IUsbPipes& pipes);
  ~CUrbServer();
  CUrbServer(const CUrbServer&) = delete;
  CUrbServer& operator=(const CUrbServer&) = delete;

  // The umockdev handler that the test bed attaches to the device node.
  UMockdevIoctlBase* Handler() const { return handler_; }

  // Faults: claims answered "busy" (another program has the cable) or with another
  // error (a cable that is there but cannot be used), resets that fail.
  void RefuseClaims(bool on, int error = EBUSY);
  void RefuseResets(bool on);
  // The cable is pulled: pending URBs end as the kernel ends them on a disconnect,
  // and every later request fails with ENODEV.
  void Unplug();

  UsbServerStats Stats() const;

  // The two status bytes at the start of every IN packet.
  static constexpr std::uint8_t kStatus0 = 0x01;
  static constexpr std::uint8_t kStatus1 = 0x60;
  // A real cable answers an idle IN transfer after its latency timer.
  static constexpr std::chrono::milliseconds kLatency{16};

 private:
  struct PendingUrb {
    UMockdevIoctlClient* owner = nullptr;  // the program that submitted it
    UMockdevIoctlData* urb = nullptr;     // the program's struct usbdevfs_urb
    UMockdevIoctlData* buffer = nullptr;  // its data buffer
    std::chrono::steady_clock::time_point submitted;
  };

  static int OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void OnConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void OnVanished(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  void Handle(UMockdevIoctlClient* client);
  void Submit(UMockdevIoctlClient* client);
  void Reap(UMockdevIoctlClient* client);
  void Discard(UMockdevIoctlClient* client);
  bool FillIn(PendingUrb& pending, bool idleOver);
  void Finish(PendingUrb pending, int status, int actualLength);
  // Claims the interface for `client` unless another program holds it.
  bool Claim(UMockdevIoctlClient* client);
  // Drops the URBs of `owner`, or every URB when it is null.
  void Drop(UMockdevIoctlClient* owner);

  IUsbPipes& pipes_;
  UMockdevIoctlBase* handler_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<PendingUrb> inFlight_;  // IN URBs waiting for data
  std::deque<PendingUrb> done_;      // completed, waiting to be reaped by their owner
  UMockdevIoctlClient* claimant_ = nullptr;  // the program that has the interface
  UsbServerStats stats_;
  bool refuseClaims_ = false;
  int claimError_ = EBUSY;
  bool refuseResets_ = false;
  bool unplugged_ = false;
};

}  // namespace tavix::sim
