// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include "core/program_settings.h"
#include "core/tavix_app.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// Takes settings from INI text to typed values and back, first through CSettingsFile alone and
// then through the application object. Reading runs Load and then ReadProgramSettings; writing
// runs WriteProgramSettings and then Save. Later tests change process-wide state: the file size
// limit, the shared application object and environment variables.
TEST(ProgramSettings, MissingFileGivesTheDefaults) {
  testing::CTempDir dir;
  CSettingsFile file(dir.File("none/TAVIX.INI"));
  // An absent file, here even in an absent folder, counts as a successful load.
  EXPECT_TRUE(file.Load());
  ProgramSettings s = ReadProgramSettings(file);
  EXPECT_EQ(s.lan, 1);
  EXPECT_EQ(s.usb, 1);
  EXPECT_EQ(s.serial, 1);
  EXPECT_EQ(s.languageOffset, 0);
}

TEST(ProgramSettings, ValuesReadLikeProfileIntegers) {
  CSettingsFile file;
  // Section and key names match in any letter case, and a value counts by its leading digits, so
  // 7x reads as 7.
  file.SetText("[searchpath]\nlan = 0\nUSB=7x\nSERIAL=abc\n[Settings]\nLANGUAGE=2000\n");
  ProgramSettings s = ReadProgramSettings(file);
  EXPECT_EQ(s.lan, 0);
  EXPECT_EQ(s.usb, 7);
  EXPECT_EQ(s.serial, 1) << "no digits: the default";
  EXPECT_EQ(s.languageOffset, 2000);
}

TEST(ProgramSettings, RoundTripKeepsOrderAndForeignLines) {
  testing::CTempDir dir;
  std::string path = dir.Write("TAVIX.INI", "; mine\n[SerialPorts]\nCOM3=/dev/pts/4\n\n[Other]\nx=1\n");
  CSettingsFile file(path);
  ASSERT_TRUE(file.Load());
  ProgramSettings s;
  s.lan = 0;
  s.usb = 0;
  s.serial = 1;
  s.languageOffset = 2000;
  WriteProgramSettings(file, s);
  ASSERT_TRUE(file.Save());

  std::string text = testing::ReadWholeFile(path);
  // Existing lines stay where they were; new sections go to the end, each after a blank line.
  EXPECT_EQ(text,
            "; mine\n[SerialPorts]\nCOM3=/dev/pts/4\n\n[Other]\nx=1\n\n"
            "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=1\n\n[Settings]\nLANGUAGE=2000\n");
  CSettingsFile again(path);
  ASSERT_TRUE(again.Load());
  ProgramSettings back = ReadProgramSettings(again);
  EXPECT_EQ(back.lan, 0);
  EXPECT_EQ(back.usb, 0);
  EXPECT_EQ(back.languageOffset, 2000);
}

TEST(ProgramSettings, FailedSaveIsReportedAndKeepsTheOldFile) {
  testing::CTempDir dir;
  const std::string old = "[Settings]\nLANGUAGE=2000\n";
  std::string path = dir.Write("TAVIX.INI", old);
  CSettingsFile file(path);
  ASSERT_TRUE(file.Load());
  // The 200 added characters push the text past the 64-byte limit set below; the old text has only
  // 25 bytes.
  file.SetString("Settings", "Comment", std::string(200, 'x'));

  // A file size limit makes the write fail the way a full disk does.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is ignored,
  // the write returns an error that Save can report.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  // Only the soft limit drops, because an unprivileged process could not raise a lowered hard
  // limit again.
  tiny.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tiny);
  std::string error;
  bool saved_ok = file.Save(&error);
  // Restored before the checks run, since the limit also applies to test output redirected to a
  // file.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_FALSE(saved_ok);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(testing::ReadWholeFile(path), old);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A folder that cannot be made is reported too.
  CSettingsFile below(path + "/TAVIX.INI");
  // The path names a regular file, so it cannot also serve as the folder.
  EXPECT_FALSE(below.Save(&error));
}

TEST(AppSettings, ReadAndWriteThroughTheApplication) {
  testing::CTempDir dir;
  CTavixApp& app = TheApp();
  app.ResetForTests();
  app.SetSettingsPath(dir.Write("TAVIX.INI", "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=0\n[SerialPorts]\nCOM7=/dev/pts/9\n"));
  ASSERT_TRUE(app.ReadSettings());
  EXPECT_EQ(app.lan + app.usb + app.serial, 0);
  EXPECT_EQ(app.SerialPorts()->DevicePath(6), "/dev/pts/9");
  app.serial = 1;
  app.SetLanguageOffset(2000);
  ASSERT_TRUE(app.WriteSettings());
  CSettingsFile file(app.SettingsPath());
  ASSERT_TRUE(file.Load());
  // The default of -1 is not a value written here, so a missing key fails the check.
  EXPECT_EQ(file.GetInt("SearchPath", "SERIAL", -1), 1);
  EXPECT_EQ(file.GetInt("Settings", "LANGUAGE", -1), 2000);
  EXPECT_EQ(file.GetString("SerialPorts", "COM7"), "/dev/pts/9");
  app.ResetForTests();
}

TEST(AppSettings, DefaultLocationFollowsXdg) {
  // Copied at once, because the pointer may go stale when the variable changes; the pointer itself
  // only tells unset from empty.
  const char* oldXdg = getenv("XDG_CONFIG_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  unsetenv("TAVIX_CONFIG");
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(DefaultSettingsPath(), "/tmp/cfg/tavix/TAVIX.INI");
  // TAVIX_CONFIG wins over XDG_CONFIG_HOME and names the file itself, not a folder.
  setenv("TAVIX_CONFIG", "/x/y.ini", 1);
  EXPECT_EQ(DefaultSettingsPath(), "/x/y.ini");
  unsetenv("TAVIX_CONFIG");
  if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tavix
