// SPDX-License-Identifier: GPL-3.0-or-later
// Settings backups: what a file holds, where it goes, which is the newest of a device,
// and that pruning keeps the newest of each device.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <set>

#include "session/settings_backup.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using testing::CTempDir;

// Builds the sample the tests vary. Serial, kind and time are parameters because they tell devices
// and their backups apart; the rest is fixed, and the refusal test searches the written text for
// some of these fixed values.
SettingsBackup Backup(const std::string& serial, int kind, const std::string& time) {
  SettingsBackup b;
  b.kind = kind;
  b.kindName = "Merlin";
  b.serial = serial;
  b.version = "2.07";
  b.port = "COM3";
  b.time = time;
  b.command = "update";
  // The bytes are written as the hex string "001002ff", which the refusal test looks for and
  // damages. Tests that change bytes or fields do so in this first part.
  b.parts.push_back({"area:0x3E00", {0x00, 0x10, 0x02, 0xFF}, {{"user", "service"}, {"phone", "+49 30 1234"}}});
  // A part with neither bytes nor fields must survive the round trip too, not be dropped.
  b.parts.push_back({"bus", {}, {}});
  return b;
}

// Names starting with a dot are left out, which covers "." and "..". A folder that cannot be
// opened gives an empty list, and the order is whatever readdir returns.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* item = ::readdir(dir)) {
      if (item->d_name[0] != '.') names.emplace_back(item->d_name);
    }
    ::closedir(dir);
  }
  return names;
}

TEST(SettingsBackup, ABackupReadsBackByteForByte) {
  SettingsBackup b = Backup("A1B2C3D4", 4, "2026-12-31T21:50:07.123Z");
  b.parts[0].bytes.push_back(0x10);  // a DLE among the bytes stays one byte
  // A lone 0xFF never occurs in UTF-8. It is added last, so the expected value below can reach it
  // with fields.back().
  b.parts[0].fields.emplace_back("name", std::string("\xff", 1));
  std::optional<SettingsBackup> back = ParseSettingsBackupText(SettingsBackupText(b));
  ASSERT_TRUE(back.has_value()) << SettingsBackupText(b);
  // Compares against a copy of the parts in which only that field differs: the text holds U+FFFD,
  // the bytes EF BF BD, in its place. Raw part bytes are hex and come back unchanged.
  EXPECT_EQ(back->parts, [&] {
    std::vector<BackupPart> expected = b.parts;
    expected[0].fields.back().second = "\xEF\xBF\xBD";  // a field that is no UTF-8 shown replaced
    return expected;
  }());
  EXPECT_EQ(back->serial, b.serial);
  EXPECT_EQ(back->time, b.time);
}

TEST(SettingsBackup, TextsThatAreNoBackupOfThisProgramAreRefused) {
  const std::string good = SettingsBackupText(Backup("A1", 4, "2026-12-31T21:50:07.123Z"));
  // Makes one edit to a good text, so a refusal can only come from that edit. If the searched
  // piece is absent, the expectation reports it and replace then throws out_of_range, so a case
  // cannot pass with an unedited text.
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string cases[] = {
      "",
      "{}",
      good.substr(0, good.size() - 3),
      with("tavix-settings-backup", "something-else"),
      with("\"formatVersion\": 1", "\"formatVersion\": 2"),
      with("\"001002ff\"", "\"00100\""),  // half a byte
      with("\"001002ff\"", "\"zz\""),
      with("\"user\": \"service\"", "\"user\": 5"),
      with("\"kind\": 4", "\"kind\": \"4\""),
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseSettingsBackupText(text).has_value()) << text;
}

TEST(SettingsBackup, EachBackupIsANewFileTheUserAloneMayRead) {
  CTempDir dir;
  // None of these folders exists yet; Write has to create the whole chain.
  const std::string folder = dir.File("state/tavix/backups");
  const CBackupStore store(folder);
  // Put into a file name unchanged, this serial would lead out of the backup folder.
  SettingsBackup first = Backup("../../x", 4, "2026-12-31T21:50:07.123Z");
  SettingsBackup second = first;  // the same device in the same millisecond
  std::string a, b, error;
  ASSERT_TRUE(store.Write(first, &a, &error)) << error;
  ASSERT_TRUE(store.Write(second, &b, &error)) << error;
  EXPECT_NE(a, b);
  for (const std::string& path : {a, b}) {
    EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
    // The search starts just behind the folder's own slash, so any slash found would mean a
    // further folder level.
    EXPECT_EQ(path.find('/', folder.size() + 1), std::string::npos) << "a serial number names no folder: " << path;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::optional<SettingsBackup> read = store.Read(path, &error);
    ASSERT_TRUE(read.has_value()) << error;
    // Both files must equal the first backup, so the clash of names may not be solved by altering
    // the stored time or serial.
    EXPECT_EQ(*read, first);
  }
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  SettingsBackup stamped = Backup("A1", 4, "");
  ASSERT_TRUE(store.Write(stamped, &a, &error)) << error;
  // Compares the length alone, 24 characters down to the millisecond and the Z; the digits
  // themselves go unchecked.
  EXPECT_EQ(stamped.time.size(), std::string("2026-12-31T21:50:07.123Z").size()) << stamped.time;
}

