// SPDX-License-Identifier: GPL-3.0-or-later
// The ports a search leaves alone, tried with the terminal program as a user would:
// a console (from a console list the test writes), a port a second program holds
// with a plain open, a live lock file and a udev mark, beside one free cable.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <csignal>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "transport/port_survey.h"

namespace tavix::testing {
namespace {

std::string DeviceNumbers(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
}

TEST(CliPortStates, EachTakenPortIsShownWithItsStateAndNotSearched) {
  CCliRig rig;
  sim::CSimCable& console = rig.AddCable(sim::CableOf(2, 0x105), 1);
  sim::CSimCable& held = rig.AddCable(sim::CableOf(2, 0x105), 2);
  sim::CSimCable& locked = rig.AddCable(sim::CableOf(2, 0x105), 3);
  sim::CSimCable& ignored = rig.AddCable(sim::CableOf(2, 0x105), 4);
  sim::CSimCable& free = rig.AddCable(sim::CableOf(1, 0x205), 5);
  rig.WriteSettings();
  const std::string consoles = rig.Dir().Write(
      "consoles", console.DevicePath().substr(5) + "       -W- (EC p a)    " + DeviceNumbers(console.DevicePath()) + "\n");
  const std::string lockDir = rig.Dir().Path() + "/lock";
  rig.Dir().Write("lock/" + UucpLockPath("", locked.DevicePath()).substr(1), "         1\n");
  const std::string udev = rig.Dir().Path() + "/udev";
  rig.Dir().Write("udev/c" + DeviceNumbers(ignored.DevicePath()), "E:ID_TAVIX_IGNORE=1\n");
  CChildProcess holder("sh");
  ASSERT_TRUE(holder.Start({"-c", "exec 3<>\"$0\"; echo holding >&2; exec sleep 60", held.DevicePath()}));
  ASSERT_TRUE(holder.WaitForStderr("holding", std::chrono::seconds(20)));
  const std::map<std::string, std::string> places{
      {"TAVIX_CONSOLE_LIST", consoles}, {"TAVIX_LOCK_DIR", lockDir}, {"TAVIX_UDEV_DATA", udev}};

  CliResult json = RunCliWith(places, rig.Args({"--json", "ports"}));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  std::optional<Json> doc = ParseJson(json.out);
  ASSERT_TRUE(doc.has_value()) << json.out;
  ASSERT_EQ(doc->size(), 5u) << json.out;
  const char* const states[] = {"console", "in-use", "locked", "ignored", "free"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(doc->at(i).at("state"), states[i]) << json.out;
  EXPECT_EQ(doc->at(1).at("program"), "sleep");
  EXPECT_GT(doc->at(1).at("pid").get<int>(), 0);
  EXPECT_EQ(doc->at(2).at("pid"), 1);

  CliResult text = RunCliWith(places, rig.Args({"ports"}));
  EXPECT_NE(text.out.find("COM1\t" + console.DevicePath() + "\tconsole\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\tin use by PID "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("COM3\t" + locked.DevicePath() + "\tlocked (lock file of PID 1)\n"), std::string::npos);
  EXPECT_NE(text.out.find("COM4\t" + ignored.DevicePath() + "\tignored by udev\n"), std::string::npos);

  // The search finds the free cable only; the others heard nothing.
  CliResult search = RunCliWith(places, rig.Args({"--json", "search"}));
  std::optional<Json> found = ParseJson(search.out);
  ASSERT_TRUE(found.has_value()) << search.out << search.err;
  ASSERT_EQ(found->size(), 1u) << search.out;
  EXPECT_EQ(found->at(0).at("path"), free.DevicePath());
  for (sim::CSimCable* untouched : {&console, &held, &locked, &ignored}) {
    const sim::CableStats stats = untouched->Stats();
    EXPECT_EQ(stats.framesReceived + stats.repliesSent + stats.repliesUnanswered + stats.loaderFrames, 0)
        << untouched->DevicePath();
  }

  // Asked for by name, a taken port is refused with its state as the reason.
  CliResult identify = RunCliWith(places, rig.Args({"identify", "--port", "COM1"}));
  EXPECT_EQ(identify.exitCode, 3);
  EXPECT_NE(identify.LastErrLine().find("console"), std::string::npos) << identify.err;
  holder.Signal(SIGKILL);
  holder.Finish();
}

}  // namespace
}  // namespace tavix::testing
