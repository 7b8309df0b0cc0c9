// SPDX-License-Identifier: GPL-3.0-or-later
// CUDPSocket through real sockets: binding, broadcasts, messages, time-outs, close.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>

#include "core/fixed_texts.h"
#include "core/paths.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "tests/net/datagram_probe.h"
#include "tests/net/interface_table.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "transport/network_notices.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

// Drives a UDP socket object against the kernel inside private network namespaces, or inside a
// small lab of namespaces where a second device must see the traffic. Interface rows come from a
// table the tests fill, and the socket reads them through the interface list to decide on its bind
// address and its subnet broadcast. Failures are judged on two sides: the return value, and the
// messages collected by a recorder. The recorder has to be installed inside the namespace callback
// before the step that may show a message.
constexpr std::uint16_t kPort = 40501;
const Ipv4Address kLoopback{127, 0, 0, 1};
const Ipv4Address kLoopbackBroadcast{127, 255, 255, 255};

class UdpSocketTest : public ::testing::Test {
 protected:
  // Application state is reset on both sides of a test, so neither the language nor the message
  // sink set by one test reaches the next.
  void SetUp() override { TheApp().ResetForTests(); }
  void TearDown() override { TheApp().ResetForTests(); }

  // Call inside the namespace child: messages go to the recorder from then on.
  void RecordMessages() { TheApp().SetMessageSink(&recorder); }

  // The list is built on this same table, so a later Set on the table changes what the list
  // reports. The table is declared first because members are initialised in this order and the
  // list needs it.
  std::shared_ptr<testing::CInterfaceTable> table = std::make_shared<testing::CInterfaceTable>();
  CNetInterfaceList list{table};
  testing::CMessageRecorder recorder;
};

// Reads the time-out back from the kernel in milliseconds: 1500 is held as 1 s and 500000 us,
// which gives 1000 + 500. If the option cannot be read, tv stays zero and the result is 0.
int TimeoutOnSocket(int socket, int option) {
  timeval tv{};
  socklen_t length = sizeof tv;
  getsockopt(socket, SOL_SOCKET, option, &tv, &length);
  return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

TEST_F(UdpSocketTest, BindsToTheInterfaceAddressOrToAny) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    // The adapter row carries the loopback address because that one can really be bound in the
    // namespace; any other address would make the first case fail.
    table->Set({testing::EthernetRow("lo-as-adapter", kLoopback, {255, 0, 0, 0})});
    struct Case {
      int noBind;
      int ifIndex;
      Ipv4Address bound;
    } cases[] = {
        {0, 0, kLoopback},
        {1, 0, kAnyAddress},   // no-bind
        {0, 5, kAnyAddress},   // an interface the list does not know
        {0, -1, kAnyAddress},
    };
    // Binding to the interface needs both noBind 0 and an index the list knows. Where either is
    // missing, Open still succeeds and falls back to the any address.
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "noBind " << c.noBind << " ifIndex " << c.ifIndex);
      CUDPSocket socket(list);
      ASSERT_TRUE(socket.Open(c.noBind, c.ifIndex, kPort));
      EXPECT_EQ(socket.LocalAddress(), c.bound);
      EXPECT_EQ(socket.LocalPort(), kPort);
      EXPECT_EQ(list.NoBind(), c.noBind) << "Open puts the list into the socket's mode";
      int broadcast = 0;
      socklen_t length = sizeof broadcast;
      getsockopt(socket.Handle(), SOL_SOCKET, SO_BROADCAST, &broadcast, &length);
      EXPECT_EQ(broadcast, 1);
    }
    // The port argument is left out here to check its default value.
    CUDPSocket standard(list);
    ASSERT_TRUE(standard.Open(1, 0));
    EXPECT_EQ(standard.LocalPort(), kDefaultUdpPort);
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST_F(UdpSocketTest, LoopbackBroadcastReachesASocketBoundToAny) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    CUDPSocket receiver(list), sender(list);
    ASSERT_TRUE(receiver.Open(1, 0, kPort));
    // Port 0 lets the kernel choose one. The test learns it from LocalPort and compares it with
    // what the receiver recorded.
    ASSERT_TRUE(sender.Open(1, 0, 0));
    receiver.SetReceiveTimeout(2000);
    const std::vector<std::uint8_t> question = {'Q', 'V', '_', 'L', 'A', 'N', '?', '?'};
    ASSERT_TRUE(sender.SendTo(&kLoopbackBroadcast, kPort, question.data(), question.size()));
    std::uint8_t got[64] = {};
    ASSERT_EQ(receiver.Read(got, sizeof got), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 8), question);
    EXPECT_EQ(receiver.SenderAddress(), kLoopback);
    EXPECT_EQ(receiver.SenderPort(), sender.LocalPort());
  });
}

