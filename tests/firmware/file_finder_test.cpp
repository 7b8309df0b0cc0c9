// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firmware/file_finder.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix {
namespace {

struct SMainCase {
  const char* what;
  std::vector<std::string> files;
  int kind;
  std::string expectedName;  // relative to the folder; empty: no match at all
  // Digits are read as hexadecimal places, so MPIV112 gives 0x112; a letter after the first of the
  // three counts as zero, so mpiv1a2 gives 0x102.
  std::uint32_t expectedVersion;
};

TEST(FindFirmwareFile, MainImageIsTheNewestByTheLastThreeCharacters) {
  // The first of the last three characters must be a digit for a name to count: MPIV1A ends in V1A
  // and is passed over. When files of the kind exist but none is above 0.00, the result is the
  // start name mpiv000 without an extension, not an empty string.
  const SMainCase cases[] = {
      {"newest of three, a name without a digit third from the end is never chosen",
       {"MPIV108.UP2", "MPIV112.UP2", "MPIV1A.UP2"}, 2, "MPIV112.UP2", 0x112},
      {"only 0.00: nothing beats the start name", {"MPIV000.UP2"}, 2, "mpiv000", 0},
      {"lower-case names", {"mpiv171.upl", "mpiv172.upl"}, 5, "mpiv172.upl", 0x172},
      {"letters where the version belongs", {"mpivabc.upl"}, 5, "mpiv000", 0},
      {"kind 1", {"MPIV205.UPD"}, 1, "MPIV205.UPD", 0x205},
      {"letter case of names does not matter", {"mpiv110.up2", "MPIV111.Up2"}, 2, "MPIV111.Up2", 0x111},
      {"other kinds' files are not looked at", {"MPIV200.UPM", "MPIV105.UP2", "MPIV300.UP5"}, 2, "MPIV105.UP2", 0x105},
      {"kind 7 has its own extension", {"MPIV200.UP2", "MPIV103.UP5"}, 7, "MPIV103.UP5", 0x103},
      {"a longer extension is another file", {"MPIV105.UP2.bak"}, 2, "", 0},
      {"no file", {}, 8, "", 0},
      {"equal versions keep the first in name order", {"MPIVX112.UP2", "MPIV112.UP2"}, 2, "MPIV112.UP2", 0x112},
      {"letters compare without case, digits give the version", {"MPIV1A1.UP2", "mpiv1a2.up2"}, 2, "mpiv1a2.up2",
       0x102},
      {"a version with a letter in the middle still beats 0.00", {"MPIV0X5.UP3", "MPIV0X5.UP2"}, 2, "MPIV0X5.UP2", 5},
  };
  for (const SMainCase& c : cases) {
    testing::CFirmwareFolder folder;
    for (const std::string& name : c.files) folder.WriteText(name, "x");
    std::uint32_t version = 0;
    std::string found = FindFirmwareFile(folder.Dir(), c.kind, 0, &version);
    // File("") would be the folder itself, so a case without a match compares with an empty
    // string.
    EXPECT_EQ(found, c.expectedName.empty() ? "" : folder.File(c.expectedName)) << c.what;
    EXPECT_EQ(version, c.expectedVersion) << c.what;
  }
}

TEST(FindFirmwareFile, FoldersAreNotFirmware) {
  testing::CFirmwareFolder folder;
  // As a file this would win with 3.00 over 1.05.
  std::filesystem::create_directory(folder.File("MPIV300.UP2"));
  folder.WriteText("MPIV105.UP2", "x");
  std::uint32_t version = 0;
  EXPECT_EQ(FindFirmwareFile(folder.Dir(), 2, 0, &version), folder.File("MPIV105.UP2"));
  EXPECT_EQ(version, 0x105u);
}

TEST(FindFirmwareFile, LoadersAndHistoriesAreFoundByNameInTheirDiskCase) {
  testing::CFirmwareFolder folder;
  for (const char* name : {"RUVIZI.UP2", "newload.up2", "ruvizi.upt", "VERSHERON.TXT", "verswren.txt", "Versmpi.txt"}) {
    folder.WriteText(name, "x");
  }
  folder.WriteText("../Version.txt", "x");
  struct SCase {
    int kind;
    int index;
    std::string expected;  // relative to the folder
  };
  // Kind 7 shares the loaders of kind 2 but has its own history. Kind 4 finds nothing for index 2
  // because no newload.upt was written, and kinds or indexes out of range give an empty result.
  const SCase cases[] = {
      {2, 1, "RUVIZI.UP2"}, {2, 2, "newload.up2"}, {7, 1, "RUVIZI.UP2"},    {7, 2, "newload.up2"},
      {4, 1, "ruvizi.upt"}, {4, 2, ""},            {3, 1, ""},              {2, 3, "VERSHERON.TXT"},
      {7, 3, "verswren.txt"}, {1, 3, "Versmpi.txt"}, {1, 1, ""},            {1, 2, ""},
      {8, 3, ""},           {0, 0, ""},            {0, 3, "../Version.txt"}, {9, 0, ""},
      {-1, 0, ""},          {2, 4, ""},
  };
  for (const SCase& c : cases) {
    std::uint32_t version = 0x77;
    std::string found = FindFirmwareFile(folder.Dir(), c.kind, c.index, &version);
    EXPECT_EQ(found, c.expected.empty() ? "" : folder.File(c.expected)) << "kind " << c.kind << " index " << c.index;
    EXPECT_EQ(version, 0x77u) << "only a main image sets the version";
  }
}

TEST(FindFirmwareFile, AMissingFolderFindsNothing) {
  std::uint32_t version = 0;
  EXPECT_EQ(FindFirmwareFile("/nonexistent/tavix/BS/", 2, 0, &version), "");
  EXPECT_EQ(FindFirmwareFile("/nonexistent/tavix/BS/", 2, 1, &version), "");
}

}  // namespace
}  // namespace tavix
