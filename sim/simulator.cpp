// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavix::sim {
namespace {

// Brings a set of simulated cables up and down as one unit. Start builds and starts the cables in
// the order of the options and links each one once its terminal exists; a cable or link that fails
// takes the whole set down again through Stop. The position in cables_ ties everything together:
// index 0 is "cable1" in messages, link names and listings, and gets the COM number comBase.
// CableLines and SettingsSection read the running cables, so they have entries only between Start
// and Stop.
std::string VersionText(unsigned version) {
  char text[8];
  // Each digit is masked to 0..15, so the longest text is "15.1515", which with its terminator
  // just fills the eight bytes. 0x105 gives "1.05".
  std::snprintf(text, sizeof text, "%u.%u%u", (version >> 8) & 0xF, (version >> 4) & 0xF, version & 0xF);
  return text;
}

std::string LinkTarget(const std::string& link) {
  char target[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length < 0) return {};
  return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

CSimulator::~CSimulator() { Stop(); }

bool CSimulator::Start(const SimulatorOptions& options, std::string* error) {
  // Stops an earlier set while options_ still describes it, so a second Start begins with empty
  // lists.
  Stop();
  options_ = options;
  if (!options_.linkDir.empty() && ::mkdir(options_.linkDir.c_str(), 0755) != 0 && errno != EEXIST) {
    *error = "cannot make the link folder " + options_.linkDir + ": " + std::strerror(errno);
    return false;
  }
  for (std::size_t i = 0; i < options_.cables.size(); ++i) {
    // The cable joins the list before it is started, so the Stop on a failure path covers it too.
    cables_.push_back(std::make_unique<CSimCable>(options_.cables[i]));
    CSimCable& cable = *cables_.back();
    if (options_.trace) {
      const std::string name = "cable" + std::to_string(i + 1) + ": ";
      // The name is captured by value because the callback outlives this loop pass.
      cable.SetTrace([name](const std::string& text) { std::fprintf(stderr, "%s%s\n", name.c_str(), text.c_str()); });
    }
    std::string why;
    if (!cable.Start(&why)) {
      *error = "cable" + std::to_string(i + 1) + ": " + why;
      Stop();
      return false;
    }
    if (!options_.linkDir.empty() && !MakeLink(i, error)) {
      Stop();
      return false;
    }
  }
  return true;
}

std::string CSimulator::LinkPath(std::size_t index) const {
  if (options_.linkDir.empty()) return {};
  return options_.linkDir + "/cable" + std::to_string(index + 1);
}

bool CSimulator::MakeLink(std::size_t index, std::string* error) {
  const std::string link = LinkPath(index);
  struct stat info{};
  if (::lstat(link.c_str(), &info) == 0) {
    // A link left behind by an earlier run is replaced; anything else stays untouched.
    if (!S_ISLNK(info.st_mode)) {
      *error = link + " exists and is not a link";
      return false;
    }
    ::unlink(link.c_str());
  }
  if (::symlink(cables_[index]->DevicePath().c_str(), link.c_str()) != 0) {
    *error = "cannot make the link " + link + ": " + std::strerror(errno);
    return false;
  }
  // Recorded only once the link exists, so Stop never looks at a path where MakeLink failed.
  links_.push_back(link);
  return true;
}

void CSimulator::Stop() {
  // Links go before the cables stop: the comparison needs their device paths, and a stopped
  // cable's terminal number may pass to another program at once. A link that has since been
  // pointed elsewhere stays.
  for (std::size_t i = 0; i < links_.size(); ++i) {
    // Only a link that still leads to this simulator's terminal is ours to remove.
    const std::string target = LinkTarget(links_[i]);
    bool ours = false;
    for (const auto& cable : cables_) ours = ours || (!target.empty() && target == cable->DevicePath());
    if (ours) ::unlink(links_[i].c_str());
  }
  links_.clear();
  for (auto& cable : cables_) cable->Stop();
  cables_.clear();
}

std::string CSimulator::CableLines() const {
  std::string lines;
  for (std::size_t i = 0; i < cables_.size(); ++i) {
    const CSimCable& cable = *cables_[i];
    lines += "cable" + std::to_string(i + 1) + " kind=" + std::to_string(cable.Identity().kind) +
             " version=" + VersionText(cable.Identity().version) + " path=" + cable.DevicePath();
    if (!options_.linkDir.empty()) lines += " link=" + LinkPath(i);
    lines += "\n";
  }
  return lines;
}

std::string CSimulator::SettingsSection() const {
  std::string section = "[SerialPorts]\n";
  for (std::size_t i = 0; i < cables_.size(); ++i) {
    // With a COM base of 5, the first two cables become COM5 and COM6.
    section += "COM" + std::to_string(options_.comBase + static_cast<int>(i)) + "=" + cables_[i]->DevicePath() + "\n";
  }
  return section;
}

}  // namespace tavix::sim