TEST_F(UdpSocketTest, LimitedBroadcastWithoutARouteFailsQuietly) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    CUDPSocket socket(list);
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    const std::uint8_t data[] = {1, 2, 3};
    // The three calls reach the same failure in different ways: a named broadcast, a null address
    // and a subnet broadcast. It is reported by the return value alone.
    EXPECT_FALSE(socket.SendBroadcast(kPort, data, sizeof data));
    EXPECT_FALSE(socket.SendTo(nullptr, kPort, data, sizeof data)) << "no address is the limited broadcast";
    EXPECT_FALSE(socket.SendSubnetBroadcast(kPort, data, sizeof data));
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

// Where SendSubnetBroadcast sends to, seen by a device on the segment of a netns lab.
TEST_F(UdpSocketTest, SubnetBroadcastAddress) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address pc = lab.PcAddress();
  // With the /24 mask the last byte becomes 255 and the first three stay those of the PC. The
  // prefix length is asserted next, because the expected value is wrong for another mask.
  const Ipv4Address segmentBroadcast = SubnetBroadcast(pc, {255, 255, 255, 0});
  ASSERT_EQ(lab.PrefixLength(), 24);
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    CNetInterfaceList system;  // the PC's real interfaces: lan0 alone
    const NetInterfaceRecord lan0 = testing::EthernetRow("lan0", pc, {255, 255, 255, 0});
    const NetInterfaceRecord other = testing::EthernetRow("eth9", {198, 19, 9, 9}, {255, 255, 0, 0});
    struct Case {
      const char* what;
      CNetInterfaceList* interfaces;
      std::vector<NetInterfaceRecord> rows;
      int noBind;
      int ifIndex;
      Ipv4Address destination;
    } cases[] = {
        {"one interface: its mask counts as 0", &system, {}, 0, 0, kLimitedBroadcast},
        {"two interfaces: the subnet's broadcast", &list, {lan0, other}, 0, 0, segmentBroadcast},
        {"no-bind", &list, {lan0, other}, 1, 0, kLimitedBroadcast},
        {"an interface the list does not know", &list, {lan0, other}, 0, 7, kLimitedBroadcast},
    };
    // A socket belongs to the namespace in which it was created. The probe is therefore made while
    // the thread is in the device's namespace, and it keeps listening there after the thread has
    // gone back to the PC's.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    testing::CDatagramProbe device(kPort);
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    ASSERT_TRUE(device.Ok());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // This feeds only the test's own list. The first case uses the system list instead, so its
      // empty rows have no effect.
      table->Set(c.rows);
      CUDPSocket socket(*c.interfaces);
      ASSERT_TRUE(socket.Open(c.noBind, c.ifIndex, kDefaultUdpPort));
      const std::vector<std::uint8_t> data = testing::Pattern(8, 1);
      ASSERT_TRUE(socket.SendSubnetBroadcast(kPort, data.data(), data.size()));
      auto got = device.Receive();
      ASSERT_TRUE(got.has_value());
      // The probe reports the destination address of the packet, which an ordinary receive would
      // not reveal. That is what tells the subnet's broadcast from the limited one.
      EXPECT_EQ(got->destination, c.destination);
      EXPECT_EQ(got->data, data);
      EXPECT_EQ(got->sourcePort, kDefaultUdpPort);
    }
    // The limited broadcast leaves the PC by its default route as well.
    CUDPSocket socket(system);
    ASSERT_TRUE(socket.Open(1, 0));
    const std::uint8_t one[] = {0x55};
    ASSERT_TRUE(socket.SendBroadcast(kPort, one, 1));
    auto got = device.Receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->destination, kLimitedBroadcast);
    EXPECT_EQ(got->source, pc);
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST_F(UdpSocketTest, NoNetworkIsShownOncePerObject) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    // An interface whose address this machine does not have: binding fails with
    // "address not available".
    table->Set({testing::EthernetRow("eth0", {198, 18, 77, 7}, {255, 255, 255, 0})});
    CUDPSocket socket(list);
    EXPECT_FALSE(socket.Open(0, 0, kPort));
    EXPECT_FALSE(socket.IsOpen());
    // The second failure of the same object must stay silent; the count of 1 below covers both
    // calls.
    EXPECT_FALSE(socket.Open(0, 0, kPort));
    ASSERT_EQ(recorder.Shown().size(), 1u);
    EXPECT_EQ(recorder.Shown()[0].text, LoadTextFor(text_ids::kNoNetwork, kLanguageGerman));
    EXPECT_EQ(recorder.Shown()[0].buttons, MsgButtons::kOk);

    // The language is switched between the two objects, so the second message also proves that the
    // text is chosen when it is shown.
    TheApp().SetLanguageOffset(kLanguageEnglish);
    CUDPSocket another(list);
    EXPECT_FALSE(another.Open(0, 0, kPort));
    ASSERT_EQ(recorder.Shown().size(), 2u) << "another object shows it again";
    EXPECT_EQ(recorder.Shown()[1].text, "no Network accessible");
    // No-bind uses the any address and so avoids the one that could not be bound.
    EXPECT_TRUE(socket.Open(1, 0, kPort)) << "a failed Open leaves the object usable";
  });
}

