// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/usb_cable_access.h"

#include <libusb.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace tavix {
namespace {

// One libusb context for every open cable and search; it goes away with its last
// user, so nothing of libusb outlives the channels.
std::shared_ptr<libusb_context> SharedContext() {
  static std::mutex mutex;
  static std::weak_ptr<libusb_context> shared;
  // Held over both the look and the creation, so two threads cannot each set up a context.
  std::lock_guard lock(mutex);
  if (auto context = shared.lock()) return context;
  libusb_context* raw = nullptr;
  // Fails on a machine without USB: then there is no cable either.
  if (libusb_init(&raw) != LIBUSB_SUCCESS) return nullptr;
  // The deleter ends libusb when the last user lets go. The static pointer is weak and does not
  // count as a user; the next call after that makes a new context.
  std::shared_ptr<libusb_context> context(raw, [](libusb_context* c) { libusb_exit(c); });
  shared = context;
  return context;
}

// The first device on the bus with the cable's identity, referenced; null when none.
libusb_device* FindCable(libusb_context* context) {
  // Stays null when the listing fails. The count is then negative, so the loop does not run and
  // nothing is freed.
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context, &list);
  libusb_device* found = nullptr;
  for (ssize_t i = 0; i < count && found == nullptr; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS) continue;
    if (descriptor.idVendor == usb_cable::kVendorId && descriptor.idProduct == usb_cable::kProductId) {
      // Needs a reference of its own, because freeing the list below drops one from each device
      // and would otherwise leave this pointer dangling. The caller has to unreference it.
      found = libusb_ref_device(list[i]);
    }
  }
  if (list != nullptr) libusb_free_device_list(list, 1);
  return found;
}

// The bulk endpoints of the cable's interface, where its descriptors name them.
void FindEndpoints(libusb_device* device, std::uint8_t* in, std::uint8_t* out) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS || config == nullptr) return;
  for (int i = 0; i < config->bNumInterfaces; ++i) {
    const libusb_interface& interface = config->interface[i];
    if (interface.num_altsetting < 1 || interface.altsetting[0].bInterfaceNumber != usb_cable::kInterface) continue;
    const libusb_interface_descriptor& setting = interface.altsetting[0];
    for (int e = 0; e < setting.bNumEndpoints; ++e) {
      const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
      if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
      // The top bit of the address tells the direction: 0x81 has it set and is an IN endpoint,
      // 0x02 has not and is an OUT endpoint.
      if (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
        *in = endpoint.bEndpointAddress;
      } else {
        *out = endpoint.bEndpointAddress;
      }
    }
  }
  libusb_free_config_descriptor(config);
}

UsbTransferResult ResultOf(libusb_transfer_status status) {
  switch (status) {
    case LIBUSB_TRANSFER_COMPLETED: return UsbTransferResult::kDone;
    case LIBUSB_TRANSFER_TIMED_OUT: return UsbTransferResult::kTimedOut;
    case LIBUSB_TRANSFER_NO_DEVICE: return UsbTransferResult::kGone;
    default: return UsbTransferResult::kFailed;
  }
}

// The pieces of one write in flight. Their callbacks run on whichever thread handles
// libusb's events (the reader's, often); the last one to finish sets `completed`, which
// the writing thread waits for as libusb's own synchronous transfers do.
struct SPieceBatch {
  std::vector<libusb_transfer*> transfers;
  std::atomic<int> pending{0};
  std::atomic<bool> failed{false};
  int completed = 0;
};

void FinishPiece(SPieceBatch& batch) {
  if (batch.pending.fetch_sub(1) == 1) batch.completed = 1;
}

