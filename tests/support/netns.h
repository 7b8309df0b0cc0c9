// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Network namespaces for tests that use real sockets, so that nothing a test
// sends can leave this machine.
//
// How: the test body runs in a forked child process. The child either makes a
// namespace of its own with unshare(CLONE_NEWNET) (only loopback, brought up) or
// enters one that scripts/netns.sh made with setns(); the parent waits for it.
// Why a fork rather than re-running the test program under `unshare -n` or
// `ip netns exec`: the parent's namespace is never changed, so each test starts
// in a fresh namespace of its own whatever ran before, even when the test program
// is started by hand outside CTest; no test filter has to be passed through a
// second run; and setns() lets one child hop between the PC's and a device's
// namespace to make a socket on each side. The child's assertion failures are
// printed by GoogleTest as they happen; the parent turns a child that failed,
// crashed or overran its time into a failure of the test.
#include <functional>
#include <string>

#include "transport/ipv4.h"

namespace tavix::testing {

inline constexpr int kNetnsChildTimeoutSeconds = 120;

// Runs body in a child inside a new namespace that holds only loopback.
void RunInPrivateNetns(const std::function<void()>& body, int timeoutSeconds = kNetnsChildTimeoutSeconds);

// Runs body in a child inside the named namespace (a full name, e.g. from
// CNetnsLab::Pc()).
void RunInNetns(const std::string& netns, const std::function<void()>& body,
                int timeoutSeconds = kNetnsChildTimeoutSeconds);

// Inside such a child: moves the calling thread to the named namespace; sockets it
// makes from then on belong there, sockets made before stay where they were.
bool EnterNetns(const std::string& netns);

// Path of scripts/netns.sh.
std::string NetnsScript();

// A PC, a hub and `devices` device namespaces made by scripts/netns.sh for the
// lifetime of the object, under a name no other test uses. The destructor removes
// them, also when the test failed.
class CNetnsLab {
 public:
  explicit CNetnsLab(int devices = 1);
  ~CNetnsLab();
  CNetnsLab(const CNetnsLab&) = delete;
  CNetnsLab& operator=(const CNetnsLab&) = delete;

  // False when netns.sh could not make the namespaces.
  bool Ready() const { return ready_; }
  const std::string& Name() const { return name_; }
  std::string Pc() const { return name_ + "-pc"; }
  std::string Device(int k) const { return name_ + "-dev" + std::to_string(k); }

  // Addresses as netns.sh gives them.
  Ipv4Address PcAddress() const { return AddressOf(Pc()); }
  Ipv4Address DeviceAddress(int k) const { return AddressOf(Device(k)); }
  // An address of the segment that no namespace holds: nothing answers there.
  Ipv4Address SilentAddress() const { return AddressOf(name_ + "-silent"); }
  // Prefix length of the segment, from netns.sh.
  int PrefixLength() const;
  // Hardware address of lan0 in the namespace, as `ip` reports it; empty on failure.
  std::string HardwareAddressText(const std::string& netns) const;

 private:
  Ipv4Address AddressOf(const std::string& netns) const;

  std::string name_;
  bool ready_ = false;
};

// Runs a shell command and gives its standard output; the exit status goes to *status.
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace tavix::testing
