// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs and one USB cable, with no lock file between them (a lock folder that
// cannot be written, or a tool that writes none): the one that has the interface
// claimed keeps reading and writing, the second one is refused the claim and says the
// cable is in use, and nothing resets the cable. Each program is its own client of the
// test bed, as each open file is its own to the kernel. And a program that closes the
// cable only to open it again in the same task keeps it from the second program.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_bed.h"
#include "transport/usb_channel.h"

namespace tavix::testing {
namespace {

constexpr int kArrivalMs = 5000;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ReadBytes(CUsbChannel& channel, std::size_t count) {
  channel.SetTimeouts(kArrivalMs);
  Bytes got;
  std::uint8_t b = 0;
  while (got.size() < count && channel.ReadByte(&b) == 1) got.push_back(b);
  return got;
}

TEST(UsbTwoPrograms, ASecondProgramIsRefusedTheCableAndTheFirstWorksOn) {
  CScriptedUsbCable cable;
  CCliRig rig;
  rig.WriteSettings();
  // This process is the first program: the cable open, its reader's transfers waiting.
  CUsbChannel first;
  ASSERT_TRUE(first.Open());
  cable.Pipes().QueuePackets({Text("before")});
  ASSERT_EQ(ReadBytes(first, 6), Text("before"));

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string lastLine;
  } cases[] = {
      {{"identify", "--port", "USB"},
       3,
       "tavix-cli: identify: cannot open USB (0403:ECA8): the USB cable is in use by another program"},
      {{"search", "--usb"}, 3, "tavix-cli: search: no device found"},
  };
  int refused = 0;
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CCliProcess second;
    for (const auto& [name, value] : BedEnvironment(cable.Bed().Root())) second.SetEnvironment(name, value);
    // No lock file keeps the second program off: only the claim does.
    second.SetEnvironment("TAVIX_LOCK_DIR", rig.Dir().Path() + "/no-such-folder");
    ASSERT_TRUE(second.Start(rig.Args(c.args)));
    const ChildResult r = second.Finish();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::vector<std::string> lines = r.ErrLines();
    ASSERT_FALSE(lines.empty()) << r.err;
    EXPECT_EQ(lines.back(), c.lastLine);
    const sim::UsbServerStats stats = cable.Server().Stats();
    EXPECT_GT(stats.claimsRefused, refused) << "the second program reached the cable and was refused there";
    refused = stats.claimsRefused;

    // The first program's transfers were neither taken nor dropped by the second.
    const std::string word = "after" + std::to_string(++round);
    cable.Pipes().QueuePackets({Text(word)});
    EXPECT_EQ(ReadBytes(first, word.size()), Text(word));
    const Bytes out = Text("out" + std::to_string(round));
    ASSERT_TRUE(first.Write(out.data(), out.size()));
    const std::vector<Bytes> transfers = cable.Pipes().OutTransfers();
    ASSERT_FALSE(transfers.empty());
    EXPECT_EQ(transfers.back(), out);
  }
  const sim::UsbServerStats stats = cable.Server().Stats();
  EXPECT_EQ(stats.claims, 1) << "only the first program ever had the interface";
  EXPECT_EQ(stats.resets, 0) << "a cable another program has is never reset";
  EXPECT_EQ(first.Close(), 1);
}

// Between two opens of one task (an update that reopens the line the loader's way) the
// cable stays this program's: a second program is told who has it and touches nothing.
TEST(UsbTwoPrograms, BetweenTheOpensOfOneTaskTheCableStaysHeld) {
  CScriptedUsbCable cable;
  CCliRig rig;
  rig.WriteSettings();
  CTempDir locks;
  const std::string lockFile = locks.Path() + "/LCK.." + UsbCableLockName();
  PortEnvironment environment = DefaultPortEnvironment();
  environment.places.lockDir = locks.Path();
  CUsbChannel first(environment);
  first.HoldAcrossReopen(true);
  ASSERT_TRUE(first.Open());
  EXPECT_EQ(first.Close(), 1);
  ASSERT_TRUE(std::filesystem::exists(lockFile)) << "kept while closed";

  const int opens = cable.Server().Stats().opens;
  CCliProcess second;
  for (const auto& [name, value] : BedEnvironment(cable.Bed().Root())) second.SetEnvironment(name, value);
  second.SetEnvironment("TAVIX_LOCK_DIR", locks.Path());
  ASSERT_TRUE(second.Start(rig.Args({"identify", "--port", "USB"})));
  const ChildResult r = second.Finish();
  EXPECT_EQ(r.exitCode, 3) << r.err;
  const std::vector<std::string> lines = r.ErrLines();
  ASSERT_FALSE(lines.empty()) << r.err;
  EXPECT_EQ(lines.back(), "tavix-cli: identify: cannot open USB (0403:ECA8): the USB cable is in use by PID " +
                              std::to_string(::getpid()));
  EXPECT_EQ(cable.Server().Stats().opens, opens) << "the second program did not touch the cable";
  EXPECT_EQ(cable.Server().Stats().resets, 0);

  // The task opens again on the lock it kept, and lets go of it at its end.
  ASSERT_TRUE(first.Open());
  cable.Pipes().QueuePackets({Text("again")});
  EXPECT_EQ(ReadBytes(first, 5), Text("again"));
  first.HoldAcrossReopen(false);
  EXPECT_TRUE(std::filesystem::exists(lockFile)) << "open: still ours";
  EXPECT_EQ(first.Close(), 1);
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

}  // namespace
}  // namespace tavix::testing
