// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli against the simulator's cable models on USB: the unchanged program in a
// umockdev test bed finds the cable beside serial ones, identifies it, shows its
// history and updates it end to end.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "sim/usb/usb_sim_cable.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/usb/usb_bed.h"

namespace tavix::testing {
namespace {

sim::CableConfig Cable(int kind, unsigned version) {
  sim::CableConfig config = sim::CableOf(kind, version);
  config.sectionBurnTime = std::chrono::milliseconds(20);
  return config;
}

// tavix-cli with the rig's settings and firmware folder, inside the bed of `usb`.
CliResult RunInBed(const CCliRig& rig, sim::CUsbSimCable& usb, const std::vector<std::string>& args) {
  CCliProcess cli;
  for (const auto& [name, value] : BedEnvironment(usb.Root())) cli.SetEnvironment(name, value);
  EXPECT_TRUE(cli.Start(rig.Args(args)));
  return cli.Finish();
}

class UsbCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(usb_.Start(&error)) << error;
  }
  CCliRig rig_;
  sim::CUsbSimCable usb_{Cable(2, 0x105)};
};

TEST_F(UsbCli, SearchListsTheUsbCableBesideASerialCable) {
  rig_.AddCable(Cable(3, 0x101), 3);
  rig_.WriteSettings();
  const CliResult r = RunInBed(rig_, usb_, {"--json", "search", "--serial", "--usb"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value() && doc->is_array()) << r.out;
  ASSERT_EQ(doc->size(), 2u) << r.out;
  std::map<std::string, Json> byAccess;
  for (const Json& device : *doc) byAccess[device.at("access").get<std::string>()] = device;
  ASSERT_EQ(byAccess.count("USB"), 1u) << r.out;
  EXPECT_EQ(byAccess["USB"].at("kind"), 2);
  EXPECT_EQ(byAccess["USB"].at("version"), "1.05");
  EXPECT_EQ(byAccess["USB"].at("updateAvailable"), true);
  ASSERT_EQ(byAccess.count("serial COM3 19200 Baud"), 1u) << r.out;
  EXPECT_EQ(byAccess["serial COM3 19200 Baud"].at("kind"), 3);
}

TEST_F(UsbCli, IdentifyAndHistoryOnPortUsb) {
  const CliResult identify = RunInBed(rig_, usb_, {"--json", "identify", "--port", "usb"});
  ASSERT_EQ(identify.exitCode, 0) << identify.err;
  std::optional<Json> doc = ParseJson(identify.out);
  ASSERT_TRUE(doc.has_value()) << identify.out;
  EXPECT_EQ(doc->at("kind"), 2);
  EXPECT_EQ(doc->at("access"), "USB");
  EXPECT_EQ(doc->at("state"), "firmware");
  EXPECT_EQ(doc->at("bootId"), HexOf(usb_.Cable().GetBootIdentity()));

  const CliResult history = RunInBed(rig_, usb_, {"--json", "history", "--port", "USB"});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  doc = ParseJson(history.out);
  ASSERT_TRUE(doc.has_value()) << history.out;
  EXPECT_EQ(doc->at("from"), "1.05");
  EXPECT_EQ(doc->at("to"), "1.10");
  EXPECT_GT(usb_.Server().Stats().claims, 0);
}

TEST_F(UsbCli, UpdateOverUsbWritesWhatTheSerialUpdateWrites) {
  // The same cable on a serial port, updated from the same folder, is the reference.
  sim::CSimCable& serial = rig_.AddCable(Cable(2, 0x105), 3);
  rig_.WriteSettings();
  const CliResult bySerial = RunCli(rig_.Args({"--json", "update", "--port", "COM3"}));
  ASSERT_EQ(bySerial.exitCode, 0) << bySerial.err;

  const CliResult byUsb = RunInBed(rig_, usb_, {"--json", "update", "--port", "USB"});
  ASSERT_EQ(byUsb.exitCode, 0) << byUsb.err;
  std::optional<Json> doc = ParseJson(byUsb.out);
  ASSERT_TRUE(doc.has_value()) << byUsb.out;
  EXPECT_EQ(doc->at("result"), "ok");
  EXPECT_EQ(doc->at("from"), "1.05");
  EXPECT_EQ(doc->at("to"), "1.10");

  EXPECT_EQ(usb_.Cable().FirmwareVersion(), 0x110u);
  const sim::BurnLog log = usb_.Cable().Burn();
  EXPECT_EQ(log.written, serial.Burn().written);
  const std::vector<std::uint8_t> usbFlash = usb_.Cable().Flash();
  const std::vector<std::uint8_t> serialFlash = serial.Flash();
  ASSERT_EQ(usbFlash.size(), serialFlash.size());
  auto mismatch = std::mismatch(usbFlash.begin(), usbFlash.end(), serialFlash.begin());
  EXPECT_TRUE(mismatch.first == usbFlash.end())
      << "first difference at flash offset 0x" << std::hex << (mismatch.first - usbFlash.begin());
  // Every IN packet of the update came with its two status bytes (the channel dropped
  // them), and the program wrote in pieces of at most 64 bytes.
  const sim::UsbServerStats stats = usb_.Server().Stats();
  EXPECT_GT(stats.inPackets, 1000);
  EXPECT_GT(stats.outTransfers, 2000);
  EXPECT_LE(stats.outBytes, 64LL * stats.outTransfers);
}

// The cable pulled out in the middle of an update: the update ends (nothing waits for a
// transfer that will never come back) and its line names the cause.
TEST_F(UsbCli, UpdateOfACablePulledOutEndsAndSaysThePortIsGone) {
  CCliProcess cli;
  for (const auto& [name, value] : BedEnvironment(usb_.Root())) cli.SetEnvironment(name, value);
  ASSERT_TRUE(cli.Start(rig_.Args({"--json", "update", "--port", "USB"})));
  ASSERT_TRUE(usb_.Cable().WaitForMode(sim::DeviceModeId::BootLoaderHeld, std::chrono::seconds(120)));
  usb_.Unplug();
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::vector<std::string> lines = r.ErrLines();
  ASSERT_FALSE(lines.empty());
  const std::string& line = lines.back();
  EXPECT_EQ(line.rfind("tavix-cli: update: update of Heron or Ibis on USB (0403:ECA8) failed: ", 0), 0u) << line;
  const std::string cause = " (the port is gone)";
  ASSERT_GE(line.size(), cause.size());
  EXPECT_EQ(line.substr(line.size() - cause.size()), cause) << r.err;
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

// Everyone may look through the bed (as everyone may read /sys) and use umockdev's
// sockets in it (its udev monitor makes one there); only root may open the cable's
// node, as on a machine without the udev rule.
void CloseTheCableToOthers(const std::string& root) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0755));
    if (entry.is_socket()) fs::permissions(entry.path(), fs::perms(0777));
  }
  fs::permissions(root, fs::perms(01777));
  fs::permissions(root + sim::CUsbTestbed::DeviceNode(), fs::perms(0600));
}

