// SPDX-License-Identifier: GPL-3.0-or-later
// The loaders of kinds 2 to 8 seen from the program's side of a real pseudo-terminal:
// whole burns with the files' images, the checks the loaders make, the configuration
// copies through the loader, and the line speed of the flash loader.
#include <gtest/gtest.h>

#include "core/shared_values.h"
#include "loader_client.h"
#include "sim/fwgen/fwgen.h"
#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

using Clock = std::chrono::steady_clock;
using sim::DeviceModeId;
using sim::FlashRange;

struct Region {
  std::uint32_t address;
  std::uint32_t length;
};

// Flash regions of the update, as entries of the section table.
constexpr Region kBootLoader{0x000000, 0x3000};
constexpr Region kConfig1{0x003000, 0x1000};
constexpr Region kConfig2{0x007000, 0x1000};
constexpr Region kFirmware[] = {{0x020000, 0x18000}, {0x004000, 0x3000}, {0x008000, 0x7000}, {0x010000, 0x10000},
                                {0x038000, 0x8000},  {0x040000, 0x18000}, {0x058000, 0x18000}, {0x070000, 0x10000}};

bool IsConfig(std::uint32_t offset) {
  return (offset >= 0x3000 && offset < 0x4000) || (offset >= 0x7000 && offset < 0x8000);
}

// The main image of the file, with configuration blocks in it (scrambled, as the
// catalogue leaves them): byte i of each block is i * 7.
Bytes MainImageWithConfig(int kind, std::uint32_t version) {
  Bytes image = fwgen::MainImage(kind, version, fwgen::kDefaultBootIdentity);
  for (std::uint32_t i = 0; i < 0x1000; ++i) {
    const auto plain = static_cast<std::uint8_t>(i * 7);
    image[0x3000 + i] = static_cast<std::uint8_t>(plain ^ shared::kScramblingKey);
    image[0x7000 + i] = static_cast<std::uint8_t>(plain ^ shared::kScramblingKey);
  }
  return image;
}

std::vector<FlashRange> Merged(std::vector<Region> regions) {
  std::sort(regions.begin(), regions.end(), [](Region a, Region b) { return a.address < b.address; });
  std::vector<FlashRange> ranges;
  for (Region r : regions) {
    if (!ranges.empty() && ranges.back().to == r.address) {
      ranges.back().to += r.length;
    } else {
      ranges.push_back({r.address, r.address + r.length});
    }
  }
  return ranges;
}

// A cable of `kind` in its held boot loader, with a port open on it.
struct HeldCable {
  explicit HeldCable(sim::CableConfig config) : cable(StartCable(config)), port(cable->DevicePath()) {
    const std::string failure = EnterHeldLoader(port, 6);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(cable->WaitForMode(DeviceModeId::BootLoaderHeld, kAnswerDue));
  }
  std::unique_ptr<sim::CSimCable> cable;
  CTestPort port;
};

