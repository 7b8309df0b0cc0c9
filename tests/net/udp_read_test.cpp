// SPDX-License-Identifier: GPL-3.0-or-later
// CUDPSocket::Read: whole datagrams, pieces of one, and what does not fit.
#include <gtest/gtest.h>

#include <memory>

#include "core/tavix_app.h"
#include "tests/net/datagram_probe.h"
#include "tests/net/interface_table.h"
#include "tests/support/netns.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

// Sends datagrams over loopback to a socket inside a private network namespace, then checks what a
// sequence of reads hands out. The first test is driven by a table: datagram sizes and read
// lengths go in, and both the return values and the joined bytes are compared. The byte pattern
// depends on a datagram's position, so mixed or repeated pieces show up. The other two tests
// follow one socket through its sender details and through a second Open. Datagrams are sent
// before the first Read, so they are already queued when reading starts.
constexpr std::uint16_t kPort = 292;
constexpr std::uint16_t kOtherPort = 40501;
const Ipv4Address kLoopback{127, 0, 0, 1};

// reads and results are walked with the same index, so they need the same length. A result of 0 is
// expected for an undelivered datagram as well as for a time-out; the result after it shows that
// the queue moved on.
struct ReadCase {
  const char* what;
  std::vector<std::size_t> datagrams;  // sizes, sent before the first Read
  std::vector<std::size_t> reads;      // n of each Read
  std::vector<int> results;            // what each Read returns
};

