// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/usb/urb_server.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace tavix::sim {
namespace {

// Plays the kernel's side of usbdevfs for programs connected through umockdev. Handle takes each
// request under mutex_ and gives it exactly one answer. A submitted URB goes to done_ at once if
// it is an OUT or data is ready, and otherwise waits in inFlight_; no timer or thread of this
// class moves it on, so waiting URBs advance when some program reaps, discards or the cable is
// unplugged. An entry in either queue owns a reference to its URB and its buffer, released by Reap
// or Drop. The helpers expect the lock to be held already, as the mutex is not recursive.
usbdevfs_urb* Urb(UMockdevIoctlData* data) { return reinterpret_cast<usbdevfs_urb*>(data->data); }

void Answer(UMockdevIoctlClient* client, long result, int error) {
  umockdev_ioctl_client_complete(client, result, error);
}

}  // namespace

CUrbServer::CUrbServer(IUsbPipes& pipes) : pipes_(pipes), handler_(umockdev_ioctl_base_new()) {
  // The object itself is passed as the last argument of each callback, which is how the static
  // functions find their server.
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&CUrbServer::OnIoctl), this);
  g_signal_connect(handler_, "client-connected", G_CALLBACK(&CUrbServer::OnConnected), this);
  g_signal_connect(handler_, "client-vanished", G_CALLBACK(&CUrbServer::OnVanished), this);
}

CUrbServer::~CUrbServer() {
  // Signals are disconnected first, so no callback can reach the queues while they are emptied.
  g_signal_handlers_disconnect_by_data(handler_, this);
  Drop(nullptr);
  g_object_unref(handler_);
}

void CUrbServer::RefuseClaims(bool on, int error) {
  std::lock_guard lock(mutex_);
  refuseClaims_ = on;
  claimError_ = error;
}

void CUrbServer::RefuseResets(bool on) {
  std::lock_guard lock(mutex_);
  refuseResets_ = on;
}

void CUrbServer::Unplug() {
  std::lock_guard lock(mutex_);
  unplugged_ = true;
  // The kernel ends a removed device's URBs with ESHUTDOWN; they can still be reaped.
  while (!inFlight_.empty()) {
    PendingUrb pending = inFlight_.front();
    inFlight_.pop_front();
    // Finish only moves the URB to done_; its owner still has to reap it to see the status.
    Finish(pending, -ESHUTDOWN, 0);
  }
}

UsbServerStats CUrbServer::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

int CUrbServer::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  static_cast<CUrbServer*>(self)->Handle(client);
  // TRUE tells umockdev that the request was handled here.
  return TRUE;
}

void CUrbServer::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, void* self) {
  auto* server = static_cast<CUrbServer*>(self);
  std::lock_guard lock(server->mutex_);
  ++server->stats_.opens;
}

void CUrbServer::OnVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  // The program closed the device: what it left behind goes with it, and its claim
  // ends. Another program's URBs and claim stay as they are.
  auto* server = static_cast<CUrbServer*>(self);
  std::lock_guard lock(server->mutex_);
  server->Drop(client);
  if (server->claimant_ == client) server->claimant_ = nullptr;
}

void CUrbServer::Drop(UMockdevIoctlClient* owner) {
  // Both queues are searched, since a program may leave URBs that are still waiting as well as
  // completed ones it never reaped.
  for (auto* queue : {&inFlight_, &done_}) {
    for (auto it = queue->begin(); it != queue->end();) {
      if (owner != nullptr && it->owner != owner) {
        ++it;
        continue;
      }
      g_object_unref(it->buffer);
      g_object_unref(it->urb);
      it = queue->erase(it);
    }
  }
}

bool CUrbServer::Claim(UMockdevIoctlClient* client) {
  if (claimant_ != nullptr && claimant_ != client) {
    ++stats_.claimsRefused;
    return false;
  }
  // Claiming again by the holder succeeds and changes nothing.
  claimant_ = client;
  return true;
}

void CUrbServer::Handle(UMockdevIoctlClient* client) {
  std::lock_guard lock(mutex_);
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  // Reaping comes before the unplugged check, so a program can still collect the URBs that Unplug
  // ended. ENODEV follows once it has none left.
  if (request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB) {
    Reap(client);
    return;
  }
  if (unplugged_) {
    Answer(client, -1, ENODEV);
    return;
  }
  switch (request) {
    case USBDEVFS_SUBMITURB: Submit(client); return;
    case USBDEVFS_DISCARDURB: Discard(client); return;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
      // (A disconnect-claim takes the interface from a kernel driver, never from
      // another program that has it.)
      if (refuseClaims_) {
        Answer(client, -1, claimError_);
      } else if (!Claim(client)) {
        Answer(client, -1, EBUSY);
      } else {
        // Counts explicit claims only; one that comes about through a URB in Submit is not
        // included.
        ++stats_.claims;
        Answer(client, 0, 0);
      }
      return;
    case USBDEVFS_RELEASEINTERFACE:
      // Only the holder can release, so a release without a claim fails as well.
      if (claimant_ != client) {
        Answer(client, -1, EINVAL);
        return;
      }
      claimant_ = nullptr;
      Answer(client, 0, 0);
      return;
    case USBDEVFS_RESET:
      // Refused resets count too.
      ++stats_.resets;
      Answer(client, refuseResets_ ? -1 : 0, refuseResets_ ? EIO : 0);
      return;
    default:
      // Capabilities, driver queries and the like: this "kernel" has none of them.
      Answer(client, -1, ENOTTY);
      return;
  }
}

