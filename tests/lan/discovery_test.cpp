// SPDX-License-Identifier: GPL-3.0-or-later
// The LAN discovery against simulated and scripted adapters in a namespace lab: the
// answers, the LAN answer list, the identity read over the stream, and what it does
// with answers that are not what they should be.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "cable/device.h"
#include "cable/device_list.h"
#include "cable/search.h"
#include "core/tavix_app.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

class LanDiscoveryTest : public ::testing::Test {
 protected:
  // The app object is shared by all tests in the process. It is reset before each test, and again
  // afterwards while the recorder its sink may point to still exists.
  void SetUp() override { TheApp().ResetForTests(); }
  void TearDown() override { TheApp().ResetForTests(); }

  // Inside the namespace child.
  void RecordMessages() { TheApp().SetMessageSink(&recorder); }

  // The search's way in: a device on the LAN candidate, identified.
  int Discover(CDeviceListModel& list) {
    // The device carries nothing but the candidate's port. Identify asks the network, appends a
    // row to the list for each adapter found, and returns 1 when there was one and 0 otherwise.
    CDevice device;
    device.Record().port = LanCandidatePort();
    return device.Identify(list);
  }

  static std::map<Ipv4Address, CDevice*> RowsByAddress(const CDeviceListModel& list) {
    std::map<Ipv4Address, CDevice*> rows;
    // Two rows with the same address would fall together here, so the tests check the list's Count
    // before they use the map. Looking up an absent address with [] would insert a null pointer.
    // The pointers belong to the list and are valid only as long as it is.
    for (std::size_t i = 0; i < list.Count(); ++i) rows[list.DeviceAt(i)->Record().port.ipAddress] = list.DeviceAt(i);
    return rows;
  }

  testing::CMessageRecorder recorder;
};

sim::LanAdapterConfig Adapter(int kind, unsigned version, const std::string& name) {
  // Whatever is not set here keeps the simulator's defaults; a test changes single fields of the
  // returned copy to build in a deviation.
  sim::LanAdapterConfig config;
  config.kind = kind;
  config.version = version;
  config.name = name;
  return config;
}

TEST_F(LanDiscoveryTest, TwoAdaptersOfBothKindsWithTheirIdentity) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    auto plover = testing::StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(5, 0x105, "PLOVER-A"));
    sim::LanAdapterConfig broadcasting = Adapter(6, 0x213, "EGRET-B");
    broadcasting.broadcastAnswers = true;  // as an adapter outside the PC's subnet answers
    auto egret = testing::StartAdapterIn(lab.Device(2), lab.Pc(), broadcasting);
    ASSERT_TRUE(plover && egret);

    CDeviceListModel list;
    EXPECT_EQ(Discover(list), 1);
    ASSERT_EQ(list.Count(), 2u);
    auto rows = RowsByAddress(list);
    struct Expected {
      sim::CSimLanAdapter* adapter;
      Ipv4Address address;
      int kind;
      std::uint32_t version;
      std::string name;
    } expected[] = {{plover.get(), lab.DeviceAddress(1), kKindPlover, 0x105, "PLOVER-A"},
                    {egret.get(), lab.DeviceAddress(2), kKindEgret, 0x213, "EGRET-B"}};
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.name);
      ASSERT_TRUE(rows.count(e.address));
      const CDevice& row = *rows[e.address];
      EXPECT_EQ(row.GetKind(), e.kind);
      EXPECT_EQ(row.Record().version, e.version);
      EXPECT_EQ(row.GetName(), e.name);
      EXPECT_EQ(row.Record().port.portKind, kPortLan);
      EXPECT_EQ(row.Record().port.noBind, 1) << "the candidate's bind mode stays";
      EXPECT_EQ(row.Record().port.macAddress, e.adapter->Facts().hardwareAddress);
      EXPECT_EQ(row.FirmwareKind(), e.kind);
      // Read over the TCP stream from the adapter's command processor.
      const sim::BootIdentity boot = e.adapter->CommandProcessor().GetBootIdentity();
      EXPECT_TRUE(std::equal(boot.begin(), boot.end(), row.BootIdentity().begin()));
      EXPECT_EQ(e.adapter->Stats().questions, 1) << "the question goes out once";
      EXPECT_GE(e.adapter->Stats().streamConnections, 1);
    }

    const std::vector<LanAnswer> answers = SharedLanAnswers().All();
    ASSERT_EQ(answers.size(), 2u);
    std::set<Ipv4Address> answered = {AnswerIpAddress(answers[0]), AnswerIpAddress(answers[1])};
    EXPECT_EQ(answered, (std::set<Ipv4Address>{lab.DeviceAddress(1), lab.DeviceAddress(2)}));
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST_F(LanDiscoveryTest, AnAdapterAnsweringTwiceGivesTwoAnswersAndOneRow) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    sim::LanAdapterConfig config = Adapter(6, 0x100, "TWICE");
    // Both copies carry the same data. The shared answer list keeps each datagram as it came,
    // while the device list must merge them into a single row.
    config.answerCopies = 2;
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    CDeviceListModel list;
    EXPECT_EQ(Discover(list), 1);
    EXPECT_EQ(list.Count(), 1u);
    const std::vector<LanAnswer> answers = SharedLanAnswers().All();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], answers[1]);
  });
}

