// SPDX-License-Identifier: GPL-3.0-or-later
// CLanChannel through real sockets: the stream records, the datagram mode, the
// fallback of Open, the search candidate and the loader parameters.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "lan/lan_channel.h"
#include "lan/lan_layout.h"
#include "tests/net/datagram_probe.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "transport/socket_options.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A plain TCP listener on the adapter's port, in the namespace of the thread that makes it.
class CStreamPeer {
 public:
  // A socket belongs to the network namespace it was made in and stays there when the thread moves
  // on, so the tests enter the adapter's namespace just to construct this. Failure is kept for
  // Ok(), since a constructor cannot use ASSERT.
  CStreamPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // Lets the port be bound again while connections of an earlier listener are still winding
    // down.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any = MakeSocketAddress(kAnyAddress, lan::kStreamPort);
    ok_ = bind(listener_, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 && listen(listener_, 2) == 0;
  }
  ~CStreamPeer() {
    if (connection_ >= 0) close(connection_);
    close(listener_);
  }
  bool Ok() const { return ok_; }
  // A zero time-out makes this a question without waiting, and the connection stays in the queue
  // for Accept.
  bool ConnectionWaiting() const {
    pollfd p{listener_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  // Blocks until a connection comes, so call it after a successful Open. One thread is enough,
  // because the kernel completes the connection into the listen queue before accept is called. An
  // earlier connection has to be closed first, as its descriptor is overwritten here.
  bool Accept() {
    connection_ = accept(listener_, nullptr, nullptr);
    return connection_ >= 0 && ApplySocketTimeout(connection_, SO_RCVTIMEO, 2000);
  }
  // Exactly n bytes, or what came before the time-out.
  Bytes Receive(std::size_t n) {
    Bytes got(n);
    std::size_t have = 0;
    // TCP keeps no record boundaries, so one record may arrive in several pieces.
    while (have < n) {
      ssize_t r = recv(connection_, got.data() + have, n - have, 0);
      // Zero means that the other side closed and a negative result a time-out or error; both end
      // the wait with what has come so far.
      if (r <= 0) break;
      have += static_cast<std::size_t>(r);
    }
    got.resize(have);
    return got;
  }
  // Waits 100 ms for silence. A stream closed by the other side also polls as readable, so true
  // means neither data nor an end of stream.
  bool NothingMore() {
    pollfd p{connection_, POLLIN, 0};
    return poll(&p, 1, 100) == 0;
  }
  // MSG_NOSIGNAL turns a write to a closed stream into an error instead of a SIGPIPE that would
  // end the test program.
  void Send(const Bytes& bytes) { send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void CloseConnection() {
    close(connection_);
    // Keeps the destructor from closing the same number again, which by then may belong to another
    // descriptor.
    connection_ = -1;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  bool ok_ = false;
};

CPortInfo AdapterPort(const Ipv4Address& address, int noBind, std::uint16_t ifIndex) {
  CPortInfo port;
  port.portKind = kPortLan;
  port.ipAddress = address;
  // LoaderParameters expects these six bytes again in the block it reads back.
  port.macAddress = {2, 0, 0, 1, 0x0A, 0x0B};
  port.noBind = noBind;
  port.ifIndex = ifIndex;
  return port;
}

// The channel works with the global TheApp(), so its state is reset on both sides of each test to
// keep one test's settings and messages out of the next.
class LanChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { TheApp().ResetForTests(); }
  void TearDown() override { TheApp().ResetForTests(); }
  // Needed before a check that recorder.Shown() is empty, which would otherwise hold whatever was
  // shown. The sink is passed by address, so the recorder is a member that lasts for the whole
  // test.
  void RecordMessages() { TheApp().SetMessageSink(&recorder); }
  testing::CMessageRecorder recorder;
};

TEST_F(LanChannelTest, CreatedForPortKindTwo) {
  std::unique_ptr<CChannel> channel = CreateChannel(AdapterPort({198, 18, 0, 2}, 0, 0));
  ASSERT_NE(dynamic_cast<CLanChannel*>(channel.get()), nullptr);
  EXPECT_EQ(channel->GetPortKind(), kPortLan);
  EXPECT_FALSE(channel->IsOpen());
}

TEST_F(LanChannelTest, StreamRecordsAndBytesBack) {
  testing::RunInPrivateNetns([&] {
    RecordMessages();
    // The listener has to exist before Open, which would otherwise fall back to datagrams.
    CStreamPeer adapter;
    ASSERT_TRUE(adapter.Ok());
    CLanChannel channel;
    channel.SetPortInfo(AdapterPort({127, 0, 0, 1}, 1, 0));
    ASSERT_TRUE(channel.Open());
    // Open also returns true on the datagram fallback; IsOpen is what shows that the stream was
    // made.
    ASSERT_TRUE(channel.IsOpen());
    ASSERT_TRUE(adapter.Accept());

    struct Case {
      const char* what;
      Bytes data;
      // A record is a two byte length, low byte first, followed by the data: 300 is 0x012C and
      // goes out as 2C 01, 1024 is 0x0400 and goes out as 00 04. An empty write still sends its
      // length.
      Bytes head;  // the first bytes on the stream
    } cases[] = {
        {"three bytes", {1, 2, 3}, {0x03, 0x00, 1, 2, 3}},
        {"one byte", {0x02}, {0x01, 0x00, 0x02}},
        {"nothing", {}, {0x00, 0x00}},
        {"the largest", Bytes(1024, 0x5A), {0x00, 0x04, 0x5A}},
        {"300 bytes: the length little-endian", Bytes(300, 0x10), {0x2C, 0x01, 0x10}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_TRUE(channel.Write(c.data.data(), c.data.size()));
      const Bytes got = adapter.Receive(c.data.size() + 2);
      // Stops here on a short record, because the comparisons below would read past its end.
      ASSERT_EQ(got.size(), c.data.size() + 2);
      EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), got.begin()));
      EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), got.begin() + 2));
    }
    // One byte more than the largest record accepted above.
    const Bytes tooLong(1025, 1);
    EXPECT_FALSE(channel.Write(tooLong.data(), tooLong.size()));
    EXPECT_TRUE(adapter.NothingMore()) << "a refused write sends nothing";

