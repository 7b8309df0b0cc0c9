// SPDX-License-Identifier: GPL-3.0-or-later
// A cable left in a loader by a failed update is found and brought back by the terminal
// program: every fault the simulated cable can put into a burn, then identify, the
// recovering update and the new firmware identified.
#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/support/port_holder.h"
#include "tests/support/loader_faults.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include "sim/fwgen/fwgen.h"

namespace tavix::testing {
namespace {

// Only keeps a test from hanging when something never happens.
constexpr std::chrono::seconds kHangGuard{120};
constexpr char kPowerCycleRequest[] = "Please power-cycle the cable on COM3";

struct SVersions {
  unsigned old;
  unsigned fresh;
  const char* oldText;
  const char* newText;  // the rig's firmware folder
};

SVersions VersionsOf(int kind) {
  return kind == 1 ? SVersions{0x205, 0x206, "2.05", "2.06"} : SVersions{0x105, 0x110, "1.05", "1.10"};
}

Json IdentifyJson(const CCliRig& rig, int expectedExit = 0) {
  const CliResult r = RunCli(rig.Args({"--json", "identify", "--port", "COM3"}));
  EXPECT_EQ(r.exitCode, expectedExit) << r.err;
  return ParseJson(r.out).value_or(Json());
}

// Every loader frame or kind-1 block the cable took in, good sum or bad.
int LoaderFramesOf(const sim::CSimCable& cable) {
  const sim::CableStats stats = cable.Stats();
  return stats.loaderFrames + stats.loaderSumErrors;
}

// Waits (bounded) until the cable has taken no loader frame for a second.
void WaitUntilTheLineIsQuiet(const sim::CSimCable& cable) {
  const auto giveUp = std::chrono::steady_clock::now() + kHangGuard;
  int seen = LoaderFramesOf(cable);
  for (int quiet = 0; quiet < 20 && std::chrono::steady_clock::now() < giveUp; ++quiet) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int now = LoaderFramesOf(cable);
    if (now != seen) quiet = 0;
    seen = now;
  }
}

// Waits (bounded) until the cable has programmed so many flash blocks.
bool WaitForBlocks(const sim::CSimCable& cable, int blocks) {
  const auto giveUp = std::chrono::steady_clock::now() + kHangGuard;
  while (cable.Burn().blocksProgrammed < blocks) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The firmware regions of the flash hold the file's bytes (kinds 2 to 8: the regions
// below the top of the 256 KiB every kind has, the configuration copies left out).
void ExpectFirmwareOfTheFile(const sim::CSimCable& cable, int kind, unsigned version) {
  if (kind == 1) return;  // its version tag covers the whole image it writes
  const std::vector<std::uint8_t> image = fwgen::MainImage(kind, version, fwgen::kDefaultBootIdentity);
  const std::vector<std::uint8_t> flash = cable.Flash();
  struct SRange {
    std::size_t first, end;
  };
  for (const SRange r : {SRange{0x4000, 0x7000}, SRange{0x8000, 0xF000}, SRange{0x10000, 0x40000}}) {
    ASSERT_GE(flash.size(), r.end);
    ASSERT_GE(image.size(), r.end);
    EXPECT_TRUE(std::equal(flash.begin() + static_cast<std::ptrdiff_t>(r.first),
                           flash.begin() + static_cast<std::ptrdiff_t>(r.end),
                           image.begin() + static_cast<std::ptrdiff_t>(r.first)))
        << std::hex << r.first << " to " << r.end;
  }
}

class CliRecoveryTest : public ::testing::TestWithParam<SLoaderFault> {};

// Every fault the simulated cable can put into a burn, and kills of the program in the
// middle of one: identify reports the cable as the journal left it (sending nothing
// but the version request), and the next update, or the recovery after the user's
// power cycle, brings it back with every firmware region as the file has it.
TEST_P(CliRecoveryTest, TheJournalOrAPowerCycleBringsTheCableBack) {
  const SLoaderFault& fault = GetParam();
  const SVersions versions = VersionsOf(fault.kind);
  CCliRig rig;
  sim::CableConfig config;
  config.kind = fault.kind;
  config.version = versions.old;
  sim::CSimCable& cable = rig.AddCable(config, 3);
  rig.WriteSettings();

  // The cable puts its faults in itself as it enters the program they are meant for:
  // the boot loader it holds is left again after a few frames, sooner than a busy
  // machine may wake the test's thread.
  if (fault.killAfterBlocks == 0) cable.ArmFaultsOn(fault.armWhen, fault.plan);
  CCliProcess first;
  ASSERT_TRUE(first.Start(rig.Args({"--json", "update", "--port", "COM3"})));
  if (fault.killAfterBlocks > 0) {
    ASSERT_TRUE(WaitForBlocks(cable, fault.killAfterBlocks));
    ASSERT_TRUE(first.Signal(SIGKILL));
    first.Finish();
    // The frame on its way when the program died still reaches the cable.
    WaitUntilTheLineIsQuiet(cable);
  } else {
    const CliResult burnt = first.Finish();
    ASSERT_EQ(burnt.exitCode, fault.firstUpdateFails ? 1 : 0) << burnt.err;
  }

  if (fault.firstUpdateFails) {
    const sim::DeviceModeId leftMode = cable.Mode();
    const int framesBefore = LoaderFramesOf(cable);
    const Json found = IdentifyJson(rig);
    EXPECT_EQ(found.value("kind", -1), fault.kind);
    EXPECT_EQ(found.value("state", ""), "loader") << found.dump();
    EXPECT_EQ(found.value("loader", ""), fault.leftIn);
    EXPECT_EQ(found.value("interruptedPhase", ""), fault.phase);
    EXPECT_FALSE(found.value("interruptedAt", "").empty());
    EXPECT_EQ(found.value("updateAvailable", false), true);
    EXPECT_EQ(LoaderFramesOf(cable), framesBefore) << "identify sent nothing a loader takes";
    EXPECT_EQ(cable.Mode(), leftMode);
    const int restartsBefore = cable.Stats().restarts;

    switch (fault.back) {
      case BringBack::kResume: {
        const CliResult resumed = RunCli(rig.Args({"--json", "update", "--port", "COM3"}));
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
        const Json outcome = ParseJson(resumed.out).value_or(Json());
        EXPECT_EQ(outcome.value("result", ""), "ok");
        EXPECT_EQ(outcome.value("to", ""), versions.newText);
        // Kind 1 restarts by itself after its last block.
        EXPECT_EQ(cable.Stats().restarts, restartsBefore + (fault.kind == 1 ? 1 : 0)) << "resumed where it stopped";
        break;
      }
      case BringBack::kPowerCycle: {
        const CliResult notThere = RunCli(rig.Args({"update", "--port", "COM3"}));
        EXPECT_EQ(notThere.exitCode, 1);
        EXPECT_NE(notThere.err.find("--recover"), std::string::npos) << notThere.err;
        CCliProcess recovery;
        ASSERT_TRUE(recovery.Start(rig.Args({"--json", "update", "--port", "COM3", "--recover"})));
        ASSERT_TRUE(recovery.WaitForStderr(kPowerCycleRequest, kHangGuard));
        // The power cycle once the program listens: what came before is not its greeting.
        ASSERT_TRUE(WaitUntilPortHeldBy(cable.DevicePath(), recovery.Pid()));
        cable.PowerCycle();
        const CliResult recovered = recovery.Finish();
        ASSERT_EQ(recovered.exitCode, 0) << recovered.err;
        break;
      }
      case BringBack::kRunsAgain: {
        cable.PowerCycle();
        ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::Firmware, kHangGuard));
        const Json running = IdentifyJson(rig);
        EXPECT_EQ(running.value("state", ""), "firmware") << running.dump();
        EXPECT_EQ(running.value("version", ""), versions.oldText);
        const CliResult updated = RunCli(rig.Args({"update", "--port", "COM3"}));
        ASSERT_EQ(updated.exitCode, 0) << updated.err;
        break;
      }
      case BringBack::kNone: FAIL() << "a failed update needs a way back"; break;
    }
  }

