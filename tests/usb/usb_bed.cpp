// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/usb/usb_bed.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavix::testing {

// Test threads queue IN packets and read back OUT transfers while the server thread takes and adds
// them, so one mutex guards both containers. The cable's constructor starts the bed on these
// pipes; BedEnvironment points a child process at a bed's root.
void CScriptedUsbPipes::QueuePackets(const std::vector<Bytes>& payloads) {
  std::lock_guard lock(mutex_);
  in_.insert(in_.end(), payloads.begin(), payloads.end());
}

std::vector<Bytes> CScriptedUsbPipes::OutTransfers() const {
  std::lock_guard lock(mutex_);
  return out_;
}

bool CScriptedUsbPipes::WaitUntilDelivered(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // An empty queue gives true at once; true means the packets were popped, not that a reader has
  // them.
  return taken_.wait_for(lock, limit, [&] { return in_.empty(); });
}

bool CScriptedUsbPipes::TakeInPayload(Bytes* payload, std::size_t room) {
  std::lock_guard lock(mutex_);
  if (in_.empty()) return false;
  const Bytes& next = in_.front();
  // Bytes beyond `room` are lost with the pop: 70 queued with room for 62 deliver 62.
  payload->insert(payload->end(), next.begin(), next.begin() + static_cast<std::ptrdiff_t>(std::min(room, next.size())));
  in_.pop_front();
  if (in_.empty()) taken_.notify_all();
  return true;
}

void CScriptedUsbPipes::PutOut(const std::uint8_t* data, std::size_t length) {
  std::lock_guard lock(mutex_);
  out_.emplace_back(data, data + length);
}

CScriptedUsbCable::CScriptedUsbCable() {
  std::string error;
  // ASSERT_TRUE cannot be used in a constructor, so after a failed start the test runs on.
  EXPECT_TRUE(bed_.Start(server_, &error)) << error;
}

std::vector<std::pair<std::string, std::string>> BedEnvironment(const std::string& root) {
  std::string asan = "verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != '\0') {
    // The caller's options stay in front: "a=1" becomes "a=1:verify_asan_link_order=0".
    asan = std::string(given) + ":" + asan;
  }
  return {{"UMOCKDEV_DIR", root}, {"LD_PRELOAD", "libumockdev-preload.so.0"}, {"ASAN_OPTIONS", asan}};
}

}  // namespace tavix::testing