    // What comes back is read byte by byte, unframed.
    adapter.Send({'A', 'B', 0x00, 0x02});
    channel.SetTimeouts(300);
    std::uint8_t b = 0;
    for (std::uint8_t expected : Bytes{'A', 'B', 0x00, 0x02}) {
      // The result tells whether a byte came and b holds it, so a received 0x00 is not mistaken
      // for a time-out.
      ASSERT_EQ(channel.ReadByte(&b), 1);
      EXPECT_EQ(b, expected);
    }
    EXPECT_EQ(channel.ReadByte(&b), 0) << "time-out";
    adapter.CloseConnection();
    // A closed stream gives the same 0 as a time-out, so the result alone does not tell them
    // apart.
    EXPECT_EQ(channel.ReadByte(&b), 0) << "the adapter closed the stream";
    EXPECT_EQ(channel.Close(), 1);
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST_F(LanChannelTest, DatagramMode) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address device = lab.DeviceAddress(1);
  const Ipv4Address pc = lab.PcAddress();
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    // The thread steps into the device's namespace to make both adapter sockets and back to the
    // PC's for the channel, so the traffic really crosses the lab's network.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    testing::CDatagramProbe adapter(lan::kDatagramPort);
    CStreamPeer stream;
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    ASSERT_TRUE(adapter.Ok() && stream.Ok());

    CLanChannel channel;
    channel.SetPortInfo(AdapterPort(device, 1, 0));
    // Has to be set before Open, which consults the mode when it decides whether to try the
    // stream.
    channel.SetLoaderMode(1);
    ASSERT_TRUE(channel.Open());
    EXPECT_FALSE(channel.IsOpen()) << "IsOpen tells the stream";
    EXPECT_FALSE(stream.ConnectionWaiting()) << "mode 1 does not try the stream";

    const Bytes data = {1, 2, 3};
    ASSERT_TRUE(channel.Write(data.data(), data.size()));
    auto got = adapter.Receive();
    ASSERT_TRUE(got.has_value());
    // Six marker characters go before the data, with no length field as on the stream.
    EXPECT_EQ(got->data, (Bytes{'E', 'g', 'r', 'E', 't', '!', 1, 2, 3}));
    EXPECT_EQ(got->destination, device);
    // The channel sends from the same port number it sends to, so an adapter that answers to the
    // sender's port reaches the socket it reads.
    EXPECT_EQ(got->sourcePort, lan::kDatagramPort);

