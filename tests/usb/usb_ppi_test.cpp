// SPDX-License-Identifier: GPL-3.0-or-later
// PPI boot off over USB end to end: tavix-cli in a umockdev test bed with the
// simulator's cable behind the USB pipes, started in its PPI mode (or not), and the
// search afterwards that must agree with what the command said.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/usb/usb_sim_cable.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/usb/usb_bed.h"

namespace tavix::testing {
namespace {

CliResult RunInBed(const CCliRig& rig, sim::CUsbSimCable& usb, const std::vector<std::string>& args) {
  CCliProcess cli;
  for (const auto& [name, value] : BedEnvironment(usb.Root())) cli.SetEnvironment(name, value);
  EXPECT_TRUE(cli.Start(rig.Args(args)));
  return cli.Finish();
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(UsbPpiBootOff, TheOutcomeSaysWhetherTheNextSearchFindsTheCable) {
  struct Case {
    const char* what;
    sim::DeviceModeId start;
    sim::PpiAnswer answer;
    bool succeeds;  // 134, exit 0, and the search lists the cable; else 135, exit 1
    bool listedAfterwards;
  } cases[] = {
      // Woken by the three '*': the firmware, coming up, refuses the STX with '!'.
      {"PPI mode, woken by '*'", sim::DeviceModeId::PpiBoot, sim::PpiAnswer::Wake, true, true},
      // Only the serial line pattern brings it back; over USB it stays deaf.
      {"PPI mode, deaf to '*'", sim::DeviceModeId::PpiBoot, sim::PpiAnswer::Silent, false, false},
      // Not in its PPI mode at all: the firmware answers the STX with DLE.
      {"running firmware", sim::DeviceModeId::Firmware, sim::PpiAnswer::Wake, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::CableConfig config;
    config.kind = 2;
    config.version = 0x105;
    config.startMode = c.start;
    config.ppiAnswer = c.answer;
    sim::CUsbSimCable usb(config);
    std::string error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    CCliRig rig;

    const CliResult off = RunInBed(rig, usb, {"--lang", "en", "--json", "ppi-boot-off", "--port", "USB"});
    EXPECT_EQ(off.exitCode, c.succeeds ? 0 : 1) << off.err;
    const std::string message =
        c.succeeds ? "TAVIX: PPI Boot Off over USB successful" : "TAVIX: PPI Boot Off over USB not successful";
    EXPECT_TRUE(HasLine(off.ErrLines(), message)) << off.err;
    std::optional<Json> doc = ParseJson(off.out);
    ASSERT_TRUE(doc.has_value()) << off.out;
    EXPECT_EQ(doc->at("result"), c.succeeds ? "ok" : "failed");

    const CliResult search = RunInBed(rig, usb, {"--json", "search", "--usb"});
    if (c.listedAfterwards) {
      ASSERT_EQ(search.exitCode, 0) << search.err;
      doc = ParseJson(search.out);
      ASSERT_TRUE(doc.has_value() && doc->is_array() && doc->size() == 1u) << search.out;
      EXPECT_EQ(doc->at(0).at("kind"), 2);
      EXPECT_EQ(doc->at(0).at("access"), "USB");
    } else {
      EXPECT_EQ(search.exitCode, 3) << search.out << search.err;
    }
  }
}

}  // namespace
}  // namespace tavix::testing
