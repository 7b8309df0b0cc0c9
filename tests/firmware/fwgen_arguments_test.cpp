// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/fwgen/fwgen.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

TEST(FwgenArguments, OptionsAndTheirMistakes) {
  struct SCase {
    std::vector<std::string> args;
    bool ok;
  };
  // In --kind=5=205 the first equals sign ends the option's name and the second parts kind from
  // version. A version needs three decimal digits, with or without a point after the first, so 1.1
  // and 1.a2 fail; 21.12 fails for lack of an equals sign.
  const SCase cases[] = {
      {{"--out", "/tmp/x"}, true},
      {{"--out=/tmp/x", "--kind", "2=1.12", "--kind=5=205", "--masked", "--crlf"}, true},
      {{"--out", "/tmp/x", "--history-from", "1.05", "--boot-id", "deadBEEF"}, true},
      {{}, false},
      {{"--out"}, false},
      {{"--out", "/tmp/x", "--kind", "9=1.00"}, false},
      {{"--out", "/tmp/x", "--kind", "2=1.1"}, false},
      {{"--out", "/tmp/x", "--kind", "2=1.a2"}, false},
      {{"--out", "/tmp/x", "--kind", "21.12"}, false},
      {{"--out", "/tmp/x", "--boot-id", "1234"}, false},
      {{"--out", "/tmp/x", "--boot-id", "1234567G"}, false},
      {{"--out", "/tmp/x", "--history-from"}, false},
      {{"--out", "/tmp/x", "--whatever"}, false},
  };
  for (const SCase& c : cases) {
    fwgen::SFolderOptions options;
    bool help = false;
    std::string error;
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(fwgen::ParseArguments(c.args, &options, &help, &error), c.ok) << joined << error;
    EXPECT_EQ(error.empty(), c.ok) << joined;
  }
}

TEST(FwgenArguments, MistakesAreNamed) {
  const std::string kindError = "--kind needs K=VERSION with K 0 to 8 and VERSION like 1.12 or 112";
  struct SCase {
    std::vector<std::string> args;
    std::string error;
  };
  // For --out and --kind an absent value gets the same message as an empty or malformed one. The
  // switch --masked takes no value, so --masked=1 counts as an unknown argument.
  const SCase cases[] = {
      {{}, "--out DIR is required"},
      {{"--masked"}, "--out DIR is required"},
      {{"--out"}, "--out needs a folder"},
      {{"--out="}, "--out needs a folder"},
      {{"--out", "/x", "--kind", "9=1.00"}, kindError},
      {{"--out", "/x", "--kind=2=1.1"}, kindError},
      {{"--out", "/x", "--kind"}, kindError},
      {{"--out", "/x", "--history-from", "1.0"}, "--history-from needs a version like 1.00 or 100"},
      {{"--out", "/x", "--boot-id", "1234"}, "--boot-id needs 8 hexadecimal digits"},
      {{"--out", "/x", "--whatever"}, "unknown argument: --whatever"},
      {{"--out", "/x", "--masked=1"}, "unknown argument: --masked=1"},
      {{"--out", "/x", "stray"}, "unknown argument: stray"},
  };
  for (const SCase& c : cases) {
    fwgen::SFolderOptions options;
    bool help = false;
    std::string error;
    EXPECT_FALSE(fwgen::ParseArguments(c.args, &options, &help, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(FwgenArguments, ValuesArriveInTheOptions) {
  fwgen::SFolderOptions options;
  bool help = false;
  std::string error;
  ASSERT_TRUE(fwgen::ParseArguments({"--out", "/o", "--kind", "2=1.12", "--kind", "0=114", "--history-from=1.05",
                                     "--boot-id", "deadBEEF", "--masked"},
                                    &options, &help, &error));
  EXPECT_EQ(options.outDir, "/o");
  // Each --kind adds an entry, in the order given; 1.12 and 114 become 0x112 and 0x114, one
  // hexadecimal digit per decimal one.
  ASSERT_EQ(options.kinds.size(), 2u);
  EXPECT_EQ(options.kinds[0].kind, 2);
  EXPECT_EQ(options.kinds[0].version, 0x112u);
  EXPECT_EQ(options.kinds[1].kind, 0);
  EXPECT_EQ(options.kinds[1].version, 0x114u);
  EXPECT_EQ(options.historyFrom, 0x105u);
  EXPECT_EQ(options.bootIdentity, (fwgen::BootIdentity{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_TRUE(options.masked);
  EXPECT_FALSE(help);
  // The options still hold the folder from the first parse, so this shows only that --help is
  // accepted and turns the flag on.
  ASSERT_TRUE(fwgen::ParseArguments({"--help"}, &options, &help, &error));
  EXPECT_TRUE(help);
}

TEST(FwgenFolder, WritesEveryKindsFilesAndRefusesBadVersions) {
  testing::CTempDir temp;
  fwgen::SFolderOptions options;
  options.outDir = temp.Path() + "/BS";
  options.kinds = {{0, 0x114}, {2, 0x112}, {6, 0x205}, {8, 0x300}};
  std::string error;
  ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
  // Version.txt goes beside BS rather than into it, and LOADER.UPD is expected although kind 1 was
  // not asked for.
  for (const char* name : {"BS/MPIV112.UP2", "BS/ruvizi.up2", "BS/NEWLOAD.up2", "BS/Versheron.txt", "BS/MPIV205.UPS",
                           "BS/ruvizi.ups", "BS/NEWLOAD.ups", "BS/versegret.txt", "BS/LOADER.UPD", "BS/MPIV300.UP7",
                           "BS/ruvizi.up7", "BS/NEWLOAD.up7", "Version.txt"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() + "/" + name)) << name;
  }
  // Both image files are four bytes longer than a round size, 0x40000 and 0x80000.
  EXPECT_EQ(std::filesystem::file_size(temp.Path() + "/BS/MPIV112.UP2"), 0x40004u);
  EXPECT_EQ(std::filesystem::file_size(temp.Path() + "/BS/MPIV205.UPS"), 0x80004u);

  // A letter as middle, last or first digit, and then a fourth digit, are each refused.
  for (std::uint32_t bad : {0x1A0u, 0x10Au, 0xA00u, 0x1000u}) {
    options.kinds = {{2, bad}};
    EXPECT_FALSE(fwgen::WriteFirmwareFolder(options, &error)) << std::hex << bad;
  }
  options.kinds = {{9, 0x100}};
  EXPECT_FALSE(fwgen::WriteFirmwareFolder(options, &error));
}

}  // namespace
}  // namespace tavix