TEST(SimLoader, BurnWritesExactlyTheRegionsAndStartsTheNewFirmware) {
  struct Case {
    const char* name;
    int kind;
    std::uint32_t version;
    std::vector<Region> regions;  // in the order they are burnt
  };
  const std::vector<Region> kind2Firmware(std::begin(kFirmware), std::begin(kFirmware) + 5);
  const std::vector<Region> kind4Firmware(std::begin(kFirmware), std::end(kFirmware));
  std::vector<Region> withBoot = {kBootLoader};
  withBoot.insert(withBoot.end(), kind2Firmware.begin(), kind2Firmware.end());
  std::vector<Region> withConfig = {kConfig1, kConfig2};
  withConfig.insert(withConfig.end(), kind4Firmware.begin(), kind4Firmware.end());
  const Case cases[] = {
      {"kind 2, boot loader and firmware", 2, 0x112, withBoot},
      {"kind 4, configuration and firmware", 4, 0x231, withConfig},
      {"kind 8, firmware", 8, 0x305, kind4Firmware},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldCable held(Cable(c.kind, 0x100));
    CTestPort& port = held.port;
    sim::CSimCable& cable = *held.cable;
    const Bytes image = MainImageWithConfig(c.kind, c.version);
    ASSERT_EQ(StartFlashLoader(port, c.kind, PreparedRamLoader(c.kind, 29)), "");

    sim::BurnLog log = cable.Burn();
    EXPECT_TRUE(log.stubStarted);
    EXPECT_EQ(log.ramLoaderBlocks, 0x2E00 / 128);
    EXPECT_EQ(log.loaderParams[20], 29);  // the baud setting arrived descrambled
    EXPECT_EQ(cable.Mode(), DeviceModeId::FlashLoader);

    for (Region r : c.regions) ASSERT_EQ(BurnSection(port, r.address, r.length, image), "");
    log = cable.Burn();
    EXPECT_EQ(log.written, Merged(c.regions));
    ASSERT_EQ(log.sections.size(), c.regions.size());
    for (std::size_t i = 0; i < c.regions.size(); ++i) {
      EXPECT_EQ(log.sections[i].address, c.regions[i].address);
      EXPECT_EQ(log.sections[i].length, c.regions[i].length);
      EXPECT_TRUE(std::equal(log.sections[i].tag.begin(), log.sections[i].tag.end(), image.begin() + 0x3FFF0));
    }
    const Bytes flash = cable.Flash();
    for (Region r : c.regions) {
      for (std::uint32_t a = r.address; a < r.address + r.length; ++a) {
        const std::uint8_t stored = IsConfig(a) ? static_cast<std::uint8_t>(image[a] ^ shared::kScramblingKey) : image[a];
        ASSERT_EQ(flash[a], stored) << "flash offset " << a;
      }
    }

    // Start the new firmware: no answer, and it reports the version it carries.
    EXPECT_FALSE(Transact(port, kStart, 0x000000, {}, milliseconds(300)).has_value());
    ASSERT_TRUE(cable.WaitForMode(DeviceModeId::Firmware, kAnswerDue));
    Reply version = Exchange(port, kVersionFrame);
    ASSERT_TRUE(version.checkOk);
    EXPECT_EQ(Text(version.content, 4), fwgen::MainFileName(c.kind, c.version).substr(4, 1) + "." +
                                            fwgen::MainFileName(c.kind, c.version).substr(5, 2));
    EXPECT_EQ(cable.FirmwareVersion(), c.version);
  }
}

TEST(SimLoader, BurntBootLoaderAndConfigurationAreWhatTheFirmwareReads) {
  HeldCable held(Cable(2, 0x100));
  const Bytes image = MainImageWithConfig(2, 0x112);
  ASSERT_EQ(StartFlashLoader(held.port, 2, PreparedRamLoader(2, 29)), "");
  for (Region r : {kBootLoader, kConfig1}) ASSERT_EQ(BurnSection(held.port, r.address, r.length, image), "");
  ASSERT_FALSE(Transact(held.port, kStart, 0, {}, milliseconds(300)).has_value());
  ASSERT_TRUE(held.cable->WaitForMode(DeviceModeId::Firmware, kAnswerDue));

  // The boot identity is the boot loader's: "BOOTLDR-" and the file's identity.
  Reply boot = Exchange(held.port, ReadFrame(0xFF802F80));
  ASSERT_TRUE(boot.checkOk);
  const std::string identity = "BOOTLDR-RV01";
  for (std::size_t i = 0; i < identity.size(); ++i) {
    EXPECT_EQ(boot.content[kReadDataOffset + 112 + i] ^ shared::kScramblingKey, identity[i]) << i;
  }
  // The configuration copy is stored plain.
  Reply config = Exchange(held.port, ReadFrame(0x3080));
  ASSERT_TRUE(config.checkOk);
  for (std::size_t i = 0; i < 128; ++i) {
    ASSERT_EQ(config.content[kReadDataOffset + i], static_cast<std::uint8_t>((0x80 + i) * 7)) << i;
  }
  // Burnt without the firmware's tag, the version comes from the configuration digits
  // (not written here: the old version stays).
  EXPECT_EQ(held.cable->FirmwareVersion(), 0x100u);
}

