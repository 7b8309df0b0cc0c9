// SPDX-License-Identifier: GPL-3.0-or-later
// The programs these tests start must see no serial port of this machine: a search
// would otherwise probe the real ttyS and ttyUSB ports (a machine's serial console
// among them) at 19200 baud with odd parity. Before any test runs, the test process
// moves into a mount namespace of its own where /sys/class/tty is an empty folder,
// so the port table of every child holds only the ports of its settings file.
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

class CNoSystemSerialPorts : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "a mount namespace needs root: " << std::strerror(errno);
    // Mounts made here must not reach the machine's own namespace.
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("tavix-test", "/sys/class/tty", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k"), 0)
        << std::strerror(errno);
  }
};

[[maybe_unused]] ::testing::Environment* const kNoSystemSerialPorts =
    ::testing::AddGlobalTestEnvironment(new CNoSystemSerialPorts);

}  // namespace
