// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/usb_channel.h"

#include <algorithm>
#include <chrono>

#include "transport/usb_notices.h"

namespace tavix {
namespace {

// Counts over all channels of the program, including the candidates Enumerate opens.
std::atomic<int> restartsTried{0};

void Tell(IUsbNotices::RestartStep step) {
  if (IUsbNotices* notices = UsbNotices()) notices->RestartFailed(step);
}

}  // namespace

CUsbChannel::CUsbChannel(PortEnvironment environment) : CChannel(kPortUsb), environment_(std::move(environment)) {
  SetTimeouts(usb_channel::kDefaultReadTimeoutMs);
}

CUsbChannel::~CUsbChannel() { Close(); }

int CUsbChannel::RestartsTried() { return restartsTried.load(); }

bool CUsbChannel::Open() {
  if (IsOpen()) Close();
  // The Portix product's cable is never touched, so the product keeps it.
  if (environment_.UsbCableHeld()) return false;
  // Another program of ours with the cable open: it is neither read nor reset here.
  heldBy_ = 0;
  // A lock kept from the last open of this task is ours already.
  if (!lock_.Held() &&
      lock_.Acquire(environment_.places.lockDir, UsbCableLockName()) == CUucpLock::Result::kHeld) {
    heldBy_ = lock_.Holder();
    return false;
  }
  std::unique_ptr<CUsbCableHandle> cable;
  UsbOpenResult result = CUsbCableHandle::Open(&cable);
  // A cable whose interface another program has claimed is in use, not stuck: a
  // reset would pull it from under that program, in the middle of an update perhaps.
  if (result == UsbOpenResult::kNotFound || result == UsbOpenResult::kNotUsable) {
    RestartCable();
    result = CUsbCableHandle::Open(&cable);
  }
  if (result == UsbOpenResult::kAccessDenied) {
    ReleaseLockUnlessHeld();
    if (IUsbNotices* notices = UsbNotices()) notices->AccessDenied();
    return false;
  }
  if (result != UsbOpenResult::kOpened) {
    SetGone(result == UsbOpenResult::kNotFound);
    ReleaseLockUnlessHeld();
    return false;
  }
  cable_ = std::move(cable);
  SetGone(false);
  ring_.Clear();
  ring_.BeginInput();
  running_ = true;
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

void CUsbChannel::RestartCable() {
  ++restartsTried;
  switch (ResetUsbCable()) {
    case UsbResetResult::kNoDevice:
      // Nothing on the bus to restart: looking again at once finds what a wait would.
      return;
    case UsbResetResult::kFailed:
      Tell(IUsbNotices::RestartStep::kDisable);
      Tell(IUsbNotices::RestartStep::kEnable);
      break;
    case UsbResetResult::kReset: break;
  }
  // Reached after a failed reset too, so the second attempt to open waits in both cases.
  std::this_thread::sleep_for(std::chrono::milliseconds(usb_channel::kRestartSettleMs));
}

void CUsbChannel::ReadLoop() {
  std::uint8_t packet[usb_packet::kMaxPacket];
  while (running_.load()) {
    std::size_t got = 0;
    const UsbTransferResult result = cable_->ReadPacket(packet, sizeof packet, &got, usb_channel::kReaderTransferMs);
    // A transfer whose time ran out may still have brought a packet.
    if (got > 0 && ring_.AddPacket(packet, got) == CUsbInputRing::Verdict::kStopReader) return;
    if (result == UsbTransferResult::kGone) {
      // Unplugged: nothing more will come, and a reader waiting for a byte is told now.
      ring_.EndInput();
      return;
    }
    if (result == UsbTransferResult::kFailed) {
      // A stalled or broken pipe answers at once; trying again at full speed would
      // only burn the processor.
      std::this_thread::sleep_for(std::chrono::milliseconds(usb_channel::kReaderTransferMs));
    }
  }
}

int CUsbChannel::SetTimeouts(int ms) {
  CChannel::SetTimeouts(ms);
  return 1;
}

// Stays true when the reader has ended by itself, for example after an unplug; only Close drops
// the cable.
bool CUsbChannel::IsOpen() const { return cable_ != nullptr; }

int CUsbChannel::Close() {
  if (!IsOpen()) return 1;
  running_ = false;
  ring_.Wake();
  if (reader_.joinable()) reader_.join();
  cable_.reset();
  ReleaseLockUnlessHeld();
  return 1;
}

void CUsbChannel::HoldAcrossReopen(bool on) {
  holdAcrossReopen_ = on;
  if (!IsOpen()) ReleaseLockUnlessHeld();
}

void CUsbChannel::ReleaseLockUnlessHeld() {
  if (!holdAcrossReopen_) lock_.Release();
}

ReadResult CUsbChannel::Read(ReadDeadline deadline) {
  if (IsGone()) return {ReadStatus::kGone, 0};
  if (!IsOpen()) return {};
  std::uint8_t byte = 0;
  if (ring_.TakeByteUntil(&byte, deadline)) return {ReadStatus::kByte, byte};
  if (ring_.InputEnded()) {
    SetGone(true);
    return {ReadStatus::kGone, 0};
  }
  return {};
}

bool CUsbChannel::Write(const std::uint8_t* buffer, std::size_t length) {
  if (!IsOpen() || IsGone()) return false;
  if (length == 0) return true;
  if (buffer == nullptr) return false;
  std::lock_guard lock(writeLock_);
  // The pieces go to the system together: each one waited for by itself would cost a
  // turn of the reader's event handling (and on the bus a frame) per piece.
  std::size_t sent = 0;
  const UsbTransferResult result =
      cable_->WritePieces(buffer, length, usb_channel::kOutputPiece, &sent, usb_channel::kWriteTimeoutMs);
  if (result == UsbTransferResult::kGone) SetGone(true);
  return result == UsbTransferResult::kDone && sent == length;
}

int CUsbChannel::Purge() {
  ring_.Clear();
  return 1;
}

int CUsbChannel::Enumerate(CChannelList& list) {
  list.RemoveAll();
  CPortInfo info = portInfo_;
  info.portKind = kPortUsb;
  std::shared_ptr<CChannel> candidate = CreateChannel(info, environment_);
  if (candidate && candidate->Open()) {
    candidate->Close();
    list.Add(candidate);
  }
  return 1;
}

int CUsbChannel::FillLoaderParams(LoaderParams block) {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  return 1;
}

}  // namespace tavix
