// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli's LAN commands end to end: simulated LAN adapters in the device namespaces
// of a lab, the real program run in the PC's namespace.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <cstdio>

#include "sim/lan/sim_lan_adapter.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "transport/ipv4.h"

namespace tavix::testing {
namespace {

// Sets only the kind and the name and leaves the rest at the defaults of LanAdapterConfig. A test
// that needs a gateway, a version or an adapter that ignores settings changes the returned copy
// before it hands it to StartAdapterIn.
sim::LanAdapterConfig Adapter(int kind, const std::string& name) {
  sim::LanAdapterConfig config;
  config.kind = kind;
  config.name = name;
  return config;
}

// "02-00-00-01-00-0A": the writing with dashes and capitals, which lan set takes too.
std::string DashedMac(const sim::lan_wire::HardwareAddress& mac) {
  // Six pairs of digits, five separators and the closing null: 12 + 5 + 1 = 18 bytes. snprintf
  // cuts a longer text without an error, so a change of format needs a change here too.
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// The writing with colons and small letters is the one the program prints in JSON and in messages,
// whichever writing was typed. Expected texts are therefore built with this function, and
// DashedMac serves as input only.
std::string ColonMac(const sim::lan_wire::HardwareAddress& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// Finds an entry by its path, so no test depends on the order of the search result. The pointer
// points into the given document and is good only while that document lives unchanged; nullptr
// means that no entry has the path.
const Json* DeviceAt(const Json& devices, const std::string& path) {
  for (const Json& device : devices) {
    // value() is meant for objects, so the type is checked first. An entry without a path yields a
    // JSON null, which equals no text and is passed over.
    if (device.is_object() && device.value("path", Json()) == path) return &device;
  }
  return nullptr;
}

// Settings for one of two adapters: confirmed, taken by that one alone, and what the
// next search lists.
TEST(CliLan, SetIsConfirmedAndTheNextSearchListsIt) {
  CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  // An ASSERT in this lambda leaves the lambda only, and code after RunInNetns would still run.
  // That is why each test keeps all its checks inside.
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    auto target = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "OLD"));
    // The second adapter is there to show that the settings were meant for one: its counter of
    // settings taken has to stay at 0 while the target changes.
    auto neighbour = StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, "NEIGHBOUR"));
    ASSERT_TRUE(target && neighbour);
    const auto mac = target->Facts().hardwareAddress;

    // Only the name and the gateway are given, so the address and DHCP show whether values left
    // out are kept. The gateway has to lie in the adapter's subnet, otherwise the command would
    // refuse it with exit code 2 instead of sending it.
    CliResult set = RunCli(rig.Args({"--json", "lan", "set", "--mac", DashedMac(mac), "--name", "NEW-NAME",
                                     "--gateway", "198.18.0.254"}));
    EXPECT_EQ(set.exitCode, 0) << set.err;
    std::optional<Json> result = ParseJson(set.out);
    // An ASSERT, because the lines below dereference the optional and an unparsable output would
    // leave it empty.
    ASSERT_TRUE(result.has_value()) << set.out;
    EXPECT_EQ(result->at("result"), "ok");
    EXPECT_EQ(result->at("mac"), ColonMac(mac));
    EXPECT_EQ(set.LastErrLine(), "TAVIX: Transfer of settings successful") << "the program's own message";
    // Read from the simulated adapter itself, so this checks what the adapter stored and not what
    // the program reported.
    const sim::AdapterNetState state = target->Settings();
    EXPECT_EQ(sim::NameOf(state.name), "NEW-NAME");
    EXPECT_EQ(state.gateway, (sim::lan_wire::Address{198, 18, 0, 254}));
    EXPECT_EQ(state.address, lab.DeviceAddress(1)) << "not given, so kept";
    EXPECT_FALSE(state.dhcp) << "not given, so kept";
    EXPECT_EQ(neighbour->Stats().settingsTaken, 0);

