// A cable left in a loader by a failed update is found and brought back by the terminal
// program: every fault the simulated cable can put into a burn, then identify, the
// recovering update and the new firmware identified.
#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/support/loader_faults.h"

namespace tavix::testing {
namespace {

// Only keeps a test from hanging when something never happens.
constexpr std::chrono::seconds kHangGuard{120};

// The old version is held as the number given to the simulated cable and as the text identify
// prints: the hex digits of 0x205 read 2.05.
struct SVersions {
  unsigned old;
  const char* oldText;
  const char* newText;  // the rig's firmware folder
};

// Kind 1 goes from 2.05 to 2.06, the other kinds from 1.05 to 1.10. The new texts have to match
// the versions in the rig's firmware folder.
SVersions VersionsOf(int kind) { return kind == 1 ? SVersions{0x205, "2.05", "2.06"} : SVersions{0x105, "1.05", "1.10"}; }

Json IdentifyJson(const CCliRig& rig, int expectedExit = 0) {
  const CliResult r = RunCli(rig.Args({"--json", "identify", "--port", "COM3"}));
  EXPECT_EQ(r.exitCode, expectedExit) << r.err;
  return ParseJson(r.out).value_or(Json());
}

class CliRecoveryTest : public ::testing::TestWithParam<SLoaderFault> {};

TEST_P(CliRecoveryTest, TheCableIsFoundInItsLoaderAndTheNextUpdateBringsItBack) {
  const SLoaderFault& fault = GetParam();
  const SVersions versions = VersionsOf(fault.kind);
  CCliRig rig;
  sim::CableConfig config;
  config.kind = fault.kind;
  config.version = versions.old;
  sim::CSimCable& cable = rig.AddCable(config, 3);
  rig.WriteSettings();

  CCliProcess first;
  ASSERT_TRUE(first.Start(rig.Args({"--json", "update", "--port", "COM3"})));
  // The fault goes in while the update process runs, and only once the cable has reached the mode
  // the fault is meant for; applied earlier, it could strike another stage.
  ASSERT_TRUE(cable.WaitForMode(fault.armWhen, kHangGuard));
  cable.Faults().Apply(fault.plan);
  const CliResult burnt = first.Finish();
  // A fault with firstUpdateFails unset must not stop the update: it exits with 0, the recovery
  // block is skipped and only the final identify remains.
  ASSERT_EQ(burnt.exitCode, fault.firstUpdateFails ? 1 : 0) << burnt.err;

  if (fault.firstUpdateFails) {
    // A lost cable is not found, so identify exits with 3 until the power cycle. Waiting for
    // Firmware mode keeps the next identify from running while the cable still starts.
    if (fault.leftIn == "lost") {
      IdentifyJson(rig, 3);
      cable.PowerCycle();
      ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::Firmware, kHangGuard));
    }
    const Json found = IdentifyJson(rig);
    EXPECT_EQ(found.value("kind", -1), fault.kind);
    // With no loader to wait in, the cable must still run its old firmware, at the version it had
    // before the update.
    if (fault.leftIn.empty() || fault.leftIn == "lost") {
      EXPECT_EQ(found.value("state", ""), "firmware") << found.dump();
      EXPECT_EQ(found.value("version", ""), versions.oldText);
    } else {
      EXPECT_EQ(found.value("state", ""), "loader") << found.dump();
      EXPECT_EQ(found.value("loader", ""), fault.leftIn);
      EXPECT_EQ(found.value("updateAvailable", false), true);
    }
    // No --kind is given, so the program has to choose the firmware from what the device itself
    // tells, even in a loader.
    const CliResult recovered = RunCli(rig.Args({"--json", "update", "--port", "COM3"}));
    ASSERT_EQ(recovered.exitCode, 0) << recovered.err;
    const Json outcome = ParseJson(recovered.out).value_or(Json());
    EXPECT_EQ(outcome.value("result", ""), "ok");
    EXPECT_EQ(outcome.value("to", ""), versions.newText);
  }

  const Json now = IdentifyJson(rig);
  EXPECT_EQ(now.value("state", ""), "firmware") << now.dump();
  EXPECT_EQ(now.value("version", ""), versions.newText);
  EXPECT_EQ(now.value("kind", -1), fault.kind);
}

INSTANTIATE_TEST_SUITE_P(EveryBurnFault, CliRecoveryTest, ::testing::ValuesIn(LoaderFaults()), SFaultName());

// Where the loader cannot tell the kind, the update asks for it and refuses a kind
// that differs from the one the device reports.
TEST(CliRecovery, KindOptionIsNeededOnlyWhereTheLoaderCannotTellTheKind) {
  CCliRig rig;
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x105;
  config.hardwareType = 0x7E;  // a type no kind has: the loader's configuration does not tell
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

  CCliProcess first;
  ASSERT_TRUE(first.Start(rig.Args({"update", "--port", "COM3", "-UPD", "--kind", "2"})));
  ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::BootLoaderHeld, kHangGuard));
  // Armed while the boot loader is held: the power goes at block 200, the update ends with exit
  // code 1 and the cable stays in a loader.
  cable.Faults().LosePowerAtBlock(200);
  ASSERT_EQ(first.Finish().exitCode, 1);

  const Json found = IdentifyJson(rig);
  EXPECT_EQ(found.value("state", ""), "loader");
  // Kind 0 means that the kind is not known: hardware type 0x7E gives the loader no clue, although
  // the cable is of kind 2.
  EXPECT_EQ(found.value("kind", -1), 0);

  // This refusal and the next must leave the cable in its loader, or the last update would have
  // nothing to bring back.
  const CliResult withoutKind = RunCli(rig.Args({"update", "--port", "COM3"}));
  EXPECT_EQ(withoutKind.exitCode, 2);
  EXPECT_EQ(withoutKind.ErrLines().back(), "tavix-cli: update: the device on COM3 (" + cable.DevicePath() +
                                               ") waits in a loader that does not tell its kind: give --kind");
  const CliResult badKind = RunCli(rig.Args({"update", "--port", "COM3", "--kind", "9"}));
  EXPECT_EQ(badKind.exitCode, 2);
  EXPECT_EQ(badKind.ErrLines().back(), "tavix-cli: update: --kind takes a kind from 1 to 8, not '9'");

  const CliResult recovered = RunCli(rig.Args({"update", "--port", "COM3", "--kind", "2"}));
  ASSERT_EQ(recovered.exitCode, 0) << recovered.err;
  // Read from the simulated cable rather than from the program's output, so it shows what was
  // really burnt: 0x110 is 1.10.
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);
}

}  // namespace
}  // namespace tavix::testing
