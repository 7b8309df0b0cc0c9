// SPDX-License-Identifier: GPL-3.0-or-later
// What it costs to find out which serial ports a search must leave alone: one survey
// (the console list and every process's open files) and the state of 256 ports,
// here 256 pseudo-terminals of which a few are held by a second process.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "transport/port_survey.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  constexpr int kPorts = 256;
  std::vector<int> masters;
  std::vector<std::string> paths;
  for (int i = 0; i < kPorts; ++i) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      std::printf("only %d pseudo-terminals could be made\n", i);
      break;
    }
    masters.push_back(master);
    paths.push_back(::ptsname(master));
  }
  // A second process holds every 16th port with a plain open.
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Without the masters: a process with both ends is the device end, not a user.
    for (int master : masters) ::close(master);
    for (std::size_t i = 0; i < paths.size(); i += 16) ::open(paths[i].c_str(), O_RDWR | O_NOCTTY);
    ::pause();
    ::_exit(0);
  }
  ::usleep(200000);

  const tavix::PortPlaces places = tavix::PortPlaces::FromEnvironment();
  std::vector<double> surveys;
  std::vector<double> states;
  int held = 0;
  for (int round = 0; round < 20; ++round) {
    const Clock::time_point start = Clock::now();
    const tavix::CPortSurvey survey = tavix::CPortSurvey::Take(places);
    const Clock::time_point taken = Clock::now();
    held = 0;
    for (const std::string& path : paths) {
      if (survey.StatusOf(path).state == tavix::PortState::kInUse) ++held;
    }
    const Clock::time_point done = Clock::now();
    surveys.push_back(Milliseconds(taken - start));
    states.push_back(Milliseconds(done - taken));
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  for (int master : masters) ::close(master);

  std::sort(surveys.begin(), surveys.end());
  std::sort(states.begin(), states.end());
  int processes = 0;
  int descriptors = 0;
  // The size of what was walked, for comparing machines.
  {
    std::FILE* list = ::popen("ls /proc/[0-9]*/fd 2>/dev/null | grep -c '^[0-9]'", "r");
    if (list != nullptr) {
      if (std::fscanf(list, "%d", &descriptors) != 1) descriptors = 0;
      ::pclose(list);
    }
    std::FILE* count = ::popen("ls -d /proc/[0-9]* | wc -l", "r");
    if (count != nullptr) {
      if (std::fscanf(count, "%d", &processes) != 1) processes = 0;
      ::pclose(count);
    }
  }
  std::printf("ports: %zu pseudo-terminals, %d held by a second process (found %d)\n", paths.size(),
              static_cast<int>((paths.size() + 15) / 16), held);
  std::printf("machine: %d processes, about %d open descriptors\n", processes, descriptors);
  std::printf("survey (console list, /proc walk): median %.2f ms, worst %.2f ms\n", surveys[surveys.size() / 2],
              surveys.back());
  std::printf("state of all ports from one survey: median %.2f ms, worst %.2f ms\n", states[states.size() / 2],
              states.back());
  return 0;
}
