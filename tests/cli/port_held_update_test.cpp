// SPDX-License-Identifier: GPL-3.0-or-later
// An update closes its serial port and opens it again at the loader's rate. In that
// gap the port is still the update's: a second tavix-cli asked for it is told who has
// it and sends nothing, and the update ends well and leaves no lock file behind.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "transport/port_survey.h"

namespace tavix::testing {
namespace {

std::string DeviceNumbers(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
}

// The line settings of the port as a program that opens it next finds them.
std::optional<termios> SettingsOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios t{};
  const bool got = ::tcgetattr(fd, &t) == 0;
  ::close(fd);
  return got ? std::optional<termios>(t) : std::nullopt;
}

// A port left as a terminal program had it: canonical, echoing, at 9600 baud.
bool SetCookedSettings(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios t{};
  bool done = ::tcgetattr(fd, &t) == 0;
  t.c_lflag |= ICANON | ECHO;
  t.c_iflag |= ICRNL;
  done = done && ::cfsetspeed(&t, B9600) == 0 && ::tcsetattr(fd, TCSANOW, &t) == 0;
  ::close(fd);
  return done;
}

// How often the program's own trace says it closed a port.
int ClosesIn(const std::string& tracePath) {
  std::ifstream in(tracePath);
  std::string line;
  int closes = 0;
  while (std::getline(in, line)) {
    if (line.find(" close ") != std::string::npos) ++closes;
  }
  return closes;
}

// What the cable saw and did, in the order it happened.
class CCableLog {
 public:
  void Event(const std::string& line) {
    std::lock_guard lock(mutex_);
    events_.push_back(line);
    changed_.notify_all();
  }
  void Bytes(std::size_t count) {
    std::lock_guard lock(mutex_);
    bytesToDevice_ += count;
  }
  std::size_t BytesToDevice() {
    std::lock_guard lock(mutex_);
    return bytesToDevice_;
  }
  bool WaitFor(const std::string& event) {
    std::unique_lock lock(mutex_);
    // A safety net against a hang, not a measure of speed.
    return changed_.wait_for(lock, std::chrono::minutes(2), [&] {
      for (const std::string& e : events_) {
        if (e == event) return true;
      }
      return false;
    });
  }
  std::vector<std::string> EventsSince(std::size_t first) {
    std::lock_guard lock(mutex_);
    return {events_.begin() + static_cast<std::ptrdiff_t>(std::min(first, events_.size())), events_.end()};
  }
  std::size_t EventCount() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::size_t bytesToDevice_ = 0;
};

TEST(CliPortHeldUpdate, BetweenTheOpensOfAnUpdateTheSerialPortStaysItsOwn) {
  CCliRig rig;
  const std::string lockDir = rig.Dir().Path() + "/lock";
  std::filesystem::create_directories(lockDir);
  // The update's view of udev; the second program's view has no marks at all.
  const std::string updateUdev = rig.Dir().Path() + "/udev-update";
  const std::string otherUdev = rig.Dir().Path() + "/udev-other";
  std::filesystem::create_directories(updateUdev);
  std::filesystem::create_directories(otherUdev);
  const std::string tracePath = rig.Dir().Path() + "/update.trace";
  std::string mark;
  int closesBeforeStub = -1;

  CCableLog log;
  sim::CSimCable cable(sim::CableOf(2, 0x105));
  cable.SetWireTap([&](bool toDevice, const std::uint8_t*, std::size_t length) {
    if (toDevice) log.Bytes(length);
  });
  cable.SetTrace([&](const std::string& event) {
    // The stub starts while the update has the port open and waits for this thread's
    // answers: it has not come near the close before the RAM loader yet. From here on,
    // udev as the update sees it marks the port, so its reopen is refused (and tried
    // again each second) until the test takes the mark away: the update waits between
    // two opens for as long as the test needs.
    if (event.find("stub starts") != std::string::npos && mark.empty()) {
      closesBeforeStub = ClosesIn(tracePath);
      mark = updateUdev + "/c" + DeviceNumbers(cable.DevicePath());
      std::ofstream(mark) << "E:ID_TAVIX_IGNORE=1\n";
    }
    log.Event(event);
  });
  std::string error;
  ASSERT_TRUE(cable.Start(&error)) << error;
  rig.MapPort(3, cable.DevicePath());
  ASSERT_TRUE(SetCookedSettings(cable.DevicePath()));
  const std::optional<termios> found = SettingsOf(cable.DevicePath());
  ASSERT_TRUE(found.has_value());
  rig.WriteSettings();
  const std::string lockFile = UucpLockPath(lockDir, cable.DevicePath());

  CCliProcess update;
  update.SetEnvironment("TAVIX_LOCK_DIR", lockDir);
  update.SetEnvironment("TAVIX_UDEV_DATA", updateUdev);
  ASSERT_TRUE(update.Start(rig.Args({"--trace", tracePath, "update", "--port", "COM3"})));
  ASSERT_TRUE(log.WaitFor("RAM loader starting"));
  ASSERT_GE(closesBeforeStub, 0);
  // The program's trace is written out at every close: the one after the RAM loader's
  // start is the update letting go of its descriptor.
  for (int i = 0; i < 1200 && ClosesIn(tracePath) <= closesBeforeStub; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(ClosesIn(tracePath), closesBeforeStub) << "the update never closed the port for its reopen";
  ASSERT_TRUE(std::filesystem::exists(lockFile)) << "the lock file was let go between the opens";

  // The close is on record when the update let go; the last bytes it wrote before may
  // still be on their way through the pseudo-terminal to the simulated cable. What the
  // cable has taken once the line is quiet is the update's.
  std::size_t bytesBefore = log.BytesToDevice();
  for (int quiet = 0, i = 0; quiet < 5 && i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t now = log.BytesToDevice();
    quiet = now == bytesBefore ? quiet + 1 : 0;
    bytesBefore = now;
  }
  const std::size_t eventsBefore = log.EventCount();
  const std::map<std::string, std::string> other{{"TAVIX_LOCK_DIR", lockDir}, {"TAVIX_UDEV_DATA", otherUdev}};
  const std::string lockedBy = "locked (lock file of PID " + std::to_string(update.Pid()) + ")";
  CliResult identify = RunCliWith(other, rig.Args({"identify", "--port", "COM3"}));
  EXPECT_EQ(identify.exitCode, 3) << identify.err;
  EXPECT_NE(identify.LastErrLine().find("COM3"), std::string::npos) << identify.err;
  EXPECT_NE(identify.LastErrLine().find(lockedBy), std::string::npos) << identify.err;
  CliResult ports = RunCliWith(other, rig.Args({"ports"}));
  EXPECT_NE(ports.out.find("COM3\t" + cable.DevicePath() + "\t" + lockedBy + "\n"), std::string::npos) << ports.out;
  EXPECT_EQ(log.BytesToDevice(), bytesBefore) << "the second program wrote to the port";
  for (const std::string& event : log.EventsSince(eventsBefore)) {
    EXPECT_EQ(event.find("STX"), std::string::npos) << event;
  }

  // The mark goes: the update opens again on the lock it kept and ends well.
  std::filesystem::remove(mark);
  CliResult r = update.Finish();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);
  EXPECT_TRUE(cable.FirmwareWhole());
  EXPECT_FALSE(std::filesystem::exists(lockFile));
  // The settings the port had before the update's first open, whatever rates and
  // reopens came between.
  const std::optional<termios> left = SettingsOf(cable.DevicePath());
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->c_lflag, found->c_lflag);
  EXPECT_EQ(left->c_iflag, found->c_iflag);
  EXPECT_EQ(left->c_cflag, found->c_cflag);
  EXPECT_EQ(::cfgetospeed(&*left), ::cfgetospeed(&*found));
}

}  // namespace
}  // namespace tavix::testing