    // A second run of the program, started after the adapter took its settings, has to show the
    // new name beside the untouched neighbour.
    CliResult search = RunCli(rig.Args({"--json", "search", "--lan"}));
    EXPECT_EQ(search.exitCode, 0) << search.err;
    std::optional<Json> devices = ParseJson(search.out);
    ASSERT_TRUE(devices.has_value()) << search.out;
    ASSERT_TRUE(devices->is_array()) << search.out;
    ASSERT_EQ(devices->size(), 2u) << search.out;
    const Json* changed = DeviceAt(*devices, ToText(lab.DeviceAddress(1)));
    const Json* other = DeviceAt(*devices, ToText(lab.DeviceAddress(2)));
    ASSERT_TRUE(changed && other) << search.out;
    EXPECT_EQ(changed->at("kind"), 6);
    EXPECT_EQ(changed->at("name"), "NEW-NAME");
    // Adapter() sets no version, so this is the default of the config in its printed form.
    EXPECT_EQ(changed->at("version"), "1.00");
    ASSERT_TRUE(changed->at("access").is_string());
    EXPECT_NE(changed->at("access").get<std::string>().find("IP:"), std::string::npos) << changed->at("access");
    EXPECT_EQ(other->at("kind"), 5);
    EXPECT_EQ(other->at("name"), "NEIGHBOUR");
  });
}

// An adapter nobody has, and one that hears the settings but does not take them.
TEST(CliLan, SetWithoutConfirmationEndsWithOne) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    sim::LanAdapterConfig stubborn = Adapter(6, "STUBBORN");
    // Such an adapter still hears each settings request and counts it in requestsIgnored. That
    // counter lets the test tell settings that were sent in vain from settings that were never
    // sent.
    stubborn.takeSettings = false;
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), stubborn);
    ASSERT_TRUE(adapter);
    const std::string own = ColonMac(adapter->Facts().hardwareAddress);

    struct Case {
      const char* what;
      std::string mac;
      std::string message;
      std::string lastLine;
      // Settings requests that reach the adapter during one run. For the unknown address it is 0,
      // as no adapter answered to it and the command stops there; for the adapter's own address it
      // is 3, as the request is repeated until the third one stays unconfirmed too.
      int requestsHeard;
    } cases[] = {
        {"unknown hardware address", "02:00:00:09:09:09", "TAVIX: Transfer of settings NOT successful",
         "tavix-cli: lan set: no adapter with the hardware address 02:00:00:09:09:09 answered; nothing was sent", 0},
        {"not taken", own, "TAVIX: Transfer of settings NOT successful",
         "tavix-cli: lan set: no adapter confirmed the settings for " + own + "; the adapter " + own +
             " did not take the LAN settings as sent; differing: name",
         3},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The adapter lives through both cases and its counter keeps growing, so only the difference
      // belongs to this run.
      const int before = adapter->Stats().requestsIgnored;
      CliResult r = RunCli(rig.Args({"--json", "lan", "set", "--mac", c.mac, "--name", "CHANGED"}));
      EXPECT_EQ(r.exitCode, 1);
      std::optional<Json> result = ParseJson(r.out);
      ASSERT_TRUE(result.has_value()) << r.out;
      EXPECT_EQ(result->at("result"), "failed");
      // The message is not the last line, since the reason follows it, so it is searched for in
      // the whole of stderr. The added newline makes sure that nothing else stands behind it on
      // its line.
      EXPECT_NE(r.err.find(c.message + "\n"), std::string::npos) << r.err;
      EXPECT_EQ(r.LastErrLine(), c.lastLine);
      EXPECT_EQ(adapter->Stats().requestsIgnored - before, c.requestsHeard);
    }
    // Checked after both cases: neither the unsent nor the ignored settings may have changed the
    // name to CHANGED.
    EXPECT_EQ(sim::NameOf(adapter->Settings().name), "STUBBORN");
  });
}

