// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel of the USB cable (vendor 0x0403, product 0xECA8) through libusb. A
// reader thread keeps taking the cable's input packets into a ring, from which
// ReadByte takes single bytes with a time-out; output goes out in pieces of at most
// 64 bytes. Only one USB cable is served at a time.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "transport/channel.h"
#include "transport/usb_cable_access.h"
#include "transport/usb_input_ring.h"
#include "transport/uucp_lock.h"

namespace tavix {

namespace usb_channel {
inline constexpr int kDefaultReadTimeoutMs = 1000;
inline constexpr std::size_t kOutputPiece = 64;
// The reader's transfers end at least this often, so that Close never waits long.
inline constexpr unsigned kReaderTransferMs = 50;
inline constexpr unsigned kWriteTimeoutMs = 500;
// After a port reset the cable needs this long to come back on the bus.
inline constexpr int kRestartSettleMs = 1000;
}  // namespace usb_channel

class CUsbChannel : public CChannel {
 public:
  explicit CUsbChannel(PortEnvironment environment = DefaultPortEnvironment());
  ~CUsbChannel() override;

  int SetTimeouts(int ms) override;
  bool IsOpen() const override;
  // At most one candidate: the cable, when it opens now (never while another program
  // holds it).
  int Enumerate(CChannelList& list) override;
  // Empties the ring; output is never pending (every Write waits for its pieces).
  int Purge() override;
  ReadResult Read(ReadDeadline deadline) override;
  bool Write(const std::uint8_t* buffer, std::size_t length) override;
  // Ends and joins the reader; always returns promptly.
  int Close() override;
  // A cable that is not found (or not usable) is reset once and looked for again;
  // never one that another program holds (its lock file, or its claimed interface).
  bool Open() override;
  // Keeps the cable's lock file between a Close and the next Open (the interface is
  // released all the same: a restarting cable leaves the bus).
  void HoldAcrossReopen(bool on) override;
  // The program that held the cable at the last Open that failed; 0 for none known.
  pid_t HeldBy() const { return heldBy_; }
  int FillLoaderParams(LoaderParams block) override;

  // How many restarts this process tried (a reset of the cable, or the look for one
  // to reset); for the tests and the diagnostics.
  static int RestartsTried();

 private:
  void ReadLoop();
  void RestartCable();
  void ReleaseLockUnlessHeld();

  PortEnvironment environment_;
  std::unique_ptr<CUsbCableHandle> cable_;
  std::mutex writeLock_;
  CUsbInputRing ring_;
  std::atomic<bool> running_{false};
  std::thread reader_;
  CUucpLock lock_;
  bool holdAcrossReopen_ = false;
  pid_t heldBy_ = 0;
};

}  // namespace tavix
