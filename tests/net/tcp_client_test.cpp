// SPDX-License-Identifier: GPL-3.0-or-later
// CTCPClient through real connections: loopback in a private namespace, and the
// PC and a device of a netns lab.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "core/tavix_app.h"
#include "tests/net/interface_table.h"
#include "tests/support/netns.h"
#include "transport/socket_errors.h"
#include "transport/tcp_client.h"

namespace tavix {
namespace {

// Drives the TCP client against a plain listening socket and checks its return values, its last
// error and the state of its handle. Most tests run both ends on loopback in a private namespace;
// the last two use a lab with separate namespaces for the PC and a device, where binding and an
// unanswered connect can be observed. The usual order is listen, connect, accept. One thread can
// do all three because the kernel completes the handshake while the connection waits in the
// listener's queue. The interface table decides which local address the client tries to bind.
constexpr std::uint16_t kPort = 64738;
const Ipv4Address kLoopback{127, 0, 0, 1};

// A plain listening socket for the client to reach.
class CListener {
 public:
  CListener(const Ipv4Address& address, std::uint16_t port) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = MakeSocketAddress(address, port);
    int on = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Bind and listen have to succeed together; tests check the result through Ok() before
    // connecting, so a set-up failure is not mistaken for a client failure.
    ok_ = bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 && listen(socket_, 4) == 0;
  }
  ~CListener() {
    if (peer_ >= 0) close(peer_);
    close(socket_);
  }
  bool Ok() const { return ok_; }
  // The accepted connection.
  int Accept() {
    peer_ = accept(socket_, nullptr, nullptr);
    return peer_;
  }
  // Resets the accepted connection instead of closing it in order.
  void Reset() {
    // Lingering switched on with zero seconds makes close drop the connection with a reset instead
    // of the usual closing exchange.
    linger noLinger{1, 0};
    setsockopt(peer_, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    close(peer_);
    // Clearing the handle keeps the destructor from closing the same number again, which might by
    // then belong to another socket.
    peer_ = -1;
  }
  void CloseInOrder() {
    close(peer_);
    peer_ = -1;
  }

 private:
  int socket_ = -1;
  int peer_ = -1;
  bool ok_ = false;
};

class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { TheApp().ResetForTests(); }
  std::shared_ptr<testing::CInterfaceTable> table = std::make_shared<testing::CInterfaceTable>();
  CNetInterfaceList list{table};
};

TEST_F(TcpClientTest, CarriesBytesBothWaysAndReportsTheEnd) {
  testing::RunInPrivateNetns([&] {
    CListener listener(kLoopback, kPort);
    ASSERT_TRUE(listener.Ok());
    CTCPClient client(list);
    std::uint8_t buffer[16] = {};
    // Before Connect there is no handle, and both calls must report this as -1 instead of touching
    // a descriptor.
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), -1) << "no socket yet";
    EXPECT_EQ(client.Send(buffer, 1), -1);

    ASSERT_EQ(client.Connect(1, 0, kLoopback, kPort, 2000, 300, 2000), 0);
    EXPECT_TRUE(client.IsConnected());
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    getsockopt(client.Handle(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length);
    EXPECT_NE(noDelay, 0) << "small records go out at once";
    int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    const std::uint8_t record[] = {0x03, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(client.Send(record, sizeof record), 5);
    std::uint8_t seen[sizeof record] = {};
    // TCP may deliver the record in pieces; MSG_WAITALL makes recv wait for all five bytes.
    ASSERT_EQ(recv(peer, seen, sizeof seen, MSG_WAITALL), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(seen, seen + 5), std::vector<std::uint8_t>(record, record + 5));
    ASSERT_EQ(send(peer, "xy", 2, 0), 2);
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), 2);
    EXPECT_EQ(buffer[0], 'x');

    // The peer has sent nothing since xy, so this call runs out of time. Receive keeps its
    // outcomes apart: -1 with kWouldBlock for a time-out, 0 for an orderly end, and kReceiveFailed
    // for a broken connection.
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), -1) << "time-out";
    EXPECT_EQ(client.LastError(), socket_error::kWouldBlock);

    listener.CloseInOrder();
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), 0) << "the peer closed";
  });
}

TEST_F(TcpClientTest, AResetConnectionIsAFailureNotATimeout) {
  testing::RunInPrivateNetns([&] {
    CListener listener(kLoopback, kPort);
    ASSERT_TRUE(listener.Ok());
    CTCPClient client(list);
    ASSERT_EQ(client.Connect(1, 0, kLoopback, kPort, 2000, 2000, 2000), 0);
    ASSERT_GE(listener.Accept(), 0);
    listener.Reset();
    std::uint8_t buffer[4];
    // A caller that retries on a time-out must not retry here, so a reset has its own return value
    // besides its own error code.
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), CTCPClient::kReceiveFailed);
    EXPECT_EQ(client.LastError(), socket_error::kConnectionReset);
    // Sending on a reset connection fails instead of ending the program.
    std::uint8_t byte = 1;
    EXPECT_EQ(client.Send(&byte, 1), -1);
  });
}

TEST_F(TcpClientTest, ARefusedConnectionFailsAndClosesTheSocket) {
  testing::RunInPrivateNetns([&] {
    CTCPClient client(list);
    // No listener is created in this new namespace, so the kernel refuses the connection at once
    // and the time-outs play no part.
    EXPECT_EQ(client.Connect(1, 0, kLoopback, kPort, 2000, 2000, 2000), -1);
    EXPECT_EQ(client.LastError(), socket_error::kConnectionRefused);
    EXPECT_FALSE(client.IsConnected());
  });
}