// An adapter's name reaches the terminal with its controls escaped and JSON as it is.
TEST(CliLan, SearchShowsAnAdapterNameWithItsControlsEscaped) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    // The hex escape ends at the bracket, which is no hex digit, so the name holds ESC, then
    // "[2J", then BEL, then "NAME". Printed raw, ESC [2J would clear the terminal's screen.
    const std::string name = "EVIL\x1b[2J\aNAME";
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, name));
    ASSERT_TRUE(adapter);

    CliResult text = RunCli(rig.Args({"search", "--lan"}));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The doubled backslashes stand for single ones in the output: ESC has to appear as the four
    // visible characters \x1b and BEL as \x07, while the harmless "[2J" stays as it is.
    EXPECT_NE(text.out.find("EVIL\\x1b[2J\\x07NAME"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";

    CliResult json = RunCli(rig.Args({"--json", "search", "--lan"}));
    std::optional<Json> devices = ParseJson(json.out);
    ASSERT_TRUE(devices.has_value()) << json.out;
    ASSERT_EQ(devices->size(), 1u);
    // JSON writes control characters as escapes inside strings and the parser turns them back, so
    // the parsed name has to equal the original byte for byte.
    EXPECT_EQ(devices->at(0).at("name"), name);
  });
}

// Addresses that would leave the adapter unreachable are refused with exit code 2 and
// the reason, and no settings request goes out: those given on the command line before
// anything is sent, those that do not fit the adapter's kept values after its question.
TEST(CliLan, SetRefusesAddressesThatWouldLeaveTheAdapterUnreachable) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    sim::LanAdapterConfig config = Adapter(6, "REACHABLE");
    // Gives the adapter a gateway to keep. The cases that move only the address or the mask need
    // it, since they are refused for leaving this gateway outside the new subnet.
    config.gateway = {198, 18, 0, 254};
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    const std::string mac = ColonMac(adapter->Facts().hardwareAddress);
    const std::string own = ToText(lab.DeviceAddress(1));
    ASSERT_EQ(own, "198.18.0.2");

    struct Case {
      std::vector<std::string> given;
      bool asked;  // the adapter's question went out first
      std::string reason;
    } cases[] = {
        {{"--mask", "255.0.255.0"}, false, "the subnet mask 255.0.255.0 has gaps: its one bits do not all come first"},
        {{"--mask", "1.2.3.4"}, false, "the subnet mask 1.2.3.4 has gaps: its one bits do not all come first"},
        {{"--mask", "255.255.255.255"}, false,
         "the subnet mask 255.255.255.255 leaves no network for devices (it needs 1 to 30 leading one bits)"},
        {{"--mask", "0.0.0.0"}, false,
         "the subnet mask 0.0.0.0 leaves no network for devices (it needs 1 to 30 leading one bits)"},
        {{"--ip", "0.0.0.0"}, false, "the IP address 0.0.0.0 is not an address a device can have"},
        {{"--ip", "0.1.2.3"}, false, "the IP address 0.1.2.3 is not an address a device can have"},
        {{"--ip", "255.255.255.255"}, false, "the IP address 255.255.255.255 is the broadcast address"},
        {{"--ip", "127.0.0.1"}, false, "the IP address 127.0.0.1 is a loopback address (127.0.0.0/8)"},
        {{"--ip", "239.1.2.3"}, false, "the IP address 239.1.2.3 is a multicast address (224.0.0.0/4)"},
        {{"--ip", "240.0.0.1"}, false, "the IP address 240.0.0.1 is a reserved address (240.0.0.0/4)"},
        {{"--gateway", "224.0.0.1"}, false, "the gateway 224.0.0.1 is a multicast address (224.0.0.0/4)"},
        {{"--gateway", "255.255.255.255", "--dhcp", "on"}, false, "the gateway 255.255.255.255 is the broadcast address"},
        {{"--ip", "198.18.5.0", "--mask", "255.255.255.0"}, false,
         "the IP address 198.18.5.0 is the network address of the subnet 198.18.5.0/24"},
        {{"--ip", "198.18.5.255", "--mask", "255.255.255.0"}, false,
         "the IP address 198.18.5.255 is the broadcast address of the subnet 198.18.5.0/24"},
        {{"--ip", "198.18.5.1", "--mask", "255.255.255.0", "--gateway", "198.18.6.1"}, false,
         "the gateway 198.18.6.1 lies outside the subnet 198.18.5.0/24 of the IP address 198.18.5.1"},
        {{"--gateway", "198.19.0.1"}, true,
         "the gateway 198.19.0.1 lies outside the subnet 198.18.0.0/24 of the IP address 198.18.0.2"},
        {{"--ip", "198.18.0.255"}, true, "the IP address 198.18.0.255 is the broadcast address of the subnet 198.18.0.0/24"},
        {{"--ip", "198.18.1.5"}, true,
         "the gateway 198.18.0.254 lies outside the subnet 198.18.1.0/24 of the IP address 198.18.1.5 (the adapter's "
         "current value; --gateway sets another)"},
        {{"--mask", "255.255.255.252", "--dhcp", "off"}, true,
         "the gateway 198.18.0.254 lies outside the subnet 198.18.0.0/30 of the IP address 198.18.0.2 (the adapter's "
         "current value; --gateway sets another)"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.given));
      // A copy of all counters, because the adapter goes on counting during the run and the checks
      // below compare the state before with the state after.
      const sim::LanAdapterStats before = adapter->Stats();
      std::vector<std::string> args = {"--json", "lan", "set", "--mac", mac};
      args.insert(args.end(), c.given.begin(), c.given.end());
      CliResult r = RunCli(rig.Args(args));
      EXPECT_EQ(r.exitCode, 2);
      // Compares the whole of stderr, so the refusal has to be its only line; the message about an
      // unsuccessful transfer must not appear beside it.
      EXPECT_EQ(r.ErrLines(), std::vector<std::string>{"tavix-cli: lan set: " + c.reason + "; nothing was sent"});
      std::optional<Json> result = ParseJson(r.out);
      ASSERT_TRUE(result.has_value()) << r.out;
      EXPECT_EQ(result->at("result"), "failed");
      EXPECT_EQ(result->at("error"), c.reason + "; nothing was sent");
      const sim::LanAdapterStats after = adapter->Stats();
      // A settings request raises one of these two counters, depending on whether the adapter
      // takes it. An unchanged sum therefore means that none arrived, whichever way it would have
      // been treated.
      EXPECT_EQ(after.settingsTaken + after.requestsIgnored, before.settingsTaken + before.requestsIgnored)
          << "no settings request";
      // Asks only whether the number of questions grew, not by how much, so the test does not
      // depend on how often the program repeats its question.
      EXPECT_EQ(after.questions > before.questions, c.asked);
    }
    // A leading zero is refused as the command line is read.
    CliResult octal = RunCli(rig.Args({"lan", "set", "--mac", mac, "--ip", "01.02.03.010"}));
    EXPECT_EQ(octal.exitCode, 2);
    EXPECT_EQ(octal.ErrLines(), std::vector<std::string>{"tavix-cli: lan set: '01.02.03.010': a number with a leading "
                                                         "zero is ambiguous (some programs read it as octal)"});

    // What is left as it was throughout; a gateway 0.0.0.0 means none and is taken.
    const sim::AdapterNetState state = adapter->Settings();
    EXPECT_EQ(state.address, (sim::lan_wire::Address{198, 18, 0, 2}));
    EXPECT_EQ(state.gateway, (sim::lan_wire::Address{198, 18, 0, 254}));
    // The adapter has run since before the first case, so 0 here covers all the refusals above
    // together.
    EXPECT_EQ(adapter->Stats().settingsTaken, 0);
    CliResult none = RunCli(rig.Args({"lan", "set", "--mac", mac, "--gateway", "0.0.0.0"}));
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(adapter->Settings().gateway, (sim::lan_wire::Address{0, 0, 0, 0}));
  });
}

