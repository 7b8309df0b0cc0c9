// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated LAN adapter: its answer read by the program's own reader, the requests
// it takes, its stream records, bad input on its ports, the datagram mode, and the
// tavix-sim-lan program.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "lan/lan_settings_request.h"
#include "sim/lan/adapter_net_state.h"
#include "sim/lan/lan_options.h"
#include "sim/lan/record_decoder.h"
#include "tests/lan/lan_lab.h"
#include "tests/net/datagram_probe.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "transport/socket_options.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed identity of the adapter in the tests without a network. A settings request must name
// this hardware address to be taken, and the hardware type 0xF7 is what the program's reader turns
// into device kind 5.
sim::AdapterFacts Facts() {
  sim::AdapterFacts facts;
  facts.version = 0x123;
  facts.hardwareAddress = {2, 0, 0, 1, 2, 3};
  facts.hardwareType = 0xF7;
  return facts;
}

// Returned by value, so each caller starts from the same untouched settings. The name field is
// "ABC" with 0xFF as the fill byte, and the reader has to give back "ABC" without the fill.
sim::AdapterNetState State() {
  sim::AdapterNetState state;
  state.address = {198, 18, 0, 2};
  state.mask = {255, 255, 255, 0};
  state.gateway = {198, 18, 0, 254};
  state.dhcp = false;
  state.name = sim::MakeNameField("ABC", 0xFF);
  return state;
}

// The simulator's answer and the program's reader were written apart; they must meet.
TEST(SimLanAdapter, AnswerAsTheProgramReadsIt) {
  // Both lengths must give the same fields: whatever a longer answer carries at its end may not
  // disturb the reader.
  for (std::size_t length : {122u, 300u}) {
    const Bytes bytes = sim::BuildAnswer(Facts(), State(), length);
    ASSERT_EQ(bytes.size(), length);
    const LanAnswer answer = StoreLanAnswer(bytes.data(), bytes.size());
    EXPECT_TRUE(HasAnswerMarker(answer));
    EXPECT_EQ(AnswerIpAddress(answer), (Ipv4Address{198, 18, 0, 2}));
    EXPECT_EQ(AnswerHardwareAddress(answer), (MacAddress{2, 0, 0, 1, 2, 3}));
    EXPECT_EQ(AnswerVersion(answer), 0x123u);
    EXPECT_EQ(AnswerListName(answer), "ABC");
    EXPECT_EQ(AnswerSubnetMask(answer), (Ipv4Address{255, 255, 255, 0}));
    EXPECT_EQ(AnswerGateway(answer), (Ipv4Address{198, 18, 0, 254}));
    EXPECT_FALSE(AnswerDhcpActive(answer));
    EXPECT_EQ(AnswerDeviceKind(answer), 5);
  }
  // The requested length is kept even when it is short, which lets the simulator send cut-off
  // answers.
  EXPECT_EQ(sim::BuildAnswer(Facts(), State(), 30).size(), 30u);
}

