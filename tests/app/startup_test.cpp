// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.h"
#include "core/command_line.h"
#include "core/oem_logo.h"
#include "core/paths.h"
#include "core/settings_file.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "session/named_paths.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// Runs the program's start and exit against a temporary directory that takes the place of the
// program's folder, while message boxes go to a recorder that also supplies queued answers. Tests
// put files there or set environment variables, call InitInstance, RunProgram or CheckNamedPaths,
// and then compare the state of TheApp() with the messages shown. That state is process-wide: the
// fixture resets the app around each test, but a test that sets an environment variable or the
// firmware folder must clear it itself.
class RunningPortix : public IPortixProbe {
 public:
  bool PortixIsRunning() override { return true; }
  std::optional<std::string> DefaultsValue() override { return std::nullopt; }
  std::optional<std::string> PortName() override { return std::nullopt; }
};

class StartupTest : public ::testing::Test {
 protected:
  // The settings path is saved before it is redirected because ResetForTests leaves it alone: a
  // test below resets midway and still finds its TAVIX.INI.
  void SetUp() override {
    TheApp().ResetForTests();
    savedPath_ = TheApp().SettingsPath();
    TheApp().SetSettingsPath(dir.File("TAVIX.INI"));
    TheApp().SetMessageSink(&messages);
    SetProgramDirectory(dir.Path());
  }
  // Runs before the members are destroyed, so the app is reset while messages, whose address it
  // was given, still exists.
  void TearDown() override {
    SetProgramDirectory("");
    TheApp().SetSettingsPath(savedPath_);
    TheApp().ResetForTests();
  }
  testing::CTempDir dir;
  testing::CMessageRecorder messages;
  std::string savedPath_;
};

TEST_F(StartupTest, WithoutASettingsFileItStartsGermanWithEveryTransportAndWritesThemAtExit) {
  COemLogo logo;
  EXPECT_TRUE(InitInstance(logo));
  EXPECT_EQ(TheApp().LanguageOffset(), kLanguageGerman);
  EXPECT_EQ(TheApp().lan + TheApp().usb + TheApp().serial, 3);
  EXPECT_TRUE(messages.Shown().empty()) << "no OEM.BMP, no Portix: nothing to say";
  EXPECT_FALSE(logo.IsLoaded());
  EXPECT_TRUE(ExitInstance());
  std::string text = testing::ReadWholeFile(dir.File("TAVIX.INI"));
  // The offsets serve two checks: each entry is present, and the entries stand in the order LAN,
  // USB, SERIAL, LANGUAGE.
  std::size_t lan = text.find("LAN=1"), usb = text.find("USB=1"), serial = text.find("SERIAL=1"),
              language = text.find("LANGUAGE=0");
  ASSERT_NE(lan, std::string::npos) << text;
  ASSERT_NE(usb, std::string::npos) << text;
  ASSERT_NE(serial, std::string::npos) << text;
  // Must precede the comparisons: npos is the largest size_t, so a missing LANGUAGE would pass as
  // coming after SERIAL.
  ASSERT_NE(language, std::string::npos) << text;
  EXPECT_LT(lan, usb);
  EXPECT_LT(usb, serial);
  EXPECT_LT(serial, language);
}

TEST_F(StartupTest, SettingsAreReadAndTheLogoSpeaksGermanBeforeThem) {
  dir.Write("TAVIX.INI", "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=1\n[Settings]\nLANGUAGE=2000\n");
  dir.Write("OEM.BMP", "GIF89a, not a bitmap at all");
  COemLogo logo;
  EXPECT_TRUE(InitInstance(logo));
  EXPECT_EQ(TheApp().LanguageOffset(), kLanguageEnglish);
  EXPECT_EQ(TheApp().lan, 0);
  EXPECT_EQ(TheApp().usb, 0);
  EXPECT_EQ(TheApp().serial, 1);
  // The bad logo costs one message but does not stop the start. Its German text, although the file
  // selects English, shows that the logo is loaded before the settings are applied.
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Datei ist keine BMP-Datei");
  EXPECT_FALSE(logo.IsLoaded());

  // What the user changes is what the next start finds.
  TheApp().lan = 1;
  TheApp().SetLanguageOffset(kLanguageGerman);
  EXPECT_TRUE(ExitInstance());
  // Drops the values held in memory, so the LAN=1 and German found below can only come from the
  // file ExitInstance wrote. The message sink has to be set again after it.
  TheApp().ResetForTests();
  TheApp().SetMessageSink(&messages);
  COemLogo again;
  InitInstance(again);
  EXPECT_EQ(TheApp().lan, 1);
  EXPECT_EQ(TheApp().LanguageOffset(), kLanguageGerman);
}

// The program's own run, as main starts it: a settings file the environment names is
// read early to check it, yet the logo still speaks German and the window gets the
// settings' language.
TEST_F(StartupTest, TheLogoSpeaksGermanAlsoWhenTheEnvironmentNamesTheSettings) {
  const std::string english = dir.Write("english.ini", "[Settings]\nLANGUAGE=2000\n");
  dir.Write("OEM.BMP", "GIF89a, not a bitmap at all");
  setenv(kSettingsFileVariable, english.c_str(), 1);
  // Stays -1 if RunProgram never calls the window function, which then fails the language check.
  int languageInWindow = -1;
  const int exitCode = RunProgram([&languageInWindow](COemLogo& logo) {
    EXPECT_FALSE(logo.IsLoaded());
    languageInWindow = TheApp().LanguageOffset();
  });
  // Cleared before the checks, because a failing ASSERT leaves the test at once and the variable
  // would reach later tests.
  unsetenv(kSettingsFileVariable);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(languageInWindow, kLanguageEnglish);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Datei ist keine BMP-Datei");
}

