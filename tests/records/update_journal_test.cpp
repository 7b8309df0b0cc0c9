// SPDX-License-Identifier: GPL-3.0-or-later
// The update journal: what an entry holds, where a port's entry lives, and that a
// kill at any moment of a rewrite leaves a whole entry behind.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "session/update_journal.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using testing::CTempDir;

UpdateJournalEntry Entry(const std::string& port) {
  UpdateJournalEntry e;
  e.port = port;
  e.path = "/dev/pts/7";
  e.serial = "A1B2C3D4";
  e.kind = 2;
  e.mode = 4;
  e.from = "1.05";
  e.to = "1.10";
  return e;
}

TEST(UpdateJournal, EveryPhaseReadsBackAsWritten) {
  const UpdatePhase phases[] = {UpdatePhase::kRestartSent,      UpdatePhase::kBootLoaderHeld,
                                UpdatePhase::kStubStarted,      UpdatePhase::kRamLoaderRunning,
                                UpdatePhase::kBurning,          UpdatePhase::kEnded};
  std::set<std::string> names;
  for (const UpdatePhase phase : phases) {
    UpdateJournalEntry e = Entry("COM3");
    e.phase = phase;
    e.ramLoaderBaud = 115200;
    e.section = 2;
    e.started = "2026-12-31T20:00:00Z";
    e.changed = "2026-12-31T20:00:07Z";
    e.outcome = phase == UpdatePhase::kEnded ? "failed" : "";
    std::optional<UpdateJournalEntry> back = ParseUpdateJournalText(UpdateJournalText(e));
    ASSERT_TRUE(back.has_value()) << UpdateJournalText(e);
    EXPECT_EQ(*back, e);
    EXPECT_EQ(back->Interrupted(), phase != UpdatePhase::kEnded);
    names.insert(UpdatePhaseName(phase));
  }
  EXPECT_EQ(names.size(), std::size(phases)) << "each phase has a name of its own";
}

TEST(UpdateJournal, TextsThatAreNoWholeEntryAreRefused) {
  const std::string good = UpdateJournalText(Entry("COM3"));
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string cases[] = {
      "",
      "{}",
      "[]",
      good.substr(0, good.size() / 2),                      // cut off
      with("\"phase\": \"restart-sent\"", "\"phase\": \"resting\""),  // a phase nobody writes
      with("\"kind\": 2", "\"kind\": \"2\""),              // a number as text
      with("\"kind\": 2", "\"kind\": 2.5"),                // a fraction
      with("\"kind\": 2", "\"kind\": 99999999999"),        // beyond an int
      with("\"serial\": \"A1B2C3D4\",", ""),               // a field missing
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(ParseUpdateJournalText(text).has_value()) << text;
  }
}

TEST(UpdateJournal, EachPortHasAFileOfItsOwnInsideTheFolder) {
  CTempDir dir;
  const CUpdateJournal journal(dir.Path());
  const std::string ports[] = {"COM3", "USB", "IP:198.18.0.2", "/dev/ttyUSB0", "_dev_ttyUSB0", "../../etc/x", "%2F",
                               "/", "..", "."};
  std::set<std::string> files;
  for (const std::string& port : ports) {
    const std::string file = journal.FileOf(port);
    EXPECT_EQ(file.rfind(dir.Path() + "/", 0), 0u) << file;
    EXPECT_EQ(file.find('/', dir.Path().size() + 1), std::string::npos) << "no folder below: " << file;
    files.insert(file);
  }
  EXPECT_EQ(files.size(), std::size(ports)) << "no two ports share a file";

  for (const std::string& port : ports) {
    UpdateJournalEntry e = Entry(port);
    std::string error;
    ASSERT_TRUE(journal.Reach(e, UpdatePhase::kStubStarted, &error)) << error;
  }
  for (const std::string& port : ports) {
    std::string error;
    std::optional<UpdateJournalEntry> found = journal.Find(port, &error);
    ASSERT_TRUE(found.has_value()) << port << ": " << error;
    EXPECT_EQ(found->port, port);
    EXPECT_EQ(found->phase, UpdatePhase::kStubStarted);
  }
}

