// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix::fuzz {

// Unshare moves only the calling thread, and sockets opened earlier stay in the old network, so
// this runs before either exists.
bool EnterPrivateNetwork(std::string* error) {
  if (::unshare(CLONE_NEWNET) != 0) {
    *error = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    return false;
  }
  // A new namespace has loopback, but down.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // SIOCSIFFLAGS replaces the whole flag set, so the current flags are read first and IFF_UP is
  // added to them.
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  // Built before close, which may overwrite errno.
  if (!up) *error = std::string("loopback up: ") + std::strerror(errno);
  ::close(fd);
  return up;
}

}  // namespace tavix::fuzz
