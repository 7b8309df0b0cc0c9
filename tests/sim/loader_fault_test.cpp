// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of a cable in the middle of a firmware update, seen from the program's side:
// what arrives (or does not), what is written, and how the burn can go on.
#include <gtest/gtest.h>

#include <functional>

#include "loader_client.h"
#include "sim/fwgen/fwgen.h"
#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

using sim::DeviceModeId;
using Answer = std::optional<std::uint8_t>;

constexpr std::uint32_t kSectionAddress = 0x004000;
constexpr std::uint32_t kSectionLength = 0x3000;

// A kind-2 cable whose flash loader has the section 0x4000..0x6FFF open.
struct OpenSection {
  OpenSection() : cable(StartCable(Cable(2, 0x100))), port(cable->DevicePath()),
                  image(fwgen::MainImage(2, 0x112, fwgen::kDefaultBootIdentity)) {
    EXPECT_EQ(EnterHeldLoader(port, 6), "");
    EXPECT_EQ(StartFlashLoader(port, 2, PreparedRamLoader(2, 29)), "");
    EXPECT_EQ(Transact(port, kSection, kDescriptorAddress, SectionDescriptor(kSectionAddress, kSectionLength, image)),
              ACK);
  }
  Answer Program(std::uint32_t address, milliseconds timeout = kAnswerDue) {
    return Transact(port, kProgram, address, BlockOf(image, address), timeout);
  }
  bool BlockWritten(std::uint32_t address) const {
    const Bytes flash = cable->Flash();
    return std::equal(image.begin() + address, image.begin() + address + kBlock, flash.begin() + address);
  }
  std::unique_ptr<sim::CSimCable> cable;
  CTestPort port;
  Bytes image;
};

TEST(SimLoaderFaults, LineAndAnswerFaultsOnProgramBlocks) {
  struct Case {
    const char* name;
    std::function<void(sim::CFaultInjector&)> fault;
    std::vector<Answer> answers;  // to the same block, sent again after each
    int writes;                   // how often the loader wrote it
  };
  const Answer none;
  const Case cases[] = {
      {"NAK storm", [](sim::CFaultInjector& f) { f.NakNextLoaderFrames(2); }, {NAK, NAK, ACK}, 1},
      {"lost byte", [](sim::CFaultInjector& f) { f.LoseReceivedByte(50); }, {none, ACK}, 1},
      {"corrupted byte", [](sim::CFaultInjector& f) { f.CorruptReceivedByte(10); }, {NAK, ACK}, 1},
      {"lost answer", [](sim::CFaultInjector& f) { f.LoseNextLoaderAnswers(1); }, {none, ACK}, 2},
      {"corrupted answer", [](sim::CFaultInjector& f) { f.CorruptNextLoaderAnswers(1); }, {0xF9, ACK}, 2},
  };
  OpenSection open;
  std::uint32_t address = kSectionAddress;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = open.cable->Burn().blocksProgrammed;
    c.fault(open.cable->Faults());
    for (Answer expected : c.answers) {
      EXPECT_EQ(open.Program(address, milliseconds(expected ? 3000 : 500)), expected);
    }
    EXPECT_EQ(open.cable->Burn().blocksProgrammed - before, c.writes);
    EXPECT_TRUE(open.BlockWritten(address));
    address += kBlock;
  }
}