TEST(SimLoader, ConfigurationThroughEitherLoader) {
  for (bool flashLoader : {false, true}) {
    SCOPED_TRACE(flashLoader ? "flash loader" : "boot loader");
    HeldCable held(Cable(3, 0x104));
    CTestPort& port = held.port;
    if (flashLoader) {
      ASSERT_EQ(StartFlashLoader(port, 3, PreparedRamLoader(3, 29)), "");
    }
    const sim::ConfigCopy before = held.cable->GetConfigCopy(2);

    // Read: a reply frame '@', address, the stored bytes, sum; the program answers ACK.
    port.Write(LoaderFrameLine(kRead, 0x087180));
    Bytes reply = port.ReadBytes(134, kAnswerDue);
    port.WriteByte(ACK);
    EXPECT_EQ(reply, LoaderFrameLine(0x40, 0x087180, Bytes(before.begin() + 0x180, before.begin() + 0x200)));

    // Write: the block arrives scrambled and is stored plain.
    Bytes plain(128);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(0x30 + i);
    Bytes scrambled = plain;
    for (std::uint8_t& byte : scrambled) byte = static_cast<std::uint8_t>(byte ^ shared::kScramblingKey);
    EXPECT_EQ(Transact(port, kWrite, 0x007180, scrambled), ACK);
    const sim::ConfigCopy after = held.cable->GetConfigCopy(2);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), after.begin() + 0x180));
    EXPECT_EQ(held.cable->Burn().configWrites, std::vector<std::uint32_t>{0x007180});

    // Outside the configuration copies nothing is written.
    EXPECT_EQ(Transact(port, kWrite, 0x005000, scrambled), NAK);
    EXPECT_EQ(Transact(port, kWrite, 0x003040, scrambled), NAK);  // not on a block boundary
  }
}

TEST(SimLoader, WhatTheLoadersRefuse) {
  // The boot loader starts only the stub it knows.
  {
    HeldCable held(Cable(2));
    Bytes wrongStub = kStubBlock;
    wrongStub[100] ^= 0x01;
    EXPECT_EQ(Transact(held.port, kWrite, kStubAddress, wrongStub), ACK);
    EXPECT_EQ(Transact(held.port, kStart, kStubAddress), NAK);
    EXPECT_EQ(held.cable->Mode(), DeviceModeId::BootLoaderHeld);
    EXPECT_EQ(Transact(held.port, kWrite, 0xF80200, Bytes(128, 0)), NAK);
    // What the boot loader is not described to take, it refuses.
    EXPECT_EQ(Transact(held.port, kProgram, 0x020000, Bytes(128, 0)), NAK);
    EXPECT_EQ(Transact(held.port, kSection, kDescriptorAddress, Bytes(128, 0)), NAK);
  }
  // Loader reads serve the configuration copies at their loader addresses only: not
  // the flash as the firmware's read addresses it, not the boot loader's region.
  for (const std::uint32_t address : {0x003000u, 0x007000u, 0x002F80u, 0x003180u, 0x088000u, 0x083040u}) {
    SCOPED_TRACE(address);
    HeldCable held(Cable(2));
    EXPECT_EQ(Transact(held.port, kRead, address), NAK);
  }
  // The flash loader takes a write to RAM as the boot loader does.
  {
    HeldCable held(Cable(2));
    ASSERT_EQ(StartFlashLoader(held.port, 2, PreparedRamLoader(2, 29)), "");
    EXPECT_EQ(Transact(held.port, kWrite, kStubAddress, kStubBlock), ACK);
    EXPECT_EQ(held.cable->Mode(), DeviceModeId::FlashLoader);
    EXPECT_EQ(Transact(held.port, kStart, kStubAddress), NAK);
  }
  // The stub starts only a RAM loader that is complete and carries its tag once
  // descrambled, and takes blocks only in its window.
  struct StubCase {
    const char* name;
    int kind;
    bool scramble;
    std::uint32_t skippedOffset;  // 0: none
  };
  const StubCase stubCases[] = {
      {"one block missing", 2, true, 0x1000},
      {"not scrambled", 7, false, 0},
  };
  for (const StubCase& c : stubCases) {
    SCOPED_TRACE(c.name);
    HeldCable held(Cable(c.kind));
    ASSERT_EQ(Transact(held.port, kWrite, kStubAddress, kStubBlock), ACK);
    ASSERT_FALSE(Transact(held.port, kStart, kStubAddress, {}, milliseconds(300)).has_value());
    Bytes loader = c.scramble ? PreparedRamLoader(c.kind, 29) : fwgen::RamLoaderImage(c.kind);
    for (std::uint32_t offset = 0x200; offset < 0x3000; offset += kBlock) {
      if (offset == c.skippedOffset) continue;
      ASSERT_EQ(Transact(held.port, kWrite, 0xF80000 + offset, BlockOf(loader, offset)), ACK);
    }
    EXPECT_EQ(Transact(held.port, kStart, 0x000200), NAK);
    EXPECT_FALSE(held.port.ReadByte(milliseconds(500)).has_value()) << "no greeting";
    EXPECT_EQ(held.cable->Mode(), DeviceModeId::LoaderStub);
  }
  {
    SCOPED_TRACE("kind 4 window");
    HeldCable held(Cable(4));
    ASSERT_EQ(Transact(held.port, kWrite, kStubAddress, kStubBlock), ACK);
    ASSERT_FALSE(Transact(held.port, kStart, kStubAddress, {}, milliseconds(300)).has_value());
    EXPECT_EQ(Transact(held.port, kWrite, 0xF80200, Bytes(128, 0)), NAK);
    EXPECT_EQ(Transact(held.port, kWrite, 0xF00200, Bytes(128, 0)), ACK);
  }
  // The flash loader programs only inside an open section it can burn.
  {
    HeldCable held(Cable(2));
    CTestPort& port = held.port;
    const Bytes image = MainImageWithConfig(2, 0x112);
    ASSERT_EQ(StartFlashLoader(port, 2, PreparedRamLoader(2, 29)), "");
    EXPECT_EQ(Transact(port, kProgram, 0x020000, BlockOf(image, 0x20000)), NAK);
    EXPECT_EQ(Transact(port, kSection, kDescriptorAddress, SectionDescriptor(0x038000, 0x10000, image)), NAK)
        << "beyond the 256 KiB of kind 2";
    EXPECT_EQ(Transact(port, kSection, kDescriptorAddress, SectionDescriptor(0x038000, 0x8000, image)), ACK);
    EXPECT_EQ(Transact(port, kProgram, 0x037F80, BlockOf(image, 0x37F80)), NAK);
    EXPECT_EQ(Transact(port, kProgram, 0x038000, BlockOf(image, 0x38000)), ACK);
    EXPECT_FALSE(held.cable->FirmwareWhole());
    ASSERT_EQ(BurnSection(port, 0x038000, 0x8000, image), "");
    EXPECT_TRUE(held.cable->FirmwareWhole());
  }
}

