// SPDX-License-Identifier: GPL-3.0-or-later
// The LAN settings: the dialog's model filled from the answer list, the settings
// exchange with its confirmation against simulated adapters, the factory reset with its
// questions, and the terminal's `lan set`.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "cable/device.h"
#include "cable/device_list.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "session/lan_settings_model.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "transport/udp_socket.h"
#include "session/current_device.h"

namespace tavix {
namespace {

// Fixture that stands in for the user interface: messages go to a recorder and the search fills a
// plain list model. The application object is shared by the whole program, so it is reset on both
// sides of each test, and the members here are fresh for every test.
class LanSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { TheApp().ResetForTests(); }
  void TearDown() override { TheApp().ResetForTests(); }
  // The application is handed the address of a fixture member, so the sink must not be used after
  // the fixture has ended. Tests call this themselves, inside the namespace, before anything can
  // show a message.
  void RecordMessages() { TheApp().SetMessageSink(&recorder); }

  // A discovery as the search runs it; the rows stay in `list`.
  void Discover() {
    // The shared answers and the rows are both emptied, so a second discovery in the same test
    // shows what the adapters say now and not what they said earlier.
    SharedLanAnswers().Clear();
    list.DeleteAllRows();
    CDevice device;
    device.Record().port = LanCandidatePort();
    device.Identify(list);
  }
  // Gives the first row with this address, or null when no adapter reported it. The row belongs to
  // the list, and Discover() deletes all rows, so look it up again after each discovery.
  CDevice* RowAt(const Ipv4Address& address) {
    for (std::size_t i = 0; i < list.Count(); ++i) {
      if (list.DeviceAt(i)->Record().port.ipAddress == address) return list.DeviceAt(i);
    }
    return nullptr;
  }
  std::vector<int> ShownIds() const { return ShownIds(recorder); }
  // Turns recorded texts back into ids, in the order shown, by comparing each with the loaded
  // text. A text outside the six listed here is dropped, so a new message must be added to the
  // list before a test can see it.
  static std::vector<int> ShownIds(const testing::CMessageRecorder& shown) {
    std::vector<int> ids;
    for (const std::string& text : shown.Texts()) {
      for (int id : {text_ids::kLanSettingsConfirmed, text_ids::kLanSettingsNotConfirmed, text_ids::kLanSocketError,
                     text_ids::kLanResetQuestion, text_ids::kLanResetCancelQuestion, text_ids::kLanResetSent}) {
        if (text == LoadText(id)) ids.push_back(id);
      }
    }
    return ids;
  }