    // Data beginning with "setip" goes out as a broadcast instead of to the device's address. Its
    // 9 bytes become 15 with the marker.
    const Bytes setip = {'s', 'e', 't', 'i', 'p', 198, 18, 0, 2};
    ASSERT_TRUE(channel.Write(setip.data(), setip.size()));
    got = adapter.Receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->destination, kLimitedBroadcast) << "the no-bind candidate's interface broadcast";
    EXPECT_EQ(got->data.size(), setip.size() + 6);

    // The PC hears its own broadcast on port 292; it is never taken for an answer.
    channel.SetTimeouts(300);
    std::uint8_t b = 0;
    EXPECT_EQ(channel.ReadByte(&b), 0) << "own broadcast read as byte " << int{b};
    // Nor is another PC's request, even between the adapter's answers.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    // The middle datagram starts with the request marker and is dropped whole, its 0x06 included,
    // so the reads give 'A' and then 'B'.
    ASSERT_TRUE(testing::SendDatagram(5000, pc, lan::kDatagramPort, {'A'}));
    ASSERT_TRUE(testing::SendDatagram(4000, pc, lan::kDatagramPort, {'E', 'g', 'r', 'E', 't', '!', 0x06}));
    ASSERT_TRUE(testing::SendDatagram(5000, pc, lan::kDatagramPort, {'B'}));
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    for (std::uint8_t expected : Bytes{'A', 'B'}) {
      ASSERT_EQ(channel.ReadByte(&b), 1);
      EXPECT_EQ(b, expected);
    }

    // Datagrams back, from any sender, byte by byte in order of arrival.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    // The first datagram holds two bytes: reading 'X' leaves 'Y' waiting in the channel, and 'Z'
    // is taken from the next datagram after that.
    ASSERT_TRUE(testing::SendDatagram(5000, pc, lan::kDatagramPort, {'X', 'Y'}));
    ASSERT_TRUE(testing::SendDatagram(4000, pc, lan::kDatagramPort, {'Z'}));
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    for (std::uint8_t expected : Bytes{'X', 'Y', 'Z'}) {
      ASSERT_EQ(channel.ReadByte(&b), 1);
      EXPECT_EQ(b, expected);
    }
    EXPECT_EQ(channel.ReadByte(&b), 0);

    // Purge forgets the rest of a datagram already begun.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    ASSERT_TRUE(testing::SendDatagram(5000, pc, lan::kDatagramPort, {'P', 'Q'}));
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    // Reading 'P' first takes the datagram off the socket, so 'Q' is held by the channel itself
    // when Purge is called.
    ASSERT_EQ(channel.ReadByte(&b), 1);
    EXPECT_EQ(b, 'P');
    EXPECT_EQ(channel.Purge(), 1);
    EXPECT_EQ(channel.ReadByte(&b), 0);
    channel.Close();
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

// Without the stream, Open still succeeds on the datagram socket and the exchanges
// fail; Close gives port 292 back.
TEST_F(LanChannelTest, OpenFallsBackToDatagrams) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address device = lab.DeviceAddress(1);
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    CLanChannel channel;
    channel.SetPortInfo(AdapterPort(device, 1, 0));  // nothing listens there: refused at once
    ASSERT_TRUE(channel.Open());
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_TRUE(channel.HoldsDatagramPort());
    const Bytes data = {0x02};
    // Falling back in Open does not change the mode: the write is refused although the datagram
    // socket is held.
    EXPECT_FALSE(channel.Write(data.data(), data.size())) << "mode 0 writes to the stream only";
    std::uint8_t b = 0;
    EXPECT_EQ(channel.ReadByte(&b), 0);
    channel.Close();
    EXPECT_FALSE(channel.HoldsDatagramPort());
    // Lives to the end of the lambda, so it still holds port 292 during the second Open below.
    CUDPSocket discovery;
    EXPECT_TRUE(discovery.Open(1, 0)) << "port 292 is free again after Close";

    // With port 292 held as well, nothing opens.
    EXPECT_FALSE(channel.Open());
    EXPECT_FALSE(channel.HoldsDatagramPort());
    EXPECT_TRUE(recorder.Shown().empty()) << "a port in use is no missing network";
  });
}