TEST_F(TcpClientTest, NonBlockingModeReturnsAtOnce) {
  testing::RunInPrivateNetns([&] {
    CListener listener(kLoopback, kPort);
    ASSERT_TRUE(listener.Ok());
    CTCPClient client(list);
    // No receive time-out: a blocking receive would wait for ever.
    ASSERT_EQ(client.Connect(1, 0, kLoopback, kPort, 2000, 0, 0), 0);
    ASSERT_GE(listener.Accept(), 0);
    // Checked on the descriptor itself, so that the change made by SetBlocking below is known to
    // start from blocking mode.
    EXPECT_EQ(fcntl(client.Handle(), F_GETFL) & O_NONBLOCK, 0) << "connected sockets block";
    EXPECT_EQ(client.SetBlocking(0), 1);
    std::uint8_t buffer[4];
    // With no data waiting, this looks the same to the caller as a time-out: -1 and kWouldBlock.
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(client.LastError(), socket_error::kWouldBlock);
    EXPECT_EQ(client.SetBlocking(1), 1);
    EXPECT_EQ(fcntl(client.Handle(), F_GETFL) & O_NONBLOCK, 0);
  });
}

TEST_F(TcpClientTest, CloseLeavesNothingBehind) {
  testing::RunInPrivateNetns([&] {
    CListener listener(kLoopback, kPort);
    ASSERT_TRUE(listener.Ok());
    CTCPClient client(list);
    ASSERT_EQ(client.Connect(1, 0, kLoopback, kPort, 2000, 2000, 2000), 0);
    int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    std::uint16_t localPort = 0;
    // The port has to be noted before Close, because afterwards there is no handle left to ask.
    LocalAddressOf(client.Handle(), &localPort);
    EXPECT_EQ(client.Close(), 1);
    EXPECT_FALSE(client.IsConnected());
    // A connection closed in order would keep its port (FIN-WAIT, TIME-WAIT); one
    // closed without lingering is gone, so the port can be bound again at once.
    int again = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = MakeSocketAddress(kLoopback, localPort);
    // SO_REUSEADDR is left off on this socket on purpose of the check: with it, the bind could
    // succeed even if the old connection still lingered.
    EXPECT_EQ(bind(again, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0) << "port " << localPort;
    close(again);
  });
}

TEST_F(TcpClientTest, ALoopbackPeerIsReachedFromAnyAddress) {
  testing::RunInPrivateNetns([&] {
    CListener listener(kLoopback, kPort);
    ASSERT_TRUE(listener.Ok());
    // The chosen interface has an address this machine lacks; for 127.x it is not used.
    table->Set({testing::EthernetRow("eth0", {198, 18, 77, 7}, {255, 255, 255, 0})});
    CTCPClient client(list);
    ASSERT_EQ(client.Connect(0, 0, kLoopback, kPort, 2000, 2000, 2000), 0);
    EXPECT_EQ(client.LastError(), 0) << "no bind failed";
    EXPECT_EQ(LocalAddressOf(client.Handle()), kLoopback);
  });
}

TEST_F(TcpClientTest, BindsToTheChosenInterface) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address pc = lab.PcAddress();
  const Ipv4Address device = lab.DeviceAddress(1);
  testing::RunInNetns(lab.Pc(), [&] {
    // A socket belongs to the namespace it was created in. The thread enters the device's
    // namespace just to create the listener, which goes on listening there after the thread has
    // returned to the PC's.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    CListener listener(kAnyAddress, kPort);
    // Returning before Ok() is checked means a failed assertion does not leave the thread in the
    // device's namespace.
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    ASSERT_TRUE(listener.Ok());
    struct Case {
      const char* what;
      std::vector<NetInterfaceRecord> rows;
      int noBind;
      Ipv4Address local;
      int lastError;
    } cases[] = {
        {"the interface's address", {testing::EthernetRow("lan0", pc, {255, 255, 255, 0})}, 0, pc, 0},
        {"no-bind: the address the route gives", {}, 1, pc, 0},
        {"an address the machine lacks: bind fails, the connection is still made",
         {testing::EthernetRow("eth0", {198, 18, 77, 7}, {255, 255, 255, 0})}, 0, pc,
         socket_error::kAddressNotAvailable},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      table->Set(c.rows);
      // A new client for each case, so that neither a connection nor a last error carries over
      // from the one before.
      CTCPClient client(list);
      ASSERT_EQ(client.Connect(c.noBind, 0, device, kPort, 5000, 2000, 2000), 0);
      EXPECT_EQ(LocalAddressOf(client.Handle()), c.local);
      // In the third case Connect returns 0 and yet the last error is set: the failed bind is
      // recorded, and the connection goes out from the address the route gives. Callers therefore
      // have to judge success by the return value.
      EXPECT_EQ(client.LastError(), c.lastError);
      EXPECT_EQ(client.RemoteAddress(), device);
      EXPECT_GE(listener.Accept(), 0);
    }
  });
}

TEST_F(TcpClientTest, ASilentAddressTimesOut) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address silent = lab.SilentAddress();
  testing::RunInNetns(lab.Pc(), [&] {
    CTCPClient client(list);
    const int timeoutMs = 300;
    // A steady clock is not moved by changes to the system time, so the measured wait can be
    // relied on.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Connect(1, 0, silent, kPort, timeoutMs, 2000, 2000), -1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(client.LastError(), socket_error::kHostUnreachable);
    EXPECT_FALSE(client.IsConnected());
    // There is just a lower bound, since a loaded machine may take longer; failing sooner would
    // mean the error did not come from waiting.
    EXPECT_GE(waited, std::chrono::milliseconds(timeoutMs)) << "it waited for the time-out";
  });
}

}  // namespace
}  // namespace tavix