// The two questions, answered on stdin or skipped with --yes; only a reset that was
// sent resets the adapters, all of them.
TEST(CliLan, FactoryResetAsksTwiceUnlessYes) {
  CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    auto a = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "A"));
    // The command names no adapter, so a second one of the other kind is needed to see that the
    // reset reaches both.
    auto b = StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, "B"));
    ASSERT_TRUE(a && b);
    const std::string first = "TAVIX: This sets ALL reachable Plover and Egret to factory defaults. Do you really "
                              "want to do this? [Yes/No] ";
    // This question is turned round: a yes here stops the reset. Hence "y\ny\n" cancels and only
    // "y\nn\n" goes through.
    const std::string second = "Do you want to cancel? [Yes/No] ";
    struct Case {
      const char* what;
      std::vector<std::string> extra;
      std::string input;
      int exitCode;
      // Both adapters live through all the cases, so the expected number is a running total: 0, 0,
      // 0, 1, 2. A case that is added or moved shifts the numbers of those after it.
      int resets;  // per adapter, so far
      bool secondAsked;
    } cases[] = {
        {"no to the first question", {}, "n\n", 1, 0, false},
        {"input ends: the safe answer", {}, "", 1, 0, false},
        {"yes to cancel", {}, "y\ny\n", 1, 0, true},
        {"yes, then no", {}, "y\nn\n", 0, 1, true},
        {"--yes", {"--yes"}, "", 0, 2, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::string> args = {"lan", "factory-reset"};
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      // The input becomes the program's stdin and then ends; an empty input means that the first
      // question meets the end of input at once.
      CliResult r = RunCli(rig.Args(args), c.input);
      EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
      // The first question has to appear exactly when no extra option is given. This works because
      // --yes is the only extra in the table; another option there would need a field of its own.
      EXPECT_EQ(r.err.find(first) != std::string::npos, c.extra.empty()) << r.err;
      EXPECT_EQ(r.err.find(second) != std::string::npos, c.secondAsked) << r.err;
      if (c.exitCode == 0) {
        EXPECT_EQ(r.LastErrLine(), "TAVIX: Factory defaults sent.");
      } else {
        EXPECT_EQ(r.LastErrLine(), "tavix-cli: lan factory-reset: reset to factory defaults cancelled; nothing was sent");
      }
      // The adapters count a reset on their own threads, after the program has exited.
      for (int waited = 0; waited < 100 && (a->Stats().factoryResets < c.resets ||
                                            b->Stats().factoryResets < c.resets); ++waited) {
        // At most 100 waits of 50 ms, about 5 seconds. After a cancelled run the totals are
        // already reached and the loop ends without waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // Equality and not a minimum: the wait above ends as soon as the total is reached, and a run
      // that was counted twice by an adapter would show here.
      EXPECT_EQ(a->Stats().factoryResets, c.resets);
      EXPECT_EQ(b->Stats().factoryResets, c.resets);
    }
    // An adapter starts in these tests with DHCP off and an address of the lab, so both values
    // show that the reset changed the settings and did not merely raise a counter.
    EXPECT_TRUE(a->Settings().dhcp);
    EXPECT_EQ(a->Settings().address, (sim::lan_wire::Address{192, 168, 1, 56}));
  });
}

