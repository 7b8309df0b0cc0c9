// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device end of one simulated cable: the master side of a pseudo-terminal.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tavix::sim {

class CPtyEndpoint {
 public:
  enum class ReadResult { Byte, Timeout, Stopped, Failed };

  CPtyEndpoint() = default;
  ~CPtyEndpoint();
  CPtyEndpoint(const CPtyEndpoint&) = delete;
  CPtyEndpoint& operator=(const CPtyEndpoint&) = delete;

  // Creates the pseudo-terminal. False (with a reason in `error`) when the system refuses.
  bool Open(std::string* error);
  void Close();
  bool IsOpen() const { return master_ >= 0; }

  // The path a program opens, for example /dev/pts/7.
  const std::string& SlavePath() const { return slavePath_; }

  // Waits up to `timeout` for bytes from the program and appends what is there (at most
  // `room` bytes) to `buffer`; `count` receives how many. Returns Stopped as soon as
  // RequestStop was called.
  ReadResult ReadSome(std::uint8_t* buffer, std::size_t room, std::size_t* count,
                      std::chrono::milliseconds timeout);

  // Writes all bytes unless the endpoint is stopped or the program has not taken them
  // within `timeout`; true when everything went out.
  bool WriteAll(const std::uint8_t* data, std::size_t length, std::chrono::milliseconds timeout);

  // Told of every byte that crossed the pseudo-terminal, as it crossed it: toDevice for
  // what the program wrote. A test compares it with the program's own trace. Set before
  // the cable runs.
  using WireTap = std::function<void(bool toDevice, const std::uint8_t* bytes, std::size_t length)>;
  void SetWireTap(WireTap tap) { tap_ = std::move(tap); }

  // Wakes any waiting ReadSome or WriteAll; callable from any thread.
  void RequestStop();
  bool StopRequested() const;

 private:
  int master_ = -1;
  // The simulator keeps one descriptor of the slave side open for the whole life of the
  // cable. Without it the master reports a hang-up (poll gives POLLHUP at once, read
  // gives EIO) whenever the program has its port closed, which is most of the time.
  int heldSlave_ = -1;
  int wakeFd_ = -1;  // eventfd that RequestStop signals
  // The same as a flag: the device's loop asks for every byte, and a poll each time
  // cost more than the rest of the simulated device together.
  std::atomic<bool> stopRequested_{false};
  std::string slavePath_;
  WireTap tap_;
};

}  // namespace tavix::sim