  const Json now = IdentifyJson(rig);
  EXPECT_EQ(now.value("state", ""), "firmware") << now.dump();
  EXPECT_EQ(now.value("version", ""), versions.newText);
  EXPECT_EQ(now.value("kind", -1), fault.kind);
  EXPECT_EQ(cable.FirmwareVersion(), versions.fresh);
  ExpectFirmwareOfTheFile(cable, fault.kind, versions.fresh);
}

INSTANTIATE_TEST_SUITE_P(EveryBurnFault, CliRecoveryTest, ::testing::ValuesIn(LoaderFaults()), SFaultName());

// Without a journal entry (the update ran elsewhere, or the journal was lost) a silent
// port is not touched; --recover asks for the power cycle, gives up on Ctrl-C or when
// no boot loader greets, and otherwise burns from the boot loader.
TEST(CliRecovery, WithoutAJournalTheUserPowerCyclesTheCable) {
  CCliRig rig;
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x105;
  sim::CSimCable& cable = rig.AddCable(config, 3);
  rig.WriteSettings();
  CCliProcess first;
  ASSERT_TRUE(first.Start(rig.Args({"update", "--port", "COM3"})));
  ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::FlashLoader, kHangGuard));
  ASSERT_TRUE(WaitForBlocks(cable, 300));
  ASSERT_TRUE(first.Signal(SIGKILL));
  first.Finish();
  std::filesystem::remove_all(TestStateHome() + "/tavix/journal");
  const int framesBefore = LoaderFramesOf(cable);

  EXPECT_EQ(RunCli(rig.Args({"identify", "--port", "COM3"})).exitCode, 3);
  const CliResult noKind = RunCli(rig.Args({"update", "--port", "COM3", "--recover"}));
  EXPECT_EQ(noKind.exitCode, 2);
  EXPECT_EQ(noKind.ErrLines().back(), "tavix-cli: update: the update journal does not know the device on COM3 (" +
                                          cable.DevicePath() + "): give --kind");
  EXPECT_EQ(LoaderFramesOf(cable), framesBefore);
  EXPECT_EQ(cable.Mode(), sim::DeviceModeId::FlashLoader);

  CCliProcess givenUp;
  ASSERT_TRUE(givenUp.Start(rig.Args({"update", "--port", "COM3", "--recover", "--kind", "2"})));
  ASSERT_TRUE(givenUp.WaitForStderr(kPowerCycleRequest, kHangGuard));
  ASSERT_TRUE(givenUp.Signal(SIGINT));
  const CliResult gaveUp = givenUp.Finish();
  EXPECT_EQ(gaveUp.exitCode, 1);
  EXPECT_EQ(gaveUp.ErrLines().back(), "tavix-cli: update: recovery given up; nothing was written");
  EXPECT_EQ(LoaderFramesOf(cable), framesBefore);

  CCliProcess recovery;
  ASSERT_TRUE(recovery.Start(rig.Args({"update", "--port", "COM3", "--recover", "--kind", "2"})));
  ASSERT_TRUE(recovery.WaitForStderr(kPowerCycleRequest, kHangGuard));
  // The power cycle once the program listens: what came before is not its greeting.
  ASSERT_TRUE(WaitUntilPortHeldBy(cable.DevicePath(), recovery.Pid()));
  cable.PowerCycle();
  const CliResult recovered = recovery.Finish();
  ASSERT_EQ(recovered.exitCode, 0) << recovered.err;
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);
  ExpectFirmwareOfTheFile(cable, 2, 0x110);
}