TEST_F(LanDiscoveryTest, AnswersFromAnotherPortAreIgnoredAndTheRoundGoesOn) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    sim::LanAdapterConfig stray = Adapter(6, 0x100, "STRAY");
    // The simulated adapter hears the question and answers it, but from a source port other than
    // the 40501 that valid answers in these tests come from.
    stray.answerPort = 40502;
    auto other = testing::StartAdapterIn(lab.Device(1), lab.Pc(), stray);
    auto good = testing::StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, 0x100, "GOOD"));
    ASSERT_TRUE(other && good);
    CDeviceListModel list;
    EXPECT_EQ(Discover(list), 1);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.DeviceAt(0)->GetName(), "GOOD");
    EXPECT_EQ(SharedLanAnswers().All().size(), 1u);
    // Without this check the test would also pass if the stray adapter had never heard the
    // question.
    EXPECT_EQ(other->Stats().answersSent, 1) << "it did answer, from the wrong port";

    // Alone, the stray adapter gives nothing at all.
    good->Stop();
    CDeviceListModel alone;
    SharedLanAnswers().Clear();
    EXPECT_EQ(Discover(alone), 0);
    EXPECT_EQ(alone.Count(), 0u);
  });
}

// An adapter that answers but refuses the stream is listed with its answer's data and
// nothing read; the adapter beside it is read as usual. The probing device is reused
// for both answers, so what one adapter gave must not end up in the other's row.
TEST_F(LanDiscoveryTest, RefusedStreamLeavesTheIdentityUnread) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    sim::LanAdapterConfig refusing = Adapter(6, 0x120, "NO-TCP");
    // Only the TCP side is refused. The answer to the question still goes out, and it alone
    // supplies the name and the version of the row.
    refusing.refuseStream = true;
    auto closed = testing::StartAdapterIn(lab.Device(1), lab.Pc(), refusing);
    auto open = testing::StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(6, 0x121, "TCP"));
    ASSERT_TRUE(closed && open);
    CDeviceListModel list;
    EXPECT_EQ(Discover(list), 1);
    ASSERT_EQ(list.Count(), 2u);
    auto rows = RowsByAddress(list);
    const CDevice& unread = *rows[lab.DeviceAddress(1)];
    EXPECT_EQ(unread.GetName(), "NO-TCP");
    EXPECT_EQ(unread.Record().version, 0x120u);
    // All zeros stand for an identity that was not read. If the probing device kept the bytes of
    // the other adapter, they would appear here whenever that adapter was handled first.
    EXPECT_EQ(unread.BootIdentity(), (std::array<std::uint8_t, 16>{}));
    const CDevice& read = *rows[lab.DeviceAddress(2)];
    EXPECT_NE(read.BootIdentity(), (std::array<std::uint8_t, 16>{}));
    EXPECT_EQ(closed->Stats().streamConnections, 0);
    EXPECT_TRUE(recorder.Shown().empty()) << "the failed read shows nothing";
  });
}