  testing::CMessageRecorder recorder;
  CDeviceListModel list;
};

// Sets only the kind and the name; everything else keeps the simulator's defaults.
sim::LanAdapterConfig Adapter(int kind, const std::string& name) {
  sim::LanAdapterConfig config;
  config.kind = kind;
  config.name = name;
  return config;
}

LanAnswer AnswerOf(const MacAddress& mac, const std::string& name, std::uint8_t dhcp) {
  std::vector<std::uint8_t> bytes = testing::GoodAnswer({198, 18, 0, 9}, mac, name);
  bytes[lan::answer::kDhcp] = dhcp;
  return StoreLanAnswer(bytes.data(), bytes.size());
}

// Load() is called three times on one model: with a match, without one, and with a device that is
// not on the LAN. The later calls also show that nothing of an earlier match is left behind.
TEST_F(LanSettingsTest, ModelOpensFromTheFirstMatchingAnswer) {
  CDevice device(IdentityOfKind(kKindEgret));
  device.Record().port.portKind = kPortLan;
  device.Record().port.ipAddress = {198, 18, 0, 9};
  device.Record().port.macAddress = {2, 0, 0, 1, 0, 5};
  // Only the last three bytes, 1, 0, 5, agree with the device's address; the first three differ.
  const MacAddress otherPrefix{0x0A, 0x0B, 0x0C, 1, 0, 5};  // same serial number
  // The first answer ends in 6 and must be passed over. The second and third both match the
  // device, and the earlier one wins although the third has the device's complete address. Their
  // names differ, so a wrong pick shows.
  const std::vector<LanAnswer> answers = {AnswerOf({2, 0, 0, 1, 0, 6}, "OTHER", 0xFF),
                                          AnswerOf(otherPrefix, "FIRST  ", 0xAA),
                                          AnswerOf({2, 0, 0, 1, 0, 5}, "SECOND", 0xFF)};
  CLanSettingsModel model;
  model.Load(&device, answers);
  EXPECT_TRUE(model.Matched());
  EXPECT_EQ(model.CurrentDevice(), LoadText(kKindNameTextBase + kKindEgret));
  EXPECT_EQ(model.CurrentIp(), "198.18.0.9");
  EXPECT_EQ(model.CurrentName(), "FIRST") << "trailing blanks removed";
  EXPECT_EQ(device.GetName(), "FIRST") << "the device takes the answer's name";
  EXPECT_EQ(model.AdapterHardwareAddress(), otherPrefix) << "the request names the answer's hardware address";
  // The chosen answer carries 0xAA in its DHCP byte, which reads as on. While DHCP is on the
  // address fields are disabled; SetDhcp(false) below enables them again.
  EXPECT_TRUE(model.Settings().dhcp);
  EXPECT_FALSE(model.AddressFieldsEnabled());
  EXPECT_EQ(model.Settings().ipAddress, (Ipv4Address{198, 18, 0, 9}));
  EXPECT_EQ(model.Settings().subnetMask, (Ipv4Address{255, 255, 255, 0}));
  model.SetDhcp(false);
  EXPECT_TRUE(model.AddressFieldsEnabled());

  // An address ending in 9, 9, 9 matches none of the answers, so the settings and the hardware
  // address must come back empty. The current address is still shown, because it is taken from the
  // device's own port and not from an answer.
  device.Record().port.macAddress = {2, 0, 0, 9, 9, 9};
  model.Load(&device, answers);
  EXPECT_FALSE(model.Matched());
  EXPECT_EQ(model.AdapterHardwareAddress(), MacAddress{});
  EXPECT_EQ(model.Settings().ipAddress, Ipv4Address{});
  EXPECT_EQ(model.Settings().name, "");
  EXPECT_EQ(model.CurrentIp(), "198.18.0.9");

  CDevice cable(IdentityOfKind(kKindFinch));
  cable.Record().port.portKind = kPortCom;
  model.Load(&cable, answers);
  EXPECT_EQ(model.CurrentIp(), "") << "no address in a COM access text";
}

// Settings for one of two adapters: taken by it alone, confirmed, and seen by the next
// discovery.
TEST_F(LanSettingsTest, ChangeIsConfirmedAndReportedByTheNextDiscovery) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  // The lambda runs in the PC's namespace, so the sockets the program opens there reach only the
  // lab's adapters. A failed ASSERT leaves just the lambda, not the test body around it.
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    auto target = testing::StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "OLD"));
    auto neighbour = testing::StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, "NEIGHBOUR"));
    ASSERT_TRUE(target && neighbour);
    Discover();
    CDevice* row = RowAt(lab.DeviceAddress(1));
    ASSERT_NE(row, nullptr);
    SetCurrentDevice(row);

    CLanSettingsModel model;
    // The model is filled from the answers the discovery stored, so Discover() has to run first.
    model.Load(CurrentDevice(), SharedLanAnswers().All());
    ASSERT_TRUE(model.Matched());
    EXPECT_EQ(model.CurrentName(), "OLD");
    EXPECT_EQ(model.Settings().ipAddress, lab.DeviceAddress(1));
    EXPECT_FALSE(model.Settings().dhcp);
    // The address stays, so the adapter's stream stays reachable for the next search.
    model.Settings().name = "NEW-NAME";
    // The mask and the gateway are changed along with the name, so that the next discovery can
    // show all three arriving.
    model.Settings().subnetMask = {255, 255, 0, 0};
    model.Settings().gateway = {198, 18, 0, 254};
    // A confirmed change asks the caller to search again, since the rows in the list still hold
    // the old values.
    EXPECT_EQ(model.Apply(), kLanDialogSearchAgain);
    EXPECT_EQ(ShownIds(), std::vector<int>{text_ids::kLanSettingsConfirmed});
    EXPECT_EQ(recorder.Shown().back().icon, MsgIcon::kInformation);

    EXPECT_EQ(target->Stats().settingsTaken, 1) << "confirmed at the first attempt";
    // Read from the simulator's own state, independently of what the program believes it has sent.
    EXPECT_EQ(sim::NameOf(target->Settings().name), "NEW-NAME");

    Discover();
    // The neighbour answered this discovery, so it had heard the request before.
    EXPECT_EQ(neighbour->Stats().settingsTaken, 0);
    // Exactly one ignored request also shows that Apply() sent the settings once and did not
    // repeat them.
    EXPECT_EQ(neighbour->Stats().requestsIgnored, 1) << "it heard the request for another adapter";
    EXPECT_EQ(sim::NameOf(neighbour->Settings().name), "NEIGHBOUR");
    // The earlier row was deleted by the second discovery, so the pointer is fetched anew.
    row = RowAt(lab.DeviceAddress(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), "NEW-NAME");
    // Without this flag the loop would pass unnoticed if the changed adapter had sent no answer at
    // all.
    bool reported = false;
    for (const LanAnswer& answer : SharedLanAnswers().All()) {
      if (AnswerIpAddress(answer) != lab.DeviceAddress(1)) continue;
      reported = true;
      EXPECT_EQ(AnswerSubnetMask(answer), (Ipv4Address{255, 255, 0, 0}));
      EXPECT_EQ(AnswerGateway(answer), (Ipv4Address{198, 18, 0, 254}));
      EXPECT_FALSE(AnswerDhcpActive(answer));
    }
    EXPECT_TRUE(reported);
  });
}

