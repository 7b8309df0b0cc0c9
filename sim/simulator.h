// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A set of simulated cables as the tavix-sim process runs them: the cables, the links
// to their pseudo-terminals, and the settings lines that give them COM numbers.
#include <memory>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/sim_cable.h"

namespace tavix::sim {

class CSimulator {
 public:
  CSimulator() = default;
  ~CSimulator();
  CSimulator(const CSimulator&) = delete;
  CSimulator& operator=(const CSimulator&) = delete;

  // Starts every cable and makes the links. On failure everything started is stopped
  // again and `error` says why.
  bool Start(const SimulatorOptions& options, std::string* error);
  // Stops the cables and removes the links this simulator made.
  void Stop();

  std::size_t CableCount() const { return cables_.size(); }
  CSimCable& Cable(std::size_t index) { return *cables_[index]; }
  // DIR/cableN, empty without a link folder.
  std::string LinkPath(std::size_t index) const;

  // One line per cable: name, kind, version, path and link.
  std::string CableLines() const;
  // [SerialPorts] with COMn=path for every cable, from the COM base on.
  std::string SettingsSection() const;

 private:
  bool MakeLink(std::size_t index, std::string* error);

  SimulatorOptions options_;
  std::vector<std::unique_ptr<CSimCable>> cables_;
  std::vector<std::string> links_;  // the links made, removed again by Stop
};

}  // namespace tavix::sim
