// SPDX-License-Identifier: GPL-3.0-or-later
// The update history file: what a line holds, that appending keeps every earlier line,
// and that a line cut off by a crash costs only itself.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "session/update_history.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using testing::CTempDir;
using testing::ReadWholeFile;

UpdateHistoryEntry Entry(const std::string& port, const std::string& result) {
  UpdateHistoryEntry e;
  e.time = "2026-12-15T20:49:58Z";
  e.kind = 2;
  e.kindName = "Heron or Ibis";
  e.name = "--------";
  e.serial = "--------";
  e.port = port;
  e.path = "/dev/pts/7";
  e.from = "1.05";
  e.to = "1.10";
  e.mode = 3;
  e.result = result;
  e.seconds = 7.25;
  return e;
}

void ExpectSame(const UpdateHistoryEntry& a, const UpdateHistoryEntry& b) {
  EXPECT_EQ(UpdateHistoryLine(a), UpdateHistoryLine(b));
}

TEST(UpdateHistory, ALineReadsBackAsTheEntryItWasMadeOf) {
  UpdateHistoryEntry e = Entry("COM3", "ok");
  e.name = "tab\there \"quoted\" \x1b[31m";
  const std::string line = UpdateHistoryLine(e);
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one entry, one line";
  std::optional<UpdateHistoryEntry> back = ParseUpdateHistoryLine(line);
  ASSERT_TRUE(back.has_value()) << line;
  ExpectSame(*back, e);
  EXPECT_EQ(line.rfind("{\"time\":\"2026-12-15T20:49:58Z\",\"kind\":2,", 0), 0u) << line;

  // Bytes of a device name that are no UTF-8 do not make the line unwritable.
  e.name = std::string("\xff\xfe", 2);
  EXPECT_TRUE(ParseUpdateHistoryLine(UpdateHistoryLine(e)).has_value());
}

TEST(UpdateHistory, LinesThatAreNoWholeEntryAreRefused) {
  const std::string good = UpdateHistoryLine(Entry("COM3", "ok"));
  const std::string cases[] = {
      "", "{}", "[]", "null", "not json", good.substr(0, good.size() - 1),
      R"({"time":"t","kind":"2","kindName":"k","name":"n","serial":"s","port":"p","path":"","from":"1","to":"2","mode":3,"result":"ok","seconds":1})",
      R"({"time":"t","kind":2,"kindName":"k","name":"n","serial":"s","port":"p","path":"","from":"1","to":"2","mode":3,"result":"ok"})",
  };
  for (const std::string& line : cases) EXPECT_FALSE(ParseUpdateHistoryLine(line).has_value()) << line;

  // Numbers the program never writes into a whole-number field: a fraction, one beyond
  // the field (as a float its conversion was undefined), one beyond any integer.
  for (const char* number : {"2.5", "2e12", "-2e12", "99999999999", "-99999999999", "18446744073709551616"}) {
    for (const char* key : {"\"kind\":2,", "\"mode\":3,"}) {
      std::string line = good;
      const std::size_t at = line.find(key);
      ASSERT_NE(at, std::string::npos) << key;
      const std::size_t value = line.find(':', at) + 1;
      line.replace(value, line.find(',', value) - value, number);
      EXPECT_FALSE(ParseUpdateHistoryLine(line).has_value()) << line;
    }
  }
}

