#include "sim/fault_injector.h"

#include <algorithm>

namespace tavix::sim {

void CFaultInjector::Apply(const FaultPlan& plan) {
  std::lock_guard lock(mutex_);
  plan_ = plan;
  plan_.nakHandshakes = std::max(0, plan_.nakHandshakes);
  plan_.corruptBlockChecks = std::max(0, plan_.corruptBlockChecks);
  plan_.dropReplies = std::max(0, plan_.dropReplies);
  plan_.replyDelay = std::max(std::chrono::milliseconds(0), plan_.replyDelay);
}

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

void CFaultInjector::SetReplyDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  plan_.replyDelay = std::max(std::chrono::milliseconds(0), delay);
}

void CFaultInjector::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  plan_.silent = silent;
}

bool CFaultInjector::TakeOne(int& counter) {
  if (counter <= 0) return false;
  --counter;
  return true;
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

std::chrono::milliseconds CFaultInjector::ReplyDelay() const {
  std::lock_guard lock(mutex_);
  return plan_.replyDelay;
}

bool CFaultInjector::Silent() const {
  std::lock_guard lock(mutex_);
  return plan_.silent;
}

}  // namespace tavix::sim
