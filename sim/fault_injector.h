// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults a simulated cable shows on request. Set from any thread (a test, the command
// line); taken by the cable's own thread as it answers.
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tavix::sim {

struct FaultPlan {
  // Command protocol.
  int nakHandshakes = 0;      // answer the next n STX handshakes with '!'
  int corruptBlockChecks = 0; // send the next n reply frames with a wrong block check
  int dropReplies = 0;        // accept the next n commands but send no reply frame
  int forgetAreaSaves = 0;    // answer the next n parameter area saves as stored, keep nothing
  int dropAreaSaveReplies = 0;  // store the next n parameter area saves but send no reply
  std::chrono::milliseconds replyDelay{0};  // wait this long before every reply
  bool silent = false;        // ignore everything the program sends

  // The line, in both protocols. Counted from the moment the fault is set; 0 is off.
  int loseReceivedByte = 0;     // the n-th byte from the program never arrives
  int corruptReceivedByte = 0;  // the n-th byte from the program arrives changed

  // Loader protocol (loader frames and kind-1 blocks).
  int loaderNaks = 0;           // answer the next n frames or blocks with '!' and ignore them
  int loseLoaderAnswers = 0;    // carry out the next n, but their answer never arrives
  int corruptLoaderAnswers = 0; // carry out the next n, but their answer arrives changed
  int restartAtBlock = 0;       // restart at the n-th program block instead of writing it
  int powerLossAtBlock = 0;     // lose power at the n-th program block
  bool lostAfterRamLoader = false;  // the RAM loader never speaks once started
  // Every loader read (0x40) or configuration write (0x80) of the block at this
  // address is refused with '!', as a worn memory cell would make it; 0 is off (address
  // 0 is never a configuration block).
  std::uint32_t refusedBlock = 0;
};

enum class ByteFault { None, Lose, Corrupt };
enum class BlockFault { None, Restart, PowerLoss };

class CFaultInjector {
 public:
  void Apply(const FaultPlan& plan);
  FaultPlan Pending() const;
  void Clear() { Apply(FaultPlan{}); }

  void NakNextHandshakes(int count);
  void CorruptNextBlockChecks(int count);
  void DropNextReplies(int count);
  void ForgetNextAreaSaves(int count);
  void DropNextAreaSaveReplies(int count);
  void SetReplyDelay(std::chrono::milliseconds delay);
  void SetSilent(bool silent);

  void LoseReceivedByte(int nth);
  void CorruptReceivedByte(int nth);
  void NakNextLoaderFrames(int count);
  void LoseNextLoaderAnswers(int count);
  void CorruptNextLoaderAnswers(int count);
  void RestartAtBlock(int nth);
  void LosePowerAtBlock(int nth);
  void LoseDeviceAfterRamLoader(bool lost);
  void RefuseBlock(std::uint32_t address);

  // The device side: each Take consumes one pending fault of its sort.
  bool TakeHandshakeNak();
  bool TakeCorruptBlockCheck();
  bool TakeDropReply();
  bool TakeForgetAreaSave();
  bool TakeDropAreaSaveReply();
  std::chrono::milliseconds ReplyDelay() const;
  bool Silent() const;

  // Called once for every byte received from the program.
  ByteFault TakeReceivedByteFault();
  bool TakeLoaderNak();
  bool TakeLoseLoaderAnswer();
  bool TakeCorruptLoaderAnswer();
  // Called once for every program block that arrived intact.
  BlockFault TakeBlockFault();
  bool TakeLostAfterRamLoader();
  bool Refuses(std::uint32_t address) const;

 private:
  static bool TakeOne(int& counter);
  // Counts an "n-th event" fault down; true at the event it names.
  static bool CountDown(int& nth);
  mutable std::mutex mutex_;
  FaultPlan plan_;
};

}  // namespace tavix::sim