// A cable the system will not let the user open used to look like no cable at all.
TEST(UsbCliAccess, RefusedAccessIsSaidOnceAndNamesTheUdevRule) {
  if (::geteuid() != 0 || ::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "needs root and " << kSetpriv;
  CCliRig rig;
  std::filesystem::permissions(rig.Dir().Path(), std::filesystem::perms(0755));
  sim::CUsbSimCable usb(Cable(2, 0x105));
  std::string error;
  ASSERT_TRUE(usb.Start(&error)) << error;
  CloseTheCableToOthers(usb.Root());

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string lastLine;
  } cases[] = {
      {{"identify", "--port", "USB"},
       3,
       "tavix-cli: identify: cannot open USB (0403:ECA8): the system refuses access; the udev rule "
       "60-tavix-usb-cable.rules gives it to the group plugdev (see the README)"},
      {{"search", "--usb"}, 3, "tavix-cli: search: no device found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CCliProcess cli;
    cli.SetLauncher({kSetpriv, "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNogroup),
                     "--clear-groups"});
    for (const auto& [name, value] : BedEnvironment(usb.Root())) cli.SetEnvironment(name, value);
    ASSERT_TRUE(cli.Start(rig.Args(c.args)));
    const CliResult r = cli.Finish();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::vector<std::string> lines = r.ErrLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine);
    // The rule is named once: in the failure line, or in the search's message.
    int named = 0;
    for (const std::string& line : lines) named += line.find("60-tavix-usb-cable.rules") != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, 1) << r.err;
  }
  EXPECT_EQ(usb.Server().Stats().resets, 0) << "a cable that is there but closed to the user is not reset";
}

}  // namespace
}  // namespace tavix::testing
