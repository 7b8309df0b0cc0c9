// SPDX-License-Identifier: GPL-3.0-or-later
// The interface list answering from a table the test feeds it.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "tests/net/interface_table.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "transport/net_interfaces.h"
#include "transport/socket_options.h"

namespace tavix {
namespace {

using testing::CInterfaceTable;

// Checks how the interface list numbers, filters and looks up interfaces, with the rows under the
// test's control. Each test puts rows into the shared table and then questions the list, which
// reads the table through the same shared pointer. The expected numbering puts Ethernet rows first
// and dial-up rows after them, each group in table order, while loopback, wireless and other rows
// get no number. Messages the list shows go to a recorder, so a test can also check that none
// appeared.
const Ipv4Address kPppAddress{198, 18, 64, 1};
const MacAddress kMac1{0x02, 0, 0, 0, 0, 0x11};
const MacAddress kMac2{0x02, 0, 0, 0, 0, 0x22};

// A machine with one interface of each sort, in the order the system lists them.
std::vector<NetInterfaceRecord> MixedMachine() {
  NetInterfaceRecord tunnel;  // not point-to-point, not Ethernet: not listed
  tunnel.name = "tun0";
  tunnel.flags = IFF_UP;
  tunnel.hardwareType = ARPHRD_NONE;
  return {
      testing::LoopbackRow(),
      testing::DialUpRow("ppp0", &kPppAddress),
      testing::EthernetRow("eth0", {198, 18, 0, 7}, {255, 255, 255, 0}, {kMac1.begin(), kMac1.end()}),
      testing::WirelessRow("wlan0", {198, 18, 3, 3}, {255, 255, 0, 0}),
      tunnel,
      testing::EthernetRowWithoutAddress("eth1", {kMac2.begin(), kMac2.end()}),
      testing::DialUpRow("ppp1", nullptr),
  };
}

// The members are built in the order they are declared, so table has to stay above list, whose
// initializer uses it. Every test gets a new table and list, so rows or a no-bind setting from one
// test do not reach the next.
class NetInterfaceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&recorder);
  }
  void TearDown() override { TheApp().ResetForTests(); }

  std::shared_ptr<CInterfaceTable> table = std::make_shared<CInterfaceTable>();
  CNetInterfaceList list{table};
  testing::CMessageRecorder recorder;
};

TEST_F(NetInterfaceListTest, NumbersEthernetFirstThenDialUp) {
  table->Set(MixedMachine());
  // The seven rows of MixedMachine shrink to four entries: eth0 becomes 0 and eth1 becomes 1,
  // although ppp0 stands before both in the table; ppp0 then becomes 2 and ppp1 becomes 3.
  struct Row {
    int index;
    Ipv4Address address;
    Ipv4Address mask;
    bool hasMac;
    MacAddress mac;
  } rows[] = {
      {0, {198, 18, 0, 7}, {255, 255, 255, 0}, true, kMac1},
      {1, {0, 0, 0, 0}, {0, 0, 0, 0}, true, kMac2},            // Ethernet without address
      {2, kPppAddress, {255, 255, 255, 255}, false, {}},        // dial-up
      {3, kNoAddress, {255, 255, 255, 255}, false, {}},         // dial-up without address
      {4, kNoAddress, {0, 0, 0, 0}, false, {}},                 // past the end
      {-1, kNoAddress, {0, 0, 0, 0}, false, {}},
  };
  EXPECT_EQ(list.Count(), 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(list.Address(row.index), row.address);
    EXPECT_EQ(list.Mask(row.index), row.mask);
    MacAddress mac{};
    EXPECT_EQ(list.HardwareAddress(row.index, &mac), row.hasMac);
    // mac is compared only where an address is expected, so the test does not settle what the
    // buffer holds after a false answer.
    if (row.hasMac) {
      EXPECT_EQ(mac, row.mac);
    }
  }
  EXPECT_TRUE(recorder.Shown().empty());
}

TEST_F(NetInterfaceListTest, NoBindModeAnswersAsOneInterfaceWithoutAddress) {
  table->Set(MixedMachine());
  list.SetNoBind(1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Address(0), kNoAddress);
  EXPECT_EQ(list.Mask(0), kAnyAddress);
  MacAddress mac{};
  EXPECT_FALSE(list.HardwareAddress(0, &mac));
  // ppp0 would be entry 2, but with a single entry the lookup has to answer 0. Switching the mode
  // off again below brings back 4 and 2, so the mode hides the rows without losing them.
  EXPECT_EQ(list.IndexOfAddress(kPppAddress), 0);
  list.SetNoBind(0);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOfAddress(kPppAddress), 2);
}