TEST(UpdateJournal, AnUpdateIsInterruptedUntilItsEndIsRecorded) {
  CTempDir dir;
  const std::string folder = dir.File("state/tavix/journal");
  const CUpdateJournal journal(folder);
  UpdateJournalEntry com = Entry("COM3");
  UpdateJournalEntry usb = Entry("USB");
  std::string error;
  ASSERT_TRUE(journal.Reach(com, UpdatePhase::kRestartSent, &error)) << error;
  ASSERT_TRUE(journal.Reach(usb, UpdatePhase::kRamLoaderRunning, &error)) << error;
  com.section = 1;
  ASSERT_TRUE(journal.Reach(com, UpdatePhase::kBurning, &error)) << error;
  EXPECT_FALSE(com.started.empty());
  EXPECT_FALSE(com.changed.empty());

  std::vector<UpdateJournalEntry> open = journal.Interrupted();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].port, "COM3");
  EXPECT_EQ(open[0].phase, UpdatePhase::kBurning);
  EXPECT_EQ(open[0].section, 1);
  EXPECT_EQ(open[1].port, "USB");

  ASSERT_TRUE(journal.End(com, "ok", &error)) << error;
  open = journal.Interrupted();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].port, "USB");
  std::optional<UpdateJournalEntry> ended = journal.Find("COM3", &error);
  ASSERT_TRUE(ended.has_value()) << error;
  EXPECT_EQ(ended->outcome, "ok");
  EXPECT_EQ(ended->section, -1);

  ASSERT_TRUE(journal.Forget("USB", &error)) << error;
  ASSERT_TRUE(journal.Forget("USB", &error)) << "forgetting nothing is no error";
  EXPECT_TRUE(journal.Interrupted().empty());
  EXPECT_FALSE(journal.Find("USB", &error).has_value());
  EXPECT_EQ(error, "") << "a port without an entry is no error";

  // It holds serial numbers: the folder and the file are the user's alone.
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(journal.FileOf("COM3").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(UpdateJournal, AnEntryThatCannotBeWrittenOrReadSaysWhy) {
  CTempDir dir;
  const std::string blocker = dir.Write("file", "not a folder");
  const CUpdateJournal journal(blocker + "/journal");
  UpdateJournalEntry e = Entry("COM3");
  std::string error;
  EXPECT_FALSE(journal.Reach(e, UpdatePhase::kRestartSent, &error));
  EXPECT_NE(error.find(blocker), std::string::npos) << error;

  const CUpdateJournal readable(dir.Path());
  dir.Write(readable.FileOf("COM4").substr(dir.Path().size() + 1), "{\"port\": \"COM4\"");
  EXPECT_FALSE(readable.Find("COM4", &error).has_value());
  EXPECT_NE(error.find("not a journal entry"), std::string::npos) << error;

  // A file renamed by hand does not speak for the port its name says.
  UpdateJournalEntry other = Entry("COM5");
  ASSERT_TRUE(readable.Reach(other, UpdatePhase::kBurning, &error)) << error;
  ASSERT_EQ(::rename(readable.FileOf("COM5").c_str(), readable.FileOf("COM6").c_str()), 0);
  EXPECT_FALSE(readable.Find("COM6", &error).has_value());
  EXPECT_TRUE(readable.Interrupted().empty());
}

TEST(UpdateJournal, WithoutAFolderNothingIsKeptAndNothingFails) {
  const CUpdateJournal journal("");
  UpdateJournalEntry e = Entry("COM3");
  std::string error;
  EXPECT_TRUE(journal.Reach(e, UpdatePhase::kBurning, &error));
  EXPECT_FALSE(journal.Find("COM3", &error).has_value());
  EXPECT_TRUE(journal.Interrupted().empty());
}

TEST(UpdateJournal, AKillDuringARewriteLeavesTheOldOrTheNewEntry) {
  CTempDir dir;
  const CUpdateJournal journal(dir.Path());
  UpdateJournalEntry first = Entry("COM3");
  std::string error;
  ASSERT_TRUE(journal.Reach(first, UpdatePhase::kRestartSent, &error)) << error;
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UpdateJournalEntry e = Entry("COM3");
      std::string ignored;
      for (int i = 0;; ++i) {
        e.section = i;
        journal.Reach(e, i % 2 ? UpdatePhase::kBurning : UpdatePhase::kRamLoaderRunning, &ignored);
      }
    }
    ::usleep(static_cast<useconds_t>(1000 + round * 700));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::optional<UpdateJournalEntry> found = journal.Find("COM3", &error);
    ASSERT_TRUE(found.has_value()) << "round " << round << ": " << error;
    EXPECT_TRUE(found->Interrupted());
  }
}

}  // namespace
}  // namespace tavix