TEST_F(LanSettingsTest, NoConfirmationAfterThreeAttempts) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    sim::LanAdapterConfig stubborn = Adapter(6, "STUBBORN");
    // The adapter goes on answering questions but counts each settings request as ignored. The
    // model therefore finds its match, and only the confirmation fails.
    stubborn.takeSettings = false;
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), stubborn);
    ASSERT_TRUE(adapter);
    Discover();
    ASSERT_EQ(list.Count(), 1u);
    CLanSettingsModel model;
    model.Load(list.DeviceAt(0), SharedLanAnswers().All());
    ASSERT_TRUE(model.Matched());
    model.Settings().name = "CHANGED";
    // An unconfirmed change ends as cancelled, unlike the confirmed one, which asks for a new
    // search.
    EXPECT_EQ(model.Apply(), kLanDialogCancelled);
    EXPECT_EQ(ShownIds(), std::vector<int>{text_ids::kLanSettingsNotConfirmed});
    EXPECT_EQ(adapter->Stats().requestsIgnored, 3) << "three requests";
    // The sum is 6: one question belongs to Discover(), so Apply() accounts for the other five.
    EXPECT_EQ(adapter->Stats().questions, 1 + 1 + 3 + 1)
        << "the discovery's, the backup's, then one per attempt and the read-back's";
  });
}

TEST_F(LanSettingsTest, SocketThatDoesNotOpen) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    CUDPSocket holder;
    // The holder keeps the port until the lambda ends, so that both Apply() and FactoryDefaults()
    // below fail to open their own socket.
    ASSERT_TRUE(holder.Open(1, 0));  // port 292 on any address
    CLanSettingsModel model;
    // The result is the same as after a confirmed change; only the message shown tells the two
    // apart.
    EXPECT_EQ(model.Apply(), kLanDialogSearchAgain);
    // Queued answers are used in order: Yes to the reset question, then No to the question about
    // cancelling.
    recorder.QueueAnswer(MsgResult::kYes);
    recorder.QueueAnswer(MsgResult::kNo);
    EXPECT_EQ(model.FactoryDefaults(), kLanDialogSearchAgain);
    // The order shows that the reset asks both questions before it tries the socket. No message
    // about a sent reset may follow the error.
    EXPECT_EQ(ShownIds(), (std::vector<int>{text_ids::kLanSocketError, text_ids::kLanResetQuestion,
                                            text_ids::kLanResetCancelQuestion, text_ids::kLanSocketError}));
  });
}