TEST(UpdateHistory, AppendsMakeTheFolderAndKeepEveryEarlierLine) {
  CTempDir dir;
  const std::string path = dir.File("state/tavix/history.jsonl");
  std::string error;
  ASSERT_TRUE(AppendUpdateHistory(path, Entry("COM3", "ok"), &error)) << error;
  ASSERT_TRUE(AppendUpdateHistory(path, Entry("COM4", "failed"), &error)) << error;
  const UpdateHistoryRead read = ReadUpdateHistory(path);
  EXPECT_TRUE(read.error.empty()) << read.error;
  EXPECT_EQ(read.skippedLines, 0);
  ASSERT_EQ(read.entries.size(), 2u);
  ExpectSame(read.entries[0], Entry("COM3", "ok"));
  ExpectSame(read.entries[1], Entry("COM4", "failed"));

  // A missing file is an empty history; a folder where the file should be is an error.
  EXPECT_TRUE(ReadUpdateHistory(dir.File("missing.jsonl")).entries.empty());
  EXPECT_TRUE(ReadUpdateHistory(dir.File("missing.jsonl")).error.empty());
  EXPECT_FALSE(AppendUpdateHistory(dir.File("state"), Entry("COM3", "ok"), &error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

// Points at which a crash or a power cut can cut the last line off: the lines before it
// stay, the piece is skipped, and the next update's line is whole again. A line that
// lost only its line end is still a whole entry.
TEST(UpdateHistory, ALineCutOffAnywhereCostsOnlyItself) {
  const std::string last = UpdateHistoryLine(Entry("COM5", "ok")) + "\n";
  const std::size_t lineEnd = last.size() - 1;
  for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{9}, last.size() / 2, lineEnd - 1, lineEnd}) {
    SCOPED_TRACE(cut);
    const bool whole = cut == lineEnd;
    CTempDir dir;
    const std::string path = dir.File("history.jsonl");
    std::string error;
    ASSERT_TRUE(AppendUpdateHistory(path, Entry("COM3", "ok"), &error)) << error;
    ASSERT_TRUE(AppendUpdateHistory(path, Entry("COM4", "failed"), &error)) << error;
    dir.Write("history.jsonl", ReadWholeFile(path) + last.substr(0, cut));

    UpdateHistoryRead read = ReadUpdateHistory(path);
    ASSERT_EQ(read.entries.size(), whole ? 3u : 2u);
    EXPECT_EQ(read.skippedLines, whole ? 0 : 1);
    ExpectSame(read.entries[1], Entry("COM4", "failed"));

    ASSERT_TRUE(AppendUpdateHistory(path, Entry("COM6", "ok"), &error)) << error;
    read = ReadUpdateHistory(path);
    ASSERT_EQ(read.entries.size(), whole ? 4u : 3u);
    EXPECT_EQ(read.skippedLines, whole ? 0 : 1);
    ExpectSame(read.entries.back(), Entry("COM6", "ok"));
  }
}

// A process killed while it writes: here one that has written part of its line when
// SIGKILL ends it, which is what an append cut short leaves behind.
TEST(UpdateHistory, AProcessKilledWhileItWritesLeavesTheEarlierLinesIntact) {
  CTempDir dir;
  const std::string path = dir.File("history.jsonl");
  std::string error;
  ASSERT_TRUE(AppendUpdateHistory(path, Entry("COM3", "ok"), &error)) << error;
  const std::string line = UpdateHistoryLine(Entry("COM4", "ok")) + "\n";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || ::write(fd, line.data(), line.size() / 2) < 0) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  const UpdateHistoryRead read = ReadUpdateHistory(path);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.skippedLines, 1);
  ExpectSame(read.entries[0], Entry("COM3", "ok"));
}

TEST(UpdateHistory, TheFileLivesInTheStateFolderOfTheUser) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string state = savedState ? savedState : "";
  const std::string home = savedHome ? savedHome : "";
  const struct {
    const char* state;  // null: unset
    const char* home;
    std::string path;
  } cases[] = {
      {"/srv/state", "/home/u", "/srv/state/tavix/history.jsonl"},
      {nullptr, "/home/u", "/home/u/.local/state/tavix/history.jsonl"},
      {"", "/home/u", "/home/u/.local/state/tavix/history.jsonl"},
      {"relative/state", "/home/u", "/home/u/.local/state/tavix/history.jsonl"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    c.state ? ::setenv("XDG_STATE_HOME", c.state, 1) : ::unsetenv("XDG_STATE_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(DefaultUpdateHistoryPath(), c.path);
  }
  savedState ? ::setenv("XDG_STATE_HOME", state.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
  savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace tavix
