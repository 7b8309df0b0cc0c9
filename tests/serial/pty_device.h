// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device side of a pseudo-terminal: the test holds the master, the program
// opens the slave through the COM number the test maps to it.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::testing {

class CPtyDevice {
 public:
  CPtyDevice();  // throws when no pseudo-terminal can be made
  ~CPtyDevice();
  CPtyDevice(const CPtyDevice&) = delete;
  CPtyDevice& operator=(const CPtyDevice&) = delete;

  int MasterFd() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Closes the master, as a pulled adapter or a hung-up line leaves the port.
  void Vanish();

  void Send(const std::vector<std::uint8_t>& bytes) const;
  // Every byte that arrives within timeoutMs of the previous one (or of the call).
  std::vector<std::uint8_t> ReceiveUntilQuiet(int timeoutMs) const;
  // Exactly count bytes, waiting at most timeoutMs for each; fewer when they do not come.
  std::vector<std::uint8_t> Receive(std::size_t count, int timeoutMs) const;

 private:
  int master_ = -1;
  std::string slavePath_;
};

// Points the program's COM numbers (0-based index -> path) at the given paths only.
void MapComPorts(const std::vector<std::pair<int, std::string>>& entries);

}  // namespace tavix::testing
