// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli update to its end against the simulator, which plays the loaders: a blue
// device that takes the new firmware and then identifies with it, and firmware folders
// whose files fail their check, which the update refuses before the device is touched.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "sim/fwgen/fwgen.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/cli/update_outcome.h"

namespace tavix::testing {
namespace {

// Changes the last byte of a file: the check value at its end no longer fits the
// bytes before it.
void SpoilTrailer(const std::string& path) {
  const auto size = static_cast<off_t>(std::filesystem::file_size(path));
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  char byte = 0;
  ASSERT_EQ(::pread(fd, &byte, 1, size - 1), 1);
  byte = static_cast<char>(byte ^ 0x40);
  ASSERT_EQ(::pwrite(fd, &byte, 1, size - 1), 1);
  ::close(fd);
}

void CutTo(const std::string& path, off_t length) { ASSERT_EQ(::truncate(path.c_str(), length), 0) << path; }

// Both modes that need no service password; --yes answers the question of mode 4.
TEST(CliUpdateOutcome, BlueDeviceTakesTheFolderVersionAndIdentifiesWithIt) {
  struct Case {
    const char* mode;
  } cases[] = {{"3"}, {"4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode);
    CCliRig rig;
    sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
    rig.WriteSettings();

    CliResult update = RunCli(rig.Args({"--json", "update", "--port", "COM3", "--mode", c.mode, "--yes"}));
    EXPECT_EQ(update.exitCode, 0) << update.err;
    ExpectOutcome(update, "ok", "1.05", "1.10");
    EXPECT_EQ(update.err.find("tavix-cli:"), std::string::npos) << "no failure line: " << update.err;
    EXPECT_EQ(cable.Stats().restarts, 1);
    EXPECT_TRUE(cable.FirmwareWhole());
    EXPECT_EQ(cable.FirmwareVersion(), 0x110u);

    CliResult identify = RunCli(rig.Args({"--json", "identify", "--port", "COM3"}));
    EXPECT_EQ(identify.exitCode, 0) << identify.err;
    std::optional<Json> device = ParseJson(identify.out);
    ASSERT_TRUE(device.has_value()) << identify.out;
    EXPECT_EQ(device->at("version"), "1.10");
    EXPECT_EQ(device->at("available"), "1.10");
    EXPECT_EQ(device->at("updateAvailable"), false);

    // Up to date now: a second update is refused before the device is restarted.
    CliResult again = RunCli(rig.Args({"--json", "update", "--port", "COM3"}));
    EXPECT_EQ(again.exitCode, 1);
    ExpectOutcome(again, "failed", "1.10", "1.10");
    EXPECT_EQ(cable.Stats().restarts, 1);
  }
}

// Each file of the Heron's update spoilt in turn: the device is identified, the update
// names the folder, and the cable is neither restarted nor written.
TEST(CliUpdateOutcome, FileThatFailsItsCheckIsRefusedBeforeTheDeviceIsTouched) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();

  struct Case {
    const char* what;
    std::string file;
    bool cut;  // shorter than a check value instead of a wrong one
  } cases[] = {
      {"main image, wrong check value", fwgen::MainFileName(2, 0x110), false},
      {"boot loader, wrong check value", fwgen::BootLoaderFileName(2), false},
      {"RAM loader, wrong check value", fwgen::RamLoaderFileName(2), false},
      {"main image of three bytes", fwgen::MainFileName(2, 0x110), true},
  };
  int folderNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fwgen::SFolderOptions options;
    options.outDir = rig.Dir().File("BS" + std::to_string(++folderNumber));
    options.kinds = {{2, 0x110}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    const std::string spoilt = options.outDir + "/" + c.file;
    if (c.cut) {
      CutTo(spoilt, 3);
    } else {
      SpoilTrailer(spoilt);
    }

    for (bool updateAll : {false, true}) {
      SCOPED_TRACE(updateAll ? "with -UPD" : "without -UPD");
      std::vector<std::string> args = {"--config", rig.SettingsPath(), "--firmware-dir", options.outDir, "--json"};
      if (updateAll) args.push_back("-UPD");
      for (const char* arg : {"update", "--port", "COM3"}) args.push_back(arg);
      CliResult r = RunCli(args);
      EXPECT_EQ(r.exitCode, 1);
      ExpectOutcome(r, "failed", "1.05", "not found");
      ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
      // A spoilt main image is named with its reason; a spoilt loader file leaves the
      // main image usable, so no file is named.
      const bool mainSpoilt = c.file == fwgen::MainFileName(2, 0x110);
      const std::string reason = c.cut ? "shorter than its 4-byte check value" : "its check value does not fit its bytes";
      EXPECT_EQ(r.ErrLines()[0], "tavix-cli: update: no usable firmware for Heron or Ibis in the firmware folder " +
                                     options.outDir + "/" +
                                     (mainSpoilt ? ": " + options.outDir + "/" + c.file + " cannot be used: " + reason
                                                 : std::string()));
    }
  }
  EXPECT_GT(cable.Stats().framesReceived, 0) << "the device was identified";
  EXPECT_EQ(cable.Stats().restarts, 0);
  const sim::BurnLog burn = cable.Burn();
  EXPECT_EQ(burn.ramLoaderBlocks, 0);
  EXPECT_TRUE(burn.written.empty());
  EXPECT_EQ(cable.FirmwareVersion(), 0x105u);
}

}  // namespace
}  // namespace tavix::testing
