// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A minimal program-side client of the cable command protocol, written for the tests
// from the protocol description alone, so that it shares no code with the simulator.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::simtest {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// The longest a test waits for an answer that is due. A wait ends as soon as the answer
// comes, so the limit costs nothing when all is well, and it is generous because a busy
// machine may hold the simulator's thread (or the test's) back for a long while. A check
// that nothing comes uses a short window of its own instead.
inline constexpr milliseconds kAnswerDue{30000};

inline constexpr std::uint8_t STX = 0x02;
inline constexpr std::uint8_t ETX = 0x03;
inline constexpr std::uint8_t DLE = 0x10;
inline constexpr std::uint8_t NAK = 0x21;

// A serial port opened on a pseudo-terminal, raw.
class CTestPort {
 public:
  explicit CTestPort(const std::string& path);
  ~CTestPort();
  CTestPort(const CTestPort&) = delete;
  CTestPort& operator=(const CTestPort&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool Write(const Bytes& bytes);
  bool WriteByte(std::uint8_t byte) { return Write(Bytes{byte}); }
  std::optional<std::uint8_t> ReadByte(milliseconds timeout);
  // Up to `count` bytes, each waited for at most `timeout`.
  Bytes ReadBytes(std::size_t count, milliseconds timeout);

 private:
  int fd_ = -1;
};

// Exclusive-or of all bytes.
std::uint8_t Xor(const Bytes& bytes);

// Sends a frame: STX, waits for DLE, the frame's line bytes (doubled DLEs and DLE ETX
// included) with their XOR appended, waits for the final DLE. True when both came.
bool Offer(CTestPort& port, const Bytes& frameLine);

struct Reply {
  bool received = false;   // STX came and a complete frame followed
  bool checkOk = false;    // the block check matched
  Bytes line;              // every byte after STX, block check included
  Bytes content;           // doubled DLEs made single, DLE ETX removed
};

// Takes a reply: waits for STX, answers DLE, reads the frame, answers DLE for a good
// block check and '!' for a bad one.
Reply Receive(CTestPort& port, milliseconds stxTimeout = kAnswerDue);

// Offer and Receive.
Reply Exchange(CTestPort& port, const Bytes& frameLine);

std::string Text(const Bytes& bytes, std::size_t from = 0);

}  // namespace tavix::simtest
