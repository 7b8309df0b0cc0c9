// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "core/paths.h"
#include "firmware/firmware_folder.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

class FirmwareFolderTest : public ::testing::Test {
 protected:
  // Both settings outlive a test, so they are cleared here to keep one test's folders out of the
  // next.
  void TearDown() override {
    SetProgramDirectory("");
    SetFirmwareDirectory("");
  }
  std::string MakeDir(const std::string& relative) {
    std::string path = temp_.Path() + "/" + relative;
    std::filesystem::create_directories(path);
    return path;
  }
  testing::CTempDir temp_;
};

TEST_F(FirmwareFolderTest, BsBesideTheProgramComesFirst) {
  SetProgramDirectory(MakeDir("usr/bin"));
  MakeDir("usr/bin/BS");
  MakeDir("usr/share/tavix/BS");
  EXPECT_EQ(FirmwareDirectory(), temp_.Path() + "/usr/bin/BS/");
}

TEST_F(FirmwareFolderTest, AnInstalledProgramUsesThePackagedDataFolder) {
  SetProgramDirectory(MakeDir("usr/bin"));
  MakeDir("usr/share/tavix/BS");
  EXPECT_EQ(FirmwareDirectory(), temp_.Path() + "/usr/share/tavix/BS/");
}

TEST_F(FirmwareFolderTest, WithoutAnyFolderItIsBsBesideTheProgram) {
  SetProgramDirectory(MakeDir("opt/tavix"));
  MakeDir("opt/share/tavix/BS");  // not an installed layout: the program is not in bin/
  EXPECT_EQ(FirmwareDirectory(), temp_.Path() + "/opt/tavix/BS/");
  SetProgramDirectory(MakeDir("usr/bin"));
  EXPECT_EQ(FirmwareDirectory(), temp_.Path() + "/usr/bin/BS/");
}

TEST_F(FirmwareFolderTest, AGivenFolderWinsUntilItIsCleared) {
  SetProgramDirectory(MakeDir("usr/bin"));
  MakeDir("usr/bin/BS");
  SetFirmwareDirectory("/srv/firmware");
  EXPECT_EQ(FirmwareDirectory(), "/srv/firmware/");
  // A slash already given is not doubled.
  SetFirmwareDirectory("/srv/firmware/");
  EXPECT_EQ(FirmwareDirectory(), "/srv/firmware/");
  SetFirmwareDirectory("");
  EXPECT_EQ(FirmwareDirectory(), temp_.Path() + "/usr/bin/BS/");
}

}  // namespace
}  // namespace tavix
