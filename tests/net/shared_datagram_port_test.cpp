// SPDX-License-Identifier: GPL-3.0-or-later
// One UDP port shared by several members, through real sockets in a private namespace:
// peers on loopback addresses of their own send to it, and each member hears only its
// peer's datagrams, the open member what nobody claims.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "tests/support/netns.h"
#include "transport/shared_datagram_port.h"
#include "transport/socket_options.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Tests how datagrams arriving at one UDP port are shared out among members that have claimed a
// peer address, a source port or the open role. Small helpers send from chosen loopback addresses,
// which on Linux can all be bound without being configured, and Drain collects what a member
// received. Each datagram carries a one-byte tag, so the drained bytes show both who heard it and
// in which order. Each test runs in a private network namespace, which keeps the fixed port clear
// of other programs and allows binding a port below 1024.
constexpr std::uint16_t kPort = 292;
constexpr Ipv4Address kPc{127, 0, 0, 1};
constexpr Ipv4Address kPeerA{127, 0, 0, 2};
constexpr Ipv4Address kPeerB{127, 0, 0, 3};
constexpr Ipv4Address kStranger{127, 0, 0, 4};

// One datagram from the given loopback address, any source port.
bool SendFrom(const Ipv4Address& from, const Bytes& data) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in local = MakeSocketAddress(from, 0);
  const sockaddr_in to = MakeSocketAddress(kPc, kPort);
  // The chain stops at the first failure, and a datagram sent short also counts as failed, so
  // callers can assert on the single result.
  const bool sent = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                    sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                        static_cast<ssize_t>(data.size());
  if (fd >= 0) close(fd);
  return sent;
}

// Everything the member hears until it stays quiet for a moment, one byte per datagram.
Bytes Drain(CDatagramPortMember& member) {
  // The time-out applies to each Read, so draining ends after 200 ms without a datagram, not 200
  // ms after it began. It stays set on the member afterwards, so a test that needs a longer wait
  // has to set its own.
  member.SetReceiveTimeout(200);
  Bytes heard;
  std::uint8_t b[16];
  while (member.Read(b, sizeof b) > 0) heard.push_back(b[0]);
  return heard;
}

// Passing an address without a peer, such as kNoAddress or kAnyAddress, asks for the open role
// instead of a peer's claim.
std::unique_ptr<CDatagramPortMember> Join(CUDPSocket& opener, const Ipv4Address& peer) {
  return JoinDatagramPort(opener, 1, 0, kPort, peer);
}

TEST(SharedDatagramPort, EachMemberHearsItsPeerAndTheOpenOneTheRest) {
  testing::RunInPrivateNetns([] {
    CUDPSocket openerA, openerB;
    auto a = Join(openerA, kPeerA);
    auto b = Join(openerB, kPeerB);
    ASSERT_TRUE(a && b);
    // Joining takes the socket away from the opener, which is why the tests below can use one
    // opener for several joins.
    EXPECT_FALSE(openerA.IsOpen()) << "the socket went to the shared port";

    // The cases build on each other: b keeps the open role once it has it, so the closed case has
    // to run first.
    struct Case {
      const char* what;
      bool bOpen;
      Bytes heardByA, heardByB;
    } cases[] = {
        {"nobody open: the stranger's datagram is dropped", false, {'a', 'A'}, {'b', 'B'}},
        {"b open: it hears the stranger too, never a's", true, {'a', 'A'}, {'b', 's', 'B'}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.bOpen) {
        ASSERT_TRUE(b->OpenToAnySender(0));
      }
      EXPECT_EQ(b->IsOpenToAnySender(), c.bOpen);
      // The stranger's datagram is sent between two rounds of the peers' own. With b open, the
      // expected b, s, B therefore also shows that claimed and unclaimed datagrams keep their
      // order of arrival.
      for (const auto& [from, tag] : {std::pair{kPeerA, 'a'}, {kPeerB, 'b'}, {kStranger, 's'}, {kPeerA, 'A'},
                                      {kPeerB, 'B'}}) {
        ASSERT_TRUE(SendFrom(from, {static_cast<std::uint8_t>(tag)}));
      }
      // Draining both members also empties them for the next case; a leftover byte would turn up
      // in its expected values.
      EXPECT_EQ(Drain(*a), c.heardByA);
      EXPECT_EQ(Drain(*b), c.heardByB);
    }
    EXPECT_EQ(a->SenderAddress(), kPeerA);
  });
}

// One datagram from the loopback address and source port.
bool SendFromPort(const Ipv4Address& from, std::uint16_t port, const Bytes& data) {
  // The same steps as SendFrom, but with a fixed source port, which is what a source-port claim is
  // matched against.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in local = MakeSocketAddress(from, port);
  const sockaddr_in to = MakeSocketAddress(kPc, kPort);
  const bool sent = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                    sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                        static_cast<ssize_t>(data.size());
  if (fd >= 0) close(fd);
  return sent;
}