// Each case gives one datagram to TakeRequest() and checks two things: the effect it reports, and
// whether the adapter's settings changed accordingly. The values in the request differ from those
// in State(), so a change cannot go unnoticed.
TEST(SimLanAdapter, RequestsItTakes) {
  LanSettings settings;
  settings.ipAddress = {198, 18, 0, 20};
  settings.subnetMask = {255, 255, 0, 0};
  settings.gateway = {198, 18, 0, 1};
  settings.dhcp = true;
  settings.name = "NEW";
  const LanSettingsRequest mine = BuildSettingsRequest(settings, {2, 0, 0, 1, 2, 3});
  const LanSettingsRequest reset = BuildFactoryResetRequest();
  // Takes the request by value and changes one byte of the copy, so `mine` stays valid for the
  // other cases.
  auto changed = [](LanSettingsRequest r, std::size_t at, std::uint8_t value) {
    r[at] = value;
    return r;
  };
  // The refused requests are mostly small departures from a valid one. Byte 19 set to 4 makes it a
  // request for another adapter, while byte 13 set to 0 spoils the check word. A request that is
  // one byte short is not recognised as a request at all.
  struct Case {
    const char* what;
    Bytes data;
    sim::RequestEffect effect;
  } cases[] = {
      {"settings for it", Bytes(mine.begin(), mine.end()), sim::RequestEffect::kSettingsTaken},
      {"settings for another", [&] { auto r = changed(mine, 19, 4); return Bytes(r.begin(), r.end()); }(),
       sim::RequestEffect::kOtherAdapter},
      {"a wrong check word", [&] { auto r = changed(mine, 13, 0); return Bytes(r.begin(), r.end()); }(),
       sim::RequestEffect::kBadCheck},
      {"one byte short", Bytes(mine.begin(), mine.end() - 1), sim::RequestEffect::kNotARequest},
      {"the question", {'Q', 'V', '_', 'L', 'A', 'N', '?', '?'}, sim::RequestEffect::kNotARequest},
      {"factory reset", Bytes(reset.begin(), reset.end()), sim::RequestEffect::kFactoryReset},
      {"garbage", Bytes(45, 0x5A), sim::RequestEffect::kNotARequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // TakeRequest() writes into the state, so every case needs a fresh one.
    sim::AdapterNetState state = State();
    EXPECT_EQ(sim::TakeRequest(c.data.data(), c.data.size(), Facts(), &state), c.effect);
    const bool changes = c.effect == sim::RequestEffect::kSettingsTaken || c.effect == sim::RequestEffect::kFactoryReset;
    // The state is compared through the answer built from it, so any reported field that changed
    // by mistake shows up.
    const Bytes answer = sim::BuildAnswer(Facts(), state, 122);
    if (!changes) {
      EXPECT_EQ(answer, sim::BuildAnswer(Facts(), State(), 122));
    } else if (c.effect == sim::RequestEffect::kSettingsTaken) {
      // This is the program's own test for a confirmation, so the simulator's new state has to
      // satisfy the code that will judge it in use.
      EXPECT_TRUE(AnswerConfirmsSettings(answer.data(), answer.size(), mine));
    } else {
      EXPECT_TRUE(AnswerConfirmsSettings(answer.data(), answer.size(), reset));
    }
  }
}

TEST(SimLanAdapter, StreamRecords) {
  using Step = sim::CRecordDecoder::Step;
  sim::CRecordDecoder decoder(1024);
  // Each record is a two-byte length, low byte first, followed by its data. 03 00 announces 1, 2,
  // 3; 00 00 is an empty record, complete with its second length byte; 01 00 announces the single
  // byte 0x10.
  const Bytes stream = {0x03, 0x00, 1, 2, 3, 0x00, 0x00, 0x01, 0x00, 0x10};
  std::vector<Bytes> records;
  for (std::uint8_t b : stream) {
    // The data is copied as soon as a record is complete, before further bytes are fed to the
    // decoder.
    if (decoder.Feed(b) == Step::kRecord) records.push_back(decoder.Data());
  }
  EXPECT_EQ(records, (std::vector<Bytes>{{1, 2, 3}, {}, {0x10}}));
  // The low length byte alone decides nothing. With 0x04 after it the length is 0x0401 = 1025, one
  // more than the limit of 1024, and the decoder refuses it before any data arrives.
  EXPECT_EQ(decoder.Feed(0x01), Step::kNeedMore);
  EXPECT_EQ(decoder.Feed(0x04), Step::kBroken) << "1025 bytes";
  // Once a length is refused, the start of the next record can no longer be found, so no later
  // byte may revive the decoder.
  EXPECT_EQ(decoder.Feed(0x00), Step::kBroken) << "stays broken";
}

// Opens a stream to the adapter without the program's own channel, so that a test can send bytes
// the program would not. Returns -1 on failure; otherwise the caller must close the descriptor.
int ConnectTo(const Ipv4Address& address) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to = MakeSocketAddress(address, 64738);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  // Bounds each recv(), so an adapter that stays silent cannot hang the test.
  ApplySocketTimeout(fd, SO_RCVTIMEO, 3000);
  return fd;
}