TEST_F(StartupTest, ARunningPortixIsAskedAboutInTheLanguageOfTheSettings) {
  dir.Write("TAVIX.INI", "[Settings]\nLANGUAGE=2000\n");
  struct Case {
    const char* commandLine;
    MsgResult answer;
    // Yes means leave, so InitInstance returns false; No lets the start go on. With -PORTIX on the
    // command line the question is still asked.
    bool goesOn;
  } cases[] = {{"", MsgResult::kYes, false}, {"", MsgResult::kNo, true}, {"-PORTIX", MsgResult::kYes, false}};
  for (const Case& c : cases) {
    TheApp().SetCommandLine(CCommandLine(c.commandLine));
    TheApp().SetPortixProbe(std::make_unique<RunningPortix>());
    // Queued before InitInstance, which asks the question and needs the answer during the call.
    messages.QueueAnswer(c.answer);
    // The recorder keeps the messages of earlier cases, so each case counts from here.
    std::size_t before = messages.Shown().size();
    COemLogo logo;
    EXPECT_EQ(InitInstance(logo), c.goesOn) << c.commandLine;
    ASSERT_EQ(messages.Shown().size(), before + 1) << c.commandLine;
    const MessageBoxRequest& question = messages.Shown().back();
    EXPECT_EQ(question.text,
              "Portix is running.\nExit PORTIX if you want to start this software.\nDo you want to exit TAVIX now ?");
    EXPECT_EQ(question.buttons, MsgButtons::kYesNo);
    EXPECT_EQ(question.icon, MsgIcon::kQuestion);
  }
}

TEST_F(StartupTest, TheEnvironmentCanNameTheFirmwareFolder) {
  const std::string standard = FirmwareDirectory();
  struct Case {
    const char* value;  // nullptr: not set
    std::string folder;
  } cases[] = {{nullptr, standard}, {"", standard}, {"/srv/tavix/BS", "/srv/tavix/BS/"}};
  // The folder in the last case is never created, yet InitInstance succeeds: it takes the name
  // over, adding the closing slash, without requiring that the folder exists.
  for (const Case& c : cases) {
    SetFirmwareDirectory("");
    if (c.value) {
      setenv(kFirmwareDirVariable, c.value, 1);
    } else {
      unsetenv(kFirmwareDirVariable);
    }
    COemLogo logo;
    EXPECT_TRUE(InitInstance(logo));
    EXPECT_EQ(FirmwareDirectory(), c.folder) << (c.value ? c.value : "(not set)");
  }
  unsetenv(kFirmwareDirVariable);
  SetFirmwareDirectory("");
}

// A settings file or firmware folder the environment names but the program cannot use
// is shown, and the program ends before it reads or writes the settings, instead of
// running with the defaults and writing them over the file at exit.
TEST_F(StartupTest, WhatTheEnvironmentNamesMustBeUsable) {
  const std::string english = dir.Write("english.ini", "[Settings]\nLANGUAGE=2000\n");
  const std::string empty = dir.Write("empty.ini", "");
  const std::string missing = dir.File("missing");
  struct Case {
    const char* config;    // nullptr: not set
    const char* firmware;  // nullptr: not set
    bool goesOn;
    // The language shows the order of the checks: an unusable settings file is reported in German,
    // while a bad firmware folder is reported in English because english.ini has been read by
    // then.
    std::string message;
  } cases[] = {
      {nullptr, nullptr, true, ""},
      {english.c_str(), dir.Path().c_str(), true, ""},
      {empty.c_str(), nullptr, true, ""},
      {missing.c_str(), nullptr, false,
       "die Einstellungsdatei " + missing + " aus TAVIX_CONFIG lässt sich nicht lesen: No such file or directory"},
      {dir.Path().c_str(), nullptr, false,
       "die Einstellungsdatei " + dir.Path() + " aus TAVIX_CONFIG lässt sich nicht lesen: Is a directory"},
      {english.c_str(), missing.c_str(), false,
       "the firmware folder " + missing + " named by TAVIX_FIRMWARE_DIR cannot be used: No such file or directory"},
      {english.c_str(), english.c_str(), false,
       "the firmware folder " + english + " named by TAVIX_FIRMWARE_DIR cannot be used: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config ? c.config : "(not set)") + ", " + (c.firmware ? c.firmware : "(not set)"));
    // Without this, the English from the second row could carry over into the rows that expect
    // German texts.
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&messages);
    const std::size_t before = messages.Shown().size();
    // Both variables are set or unset in every row, since a value from setenv outlasts the row
    // that set it.
    for (const auto& [name, value] : {std::pair{kSettingsFileVariable, c.config}, {kFirmwareDirVariable, c.firmware}}) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(CheckNamedPaths(), c.goesOn);
    if (c.message.empty()) {
      EXPECT_EQ(messages.Shown().size(), before);
    } else {
      ASSERT_EQ(messages.Shown().size(), before + 1);
      EXPECT_EQ(messages.Shown().back().text, c.message);
      EXPECT_EQ(messages.Shown().back().icon, MsgIcon::kError);
    }
  }
  unsetenv(kSettingsFileVariable);
  unsetenv(kFirmwareDirVariable);
  EXPECT_FALSE(FileExists(missing)) << "nothing was written";
}

TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenIsReported) {
  // /proc/version is a regular file on Linux, so no file can be created beneath it, even by root.
  TheApp().SetSettingsPath("/proc/version/TAVIX.INI");
  EXPECT_FALSE(ExitInstance());
}

}  // namespace
}  // namespace tavix