// The discovery's share: its source port from every address, before any address claim,
// and what nobody claims while no member is open.
TEST(SharedDatagramPort, ASourcePortMemberHearsItsPortFromEveryAddress) {
  testing::RunInPrivateNetns([] {
    CUDPSocket opener;
    auto a = Join(opener, kPeerA);
    auto answers = JoinDatagramPortForSourcePort(opener, 1, 0, kPort, 40501);
    ASSERT_TRUE(a && answers);
    EXPECT_FALSE(JoinDatagramPortForSourcePort(opener, 1, 0, kPort, 40501)) << "one member per source port";
    struct Send {
      Ipv4Address from;
      std::uint16_t port;
      char tag;
    };
    // The tags cover the four combinations. q comes from A's address but from port 40501, so the
    // source port wins over A's claim; a matches the address alone, r the port alone, and s
    // matches neither and falls to the source-port member because nobody is open.
    for (const Send& send : {Send{kPeerA, 40501, 'q'}, Send{kPeerA, 5000, 'a'}, Send{kStranger, 40501, 'r'},
                             Send{kStranger, 5001, 's'}}) {
      ASSERT_TRUE(SendFromPort(send.from, send.port, {static_cast<std::uint8_t>(send.tag)}));
    }
    EXPECT_EQ(Drain(*a), (Bytes{'a'}));
    EXPECT_EQ(Drain(*answers), (Bytes{'q', 'r', 's'}));
    // This is the port of the datagram read last, s, and not the claimed port 40501.
    EXPECT_EQ(answers->SenderPort(), 5001);

    // From here unclaimed datagrams have a better taker: t goes to the open member, whereas s went
    // to the source-port member above. u still goes by its source port.
    auto open = Join(opener, kNoAddress);
    ASSERT_TRUE(open);
    ASSERT_TRUE(SendFromPort(kStranger, 5002, {'t'}));
    ASSERT_TRUE(SendFromPort(kStranger, 40501, {'u'}));
    EXPECT_EQ(Drain(*open), (Bytes{'t'})) << "the open member before the source port's";
    EXPECT_EQ(Drain(*answers), (Bytes{'u'}));
  });
}

TEST(SharedDatagramPort, ClaimsAreExclusiveAndThePortIsFreedByTheLast) {
  testing::RunInPrivateNetns([] {
    CUDPSocket opener;
    auto a = Join(opener, kPeerA);
    ASSERT_TRUE(a);
    EXPECT_FALSE(Join(opener, kPeerA)) << "a peer is claimed once";
    auto open = Join(opener, kNoAddress);
    ASSERT_TRUE(open) << "a member without a peer is the open one";
    EXPECT_TRUE(open->IsOpenToAnySender());
    EXPECT_FALSE(Join(opener, kAnyAddress)) << "only one open member";
    // The role is held for the whole 50 ms wait, so this has to end in a refusal; a still keeps
    // its own peer's claim.
    EXPECT_FALSE(a->OpenToAnySender(50)) << "the open member has not left";

    // Waiting for the open member: given when it leaves.
    bool given = false;
    // The waiter may start before or after the open member leaves, and both orders must succeed:
    // it either waits for the role or finds it free. The long limit keeps a slow machine from
    // failing the test, and given is read only after the join.
    std::thread waiter([&] { given = a->OpenToAnySender(60000); });
    open.reset();
    waiter.join();
    EXPECT_TRUE(given);

    CUDPSocket plain;
    EXPECT_FALSE(plain.Open(1, 0, kPort)) << "a plain socket cannot bind a held port";
    // The open member has already left, so a is the last one and its end must release the port.
    a.reset();
    ASSERT_TRUE(plain.Open(1, 0, kPort)) << "free again after the last member left";
    EXPECT_FALSE(Join(opener, kPeerB)) << "nor can the shared port bind one a plain socket holds";
  });
}

TEST(SharedDatagramPort, ReadsAsASocketDoesAndSendsFromThePort) {
  testing::RunInPrivateNetns([] {
    CUDPSocket opener;
    auto a = Join(opener, kPeerA);
    ASSERT_TRUE(a);
    a->SetReceiveTimeout(2000);
    ASSERT_TRUE(SendFrom(kPeerA, {1, 2, 3}));
    ASSERT_TRUE(SendFrom(kPeerA, {4, 5}));
    std::uint8_t b[8] = {};
    // Reads one byte of the three-byte datagram. The next call asks for 8 but gets the remaining 2
    // and 3, which is why b[1] is 3; a plain UDP socket would have discarded them.
    ASSERT_EQ(a->Read(b, 1), 1);
    EXPECT_EQ(b[0], 1);
    ASSERT_EQ(a->Read(b, 8), 2) << "the rest of the first datagram, never bytes of the next";
    EXPECT_EQ(b[1], 3);
    // Takes 4 and leaves 5 unread, so the purge below has a partly read datagram to drop.
    ASSERT_EQ(a->Read(b, 1), 1);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(a->Purge(), 1);
    // The next read is expected to run out of time, so the two-second limit is shortened first.
    a->SetReceiveTimeout(200);
    EXPECT_EQ(a->Read(b, 8), 0) << "the purged rest is gone";

    // A datagram to the peer leaves from the shared port.
    const int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = MakeSocketAddress(kPeerA, 5000);
    ASSERT_EQ(bind(peer, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    // Bounds the recvfrom below, so a datagram that does not arrive fails the test instead of
    // hanging it.
    ASSERT_TRUE(ApplySocketTimeout(peer, SO_RCVTIMEO, 2000));
    const Bytes data = {'E', 'g', 'r', 'E', 't', '!', 9};
    ASSERT_TRUE(a->SendTo(kPeerA, 5000, data.data(), data.size()));
    std::uint8_t got[16];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ASSERT_EQ(recvfrom(peer, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &length),
              static_cast<ssize_t>(data.size()));
    EXPECT_EQ(ntohs(from.sin_port), kPort);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got));
    close(peer);
  });
}

}  // namespace
}  // namespace tavix