TEST(SettingsBackup, TheNewestOfADeviceIsFoundAndPruningKeepsTheNewestOfEach) {
  CTempDir dir;
  const CBackupStore store(dir.Path());
  std::string path, error;
  // Deliberately out of order: 09:00 is written second, so listing by order of writing would not
  // put it first.
  const std::string times[] = {"2026-12-31T10:00:00.000Z", "2026-12-31T09:00:00.000Z", "2026-12-31T11:00:00.000Z"};
  for (const std::string& time : times) {
    SettingsBackup mine = Backup("A1", 4, time);
    ASSERT_TRUE(store.Write(mine, &path, &error)) << error;
    SettingsBackup other = Backup("B2", 4, time);
    ASSERT_TRUE(store.Write(other, &path, &error)) << error;
  }
  // Same serial but another kind, which counts as a device of its own for NewestOf and Prune.
  SettingsBackup otherKind = Backup("A1", 3, "2026-12-31T12:00:00.000Z");
  ASSERT_TRUE(store.Write(otherKind, &path, &error)) << error;
  dir.Write("stray.json", "{\"not\": \"a backup\"}");

  std::optional<BackupFile> newest = store.NewestOf("A1", 4);
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->time, "2026-12-31T11:00:00.000Z");
  EXPECT_EQ(store.NewestOf("A1", 3)->time, "2026-12-31T12:00:00.000Z");
  EXPECT_FALSE(store.NewestOf("C3", 4).has_value());
  // Without a kind the list spans both: three backups of kind 4 and one of kind 3.
  ASSERT_EQ(store.List(std::string("A1")).size(), 4u);
  EXPECT_EQ(store.List(std::string("A1")).front().time, "2026-12-31T09:00:00.000Z") << "oldest first";

  // Seven backups exist: three of A1 kind 4, three of B2 kind 4 and one of A1 kind 3. Keeping one
  // of each removes 2 + 2 + 0 = 4 and leaves three.
  EXPECT_EQ(store.Prune(1, &error), 4) << error;
  const std::vector<BackupFile> left = store.List();
  ASSERT_EQ(left.size(), 3u);
  std::set<std::string> kept;
  for (const BackupFile& file : left) kept.insert(file.serial + "/" + std::to_string(file.kind) + "/" + file.time);
  EXPECT_EQ(kept, (std::set<std::string>{"A1/4/2026-12-31T11:00:00.000Z", "B2/4/2026-12-31T11:00:00.000Z",
                                         "A1/3/2026-12-31T12:00:00.000Z"}));
  EXPECT_EQ(store.Prune(1, &error), 0);
  EXPECT_EQ(FilesIn(dir.Path()).size(), 4u) << "the stray file is not the store's to remove";
}

TEST(SettingsBackup, ABackupThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  CTempDir dir;
  // A regular file in the middle of the path makes creating the folder below it fail, whatever the
  // user's rights.
  const std::string blocker = dir.Write("file", "not a folder");
  SettingsBackup b = Backup("A1", 4, "");
  std::string path, error;
  EXPECT_FALSE(CBackupStore(blocker + "/backups").Write(b, &path, &error));
  EXPECT_NE(error.find(blocker), std::string::npos) << error;
  EXPECT_FALSE(CBackupStore("").Write(b, &path, &error));
  EXPECT_NE(error.find("XDG_STATE_HOME"), std::string::npos) << error;

  // Killed while writing, again and again: every file in the folder is a whole backup.
  const CBackupStore store(dir.File("backups"));
  SettingsBackup big = Backup("A1", 4, "");
  // 64 KiB become 131072 hex digits, which lengthens each write and makes it likelier that a kill
  // lands inside one.
  big.parts[0].bytes.assign(64 * 1024, 0x5A);
  // One whole backup before the kills: a slow build's child may be killed before its
  // first write ends, and the folder must still be read.
  SettingsBackup first = big;
  ASSERT_TRUE(store.Write(first, &path, &error)) << error;
  // The delay grows from 2.0 ms to 10.1 ms over the rounds, so the kills fall at different points
  // of the child's writing.
  for (int round = 0; round < 10; ++round) {
    const pid_t child = ::fork();
    // Must come before the kill: with a failed fork's -1, kill would signal every process the user
    // may signal.
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the rest of the test; only
      // SIGKILL ends it.
      for (;;) {
        // A fresh copy each turn, so nothing Write sets in its argument carries over to the next
        // backup.
        SettingsBackup copy = big;
        std::string ignored, unused;
        store.Write(copy, &unused, &ignored);
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + round * 900));
    ::kill(child, SIGKILL);
    // Waiting reaps the child and makes sure it has stopped writing before the next round or the
    // listing below.
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  const std::vector<std::string> names = FilesIn(dir.File("backups"));
  std::size_t whole = 0;
  for (const std::string& name : names) {
    if (name.find(".tmp.") != std::string::npos) continue;  // never read as a backup
    ASSERT_TRUE(store.Read(dir.File("backups/" + name), &error).has_value()) << name << ": " << error;
    ++whole;
  }
  // List must report exactly the whole files, neither counting leftover temporary ones nor missing
  // a finished one.
  EXPECT_EQ(store.List().size(), whole);
}

}  // namespace
}  // namespace tavix