void LIBUSB_CALL OnPieceDone(libusb_transfer* transfer) {
  auto* batch = static_cast<SPieceBatch*>(transfer->user_data);
  if (transfer->status != LIBUSB_TRANSFER_COMPLETED || transfer->actual_length != transfer->length) {
    // What follows a piece that did not cross is taken back, as far as it has not gone
    // out yet.
    batch->failed = true;
    bool later = false;
    for (libusb_transfer* other : batch->transfers) {
      if (later) libusb_cancel_transfer(other);
      later = later || other == transfer;
    }
  }
  FinishPiece(*batch);
}

}  // namespace

// Releasing needs a handle that is still open, so it comes before the close. context_ is a member
// and goes after this body, which keeps libusb running until the handle is closed.
CUsbCableHandle::~CUsbCableHandle() {
  if (handle_ != nullptr) {
    if (claimed_) libusb_release_interface(handle_, usb_cable::kInterface);
    libusb_close(handle_);
  }
}

UsbOpenResult CUsbCableHandle::Open(std::unique_ptr<CUsbCableHandle>* cable) {
  std::unique_ptr<CUsbCableHandle> opened(new CUsbCableHandle);
  opened->context_ = SharedContext();
  if (!opened->context_) return UsbOpenResult::kNotFound;
  libusb_device* device = FindCable(opened->context_.get());
  if (device == nullptr) return UsbOpenResult::kNotFound;
  FindEndpoints(device, &opened->inEndpoint_, &opened->outEndpoint_);
  const int r = libusb_open(device, &opened->handle_);
  libusb_unref_device(device);
  if (r == LIBUSB_ERROR_ACCESS) return UsbOpenResult::kAccessDenied;
  if (r != LIBUSB_SUCCESS) return UsbOpenResult::kNotUsable;
  // A kernel driver bound to the interface gives way while this program has the
  // cable, and comes back when the interface is released.
  libusb_set_auto_detach_kernel_driver(opened->handle_, 1);
  const int claimed = libusb_claim_interface(opened->handle_, usb_cable::kInterface);
  if (claimed == LIBUSB_ERROR_BUSY) return UsbOpenResult::kHeld;
  if (claimed != LIBUSB_SUCCESS) return UsbOpenResult::kNotUsable;
  opened->claimed_ = true;
  *cable = std::move(opened);
  return UsbOpenResult::kOpened;
}

UsbTransferResult CUsbCableHandle::Transfer(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                                            std::size_t* moved, unsigned timeoutMs) {
  *moved = 0;
  // libusb takes the length as an int, so a larger one is refused instead of being cut by the cast
  // below.
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) return UsbTransferResult::kFailed;
  int transferred = 0;
  // A time-out of 0 means no limit to libusb.
  const int r = libusb_bulk_transfer(handle_, endpoint, data, static_cast<int>(length), &transferred, timeoutMs);
  if (transferred > 0) *moved = static_cast<std::size_t>(transferred);
  switch (r) {
    case LIBUSB_SUCCESS: return UsbTransferResult::kDone;
    case LIBUSB_ERROR_TIMEOUT: return UsbTransferResult::kTimedOut;
    case LIBUSB_ERROR_NO_DEVICE: return UsbTransferResult::kGone;
    // A stalled pipe and an overflow end up here as well, so a caller cannot tell them apart.
    default: return UsbTransferResult::kFailed;
  }
}

UsbTransferResult CUsbCableHandle::ReadPacket(std::uint8_t* buffer, std::size_t room, std::size_t* moved,
                                              unsigned timeoutMs) {
  return Transfer(inEndpoint_, buffer, room, moved, timeoutMs);
}