// PORT IP:a.b.c.d: identify reaches the adapter; nothing at the address gives 3; an
// update without a firmware file for the adapter's kind is refused before it restarts.
TEST(CliLan, IdentifyByAddress) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    sim::LanAdapterConfig config = Adapter(6, "BY-ADDRESS");
    // The hex digits are the printed digits: 0x123 reads "1.23". It differs from the default 1.00,
    // so the version printed below has to come from this adapter.
    config.version = 0x123;
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    const std::string address = ToText(lab.DeviceAddress(1));

    CliResult r = RunCli(rig.Args({"--json", "identify", "--port", "IP:" + address}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::optional<Json> device = ParseJson(r.out);
    ASSERT_TRUE(device.has_value()) << r.out;
    EXPECT_EQ(device->at("kind"), 6);
    EXPECT_EQ(device->at("name"), "BY-ADDRESS");
    EXPECT_EQ(device->at("version"), "1.23");
    EXPECT_EQ(device->at("path"), address);
    // Compared with the identity held by the adapter's own command processor, so the answer has to
    // stem from this adapter and not only from its address.
    EXPECT_EQ(device->at("bootId"), HexOf(adapter->CommandProcessor().GetBootIdentity()));

    // The path a device is listed with names its port too.
    CliResult byPath = RunCli(rig.Args({"--json", "identify", "--port", device->at("path").get<std::string>()}));
    EXPECT_EQ(byPath.exitCode, 0) << byPath.err;
    // Compares the two documents as a whole, so no field, bootId included, may depend on how the
    // port was written.
    EXPECT_EQ(ParseJson(byPath.out), device);

    const std::string silent = ToText(lab.SilentAddress());
    // The prefix is in small letters here and in capitals above, and both have to be understood:
    // the message names the address and does not complain about the port.
    CliResult nobody = RunCli(rig.Args({"identify", "--port", "ip:" + silent}));
    EXPECT_EQ(nobody.exitCode, 3);
    EXPECT_EQ(nobody.LastErrLine(), "tavix-cli: identify: no LAN adapter answers at " + silent);

    // The rig's folder has no file of the LAN kinds: refused before the adapter restarts.
    CliResult update = RunCli(rig.Args({"--json", "update", "--port", "IP:" + address, "-UPD"}));
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_EQ(update.LastErrLine(), "tavix-cli: update: no usable firmware for Egret in the firmware folder " +
                                    rig.FirmwareDir() + "/");
    std::optional<Json> error = ParseJson(update.out);
    ASSERT_TRUE(error.has_value()) << update.out;
    EXPECT_EQ(error->at("result"), "failed");
    // stderr and JSON have to give the same reason, apart from the prefix. value() with an empty
    // default turns a missing "error" into a failed comparison that shows both texts, where at()
    // would throw.
    EXPECT_EQ("tavix-cli: update: " + error->value("error", std::string()), update.LastErrLine());
    // No restart and no preparation counted: the refusal came before the update touched the
    // adapter.
    EXPECT_EQ(adapter->CommandProcessor().Stats().restarts, 0);
    EXPECT_EQ(adapter->Stats().preparations, 0);
  });
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// A UDP port held the way another program holds it: bound on the any-address.
class CUdpHolder {
 public:
  // The socket belongs to the network namespace of the calling thread, so the holder has to be
  // made inside RunInNetns to block the port for the program. SOCK_CLOEXEC keeps the program that
  // RunCli starts from inheriting the descriptor.
  explicit CUdpHolder(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // A failure to open or to bind is only remembered here. The test has to ask Bound() before it
    // runs the program, because with the port free it would check nothing.
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // Closing the descriptor frees the port, so the holder has to outlive the run it is meant to
  // disturb.
  ~CUdpHolder() { ::close(fd_); }
  bool Bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// Settings are confirmed only by the adapter they name, are not sent when two adapters
// answer with one hardware address, and a settings port another program holds is the
// socket's failure, not an adapter that did not answer.
TEST(CliLan, SetReachesTheOneAdapterItNames) {
  CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    {
      // The named adapter does not take the settings; its twin by name and DHCP answers
      // just as an adapter that took them would.
      sim::LanAdapterConfig stubborn = Adapter(6, "OLD-NAME");
      stubborn.takeSettings = false;
      stubborn.dhcp = true;
      // The twin already carries the name that the command is about to set. A confirmation that
      // looked for the new name alone would accept its answer, so exit code 1 below shows that the
      // hardware address decides.
      sim::LanAdapterConfig twin = Adapter(6, "NEW-NAME");
      twin.dhcp = true;
      auto named = StartAdapterIn(lab.Device(1), lab.Pc(), stubborn);
      auto other = StartAdapterIn(lab.Device(2), lab.Pc(), twin);
      ASSERT_TRUE(named && other);
      const std::string mac = ColonMac(named->Facts().hardwareAddress);
      CliResult r = RunCli(rig.Args({"--json", "lan", "set", "--mac", mac, "--name", "NEW-NAME"}));
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_EQ(r.LastErrLine(), "tavix-cli: lan set: no adapter confirmed the settings for " + mac + "; the adapter " +
                                     mac + " did not take the LAN settings as sent; differing: name");
      std::optional<Json> result = ParseJson(r.out);
      ASSERT_TRUE(result.has_value()) << r.out;
      EXPECT_EQ(result->at("result"), "failed");
    }
    {
      sim::LanAdapterConfig first = Adapter(6, "FIRST");
      sim::LanAdapterConfig second = Adapter(5, "SECOND");
      // Both adapters get one address, printed as 02:00:00:07:07:07. Name and kind differ, so
      // nothing but the hardware address can make the program treat them as ambiguous.
      first.hardwareAddress = second.hardwareAddress = sim::lan_wire::HardwareAddress{2, 0, 0, 7, 7, 7};
      auto a = StartAdapterIn(lab.Device(1), lab.Pc(), first);
      auto b = StartAdapterIn(lab.Device(2), lab.Pc(), second);
      ASSERT_TRUE(a && b);
      CliResult r = RunCli(rig.Args({"lan", "set", "--mac", "02:00:00:07:07:07", "--name", "ONE"}));
      EXPECT_EQ(r.exitCode, 2) << r.err;
      const std::string line = r.LastErrLine();
      // rfind with position 0 can match only at the start of the line, so this tests how the line
      // begins. The addresses are looked for one by one below, which leaves their order open.
      EXPECT_EQ(line.rfind("tavix-cli: lan set: the adapters at ", 0), 0u) << line;
      for (int device : {1, 2}) EXPECT_NE(line.find(ToText(lab.DeviceAddress(device))), std::string::npos) << line;
      EXPECT_NE(line.find("all have the hardware address 02:00:00:07:07:07"), std::string::npos) << line;
      // These adapters were started in this block, so their counters began at 0 and need no
      // earlier snapshot.
      EXPECT_EQ(a->Stats().settingsTaken + a->Stats().requestsIgnored, 0);
      EXPECT_EQ(b->Stats().settingsTaken + b->Stats().requestsIgnored, 0);
      EXPECT_EQ(sim::NameOf(a->Settings().name), "FIRST");
    }
    {
      // No adapter with this address runs any more, and an unanswered search would end with exit
      // code 1 as well. Only the texts checked below tell the two failures apart: the socket's
      // message has to be there and the transfer's has to be missing.
      CUdpHolder holder(292);
      ASSERT_TRUE(holder.Bound());
      CliResult r = RunCli(rig.Args({"lan", "set", "--mac", "02:00:00:07:07:07", "--name", "ONE"}));
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find("TAVIX: Error while open socket\n"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Transfer of settings NOT successful"), std::string::npos) << r.err;
      EXPECT_EQ(r.LastErrLine(), "tavix-cli: lan set: cannot open the UDP socket on port 292; nothing was sent");
    }
  });
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// Every datagram the LAN commands send and receive is in the trace, with its peer.
TEST(CliLan, TheTraceHoldsTheDatagrams) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "TRACED"));
    ASSERT_TRUE(adapter);
    const std::string mac = ColonMac(adapter->Facts().hardwareAddress);
    const std::string from = " " + ToText(lab.DeviceAddress(1)) + ":";
    struct Case {
      std::vector<std::string> args;
      bool answered;  // an adapter's datagram comes back
    } const cases[] = {
        {{"search", "--lan"}, true},
        {{"lan", "set", "--mac", mac, "--name", "TRACED-TOO"}, true},
        // The backup before the reset asks the adapters first.
        {{"lan", "factory-reset", "--yes"}, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args[0] + " " + c.args[1]);
      const std::string tracePath = rig.Dir().File("trace.txt");
      // The trace option goes before the words of the command, as --json does in the other tests.
      std::vector<std::string> args{"--trace", tracePath};
      args.insert(args.end(), c.args.begin(), c.args.end());
      CliResult r = RunCli(rig.Args(args));
      EXPECT_EQ(r.exitCode, 0) << r.err;
      std::ifstream in(tracePath);
      int opens = 0, sent = 0, received = 0, closes = 0;
      for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string micros, event, channel, peer;
        // Takes the first four fields and leaves the rest of the line unread. A field that is
        // missing leaves its string empty, and the comparisons below then count nothing.
        fields >> micros >> event >> channel >> peer;
        // Other channels may be in the same trace; only the lines of UDP sockets count here.
        if (channel.rfind("UDP:", 0) != 0) continue;
        opens += event == "open";
        closes += event == "close";
        // A datagram counts as sent only if its line names a peer with a port, so a "tx" line
        // without its destination does not satisfy the test.
        sent += event == "tx" && peer.find(':') != std::string::npos;
        received += event == "rx" && (" " + peer).rfind(from, 0) == 0;
      }
      EXPECT_GE(opens, 1);
      // Each socket the trace shows as opened has to be shown as closed too. Their number is left
      // open, as the commands may use different numbers of sockets.
      EXPECT_EQ(closes, opens);
      EXPECT_GE(sent, 1);
      EXPECT_EQ(received > 0, c.answered) << received;
    }
  });
}

}  // namespace
}  // namespace tavix::testing