TEST_F(LanChannelTest, EnumerateGivesTheOneBroadcastCandidate) {
  CLanChannel enumerator;
  CChannelList list;
  // Two entries are there beforehand, and the count of 1 afterwards shows that Enumerate replaces
  // the list's contents instead of adding to them.
  list.Add(std::make_shared<CLanChannel>());
  list.Add(std::make_shared<CLanChannel>());
  EXPECT_EQ(enumerator.Enumerate(list), 1);
  ASSERT_EQ(list.GetCount(), 1u);
  const CPortInfo port = list.GetAt(0)->GetPortInfo();
  EXPECT_NE(dynamic_cast<CLanChannel*>(list.GetAt(0).get()), nullptr);
  EXPECT_EQ(port.portKind, kPortLan);
  // The candidate stores no address; the broadcast address appears in its access text further
  // down.
  EXPECT_EQ(port.ipAddress, kNoAddress);
  EXPECT_EQ(port.macAddress, MacAddress{});
  EXPECT_EQ(port.ifIndex, 0);
  EXPECT_EQ(port.noBind, 1);
  EXPECT_EQ(port.GetAccessText(kLanguageEnglish), "IP:255.255.255.255");
}

// The block is 22 bytes: the adapter's IP address (4) and hardware address (6), the PC interface's
// IP address (4) and hardware address (6), then two zeros.
TEST_F(LanChannelTest, LoaderParameters) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address device = lab.DeviceAddress(1);
  const Ipv4Address pc = lab.PcAddress();
  const std::string pcMacText = lab.HardwareAddressText(lab.Pc());
  ASSERT_EQ(pcMacText, "02:00:00:00:00:01");
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    CStreamPeer stream;
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    ASSERT_TRUE(stream.Ok());
    const Bytes pcMac = {2, 0, 0, 0, 0, 1};
    struct Case {
      const char* what;
      int noBind;
      // The no-bind rows give 0xFFFF and still expect the PC's real interface, so the descriptor's
      // index is not used there.
      std::uint16_t ifIndex;
      bool connect;
      Ipv4Address interfaceAddress;
      Bytes interfaceMac;
    } cases[] = {
        {"no-bind: the interface of the stream's local address", 1, 0xFFFF, true, pc, pcMac},
        {"no-bind without a stream: interface 0", 1, 0xFFFF, false, pc, pcMac},
        {"bound: the descriptor's interface", 0, 0, true, pc, pcMac},
        {"bound to an interface the PC lacks", 0, 7, false, kNoAddress, Bytes(6, 0)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CLanChannel channel;
      channel.SetPortInfo(AdapterPort(device, c.noBind, c.ifIndex));
      // The block can also be filled on a channel that was never opened; the rows without connect
      // rely on that.
      if (c.connect) {
        ASSERT_TRUE(channel.Open());
        ASSERT_TRUE(channel.IsOpen());
        ASSERT_TRUE(stream.Accept());
      }
      std::array<std::uint8_t, kLoaderParamsSize> block;
      // A filler other than zero reveals a byte left unwritten, which matters for the two closing
      // zeros and for the zero addresses of an unknown interface.
      block.fill(0xEE);
      // The result is 1 even when the interface is not found; its addresses are then zero.
      EXPECT_EQ(channel.FillLoaderParams(block), 1);
      Bytes expected = {device[0], device[1], device[2], device[3], 2, 0, 0, 1, 0x0A, 0x0B};
      expected.insert(expected.end(), c.interfaceAddress.begin(), c.interfaceAddress.end());
      expected.insert(expected.end(), c.interfaceMac.begin(), c.interfaceMac.end());
      expected.insert(expected.end(), {0, 0});
      EXPECT_EQ(Bytes(block.begin(), block.end()), expected);
      // One listener serves all rows, so its connection is closed before the next Accept stores
      // another.
      if (c.connect) stream.CloseConnection();
    }
  });
}

}  // namespace
}  // namespace tavix
