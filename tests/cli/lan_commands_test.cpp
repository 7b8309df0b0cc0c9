// tavix-cli's LAN commands end to end: simulated LAN adapters in the device namespaces
// of a lab, the real program run in the PC's namespace.
#include <gtest/gtest.h>

#include <chrono>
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

sim::LanAdapterConfig Adapter(int kind, const std::string& name) {
  sim::LanAdapterConfig config;
  config.kind = kind;
  config.name = name;
  return config;
}

// "02-00-00-01-00-0A": the writing with dashes and capitals, which lan set takes too.
std::string DashedMac(const sim::lan_wire::HardwareAddress& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string ColonMac(const sim::lan_wire::HardwareAddress& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string LastLine(const CliResult& r) {
  std::vector<std::string> lines = r.ErrLines();
  return lines.empty() ? std::string() : lines.back();
}

const Json* DeviceAt(const Json& devices, const std::string& path) {
  for (const Json& device : devices) {
    if (device.is_object() && device.value("path", Json()) == path) return &device;
  }
  return nullptr;
}

// Settings for one of two adapters: confirmed, taken by that one alone, and what the
// next search lists.
TEST(CliLan, SetIsConfirmedAndTheNextSearchListsIt) {
  CNetnsLab lab(2);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    auto target = StartAdapterIn(lab.Device(1), lab.Pc(), Adapter(6, "OLD"));
    auto neighbour = StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, "NEIGHBOUR"));
    ASSERT_TRUE(target && neighbour);
    const auto mac = target->Facts().hardwareAddress;

    CliResult set = RunCli(rig.Args({"--json", "lan", "set", "--mac", DashedMac(mac), "--name", "NEW-NAME",
                                     "--gateway", "198.18.0.254"}));
    EXPECT_EQ(set.exitCode, 0) << set.err;
    std::optional<Json> result = ParseJson(set.out);
    ASSERT_TRUE(result.has_value()) << set.out;
    EXPECT_EQ(result->at("result"), "ok");
    EXPECT_EQ(result->at("mac"), ColonMac(mac));
    EXPECT_EQ(LastLine(set), "TAVIX: Transfer of settings successful") << "the program's own message";
    const sim::AdapterNetState state = target->Settings();
    EXPECT_EQ(sim::NameOf(state.name), "NEW-NAME");
    EXPECT_EQ(state.gateway, (sim::lan_wire::Address{198, 18, 0, 254}));
    EXPECT_EQ(state.address, lab.DeviceAddress(1)) << "not given, so kept";
    EXPECT_FALSE(state.dhcp) << "not given, so kept";
    EXPECT_EQ(neighbour->Stats().settingsTaken, 0);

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
    stubborn.takeSettings = false;
    auto adapter = StartAdapterIn(lab.Device(1), lab.Pc(), stubborn);
    ASSERT_TRUE(adapter);
    const std::string own = ColonMac(adapter->Facts().hardwareAddress);

    struct Case {
      const char* what;
      std::string mac;
      std::string message;
      std::string lastLine;
      int requestsHeard;
    } cases[] = {
        {"unknown hardware address", "02:00:00:09:09:09", "TAVIX: Transfer of settings NOT successful",
         "tavix-cli: lan set: no adapter with the hardware address 02:00:00:09:09:09 answered; nothing was sent", 0},
        {"not taken", own, "TAVIX: Transfer of settings NOT successful",
         "tavix-cli: lan set: no adapter confirmed the settings for " + own, 3},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const int before = adapter->Stats().requestsIgnored;
      CliResult r = RunCli(rig.Args({"--json", "lan", "set", "--mac", c.mac, "--name", "CHANGED"}));
      EXPECT_EQ(r.exitCode, 1);
      std::optional<Json> result = ParseJson(r.out);
      ASSERT_TRUE(result.has_value()) << r.out;
      EXPECT_EQ(result->at("result"), "failed");
      EXPECT_NE(r.err.find(c.message + "\n"), std::string::npos) << r.err;
      EXPECT_EQ(LastLine(r), c.lastLine);
      EXPECT_EQ(adapter->Stats().requestsIgnored - before, c.requestsHeard);
    }
    EXPECT_EQ(sim::NameOf(adapter->Settings().name), "STUBBORN");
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
    auto b = StartAdapterIn(lab.Device(2), lab.Pc(), Adapter(5, "B"));
    ASSERT_TRUE(a && b);
    const std::string first = "TAVIX: This sets ALL reachable Plover and Egret to factory defaults. Do you really "
                              "want to do this? [Yes/No] ";
    const std::string second = "Do you want to cancel? [Yes/No] ";
    struct Case {
      const char* what;
      std::vector<std::string> extra;
      std::string input;
      int exitCode;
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
      CliResult r = RunCli(rig.Args(args), c.input);
      EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
      EXPECT_EQ(r.err.find(first) != std::string::npos, c.extra.empty()) << r.err;
      EXPECT_EQ(r.err.find(second) != std::string::npos, c.secondAsked) << r.err;
      if (c.exitCode == 0) {
        EXPECT_EQ(LastLine(r), "TAVIX: Factory defaults sent.");
      } else {
        EXPECT_EQ(LastLine(r), "tavix-cli: lan factory-reset: reset to factory defaults cancelled; nothing was sent");
      }
      // The adapters count a reset on their own threads, after the program has exited.
      for (int waited = 0; waited < 100 && (a->Stats().factoryResets < c.resets ||
                                            b->Stats().factoryResets < c.resets); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_EQ(a->Stats().factoryResets, c.resets);
      EXPECT_EQ(b->Stats().factoryResets, c.resets);
    }
    EXPECT_TRUE(a->Settings().dhcp);
    EXPECT_EQ(a->Settings().address, (sim::lan_wire::Address{192, 168, 1, 56}));
  });
}

// PORT IP:a.b.c.d: identify reaches the adapter; nothing at the address gives 3; the
// update over the LAN is refused before anything is sent.
TEST(CliLan, IdentifyByAddress) {
  CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  RunInNetns(lab.Pc(), [&] {
    CCliRig rig;
    sim::LanAdapterConfig config = Adapter(6, "BY-ADDRESS");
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
    EXPECT_EQ(device->at("bootId"), HexOf(adapter->CommandProcessor().GetBootIdentity()));

    const std::string silent = ToText(lab.SilentAddress());
    CliResult nobody = RunCli(rig.Args({"identify", "--port", "ip:" + silent}));
    EXPECT_EQ(nobody.exitCode, 3);
    EXPECT_EQ(LastLine(nobody), "tavix-cli: identify: no LAN adapter answers at " + silent);

    const sim::LanAdapterStats before = adapter->Stats();
    CliResult update = RunCli(rig.Args({"--json", "update", "--port", "IP:" + address, "-UPD"}));
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_EQ(update.out, "");
    EXPECT_EQ(LastLine(update),
              "tavix-cli: update: tavix-cli does not update devices over the LAN (IP:" + address + "); nothing was sent");
    EXPECT_EQ(adapter->Stats().questions, before.questions);
    EXPECT_EQ(adapter->Stats().streamConnections, before.streamConnections);
  });
}

}  // namespace
}  // namespace tavix::testing
