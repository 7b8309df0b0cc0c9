// SPDX-License-Identifier: GPL-3.0-or-later
// The kind-1 block transfer from the program's side: a whole burn with the file's
// image, and what the loader does with a bad block.
#include <gtest/gtest.h>

#include "loader_client.h"
#include "sim/fwgen/fwgen.h"
#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

using sim::DeviceModeId;
using sim::FlashRange;

bool Kind1Skips(std::uint32_t address) {
  return (address >= 0x1000 && address < 0x2000) || (address >= 0x7000 && address < 0x8000) ||
         (address >= 0xF000 && address < 0x10000);
}

TEST(SimKind1Loader, WholeBurnThenTheNewFirmwareRuns) {
  auto cable = StartCable(Cable(1, 0x100));
  CTestPort port(cable->DevicePath());
  const Bytes image = fwgen::MainImage(1, 0x205, fwgen::kDefaultBootIdentity);
  ASSERT_EQ(EnterHeldLoader(port, 6), "");
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::BootLoaderHeld, kAnswerDue));

  port.Write({0x03, 0xFF});  // the number of the last block
  // A block whose sum does not match is refused and nothing is written.
  Bytes bad = Kind1Block(0, image);
  bad.back() ^= 0x01;
  port.Write(bad);
  EXPECT_EQ(port.ReadByte(kAnswerDue), NAK);
  EXPECT_TRUE(cable->Burn().written.empty());

  for (std::uint32_t a = 0; a < 0x1FF80; a += 128) {
    if (Kind1Skips(a)) continue;
    port.Write(Kind1Block(a, image));
    ASSERT_EQ(port.ReadByte(kAnswerDue), ACK) << "block " << a;
  }
  EXPECT_FALSE(cable->FirmwareWhole());  // the transfer is open until its last block
  // The last block is answered by the restarted cable's greeting.
  port.Write(Kind1Block(0x1FF80, image));
  EXPECT_EQ(Text(port.ReadBytes(6, kAnswerDue)), "SSBOOT");
  EXPECT_TRUE(cable->FirmwareWhole());

  const std::vector<FlashRange> expected = {{0x0000, 0x1000}, {0x2000, 0x7000}, {0x8000, 0xF000}, {0x10000, 0x20000}};
  EXPECT_EQ(cable->Burn().written, expected);
  const Bytes flash = cable->Flash();
  for (FlashRange r : expected) {
    EXPECT_TRUE(std::equal(image.begin() + r.from, image.begin() + r.to, flash.begin() + r.from)) << r.from;
  }
  // Without 'b' the new firmware starts and reports its version.
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::Firmware, milliseconds(5000)));
  Reply version = Exchange(port, kVersionFrame);
  ASSERT_TRUE(version.checkOk);
  EXPECT_EQ(Text(version.content, 3), "2.05");
}

}  // namespace
}  // namespace tavix::simtest