TEST(SimLoader, LastBlockOfASectionIsAnsweredWhenTheSectionIsBurnt) {
  sim::CableConfig config = Cable(2);
  config.sectionBurnTime = milliseconds(400);
  HeldCable held(config);
  const Bytes image = MainImageWithConfig(2, 0x112);
  ASSERT_EQ(StartFlashLoader(held.port, 2, PreparedRamLoader(2, 29)), "");
  ASSERT_EQ(Transact(held.port, kSection, kDescriptorAddress, SectionDescriptor(0x004000, 0x100, image)), ACK);
  ASSERT_EQ(Transact(held.port, kProgram, 0x004000, BlockOf(image, 0x4000)), ACK);
  const auto start = Clock::now();
  ASSERT_EQ(Transact(held.port, kProgram, 0x004080, BlockOf(image, 0x4080)), ACK);
  EXPECT_GE(Clock::now() - start, milliseconds(400));
}

TEST(SimLoader, PacedFlashLoaderRunsAt19200) {
  // The port runs at 115200, but the RAM loader speaks at 19200: sixteen blocks take at
  // least their line time at 19200 (about six times as long as at 115200).
  sim::CableConfig config = Cable(2);
  config.baud = 115200;
  config.sectionBurnTime = milliseconds(0);
  HeldCable held(config);
  const Bytes image = MainImageWithConfig(2, 0x112);
  ASSERT_EQ(StartFlashLoader(held.port, 2, PreparedRamLoader(2, 29)), "");
  const auto start = Clock::now();
  ASSERT_EQ(BurnSection(held.port, 0x004000, 16 * 128, image), "");
  const double characters = 17 * (134 + 1);
  EXPECT_GE(Clock::now() - start, std::chrono::duration<double>(characters * 11 / 19200));
}