TEST(SimLoaderFaults, RestartInTheMiddleOfABurnAndTheProgramCarriesOn) {
  struct Case {
    const char* name;
    int kind;
    bool powerLoss;
    std::string greeting;
    Bytes resume;  // what the program sends before the same block again
  };
  const Case cases[] = {
      {"kind 2 restart", 2, false, "hBOOT2", {'b'}},
      {"kind 1 restart", 1, false, "SSBOOT", {'b', 0x03, 0xFF}},
      {"kind 1 power loss", 1, true, "SSBOOT", {'b', 0x03, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cable = StartCable(Cable(c.kind));
    CTestPort port(cable->DevicePath());
    const Bytes image = fwgen::MainImage(c.kind, 0x112, fwgen::kDefaultBootIdentity);
    ASSERT_EQ(EnterHeldLoader(port, 6), "");
    auto send = [&](std::uint32_t address) {
      if (c.kind == 1) {
        port.Write(Kind1Block(address, image));
        return port.ReadByte(kAnswerDue);
      }
      return Transact(port, kProgram, address, BlockOf(image, address));
    };
    if (c.kind == 1) {
      port.Write({0x03, 0xFF});
    } else {
      ASSERT_EQ(StartFlashLoader(port, c.kind, PreparedRamLoader(c.kind, 29)), "");
      ASSERT_EQ(Transact(port, kSection, kDescriptorAddress, SectionDescriptor(0x10000, 0x800, image)), ACK);
    }
    if (c.powerLoss) {
      cable->Faults().LosePowerAtBlock(3);
    } else {
      cable->Faults().RestartAtBlock(3);
    }
    EXPECT_EQ(send(0x10000), ACK);
    EXPECT_EQ(send(0x10080), ACK);
    // The third block is answered by a greeting: the block was not written.
    port.Write(c.kind == 1 ? Kind1Block(0x10100, image) : LoaderFrameLine(kProgram, 0x10100, BlockOf(image, 0x10100)));
    EXPECT_EQ(Text(port.ReadBytes(c.greeting.size(), kAnswerDue)), c.greeting);
    EXPECT_EQ(cable->Burn().blocksProgrammed, 2);
    port.Write(c.resume);
    for (std::uint32_t a = 0x10100; a < 0x10800; a += kBlock) EXPECT_EQ(send(a), ACK) << a;
    EXPECT_EQ(cable->Burn().written, (std::vector<sim::FlashRange>{{0x10000, 0x10800}}));
  }
}

TEST(SimLoaderFaults, PowerLostInTheMiddleOfABurnLeavesTheCableInItsLoader) {
  OpenSection open;
  open.cable->Faults().LosePowerAtBlock(3);
  EXPECT_EQ(open.Program(kSectionAddress), ACK);
  EXPECT_EQ(open.Program(kSectionAddress + kBlock), ACK);
  // No answer; the boot loader comes up and greets.
  open.port.Write(LoaderFrameLine(kProgram, kSectionAddress + 2 * kBlock, BlockOf(open.image, kSectionAddress + 2 * kBlock)));
  EXPECT_EQ(Text(open.port.ReadBytes(6, kAnswerDue)), "hBOOT2");
  EXPECT_TRUE(open.BlockWritten(kSectionAddress + kBlock));
  const Bytes flash = open.cable->Flash();
  EXPECT_TRUE(std::all_of(flash.begin() + kSectionAddress + 2 * kBlock, flash.begin() + kSectionAddress + kSectionLength,
                          [](std::uint8_t byte) { return byte == 0xFF; }))
      << "the rest of the section stays erased";
  EXPECT_FALSE(open.cable->FirmwareWhole());
  // Without 'b' it does not start the unfinished firmware.
  EXPECT_FALSE(open.cable->WaitForMode(DeviceModeId::Firmware, milliseconds(2500)));
  EXPECT_EQ(open.cable->Mode(), DeviceModeId::BootLoader);
  // Held again, the boot loader knows nothing of the section (the RAM loader is gone)
  // and refuses its blocks; started, the half-written firmware answers nothing.
  open.port.WriteByte('b');
  ASSERT_TRUE(open.cable->WaitForMode(DeviceModeId::BootLoaderHeld, kAnswerDue));
  EXPECT_EQ(open.Program(kSectionAddress + 2 * kBlock, milliseconds(500)), NAK);
  EXPECT_FALSE(Transact(open.port, kStart, 0, {}, milliseconds(300)).has_value());
  EXPECT_TRUE(open.cable->WaitForMode(DeviceModeId::Unresponsive, kAnswerDue));
}

TEST(SimLoaderFaults, RamLoaderThatNeverComesBack) {
  auto cable = StartCable(Cable(4));
  CTestPort port(cable->DevicePath());
  cable->Faults().LoseDeviceAfterRamLoader(true);
  ASSERT_EQ(EnterHeldLoader(port, 6), "");
  EXPECT_EQ(StartFlashLoader(port, 4, PreparedRamLoader(4, 29)), "no flash loader greeting");
  EXPECT_EQ(cable->Mode(), DeviceModeId::Unresponsive);
  EXPECT_TRUE(cable->Burn().ramLoaderStarted);
  EXPECT_FALSE(Transact(port, kStart, 0, {}, milliseconds(300)).has_value());
  port.WriteByte('n');
  EXPECT_FALSE(port.ReadByte(milliseconds(300)).has_value());

  // Only a power cycle brings it back: the boot loader greets, and with the flash
  // untouched the firmware starts.
  cable->PowerCycle();
  EXPECT_EQ(Text(port.ReadBytes(6, kAnswerDue)), "hBOOT4");
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::Firmware, milliseconds(5000)));
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
}

}  // namespace
}  // namespace tavix::simtest