TEST_F(LanDiscoveryTest, NoAdapterAnswers) {
  // The lab has no adapters at all, so the question goes out and nothing comes back. That is an
  // ordinary result of 0 and no error worth a message.
  testing::CNetnsLab lab(0);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    CDeviceListModel list;
    EXPECT_EQ(Discover(list), 0);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(SharedLanAnswers().All().empty());
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

// Answers a real adapter would not give. Each case: what the scripted adapter sends
// for the question (and on the stream), and what the discovery makes of it.
TEST_F(LanDiscoveryTest, MalformedAnswers) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address device = lab.DeviceAddress(1);
  const MacAddress mac{2, 0, 0, 1, 0, 1};
  const std::vector<std::uint8_t> good = testing::GoodAnswer(device, mac, "GOOD");
  // Cuts the good answer to n bytes or extends it with the fill byte. The 24-byte case leaves "GO"
  // of the name "GOOD", so the name starts at offset 22; the kind is then 0 because its field lies
  // in the part cut off.
  auto withSize = [&](std::size_t n, std::uint8_t fill) {
    std::vector<std::uint8_t> a = good;
    a.resize(n, fill);
    return a;
  };
  using Reply = testing::CScriptedAdapter::Reply;
  // The replies are data and source port, sent in this order for one question. A reply from 40502,
  // an empty one or one too long for the buffer must neither count nor end the round, which is why
  // some cases put a good reply after it.
  struct Case {
    const char* what;
    std::vector<Reply> replies;
    std::vector<std::uint8_t> stream;
    int probeResult;
    std::size_t rows;
    std::size_t answers;
    std::string firstName;  // of the first row, when there is one
    int firstKind;
  } cases[] = {
      {"a short answer: the missing bytes are 0", {{withSize(24, 0), 40501}}, {}, 1, 1, 1, "GO", 0},
      {"one byte", {{{0x51}, 40501}}, {}, 1, 1, 1, "", 0},
      {"an empty datagram is no answer", {{{}, 40501}}, {}, 0, 0, 0, "", 0},
      {"a long answer is one answer", {{withSize(1100, 0x33), 40501}}, {}, 1, 1, 1, "GOOD", 6},
      {"too long for the buffer: skipped, the round goes on",
       {{withSize(2000, 0x44), 40501}, {good, 40501}}, {}, 1, 1, 1, "GOOD", 6},
      {"another source port, then the right one", {{good, 40502}, {good, 40501}}, {}, 1, 1, 1, "GOOD", 6},
      {"an unknown hardware type", {{testing::GoodAnswer(device, mac, "ODD", 0x12), 40501}}, {}, 1, 1, 1, "ODD", 0},
      {"garbage on the stream", {{good, 40501}},
       {0x02, 0x10, 0x10, 0x03, 0xFF, 0x00, 0x02, 0x41, 0x10, 0x03, 0x99}, 1, 1, 1, "GOOD", 6},
  };
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The answer list outlives a single Discover, so without clearing it the answers of the
      // previous case would be counted in this one.
      SharedLanAnswers().Clear();
      ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
      // Created in the adapter's namespace, where its sockets stay. It is destroyed at the end of
      // each pass, so the next case can take the same ports.
      auto scripted = std::make_unique<testing::CScriptedAdapter>(c.replies, c.stream);
      ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
      ASSERT_TRUE(scripted->Ok());
      CDeviceListModel list;
      EXPECT_EQ(Discover(list), c.probeResult);
      EXPECT_EQ(list.Count(), c.rows);
      EXPECT_EQ(SharedLanAnswers().All().size(), c.answers);
      // However many replies a case sends, and even when all of them are discarded, the question
      // is not repeated.
      EXPECT_EQ(scripted->QuestionsHeard(), 1);
      // A connection is expected only in the case that scripts bytes for the stream; in the others
      // the identity read has nothing to connect to and the row must still appear.
      EXPECT_EQ(scripted->Connections(), c.stream.empty() ? 0 : 1);
      if (list.Count() > 0) {
        EXPECT_EQ(list.DeviceAt(0)->GetName(), c.firstName);
        EXPECT_EQ(list.DeviceAt(0)->GetKind(), c.firstKind);
        // Holds for the garbage case too: bytes that do not form a valid reply must leave the
        // identity at zero and must not be copied in part.
        EXPECT_EQ(list.DeviceAt(0)->BootIdentity(), (std::array<std::uint8_t, 16>{})) << "nothing readable";
      }
    }
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

