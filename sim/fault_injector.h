#pragma once
// Faults a simulated cable shows on request. Set from any thread (a test, the command
// line); taken by the cable's own thread as it answers.
#include <chrono>
#include <mutex>

namespace tavix::sim {

struct FaultPlan {
  int nakHandshakes = 0;      // answer the next n STX handshakes with '!'
  int corruptBlockChecks = 0; // send the next n reply frames with a wrong block check
  int dropReplies = 0;        // accept the next n commands but send no reply frame
  std::chrono::milliseconds replyDelay{0};  // wait this long before every reply
  bool silent = false;        // ignore everything the program sends
};

class CFaultInjector {
 public:
  void Apply(const FaultPlan& plan);
  FaultPlan Pending() const;
  void Clear() { Apply(FaultPlan{}); }

  void NakNextHandshakes(int count);
  void CorruptNextBlockChecks(int count);
  void DropNextReplies(int count);
  void SetReplyDelay(std::chrono::milliseconds delay);
  void SetSilent(bool silent);

  // The device side: each Take consumes one pending fault of its sort.
  bool TakeHandshakeNak();
  bool TakeCorruptBlockCheck();
  bool TakeDropReply();
  std::chrono::milliseconds ReplyDelay() const;
  bool Silent() const;

 private:
  static bool TakeOne(int& counter);
  mutable std::mutex mutex_;
  FaultPlan plan_;
};

}  // namespace tavix::sim