// The bytes a correct Read delivers: every datagram that fits, in order, each once.
std::vector<std::uint8_t> ExpectedBytes(const ReadCase& c) {
  std::vector<std::uint8_t> all;
  for (std::size_t i = 0; i < c.datagrams.size(); ++i) {
    if (c.datagrams[i] > CUDPSocket::kBufferSize) continue;
    // The seed is the index among the datagrams sent, counting the skipped ones. For sizes 1537
    // and 2 the expected bytes are therefore Pattern(2, 1), not Pattern(2, 0).
    auto part = testing::Pattern(c.datagrams[i], static_cast<std::uint8_t>(i));
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(UdpRead, DeliversEachByteOnceAndNeverMixesDatagrams) {
  // Example for sizes 3 and 4 with reads of 2, 10 and 10: the first read leaves 1 byte, the second
  // returns just that byte although it has room for more, and the third fetches the next datagram
  // and returns 4.
  const ReadCase cases[] = {
      {"two reads of 1 on a datagram of 2", {2}, {1, 1}, {1, 1}},
      {"1 then 134 on one datagram of 135", {135}, {1, 134}, {1, 134}},
      {"1 then 134 on datagrams of 1 and 134", {1, 134}, {1, 134}, {1, 134}},
      {"256 of a datagram of 300: the rest comes without a new one", {300}, {256, 256}, {256, 44}},
      {"1024 on datagrams of 130 and 5: one datagram per call", {130, 5}, {1024, 1024}, {130, 5}},
      {"a read larger than what is left stops at the datagram's end", {3, 4}, {2, 10, 10}, {2, 1, 4}},
      {"a datagram of exactly the buffer size", {1536}, {2000}, {1536}},
      {"too long for the buffer: not delivered, the next one is", {1537, 2}, {4000, 4000}, {0, 2}},
      {"largest possible datagram", {65507, 3}, {4000, 4000}, {0, 3}},
      {"an empty datagram delivers nothing", {0, 3}, {10, 10}, {0, 3}},
      {"a read of 0 keeps the datagram", {4}, {0, 4}, {0, 4}},
  };
  testing::RunInPrivateNetns([&] {
    TheApp().ResetForTests();
    CNetInterfaceList list(std::make_shared<testing::CInterfaceTable>());
    for (const ReadCase& c : cases) {
      SCOPED_TRACE(c.what);
      // A new socket per case keeps leftovers of one case out of the next. The old one is
      // destroyed at the end of the loop body, which frees the port for the following Open.
      CUDPSocket socket(list);
      ASSERT_TRUE(socket.Open(1, 0, kPort));
      socket.SetReceiveTimeout(300);
      for (std::size_t i = 0; i < c.datagrams.size(); ++i) {
        ASSERT_TRUE(testing::SendDatagram(0, kLoopback, kPort, testing::Pattern(c.datagrams[i], static_cast<std::uint8_t>(i))));
      }
      std::vector<std::uint8_t> delivered;
      for (std::size_t r = 0; r < c.reads.size(); ++r) {
        // The extra byte is a guard behind the n bytes Read may fill. It also gives a read of 0 a
        // real buffer to point to.
        std::vector<std::uint8_t> buffer(c.reads[r] + 1, 0xEE);
        int got = socket.Read(buffer.data(), c.reads[r]);
        EXPECT_EQ(got, c.results[r]) << "read " << r;
        if (got > 0) delivered.insert(delivered.end(), buffer.begin(), buffer.begin() + got);
        EXPECT_EQ(buffer[c.reads[r]], 0xEE) << "nothing written past n";
      }
      EXPECT_EQ(delivered, ExpectedBytes(c));
      // One more read catches a remainder that the listed reads would not reveal, such as the tail
      // of a datagram too long for the buffer.
      std::uint8_t byte = 0;
      EXPECT_EQ(socket.Read(&byte, 1), 0) << "nothing more: the call waits its time-out and gives 0";
    }
  });
}

TEST(UdpRead, RecordsTheSenderOfEachDatagram) {
  testing::RunInPrivateNetns([&] {
    TheApp().ResetForTests();
    CNetInterfaceList list(std::make_shared<testing::CInterfaceTable>());
    CUDPSocket socket(list);
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    socket.SetReceiveTimeout(1000);
    ASSERT_TRUE(testing::SendDatagram(kOtherPort, kLoopback, kPort, {1, 2}));
    ASSERT_TRUE(testing::SendDatagram(kOtherPort + 1, kLoopback, kPort, {3}));
    std::uint8_t byte = 0;
    ASSERT_EQ(socket.Read(&byte, 1), 1);
    EXPECT_EQ(socket.SenderPort(), kOtherPort);
    EXPECT_EQ(socket.SenderAddress(), kLoopback);
    // This byte comes out of the buffer, so the sender must not change yet, although the second
    // datagram is already waiting.
    ASSERT_EQ(socket.Read(&byte, 1), 1);
    EXPECT_EQ(socket.SenderPort(), kOtherPort) << "still the first datagram";
    ASSERT_EQ(socket.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 3);
    EXPECT_EQ(socket.SenderPort(), kOtherPort + 1);
  });
}

TEST(UdpRead, BufferedBytesSurviveAReopenUntilPurged) {
  testing::RunInPrivateNetns([&] {
    TheApp().ResetForTests();
    CNetInterfaceList list(std::make_shared<testing::CInterfaceTable>());
    CUDPSocket socket(list);
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    socket.SetReceiveTimeout(1000);
    ASSERT_TRUE(testing::SendDatagram(0, kLoopback, kPort, {7, 8, 9}));
    std::uint8_t byte = 0;
    ASSERT_EQ(socket.Read(&byte, 1), 1);
    // Opened again without a Close in between; the two bytes left of the three must stay readable.
    ASSERT_TRUE(socket.Open(1, 0, kPort));
    EXPECT_EQ(socket.Buffered(), 2u);
    ASSERT_EQ(socket.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 8);
    EXPECT_EQ(socket.Purge(), 1);
    EXPECT_EQ(socket.Buffered(), 0u);
    socket.SetReceiveTimeout(200);
    EXPECT_EQ(socket.Read(&byte, 1), 0) << "the purged byte is gone";
  });
}

}  // namespace
}  // namespace tavix