// The terminal's `identify --port IP:a.b.c.d`: one adapter, by its answer when it gives
// one, else by the stream alone.
TEST_F(LanDiscoveryTest, IdentifyAtAnAddress) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    auto answering = testing::StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(5, 0x131, "ANSWERS"));
    sim::LanAdapterConfig lost = Adapter(6, 0x132, "LOST");
    lost.answerPort = 40502;  // its answers do not count
    auto streamOnly = testing::StartAdapterIn(lab.Device(2), lab.Pc(), lost);
    ASSERT_TRUE(answering && streamOnly);
    // What the stream cannot supply stays at its default. The second adapter's kind and version
    // are read from it, but its name and hardware address come only with an answer, so the row
    // shows the default name and an empty address.
    struct Case {
      const char* what;
      Ipv4Address address;
      int result;
      int kind;
      std::uint32_t version;
      std::string name;
      MacAddress mac;
    } cases[] = {
        {"by its answer", lab.DeviceAddress(1), 1, kKindPlover, 0x131, "ANSWERS", answering->Facts().hardwareAddress},
        {"by the stream", lab.DeviceAddress(2), 1, kKindEgret, 0x132, kDefaultDeviceName, MacAddress{}},
        {"no adapter there", lab.PcAddress(), 0, 0, 0, "", {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CDeviceListModel list;
      EXPECT_EQ(IdentifyLanAdapterAt(c.address, list), c.result);
      // A failed identification must leave the list empty. The assertion also guards the access to
      // the first row below.
      ASSERT_EQ(list.Count(), c.result == 1 ? 1u : 0u);
      if (c.result != 1) continue;
      const CDevice& row = *list.DeviceAt(0);
      EXPECT_EQ(row.GetKind(), c.kind);
      EXPECT_EQ(row.Record().version, c.version);
      EXPECT_EQ(row.GetName(), c.name);
      EXPECT_EQ(row.Record().port.ipAddress, c.address);
      EXPECT_EQ(row.Record().port.macAddress, c.mac);
      EXPECT_NE(row.BootIdentity(), (std::array<std::uint8_t, 16>{})) << "read over the stream";
    }
    // Asking one address does not touch the list that a discovery round fills, not even for the
    // adapter that gave an answer.
    EXPECT_TRUE(SharedLanAnswers().All().empty());
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

// The search of the desktop and the terminal: the LAN candidate, probed on a thread of
// its own, finds the adapters.
TEST_F(LanDiscoveryTest, SearchFindsTheAdapters) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    auto a = testing::StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(5, 0x101, "ONE"));
    auto b = testing::StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(6, 0x102, "TWO"));
    ASSERT_TRUE(a && b);
    SearchTransports transports;
    // No other transport is switched on here, and the single candidate asserted below is the LAN
    // one.
    transports.lan = true;
    CChannelList candidates = BuildCandidateList(transports);
    ASSERT_EQ(candidates.GetCount(), 1u);
    const CPortInfo candidate = candidates.GetAt(0)->GetPortInfo();
    EXPECT_EQ(candidate.portKind, kPortLan);
    EXPECT_EQ(candidate.ipAddress, kNoAddress);
    EXPECT_EQ(candidate.macAddress, MacAddress{});
    EXPECT_EQ(candidate.ifIndex, 0);
    EXPECT_EQ(candidate.noBind, 1);
    // Building the list opens nothing; the candidate stays closed until the search probes it.
    EXPECT_FALSE(candidates.GetAt(0)->IsOpen());

    CDeviceListModel list;
    {
      // The search fills the list from another thread. Wait, and the end of this scope, make sure
      // that it has finished before the rows are read; the list is declared outside because it has
      // to outlive the run.
      CSearchRun run;
      run.Start(candidates, list, {});
      run.Wait();
    }
    ASSERT_EQ(list.Count(), 2u);
    // Collected in a set, since the order of the rows follows the order of the answers.
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) names.insert(list.DeviceAt(i)->GetName());
    EXPECT_EQ(names, (std::set<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(SharedLanAnswers().All().size(), 2u);
  });
}

}  // namespace
}  // namespace tavix