TEST_F(NetInterfaceListTest, SmallMachines) {
  // The cases separate two kinds of nothing: a table that can be read but holds no usable row
  // counts 0, while a failed read counts 1, as in no-bind mode. Address and mask of entry 0 are
  // empty in both.
  struct Case {
    const char* what;
    std::vector<NetInterfaceRecord> rows;
    bool available;
    int count;
    Ipv4Address address0;
    Ipv4Address mask0;
  } cases[] = {
      {"one Ethernet adapter",
       {testing::LoopbackRow(), testing::EthernetRow("eth0", {198, 18, 10, 7}, {255, 255, 255, 0})},
       true, 1, {198, 18, 10, 7}, {255, 255, 255, 0}},
      {"only a wireless adapter", {testing::LoopbackRow(), testing::WirelessRow("wlan0", {198, 18, 3, 3}, {255, 255, 0, 0})},
       true, 0, kNoAddress, kAnyAddress},
      {"only loopback", {testing::LoopbackRow()}, true, 0, kNoAddress, kAnyAddress},
      {"the system cannot be asked", {}, false, 1, kNoAddress, kAnyAddress},
      {"one dial-up entry after two adapters",
       {testing::DialUpRow("ppp0", &kPppAddress), testing::EthernetRow("a", {198, 18, 1, 1}, {255, 255, 0, 0}),
        testing::EthernetRow("b", {198, 19, 1, 1}, {255, 255, 0, 0})},
       true, 3, {198, 18, 1, 1}, {255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table->Set(c.rows);
    // Set on every round, because the case that turns the table off is followed by one that needs
    // it on again.
    table->SetAvailable(c.available);
    EXPECT_EQ(list.Count(), c.count);
    EXPECT_EQ(list.Address(0), c.address0);
    EXPECT_EQ(list.Mask(0), c.mask0);
  }
  // The dial-up entry of the last case is numbered after the two adapters.
  EXPECT_EQ(list.Address(2), kPppAddress);
}

TEST_F(NetInterfaceListTest, MoreThanSixtyFourInterfacesAreCappedWithAMessage) {
  std::vector<NetInterfaceRecord> rows;
  for (int i = 0; i < 64; ++i) {
    rows.push_back(testing::EthernetRow("eth" + std::to_string(i),
                                        {198, 18, static_cast<std::uint8_t>(i), 1}, {255, 255, 255, 0}));
  }
  table->Set(rows);
  EXPECT_EQ(list.Count(), 64);
  EXPECT_TRUE(recorder.Shown().empty()) << "64 is still allowed";

  // Dial-up entries follow the Ethernet ones, so this row becomes entry 64, the first one outside
  // the reported count.
  rows.push_back(testing::DialUpRow("ppp0", &kPppAddress));
  table->Set(rows);
  EXPECT_EQ(list.Count(), 64);
  EXPECT_EQ(list.Count(), 64);
  // The count taken at 64 rows added no message, so the two recorded here come from the two calls
  // made with 65 rows.
  ASSERT_EQ(recorder.Shown().size(), 2u) << "shown each time the count is asked";
  EXPECT_EQ(recorder.Shown()[0].text, LoadText(text_ids::kTooManyNetworkCards));
  EXPECT_EQ(recorder.Shown()[0].buttons, MsgButtons::kOk);
  EXPECT_EQ(list.Address(64), kPppAddress) << "the entries beyond the count still answer";
}

TEST_F(NetInterfaceListTest, EveryQuestionReadsTheSystemAgain) {
  table->Set({testing::LoopbackRow()});
  EXPECT_EQ(list.Count(), 0);
  table->Set({testing::LoopbackRow(), testing::EthernetRow("eth0", {198, 18, 0, 9}, {255, 255, 255, 0})});
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Address(0), (Ipv4Address{198, 18, 0, 9}));
  // Taking the adapter away checks the other direction: an address the list has already reported
  // must not outlive its row.
  table->Set({testing::LoopbackRow()});
  EXPECT_EQ(list.Address(0), kNoAddress);
}

TEST_F(NetInterfaceListTest, LookupByLocalAddress) {
  table->Set(MixedMachine());
  struct Case {
    Ipv4Address address;
    int index;
  } cases[] = {
      {{198, 18, 0, 7}, 0},
      {kPppAddress, 2},
      {{198, 18, 3, 3}, 0},  // the wireless adapter is not in the list
      {{198, 18, 99, 99}, 0},
      {kAnyAddress, 0},      // not the addressless adapter 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToText(c.address));
    EXPECT_EQ(list.IndexOfAddress(c.address), c.index);
  }
}

TEST_F(NetInterfaceListTest, LookupBySocket) {
  testing::RunInPrivateNetns([&] {
    table->Set({testing::EthernetRow("eth0", {198, 18, 0, 7}, {255, 255, 255, 0}),
                testing::EthernetRow("lo-as-adapter", {127, 0, 0, 1}, {255, 0, 0, 0})});
    auto boundTo = [](const Ipv4Address& address) {
      int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      // Port 0 lets the kernel pick a free one; the lookup depends on the address alone.
      sockaddr_in local = MakeSocketAddress(address, 0);
      EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
      return s;
    };
    int loopback = boundTo({127, 0, 0, 1});
    int any = boundTo(kAnyAddress);
    EXPECT_EQ(list.IndexOfLocalAddress(loopback), 1);
    EXPECT_EQ(list.IndexOfLocalAddress(any), 0);
    EXPECT_EQ(list.IndexOfLocalAddress(kInvalidSocket), 0);
    // The same socket that gave 1 above now gives 0, since no-bind mode leaves a single entry.
    list.SetNoBind(1);
    EXPECT_EQ(list.IndexOfLocalAddress(loopback), 0);
    close(loopback);
    close(any);
  });
}

}  // namespace
}  // namespace tavix