// Bad input on every port of the adapter; afterwards it still answers and still serves
// the cable protocol, over the stream and in datagrams.
TEST(SimLanAdapter, SurvivesBadInputAndServesBothWays) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address device = lab.DeviceAddress(1);
  testing::RunInNetns(lab.Pc(), [&] {
    // These tests have no fixture, so the application is reset here before its sink is set.
    TheApp().ResetForTests();
    testing::CMessageRecorder recorder;
    TheApp().SetMessageSink(&recorder);
    sim::LanAdapterConfig config;
    config.kind = 5;
    config.version = 0x107;
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);

    // Datagrams that mean nothing, on the service port and the datagram port.
    for (std::uint16_t port : {std::uint16_t{40501}, std::uint16_t{292}}) {
      // Three datagrams go to each of the two ports: an oversized one, an empty one and the two
      // bytes that begin a question. Together that makes the 6 stray datagrams counted at the end.
      ASSERT_TRUE(testing::SendDatagram(0, device, port, Bytes(3000, 0x41)));
      ASSERT_TRUE(testing::SendDatagram(0, device, port, {}));
      ASSERT_TRUE(testing::SendDatagram(0, device, port, {'Q', 'V'}));
    }
    // A record longer than any the adapter takes, then bytes that follow nothing.
    int fd = ConnectTo(device);
    ASSERT_GE(fd, 0);
    // FF FF announces a record of 65535 bytes.
    const Bytes garbage = {0xFF, 0xFF, 1, 2, 3, 4, 5};
    // The adapter may close while bytes are still on their way. MSG_NOSIGNAL turns that into an
    // error return; without it SIGPIPE would end the test program.
    send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
    std::uint8_t b;
    // Zero is an orderly close and a negative value an error such as a reset. Both are accepted,
    // since a close with unread bytes can arrive as a reset.
    EXPECT_LE(recv(fd, &b, 1, 0), 0) << "the adapter drops such a connection";
    close(fd);
    // A connection that ends in the middle of a record.
    fd = ConnectTo(device);
    ASSERT_GE(fd, 0);
    // The length says five bytes but only one follows before the close.
    const Bytes half = {0x05, 0x00, 0x02};
    send(fd, half.data(), half.size(), MSG_NOSIGNAL);
    close(fd);

    // Still answering, with the right data.
    std::vector<LanAnswer> answers;
    ASSERT_TRUE(QueryLanAnswers(&answers));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(AnswerVersion(answers[0]), 0x107u);

    // The cable protocol over the stream ...
    CPortInfo port;
    // The port is filled in by hand, so the link is tested without a row from a discovery.
    port.portKind = kPortLan;
    port.ipAddress = device;
    port.noBind = 1;
    port.ifIndex = 0;
    CCableLink link;
    ASSERT_TRUE(link.Attach(port));
    int version = 0;
    bool extended = false;
    ASSERT_TRUE(link.QueryVersion(&version, &extended));
    EXPECT_EQ(version, 0x107);
    EXPECT_EQ(link.ReadHardwareType(), 0xF7);
    // ... and in datagrams.
    link.Channel()->SetLoaderMode(1);
    // Cleared so that the version read over the stream cannot pass for the one read in datagrams.
    version = 0;
    ASSERT_TRUE(link.QueryVersion(&version, &extended));
    EXPECT_EQ(version, 0x107);

    const sim::LanAdapterStats stats = adapter->Stats();
    // Only the oversized record counts as broken; the connection that ended halfway through a
    // record does not.
    EXPECT_EQ(stats.brokenStreams, 1);
    EXPECT_EQ(stats.strayDatagrams, 6);
    // Only a lower bound, so the test does not depend on how many datagrams the link needs for its
    // query.
    EXPECT_GE(stats.commandDatagrams, 3);
    // None of the bad input may lead to a message for the user.
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST(SimLanAdapter, CommandLine) {
  // The second row is parsed again by its index further down, so new rows belong after it. "1.05"
  // is accepted and "1.5" refused because the minor version needs two digits; "seventeen-letters"
  // has 17 characters, which is too long for a name.
  struct Case {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {{}, true},
      {{"--kind", "5", "--firmware-version", "1.05", "--name", "X", "--ip", "198.18.0.9", "--mask", "255.254.0.0", "--mac",
        "02-00-00-01-02-03", "--dhcp", "on", "--answer-twice", "--answer-port", "40600", "--refuse-tcp",
        "--broadcast-answers"},
       true},
      {{"--kind", "4"}, false},
      {{"--firmware-version", "1.5"}, false},
      {{"--name", "seventeen-letters"}, false},
      {{"--ip", "198.18.0"}, false},
      {{"--mac", "02:00:00:01:02"}, false},
      {{"--dhcp", "yes"}, false},
      {{"--answer-port", "292"}, false},
      {{"--answer-length", "0"}, false},
      {{"--kind"}, false},
      {{"--bogus"}, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    const sim::LanCommandLine parsed = sim::ParseLanCommandLine(c.args);
    EXPECT_EQ(parsed.ok, c.ok) << joined << parsed.error;
  }
  // The same arguments again, now for their values: 1.05 becomes 0x105, a hardware address may be
  // written with dashes, and --answer-twice means two copies.
  const sim::LanCommandLine full = sim::ParseLanCommandLine(cases[1].args);
  EXPECT_EQ(full.config.kind, 5);
  EXPECT_EQ(full.config.version, 0x105u);
  EXPECT_EQ(full.config.hardwareAddress, (sim::lan_wire::HardwareAddress{2, 0, 0, 1, 2, 3}));
  EXPECT_EQ(full.config.answerCopies, 2);
  EXPECT_EQ(full.config.answerPort, 40600);
  EXPECT_TRUE(full.config.refuseStream);
  EXPECT_TRUE(full.config.broadcastAnswers);
  EXPECT_TRUE(full.config.dhcp);

  // Numbers may be written in hex; a value may also follow an equals sign.
  const sim::LanCommandLine written = sim::ParseLanCommandLine({"--hardware-type", "0x41", "--name-fill=0x20", "--kind=5"});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.config.hardwareType, 0x41);
  EXPECT_EQ(written.config.nameFill, 0x20);
  EXPECT_EQ(written.config.kind, 5);
}

TEST(SimLanAdapter, CommandLineErrorsSayWhatIsWrong) {
  // The exact wording is compared, including the offending value. An unknown option is reported as
  // such whether or not a value follows it, and --trace=1 is quoted whole, with its equals sign.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--kind"}, "--kind needs a value"},
      {{"--kind", "x5"}, "bad kind: x5"},
      {{"--firmware-version", "1.5"}, "bad version (like 1.05): 1.5"},
      {{"--mask", "198.18.0"}, "bad address for --mask: 198.18.0"},
      {{"--mac", "02:00:00:01:02"}, "bad hardware address (like 02:00:00:01:02:03): 02:00:00:01:02"},
      {{"--dhcp", "yes"}, "--dhcp takes on or off"},
      {{"--answer-port", "70000"}, "bad port: 70000"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus", "1"}, "unknown option --bogus"},
      {{"--trace=1"}, "unknown option --trace=1"},
      {{"stray"}, "unknown argument stray"},
  };
  for (const Case& c : cases) {
    const sim::LanCommandLine refused = sim::ParseLanCommandLine(c.args);
    EXPECT_FALSE(refused.ok) << c.error;
    EXPECT_EQ(refused.error, c.error);
  }
}

// The program a demo starts inside a device's namespace.
TEST(SimLanAdapter, ProgramRunsInADeviceNamespace) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::CTempDir dir;
  // The program runs in the background, so this log is how the test learns that it has started and
  // what it printed.
  const std::string log = dir.Path() + "/sim.log";
  const std::string program = std::string(TAVIX_BINARY_DIR) + "/sim/lan/tavix-sim-lan";
  int status = -1;
  // The trailing & lets the shell return at once. A status of 0 therefore means only that the
  // command was launched, not that the adapter is listening.
  testing::RunCommand(testing::NetnsScript() + " exec " + lab.Device(1) + " " + program +
                          " --kind 5 --name PROGRAM > " + log + " 2>&1 &",
                      &status);
  ASSERT_EQ(status, 0);
  std::string text;
  // Reads the whole log again every 50 ms, at most 100 times, so it waits about 5 seconds and
  // stops early once "ready" appears. Asking the network sooner could miss an adapter that is
  // still starting.
  for (int i = 0; i < 100 && text.find("ready") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  ASSERT_NE(text.find("ready"), std::string::npos) << text;
  // Only the kind and the name were given on the command line; the version 1.00 and both addresses
  // are what the program uses without options.
  EXPECT_NE(text.find("kind 5 PROGRAM 1.00 " + ToText(lab.DeviceAddress(1)) + " 02:00:00:01:00:01"),
            std::string::npos)
      << text;
  testing::RunInNetns(lab.Pc(), [&] {
    TheApp().ResetForTests();
    std::vector<LanAnswer> answers;
    ASSERT_TRUE(QueryLanAnswers(&answers));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(AnswerListName(answers[0]), "PROGRAM");
  });
  // The lab's removal ends the program.
}

}  // namespace
}  // namespace tavix