void CUrbServer::Submit(UMockdevIoctlClient* client) {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  UMockdevIoctlData* urb = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
  if (urb == nullptr) {
    Answer(client, -1, EFAULT);
    return;
  }
  const usbdevfs_urb* u = Urb(urb);
  const int length = u->buffer_length;
  const bool bulk = u->type == USBDEVFS_URB_TYPE_BULK;
  // The length is a signed number from the program and is checked before the cast, which would
  // turn -1 into an enormous size. Other URB types, negative lengths and unreadable buffers all
  // end in EINVAL below.
  UMockdevIoctlData* buffer =
      bulk && length >= 0 ? umockdev_ioctl_data_resolve(urb, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(length), nullptr)
                          : nullptr;
  if (buffer == nullptr) {
    g_object_unref(urb);
    Answer(client, -1, EINVAL);
    return;
  }
  // A URB to an interface nobody claimed claims it, as the kernel does; one to an
  // interface another program has is refused.
  if (!Claim(client)) {
    g_object_unref(buffer);
    g_object_unref(urb);
    Answer(client, -1, EBUSY);
    return;
  }
  PendingUrb pending{client, urb, buffer, std::chrono::steady_clock::now()};
  // The top bit of the endpoint address marks the direction: set means IN, from the cable to the
  // program.
  if (u->endpoint & 0x80) {
    inFlight_.push_back(pending);
    // Data the cable has ready goes out at once.
    if (FillIn(inFlight_.back(), false)) inFlight_.pop_back();
  } else {
    pipes_.PutOut(buffer->data, static_cast<std::size_t>(length));
    ++stats_.outTransfers;
    stats_.outBytes += length;
    // An OUT URB is complete before its submit is answered, but the program still learns of it by
    // reaping.
    Finish(pending, 0, length);
  }
  // This answers the submit request alone; the outcome of the transfer travels in the URB's
  // status.
  Answer(client, 0, 0);
}

// Tries to complete one IN URB. True means it is now in done_ and the caller must take it out of
// inFlight_, or it would be held in both queues; false leaves it waiting. With idleOver set, the
// URB completes even without data.
bool CUrbServer::FillIn(PendingUrb& pending, bool idleOver) {
  const std::size_t room = static_cast<std::size_t>(pending.buffer->data_len);
  // The two status bytes must fit, whatever else is sent.
  if (room < 2) {
    Finish(pending, -EOVERFLOW, 0);
    return true;
  }
  std::vector<std::uint8_t> payload;
  // The payload is limited by the program's buffer and by one packet, less the two status bytes.
  // Ten bytes from the cable complete the URB with an actual length of 12.
  const bool data = pipes_.TakeInPayload(&payload, std::min(room, kUsbCablePacket) - 2);
  if (!data && !idleOver) return false;
  pending.buffer->data[0] = kStatus0;
  pending.buffer->data[1] = kStatus1;
  if (!payload.empty()) std::memcpy(pending.buffer->data + 2, payload.data(), payload.size());
  ++(data ? stats_.inPackets : stats_.idlePackets);
  Finish(pending, 0, static_cast<int>(2 + payload.size()));
  return true;
}

void CUrbServer::Finish(PendingUrb pending, int status, int actualLength) {
  usbdevfs_urb* u = Urb(pending.urb);
  u->status = status;
  u->actual_length = actualLength;
  done_.push_back(pending);
}

void CUrbServer::Reap(UMockdevIoctlClient* client) {
  // libusb asks again and again while a transfer waits: the moment to look at the cable.
  const auto now = std::chrono::steady_clock::now();
  // The queue is in order of submission, so when the front URB has neither data nor its latency
  // behind it, the later ones are not due either. One submitted 20 ms ago completes with status
  // bytes alone; one from 5 ms ago waits. This serves waiting URBs of all programs, not just the
  // caller's.
  while (!inFlight_.empty() && FillIn(inFlight_.front(), now - inFlight_.front().submitted >= kLatency)) {
    inFlight_.pop_front();
  }
  // Only the program's own: another one's URB is an address that means nothing here.
  const auto own = std::find_if(done_.begin(), done_.end(), [&](const PendingUrb& p) { return p.owner == client; });
  if (own == done_.end()) {
    Answer(client, -1, unplugged_ ? ENODEV : EAGAIN);
    return;
  }
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  // The argument points to a pointer in the program, which receives the URB's address. If it
  // cannot be reached, the URB stays in done_ for a later reap.
  UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
  if (slot == nullptr) {
    Answer(client, -1, EFAULT);
    return;
  }
  PendingUrb pending = *own;
  done_.erase(own);
  // The program gets back the address it submitted, by which it recognises its transfer.
  umockdev_ioctl_data_set_ptr(slot, 0, pending.urb);
  Answer(client, 0, 0);
  g_object_unref(slot);
  g_object_unref(pending.buffer);
  g_object_unref(pending.urb);
}

void CUrbServer::Discard(UMockdevIoctlClient* client) {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  gulong address = 0;
  // Here the argument's value is itself the URB's address, so it is compared as a number and not
  // followed.
  std::memcpy(&address, arg->data, std::min(sizeof address, static_cast<std::size_t>(arg->data_len)));
  for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it) {
    if (it->owner != client || it->urb->client_addr != address) continue;
    PendingUrb pending = *it;
    inFlight_.erase(it);
    ++stats_.discarded;
    // A discarded URB is not gone: it completes with -ENOENT, as in the kernel, and waits to be
    // reaped.
    Finish(pending, -ENOENT, 0);
    Answer(client, 0, 0);
    return;
  }
  // Already completed: too late to take it back.
  Answer(client, -1, EINVAL);
}

}  // namespace tavix::sim
