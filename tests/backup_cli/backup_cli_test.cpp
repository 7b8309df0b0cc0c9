// Saves confirmed by reading them back, and backups before every write of a device's
// settings: tavix-cli against a simulated TeleService adapter with a GSM modem.
#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

constexpr std::uint8_t kGsmArea = 0x7E;
constexpr std::size_t kDataBlock = 98;

sim::CableConfig GsmAdapter() {
  sim::CableConfig config = sim::CableOf(4, 0x120);
  config.modem = sim::ModemType::Gsm;
  return config;
}

TEST(CliReadBack, ASaveIsConfirmedByWhatTheAdapterGivesBack) {
  struct Case {
    const char* name;
    std::string word;
    int forgottenSaves;
    int exitCode;
    std::uint8_t storedBlock;  // the data block number the adapter holds afterwards
  };
  const Case cases[] = {
      // A 0x10 inside the payload reaches the adapter whole.
      {"data block 16", "gsm.data_block=16", 0, 0, 16},
      {"data block 17", "gsm.data_block=17", 0, 0, 17},
      {"a save the adapter answers but does not keep", "gsm.data_block=18", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCliRig rig;
    sim::CSimCable& cable = rig.AddCable(GsmAdapter(), 4);
    rig.WriteSettings();
    const std::uint8_t before = cable.AreaPayload(kGsmArea)[kDataBlock];
    cable.Faults().ForgetNextAreaSaves(c.forgottenSaves);
    CliResult set = RunCli(rig.Args({"--json", "params", "set", "--port", "COM4", c.word}));
    EXPECT_EQ(set.exitCode, c.exitCode) << set.err;
    std::optional<Json> doc = ParseJson(set.out);
    ASSERT_TRUE(doc) << set.out;
    EXPECT_EQ(cable.AreaPayload(kGsmArea)[kDataBlock], c.exitCode == 0 ? c.storedBlock : before);
    if (c.exitCode == 0) {
      EXPECT_EQ((*doc)["result"], "ok");
      EXPECT_EQ((*doc)["saved"], Json::parse(R"(["gsm"])"));
    } else {
      EXPECT_EQ((*doc)["result"], "failed");
      EXPECT_EQ((*doc)["failed"], Json::parse(R"(["gsm"])"));
      // The message names the field that differs.
      EXPECT_NE(set.err.find("differing: data_block"), std::string::npos) << set.err;
    }
  }
}

}  // namespace
}  // namespace tavix::testing