TEST(SimLoader, FlashLoaderCanBePacedAtAnotherRate) {
  // The port runs at 115200 and the RAM loader at the 4800 asked for: the section's
  // descriptor and four blocks take at least their line time at 4800, four times what
  // they would need at the loader's usual 19200.
  sim::CableConfig config = Cable(2);
  config.baud = 115200;
  config.flashLoaderBaud = 4800;
  config.sectionBurnTime = milliseconds(0);
  HeldCable held(config);
  const Bytes image = MainImageWithConfig(2, 0x112);
  ASSERT_EQ(StartFlashLoader(held.port, 2, PreparedRamLoader(2, 29)), "");
  const auto start = Clock::now();
  ASSERT_EQ(BurnSection(held.port, 0x004000, 4 * 128, image), "");
  const double characters = 5 * (134 + 1);
  EXPECT_GE(Clock::now() - start, std::chrono::duration<double>(characters * 11 / 4800));
}

TEST(SimLoader, TheBootAndFlashLoadersStartWholeFirmwareAtZero) {
  struct Case {
    const char* name;
    DeviceModeId mode;
  };
  const Case cases[] = {{"boot loader", DeviceModeId::BootLoaderHeld}, {"flash loader", DeviceModeId::FlashLoader}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldCable held(Cable(2, 0x104));
    CTestPort& port = held.port;
    if (c.mode == DeviceModeId::FlashLoader) {
      ASSERT_EQ(StartFlashLoader(port, 2, PreparedRamLoader(2, 29)), "");
    }
    ASSERT_EQ(held.cable->Mode(), c.mode);
    // The command protocol's STX is not answered in a loader.
    port.WriteByte(STX);
    EXPECT_FALSE(port.ReadByte(milliseconds(400)).has_value());
    EXPECT_FALSE(Transact(port, kStart, 0x000000, {}, milliseconds(300)).has_value());
    ASSERT_TRUE(held.cable->WaitForMode(DeviceModeId::Firmware, kAnswerDue));
    Reply version = Exchange(port, kVersionFrame);
    ASSERT_TRUE(version.checkOk);
    EXPECT_EQ(Text(version.content, 4), "1.04");
  }
}

// The stub is not described to start firmware: it refuses. Firmware a burn left
// unfinished, started, answers nothing until the power is cycled; then the boot loader
// greets and waits.
TEST(SimLoader, NoLoaderStartsFirmwareThatIsNotWhole) {
  {
    SCOPED_TRACE("stub");
    HeldCable held(Cable(2, 0x104));
    ASSERT_EQ(Transact(held.port, kWrite, kStubAddress, kStubBlock), ACK);
    ASSERT_FALSE(Transact(held.port, kStart, kStubAddress, {}, milliseconds(300)).has_value());
    EXPECT_EQ(Transact(held.port, kStart, 0x000000), NAK);
    EXPECT_EQ(held.cable->Mode(), DeviceModeId::LoaderStub);
  }
  {
    SCOPED_TRACE("half-written firmware");
    HeldCable held(Cable(2, 0x104));
    CTestPort& port = held.port;
    const Bytes image = MainImageWithConfig(2, 0x112);
    ASSERT_EQ(StartFlashLoader(port, 2, PreparedRamLoader(2, 29)), "");
    ASSERT_EQ(Transact(port, kSection, kDescriptorAddress, SectionDescriptor(0x038000, 0x8000, image)), ACK);
    ASSERT_FALSE(held.cable->FirmwareWhole());
    EXPECT_FALSE(Transact(port, kStart, 0x000000, {}, milliseconds(300)).has_value());
    ASSERT_TRUE(held.cable->WaitForMode(DeviceModeId::Unresponsive, kAnswerDue));
    port.WriteByte(STX);
    EXPECT_FALSE(port.ReadByte(milliseconds(400)).has_value());
    EXPECT_FALSE(Transact(port, kRead, 0x083000, {}, milliseconds(300)).has_value());
    held.cable->PowerCycle();
    ASSERT_TRUE(held.cable->WaitForMode(DeviceModeId::BootLoader, kAnswerDue));
  }
}

}  // namespace
}  // namespace tavix::simtest