// The two questions: only Yes and then No resets, and every adapter that hears it.
TEST_F(LanSettingsTest, FactoryResetAfterTheTwoQuestions) {
  testing::CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    sim::LanAdapterConfig fixedAddress = Adapter(6, "A");
    fixedAddress.gateway = {198, 18, 0, 254};
    auto a = testing::StartAdapterIn(lab.Device(1), lab.Pc(), fixedAddress);
    auto b = testing::StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, "B"));
    ASSERT_TRUE(a && b);
    struct Case {
      const char* what;
      std::vector<MsgResult> answers;
      // Empty when the user declines; a value only when the reset went through to the network.
      std::optional<int> result;
      std::vector<int> shown;
    } cases[] = {
        {"No to the first question", {MsgResult::kNo}, std::nullopt, {text_ids::kLanResetQuestion}},
        {"Yes to the second: cancelled",
         {MsgResult::kYes, MsgResult::kYes},
         std::nullopt,
         {text_ids::kLanResetQuestion, text_ids::kLanResetCancelQuestion}},
        {"Yes, then No: sent",
         {MsgResult::kYes, MsgResult::kNo},
         kLanDialogSearchAgain,
         {text_ids::kLanResetQuestion, text_ids::kLanResetCancelQuestion, text_ids::kLanResetSent}},
    };
    CLanSettingsModel model;
    // The declined cases must stay ahead of the one that sends. The reset counters are read once
    // at the end, and a single reset per adapter then accounts for all three cases.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // A recorder of its own keeps each case's messages and queued answers apart from the others.
      testing::CMessageRecorder questions;
      TheApp().SetMessageSink(&questions);
      for (MsgResult answer : c.answers) questions.QueueAnswer(answer);
      EXPECT_EQ(model.FactoryDefaults(), c.result);
      EXPECT_EQ(ShownIds(questions), c.shown);
      // The last message is left out, because in the sent case it is a notice and not a question.
      // There three messages are shown and the first two are checked. Writing i + 1 < size also
      // avoids wrapping below zero when nothing was shown.
      for (std::size_t i = 0; i + 1 < questions.Shown().size(); ++i) {
        EXPECT_EQ(questions.Shown()[i].buttons, MsgButtons::kYesNo);
        EXPECT_EQ(questions.Shown()[i].icon, MsgIcon::kQuestion);
      }
    }
    // The recorder of the last case was destroyed with its iteration, so the sink must point to a
    // living one before the program can show anything more.
    TheApp().SetMessageSink(&recorder);
    // Each adapter answers in the order it hears: these answers come after the reset.
    std::vector<LanAnswer> answers;
    ASSERT_TRUE(QueryLanAnswers(&answers));
    // After the reset both adapters report the same address, yet two answers are expected: answers
    // are not merged by address.
    ASSERT_EQ(answers.size(), 2u);
    for (const LanAnswer& answer : answers) {
      EXPECT_EQ(AnswerIpAddress(answer), (Ipv4Address{192, 168, 1, 56}));
      EXPECT_EQ(AnswerSubnetMask(answer), (Ipv4Address{255, 255, 255, 0}));
      EXPECT_EQ(AnswerGateway(answer), (Ipv4Address{0, 0, 0, 0}));
      EXPECT_TRUE(AnswerDhcpActive(answer));
    }
    // The declined cases ran first: one reset each means they sent nothing.
    EXPECT_EQ(a->Stats().factoryResets, 1);
    EXPECT_EQ(b->Stats().factoryResets, 1);
  });
}

// The terminal's `lan set`: the adapter's current values from a question first, then
// only the given fields change.
TEST_F(LanSettingsTest, SetForAHardwareAddressKeepsWhatIsNotGiven) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    RecordMessages();
    sim::LanAdapterConfig config = Adapter(6, "KEEP ME");
    config.gateway = {198, 18, 0, 250};
    config.broadcastAnswers = true;  // the question and the confirmation take broadcast answers
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    // The terminal's way names an adapter by hardware address alone, so no discovery and no list
    // row are needed here.
    const MacAddress mac = adapter->Facts().hardwareAddress;

    LanSettingsChange change;
    change.dhcp = true;
    change.ipAddress = Ipv4Address{10, 0, 0, 9};  // taken but, with DHCP on, not compared
    // A request carries a complete set of settings. The name, gateway and mask missing from the
    // change must therefore be read from the adapter first, or they would be overwritten.
    EXPECT_EQ(SetLanAdapterSettings(mac, change), LanSetOutcome::kConfirmed);
    const sim::AdapterNetState state = adapter->Settings();
    EXPECT_TRUE(state.dhcp);
    EXPECT_EQ(state.address, (sim::lan_wire::Address{10, 0, 0, 9}));
    EXPECT_EQ(sim::NameOf(state.name), "KEEP ME");
    EXPECT_EQ(state.gateway, (sim::lan_wire::Address{198, 18, 0, 250}));
    EXPECT_EQ(state.mask, (sim::lan_wire::Address{255, 255, 255, 0}));

    // An adapter that does not answer: nothing is sent for a partial change.
    LanSettingsChange rename;
    rename.name = "X";
    // No adapter has this address, so the current values cannot be read and the change stops
    // there. A request sent anyway would be heard by the running adapter and counted as ignored,
    // which the next check rules out.
    EXPECT_EQ(SetLanAdapterSettings({2, 0, 0, 9, 9, 9}, rename), LanSetOutcome::kAdapterNotFound);
    EXPECT_EQ(adapter->Stats().requestsIgnored, 0);
    // An adapter that is not found shows the same message as a change that was not confirmed; only
    // the returned outcome separates the two.
    EXPECT_EQ(ShownIds(), (std::vector<int>{text_ids::kLanSettingsConfirmed, text_ids::kLanSettingsNotConfirmed}));
  });
}

}  // namespace
}  // namespace tavix
