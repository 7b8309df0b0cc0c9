// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/paths.h"
#include "core/tavix_app.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// Checks how paths are built from the program directory and the command line, and which of them
// count as existing files. Both inputs are shared by the whole process, so the fixture sets them
// before each test and puts them back afterwards.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    SetProgramDirectory("/opt/tavix");
  }
  void TearDown() override {
    SetProgramDirectory("");
    TheApp().ResetForTests();
  }
};

TEST_F(PathsTest, ProgramFilePath) {
  // Backslashes become slashes, and a leading separator is not doubled.
  EXPECT_EQ(ProgramFilePath("\\res\\unknown.bmp"), "/opt/tavix/res/unknown.bmp");
  EXPECT_EQ(ProgramFilePath("/res/finch.bmp"), "/opt/tavix/res/finch.bmp");
  EXPECT_EQ(ProgramFilePath("OEM.BMP"), "/opt/tavix/OEM.BMP");
}

TEST_F(PathsTest, FirmwareFilePathTakesBsOptionOrBsBesideProgram) {
  EXPECT_EQ(FirmwareFilePath("LOADER.UPD", 1), "/opt/tavix/BS/LOADER.UPD");
  // With 0 as the second argument the file lies beside the program: the folder x/ is dropped, and
  // -BS= has no effect, as shown below.
  EXPECT_EQ(FirmwareFilePath("x/LOADER.UPD", 0), "/opt/tavix/LOADER.UPD");
  TheApp().SetCommandLine(CCommandLine("-UPD -BS=/srv/fw"));
  EXPECT_EQ(FirmwareFilePath("LOADER.UPD", 1), "/srv/fw/LOADER.UPD");
  EXPECT_EQ(FirmwareFilePath("LOADER.UPD", 0), "/opt/tavix/LOADER.UPD");
  // An option after -BS= becomes part of the folder.
  TheApp().SetCommandLine(CCommandLine("-BS=/fw -UPD"));
  EXPECT_EQ(FirmwareFilePath("LOADER.UPD", 1), "/fw -UPD/LOADER.UPD");
}

TEST_F(PathsTest, FileExistsOnlyForReadableFiles) {
  testing::CTempDir dir;
  std::string file = dir.Write("a.bin", "x");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.File("missing")));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_FALSE(IsWow64());
}

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgram) {
  SetProgramDirectory("");
  std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // Holds only while this test is built into a program called test_core.
  EXPECT_TRUE(FileExists(dir + "test_core"));
}

}  // namespace
}  // namespace tavix