UsbTransferResult CUsbCableHandle::WritePieces(const std::uint8_t* data, std::size_t length, std::size_t piece,
                                               std::size_t* moved, unsigned timeoutMs) {
  *moved = 0;
  if (length == 0) return UsbTransferResult::kDone;
  if (piece == 0 || piece > static_cast<std::size_t>(std::numeric_limits<int>::max())) return UsbTransferResult::kFailed;
  SPieceBatch batch;
  UsbTransferResult result = UsbTransferResult::kDone;
  for (std::size_t offset = 0; offset < length; offset += piece) {
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (transfer == nullptr) {
      result = UsbTransferResult::kFailed;
      break;
    }
    const int size = static_cast<int>(std::min(piece, length - offset));
    // libusb takes one buffer for both directions; an OUT transfer only reads it.
    libusb_fill_bulk_transfer(transfer, handle_, outEndpoint_, const_cast<std::uint8_t*>(data + offset), size,
                              OnPieceDone, &batch, timeoutMs);
    batch.transfers.push_back(transfer);
  }
  // One count for this thread, so that pieces finishing while later ones are handed
  // over cannot end the wait early.
  batch.pending = 1;
  std::size_t submitted = 0;
  for (; result == UsbTransferResult::kDone && submitted < batch.transfers.size() && !batch.failed; ++submitted) {
    batch.pending.fetch_add(1);
    const int r = libusb_submit_transfer(batch.transfers[submitted]);
    if (r != LIBUSB_SUCCESS) {
      batch.pending.fetch_sub(1);
      result = r == LIBUSB_ERROR_NO_DEVICE ? UsbTransferResult::kGone : UsbTransferResult::kFailed;
      break;
    }
    // An earlier piece failed while this one was handed over: its callback may have
    // looked for this one before it was in flight.
    if (batch.failed) libusb_cancel_transfer(batch.transfers[submitted]);
  }
  if (result != UsbTransferResult::kDone) {
    for (std::size_t i = 0; i < submitted; ++i) libusb_cancel_transfer(batch.transfers[i]);
  }
  FinishPiece(batch);
  while (batch.completed == 0) {
    if (libusb_handle_events_completed(context_.get(), &batch.completed) < 0) {
      // As libusb's synchronous transfers do: take them back and wait for their end.
      for (std::size_t i = 0; i < submitted; ++i) libusb_cancel_transfer(batch.transfers[i]);
    }
  }
  for (std::size_t i = 0; i < submitted; ++i) {
    const libusb_transfer* transfer = batch.transfers[i];
    if (result != UsbTransferResult::kDone) break;
    result = ResultOf(transfer->status);
    if (transfer->actual_length > 0) *moved += static_cast<std::size_t>(transfer->actual_length);
    if (result == UsbTransferResult::kDone && transfer->actual_length != transfer->length) {
      result = UsbTransferResult::kFailed;
    }
  }
  if (result == UsbTransferResult::kDone && submitted != batch.transfers.size()) result = UsbTransferResult::kFailed;
  for (libusb_transfer* transfer : batch.transfers) libusb_free_transfer(transfer);
  return result;
}

bool UsbCableOnBus() {
  std::shared_ptr<libusb_context> context = SharedContext();
  if (!context) return false;
  libusb_device* device = FindCable(context.get());
  if (device == nullptr) return false;
  libusb_unref_device(device);
  return true;
}

UsbResetResult ResetUsbCable() {
  std::shared_ptr<libusb_context> context = SharedContext();
  if (!context) return UsbResetResult::kNoDevice;
  libusb_device* device = FindCable(context.get());
  if (device == nullptr) return UsbResetResult::kNoDevice;
  libusb_device_handle* handle = nullptr;
  int r = libusb_open(device, &handle);
  libusb_unref_device(device);
  if (r != LIBUSB_SUCCESS) return UsbResetResult::kFailed;
  // The handle is closed after a failed reset too. When the device has come back as a new one,
  // this handle no longer works and closing it is all that is left to do.
  r = libusb_reset_device(handle);
  libusb_close(handle);
  // NOT_FOUND: the device came back as a new one, which is what a restart is for.
  return r == LIBUSB_SUCCESS || r == LIBUSB_ERROR_NOT_FOUND ? UsbResetResult::kReset : UsbResetResult::kFailed;
}

std::string UsbCableLockName() { return "tavix-usb-0403-eca8"; }

}  // namespace tavix