// --kind names the kind of a device in a loader; a running device tells its own, and one
// that tells none (kind 0) is refused before anything is sent.
TEST(CliRecovery, KindOptionOnlyForADeviceInALoader) {
  CCliRig rig;
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x105;
  config.hardwareType = 0x7E;  // a type no kind has: the device is listed as kind 0
  sim::CSimCable& cable = rig.AddCable(config, 3);
  sim::CableConfig known;
  known.kind = 2;
  known.version = 0x105;
  sim::CSimCable& knownCable = rig.AddCable(known, 4);
  rig.WriteSettings();

  const CliResult otherKind = RunCli(rig.Args({"update", "--port", "COM4", "--kind", "3"}));
  EXPECT_EQ(otherKind.exitCode, 2);
  EXPECT_EQ(otherKind.ErrLines().back(),
            "tavix-cli: update: the device on COM4 (" + knownCable.DevicePath() + ") reports kind 2, not 3");

  const int restarts = cable.Stats().restarts;
  const CliResult runningKind0 = RunCli(rig.Args({"update", "--port", "COM3", "-UPD", "--kind", "3"}));
  EXPECT_EQ(runningKind0.exitCode, 2);
  EXPECT_EQ(runningKind0.ErrLines().back(), "tavix-cli: update: --kind is only for a device in its loader; the device on COM3 (" +
                                                cable.DevicePath() + ") runs its firmware; nothing was sent");
  EXPECT_EQ(cable.Stats().restarts, restarts);
  EXPECT_EQ(cable.Stats().loaderFrames, 0);
  EXPECT_EQ(cable.Mode(), sim::DeviceModeId::Firmware);
  const CliResult badKind = RunCli(rig.Args({"update", "--port", "COM3", "--kind", "9"}));
  EXPECT_EQ(badKind.exitCode, 2);
  EXPECT_EQ(badKind.ErrLines().back(), "tavix-cli: update: --kind takes a kind from 1 to 8, not '9'");

  // Left in its RAM loader, the device is of the kind the journal recorded.
  CCliProcess first;
  ASSERT_TRUE(first.Start(rig.Args({"update", "--port", "COM4"})));
  ASSERT_TRUE(knownCable.WaitForMode(sim::DeviceModeId::FlashLoader, kHangGuard));
  ASSERT_TRUE(WaitForBlocks(knownCable, 100));
  ASSERT_TRUE(first.Signal(SIGKILL));
  first.Finish();
  const CliResult loaderOtherKind = RunCli(rig.Args({"update", "--port", "COM4", "--kind", "3"}));
  EXPECT_EQ(loaderOtherKind.exitCode, 2);
  EXPECT_EQ(loaderOtherKind.ErrLines().back(),
            "tavix-cli: update: the device on COM4 (" + knownCable.DevicePath() + ") reports kind 2, not 3");
  const CliResult recovered = RunCli(rig.Args({"update", "--port", "COM4", "--kind", "2"}));
  ASSERT_EQ(recovered.exitCode, 0) << recovered.err;
  EXPECT_EQ(knownCable.FirmwareVersion(), 0x110u);
}

}  // namespace
}  // namespace tavix::testing