TEST_F(UdpSocketTest, PortInUseFailsWithoutAMessage) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    // Both sockets ask for the same port on the any address. The address exists, so this failure
    // differs from a missing network and shows nothing.
    CUDPSocket first(list), second(list);
    ASSERT_TRUE(first.Open(1, 0, kPort));
    EXPECT_FALSE(second.Open(1, 0, kPort));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST_F(UdpSocketTest, SocketThatCannotBeMadeShowsItsErrorNumber) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    CUDPSocket socket(list);
    // The sanitizer builds check an object's type the first time they meet it, and
    // that check needs descriptors: let it happen while there are some.
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    socket.Close();
    ASSERT_NE(NetworkNotices(), nullptr);
    // Shows one message on purpose, which becomes entry 0 of the recorder. The two failed opens
    // below therefore add entries 1 and 2, making 3.
    NetworkNotices()->SocketNotCreated(0);
    // No descriptor left for a new socket: creating it fails with "too many".
    int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t normal = limit.rlim_cur;
    // RLIMIT_NOFILE is one more than the highest number allowed. If 7 is the lowest free
    // descriptor, a limit of 7 permits 0 to 6, which are all taken, so the next one is refused.
    // Only the soft limit is lowered, so it can be raised again without privilege.
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // The second Open runs only if the first one failed, so two failures give two messages.
    bool opened = socket.Open(1, 0, kPort) || socket.Open(1, 0, kPort);
    // The limit goes back up before anything is checked, since checks and reports may need
    // descriptors themselves.
    limit.rlim_cur = normal;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_FALSE(opened);
    ASSERT_EQ(recorder.Shown().size(), 3u) << "not the once-only message";
    // EMFILE is 24 on Linux, and the message must carry it as 10024.
    EXPECT_EQ(recorder.Shown()[1].text, FormatText(fixed::kUdpSocketOpenError, 10024));
    EXPECT_EQ(recorder.Shown()[2].text, recorder.Shown()[1].text);
  });
}

// Takes the capability to bind privileged ports out of the calling thread's effective
// set, as for a program run by a user without it. False when the thread cannot.
bool DropPortPrivilege() {
  // A process id of 0 means the calling thread. Version 3 of the interface describes 64
  // capabilities and so needs two data blocks.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // The capability is number 10, which gives block 0 and bit 10. The sets were read first, so the
  // other capabilities are written back unchanged.
  data[CAP_NET_BIND_SERVICE / 32].effective &= ~(1u << (CAP_NET_BIND_SERVICE % 32));
  return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(UdpSocketTest, APrivilegedPortRefusedForWantOfTheCapabilityIsToldOnceWithItsCure) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    ASSERT_TRUE(DropPortPrivilege());
    CUDPSocket first(list), second(list), third(list), unprivileged(list);
    // Three separate objects fail on privileged ports, yet one message is expected, so the memory
    // of having told it is shared between objects. The text names 291, the port of the first
    // failure.
    EXPECT_FALSE(first.Open(1, 0, 291));
    EXPECT_FALSE(second.Open(1, 0, 295));
    EXPECT_FALSE(third.Open(1, 0, 291));
    EXPECT_TRUE(unprivileged.Open(1, 0, kPort)) << "only the privileged ports are refused";
    ASSERT_EQ(recorder.Shown().size(), 1u);
    EXPECT_EQ(recorder.Shown()[0].text,
              FormatText(LoadText(text_ids::kPortNeedsCapability), 291u, ProgramPath().c_str()));
    EXPECT_NE(recorder.Shown()[0].text.find("setcap cap_net_bind_service=+ep /"), std::string::npos);
  });
}

