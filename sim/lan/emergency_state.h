// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency state of a simulated LAN adapter whose firmware no longer runs, from
// the adapter's side: on UDP port 291 it answers the presence question with 6 bytes,
// takes "EgrEt!b", reads its memory (command 64, the type code at 0x31A2), writes
// 128-byte blocks into a 512 KiB flash image (command 128, each checked by its sum) and
// starts its main program (command 4 at 0x10000) or the image it received (command 4
// at 0x90000, only after every block came). Its faults: refused blocks, lost replies,
// silence after n blocks.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tavix::sim {

// How the adapter came into its emergency state.
enum class EmergencyCondition {
  kNone,    // the firmware runs: port 291 stays silent
  kErased,  // the firmware is gone: only a complete transfer brings it back
  kStuck,   // the firmware is whole but does not start by itself: the start is enough
};

struct EmergencyFaults {
  std::optional<std::uint32_t> refuseBlockAt;  // this block's offset is refused ...
  int refusals = 0;                            // ... this many times (a large count: always)
  int loseReplies = 0;                         // the replies to this many frames are not sent
  std::optional<int> silentAfterBlocks;        // no answer at all after this many blocks
};

struct EmergencyStats {
  int presenceQuestions = 0;
  int beginBlocks = 0;        // "EgrEt!b"
  int memoryReads = 0;
  int blocksTaken = 0;        // writes accepted (repeats included)
  int blocksRefused = 0;      // refused by a fault
  int sumErrors = 0;          // frames with a wrong sum, refused
  int repliesLost = 0;
  int starts = 0;             // start commands taken
  std::vector<std::uint32_t> writeOrder;  // offsets of the accepted writes, in order
};

class CEmergencyState {
 public:
  static constexpr std::size_t kFlashSize = 0x80000;
  static constexpr std::uint16_t kPort = 291;

  CEmergencyState(EmergencyCondition condition, std::uint8_t typeCode, EmergencyFaults faults);

  // One datagram the adapter heard on port 291; the datagrams it sends back to the
  // sender, in order. Nothing once the adapter runs its firmware again.
  std::vector<std::vector<std::uint8_t>> OnDatagram(const std::uint8_t* data, std::size_t length);

  // True while the adapter answers only port 291.
  bool InEmergency() const;
  // The version of the image it started after a complete transfer (its tag "FW<K> V<d.dd>"
  // at the end of the flash); none before, or after the start of its old firmware.
  std::optional<unsigned> StartedImageVersion() const;
  std::vector<std::uint8_t> Flash() const;
  EmergencyStats Stats() const;

 private:
  bool TransferComplete() const;
  std::vector<std::vector<std::uint8_t>> OnFrame(const std::uint8_t* frame, std::size_t length);

  mutable std::mutex mutex_;
  EmergencyCondition condition_;
  bool running_ = false;
  std::uint8_t typeCode_;
  EmergencyFaults faults_;
  EmergencyStats stats_;
  std::vector<std::uint8_t> flash_ = std::vector<std::uint8_t>(kFlashSize, 0xFF);
  std::vector<bool> written_ = std::vector<bool>(kFlashSize / 128, false);
  std::optional<unsigned> startedVersion_;
};

}  // namespace tavix::sim
