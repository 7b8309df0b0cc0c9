// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_injector.h"

#include <algorithm>

namespace tavix::sim {

// Replaces the whole plan, so faults still counting down start over or vanish. Storing and
// clamping share one lock, so the cable never sees a half-adjusted plan.
void CFaultInjector::Apply(const FaultPlan& plan) {
  std::lock_guard lock(mutex_);
  plan_ = plan;
  for (int* count : {&plan_.nakHandshakes, &plan_.corruptBlockChecks, &plan_.dropReplies, &plan_.loseReceivedByte,
                     &plan_.corruptReceivedByte, &plan_.loaderNaks, &plan_.loseLoaderAnswers,
                     &plan_.corruptLoaderAnswers, &plan_.restartAtBlock, &plan_.powerLossAtBlock}) {
    *count = std::max(0, *count);
  }
  plan_.replyDelay = std::max(std::chrono::milliseconds(0), plan_.replyDelay);
}

// Returns a snapshot of what is left: after three handshake refusals are set and one is taken, it
// shows two.
FaultPlan CFaultInjector::Pending() const {
  std::lock_guard lock(mutex_);
  return plan_;
}

void CFaultInjector::NakNextHandshakes(int count) {
  std::lock_guard lock(mutex_);
  plan_.nakHandshakes = std::max(0, count);
}

void CFaultInjector::CorruptNextBlockChecks(int count) {
  std::lock_guard lock(mutex_);
  plan_.corruptBlockChecks = std::max(0, count);
}

void CFaultInjector::DropNextReplies(int count) {
  std::lock_guard lock(mutex_);
  plan_.dropReplies = std::max(0, count);
}

void CFaultInjector::ForgetNextAreaSaves(int count) {
  std::lock_guard lock(mutex_);
  plan_.forgetAreaSaves = std::max(0, count);
}

void CFaultInjector::DropNextAreaSaveReplies(int count) {
  std::lock_guard lock(mutex_);
  plan_.dropAreaSaveReplies = std::max(0, count);
}

void CFaultInjector::SetReplyDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  plan_.replyDelay = std::max(std::chrono::milliseconds(0), delay);
}

void CFaultInjector::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  plan_.silent = silent;
}

// Setting this restarts the count, so 1 names the next byte to arrive.
void CFaultInjector::LoseReceivedByte(int nth) {
  std::lock_guard lock(mutex_);
  plan_.loseReceivedByte = std::max(0, nth);
}

void CFaultInjector::CorruptReceivedByte(int nth) {
  std::lock_guard lock(mutex_);
  plan_.corruptReceivedByte = std::max(0, nth);
}

void CFaultInjector::NakNextLoaderFrames(int count) {
  std::lock_guard lock(mutex_);
  plan_.loaderNaks = std::max(0, count);
}

void CFaultInjector::LoseNextLoaderAnswers(int count) {
  std::lock_guard lock(mutex_);
  plan_.loseLoaderAnswers = std::max(0, count);
}

void CFaultInjector::CorruptNextLoaderAnswers(int count) {
  std::lock_guard lock(mutex_);
  plan_.corruptLoaderAnswers = std::max(0, count);
}

void CFaultInjector::RestartAtBlock(int nth) {
  std::lock_guard lock(mutex_);
  plan_.restartAtBlock = std::max(0, nth);
}

void CFaultInjector::LosePowerAtBlock(int nth) {
  std::lock_guard lock(mutex_);
  plan_.powerLossAtBlock = std::max(0, nth);
}

void CFaultInjector::LoseDeviceAfterRamLoader(bool lost) {
  std::lock_guard lock(mutex_);
  plan_.lostAfterRamLoader = lost;
}

// The caller must already hold mutex_, which is not recursive. A counter of 2 yields true, true,
// then false, and stays at zero.
bool CFaultInjector::TakeOne(int& counter) {
  if (counter <= 0) return false;
  --counter;
  return true;
}

// Also needs the lock held. A value of 3 yields false, false, true, then false from there on,
// since zero returns before the decrement.
bool CFaultInjector::CountDown(int& nth) {
  if (nth <= 0) return false;
  return --nth == 0;
}

bool CFaultInjector::TakeHandshakeNak() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.nakHandshakes);
}

bool CFaultInjector::TakeCorruptBlockCheck() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.corruptBlockChecks);
}

bool CFaultInjector::TakeDropReply() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.dropReplies);
}

bool CFaultInjector::TakeForgetAreaSave() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.forgetAreaSaves);
}

bool CFaultInjector::TakeDropAreaSaveReply() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.dropAreaSaveReplies);
}

std::chrono::milliseconds CFaultInjector::ReplyDelay() const {
  std::lock_guard lock(mutex_);
  return plan_.replyDelay;
}

bool CFaultInjector::Silent() const {
  std::lock_guard lock(mutex_);
  return plan_.silent;
}

ByteFault CFaultInjector::TakeReceivedByteFault() {
  std::lock_guard lock(mutex_);
  // Both count every byte, so each names its byte independently of the other.
  const bool lose = CountDown(plan_.loseReceivedByte);
  const bool corrupt = CountDown(plan_.corruptReceivedByte);
  // A lost byte cannot also arrive changed, so a corruption due on the same byte is used up
  // unseen.
  if (lose) return ByteFault::Lose;
  return corrupt ? ByteFault::Corrupt : ByteFault::None;
}

bool CFaultInjector::TakeLoaderNak() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.loaderNaks);
}

bool CFaultInjector::TakeLoseLoaderAnswer() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.loseLoaderAnswers);
}

bool CFaultInjector::TakeCorruptLoaderAnswer() {
  std::lock_guard lock(mutex_);
  return TakeOne(plan_.corruptLoaderAnswers);
}

BlockFault CFaultInjector::TakeBlockFault() {
  std::lock_guard lock(mutex_);
  // Both counters advance before either result is looked at, so one fault firing does not shift
  // the block the other names.
  const bool restart = CountDown(plan_.restartAtBlock);
  const bool powerLoss = CountDown(plan_.powerLossAtBlock);
  // Power loss wins when both fall on the same block, and the restart is then spent.
  if (powerLoss) return BlockFault::PowerLoss;
  return restart ? BlockFault::Restart : BlockFault::None;
}

bool CFaultInjector::TakeLostAfterRamLoader() {
  std::lock_guard lock(mutex_);
  const bool lost = plan_.lostAfterRamLoader;
  plan_.lostAfterRamLoader = false;
  return lost;
}

}  // namespace tavix::sim

namespace tavix::sim {

void CFaultInjector::RefuseBlock(std::uint32_t address) {
  std::lock_guard lock(mutex_);
  plan_.refusedBlock = address;
}

bool CFaultInjector::Refuses(std::uint32_t address) const {
  std::lock_guard lock(mutex_);
  // Matches the exact address and uses nothing up. The zero test keeps the "off" value from
  // matching a request for address 0.
  return plan_.refusedBlock != 0 && plan_.refusedBlock == address;
}

}  // namespace tavix::sim