TEST_F(UdpSocketTest, TimeoutsApplyWhileOpenOnly) {
  testing::RunInPrivateNetns([&] {
    CUDPSocket socket(list);
    // The setters return the previous value. On a closed socket the new value is only remembered,
    // which is why 300 and 400 come back further down.
    EXPECT_EQ(socket.SetReceiveTimeout(300), CUDPSocket::kTimeoutNotSet);
    EXPECT_EQ(socket.SetSendTimeout(400), CUDPSocket::kTimeoutNotSet);
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    EXPECT_EQ(TimeoutOnSocket(socket.Handle(), SO_RCVTIMEO), 0) << "a value stored while closed waits";
    EXPECT_EQ(TimeoutOnSocket(socket.Handle(), SO_SNDTIMEO), 0);
    // Returns 300 although that value was never put on the socket: the object reports what it
    // stored, not what the kernel holds.
    EXPECT_EQ(socket.SetReceiveTimeout(1500), 300);
    EXPECT_EQ(socket.SetSendTimeout(2500), 400);
    EXPECT_EQ(TimeoutOnSocket(socket.Handle(), SO_RCVTIMEO), 1500);
    EXPECT_EQ(TimeoutOnSocket(socket.Handle(), SO_SNDTIMEO), 2500);
  });
}

TEST_F(UdpSocketTest, ReceiveDatagramBypassesTheBuffer) {
  testing::RunInPrivateNetns([&] {
    CUDPSocket socket(list);
    std::uint8_t got[16] = {};
    EXPECT_EQ(socket.ReceiveDatagram(got, sizeof got), -1) << "closed";
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    socket.SetReceiveTimeout(200);
    EXPECT_EQ(socket.ReceiveDatagram(got, sizeof got), -1) << "time-out";

    const auto small = testing::Pattern(5, 1);
    // One byte more than the 16 of got, the smallest size that does not fit.
    const auto large = testing::Pattern(17, 2);
    ASSERT_TRUE(testing::SendDatagram(40000, kLoopback, kPort, small));
    ASSERT_TRUE(testing::SendDatagram(40000, kLoopback, kPort, large));
    // A third datagram follows the long one to show that no remainder of it is handed out in
    // between.
    ASSERT_TRUE(testing::SendDatagram(40000, kLoopback, kPort, small));
    EXPECT_EQ(socket.ReceiveDatagram(got, sizeof got), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 5), small);
    EXPECT_EQ(socket.ReceiveDatagram(got, sizeof got), -1) << "longer than the caller's buffer";
    EXPECT_EQ(socket.ReceiveDatagram(got, sizeof got), 5) << "the long one is gone, the next is whole";
    EXPECT_EQ(socket.SenderPort(), 0) << "the sender is not recorded";
    EXPECT_EQ(socket.Buffered(), 0u);
  });
}

TEST_F(UdpSocketTest, CloseFreesThePortAtOnce) {
  testing::RunInPrivateNetns([&] {
    CUDPSocket socket(list);
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    EXPECT_EQ(socket.Close(), 1);
    EXPECT_FALSE(socket.IsOpen());
    std::uint8_t byte = 0;
    // On a closed socket Read gives 0, as it does for a time-out, while ReceiveDatagram gives -1.
    EXPECT_EQ(socket.Read(&byte, 1), 0);
    EXPECT_FALSE(socket.SendTo(&kLoopback, kPort, &byte, 1));
    EXPECT_EQ(socket.Close(), 1) << "closing twice is harmless";
    // The first object is still alive here, so it must be Close and not the destructor that
    // released the port.
    CUDPSocket other(list);
    EXPECT_TRUE(other.Open(1, 0, kPort));
  });
}

}  // namespace
}  // namespace tavix
