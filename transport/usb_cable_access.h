// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The USB cable as libusb sees it: vendor 0x0403, product 0xECA8, one interface
// with a bulk IN and a bulk OUT endpoint. Finding it, opening and claiming it (a
// cable that opens and whose interface can be claimed is usable), moving bulk data,
// and the port reset that restarts it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct libusb_context;
struct libusb_device_handle;

namespace tavix {

namespace usb_cable {
inline constexpr std::uint16_t kVendorId = 0x0403;
inline constexpr std::uint16_t kProductId = 0xECA8;
inline constexpr int kInterface = 0;
}  // namespace usb_cable

enum class UsbOpenResult {
  kOpened,
  kNotFound,      // no such device on the bus (or no USB on this machine)
  kAccessDenied,  // the device is there, the system refuses this program access
  kNotUsable,     // there, but it does not open or its interface cannot be claimed
  kHeld,          // there, and another program has claimed its interface
};

enum class UsbTransferResult { kDone, kTimedOut, kGone, kFailed };

class CUsbCableHandle {
 public:
  ~CUsbCableHandle();
  CUsbCableHandle(const CUsbCableHandle&) = delete;
  CUsbCableHandle& operator=(const CUsbCableHandle&) = delete;

  // Opens the first cable on the bus and claims its interface.
  static UsbOpenResult Open(std::unique_ptr<CUsbCableHandle>* cable);

  // One bulk transfer; `moved` is what crossed even when the time ran out.
  UsbTransferResult ReadPacket(std::uint8_t* buffer, std::size_t room, std::size_t* moved, unsigned timeoutMs);
  // `length` bytes in pieces of at most `piece` bytes, one bulk transfer each, all
  // handed to the system at once and waited for together; `moved` counts the pieces
  // that crossed whole, in order, up to the first that did not. When one fails, the
  // pieces after it are taken back, as far as they have not gone out yet.
  UsbTransferResult WritePieces(const std::uint8_t* data, std::size_t length, std::size_t piece, std::size_t* moved,
                                unsigned timeoutMs);

 private:
  CUsbCableHandle() = default;
  UsbTransferResult Transfer(std::uint8_t endpoint, std::uint8_t* data, std::size_t length, std::size_t* moved,
                             unsigned timeoutMs);

  std::shared_ptr<libusb_context> context_;
  libusb_device_handle* handle_ = nullptr;
  bool claimed_ = false;
  std::uint8_t inEndpoint_ = 0x81;
  std::uint8_t outEndpoint_ = 0x02;
};

enum class UsbResetResult { kReset, kNoDevice, kFailed };

// True while a cable is on the bus (whether or not it can be opened).
bool UsbCableOnBus();

// A port reset of the first cable on the bus, as a replug would do.
UsbResetResult ResetUsbCable();

// The lock file that holds the cable for one program at a time (in the folder of the
// serial ports' lock files): a second program is told at once who has it.
std::string UsbCableLockName();

}  // namespace tavix
