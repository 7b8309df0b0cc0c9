// SPDX-License-Identifier: GPL-3.0-or-later
// The factory image, its merge with the copies a device holds, and its writer through
// the loader of a simulated cable: the plain write and the switch out of the Wren mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cable/cable_link.h"
#include "cable/config_checksum.h"
#include "cable/config_layout.h"
#include "core/fixed_texts.h"
#include "session/factory_defaults_write.h"
#include "session/tuning_commands.h"
#include "sim/config_copy.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes At(const CConfigImage& image, std::size_t offset, std::size_t width) {
  std::span<const std::uint8_t> field = image.Field(offset, width);
  return {field.begin(), field.end()};
}

Bytes Text(const std::string& text, std::size_t width, std::uint8_t pad) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(width, pad);
  return bytes;
}

TEST(FactoryImage, HoldsTheFactoryValues) {
  const CConfigImage image = BuildFactoryImage();
  struct Case {
    std::size_t offset;
    Bytes bytes;
  } cases[] = {
      {0x000, {0xFF, 0xFF}},
      {0x002, Text("Adapter Name", 14, 0)},
      {0x010, Text("ADMIN  ", 8, 0)},
      {0x0A0, {0x00, 3, 0x3C, 0x00, 0x3C, 0x00, 0x00, 0x00}},
      {0x118, Text("\xAB\xAB\xAB" "ATH", 20, 0)},
      {0x12C, {0x10, 0x27, 0x40, 0x1F, 0x02, 0xFF, 0x00, 0x01}},
      {0x144, {0xFF}},  // bus rate not set
      {0x158, {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x180, Text("", 20, ' ')},
      {0x1A8, Text("", 4, ' ')},
      {0x1F0, {0x55, 0x55}},
      {0x200, {0x00, 0xFF}},
      {0x20A, {0xAA, 0xFF, '0', ' ', ' ', ' ', 0xFF}},
      {0x220, {0xFF, 0xFF}},
      {0x230, Text("", 16, ' ')},
      {0x460, Text("internet.apn.test", 18, 0)},
      {0x4C0, Text("pool.ntp.org", 13, 0)},
      {0x515, Text("", 32, ' ')},
      {0x535, {0x00, ' '}},
      {0x599, Bytes(10, 0xFF)},
      {0x5A3, {80, 0xFF, 0xFF, ' '}},
      {0x5BA, {0x00, ' '}},
      {0x5E4, {0x00, ' '}},
      {0x5F9, {0x00, 0x00, 0x00, 0xFF}},
      {0xE02, {0x00, ' '}},
      {0xEE2, {0x00, ' '}},
      {0xF02, {0x0B, 0x00, 0x00, 0xF4, 0x00, 0x00, 0xA8, 0xC0, 0x38, 0x01, 0x35, 0x9E, 0xE2, 0xFC}},
      {0xF20, {0xFF, 0xFF, 0x00, 0xFF, 0x00}},
      {0xFC0, {0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}},
      {0xFFE, {0xFF, 0xFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(At(image, c.offset, c.bytes.size()), c.bytes) << std::hex << c.offset;
}

// A copy as a device holds it after some use: everything changed, the device's own
// fields set.
CConfigImage UsedCopy(std::uint8_t hardwareType, std::uint16_t counter, const std::string& buildDate) {
  CConfigImage copy;
  for (std::size_t i = 0; i < CConfigImage::kSize; ++i) copy.SetByte(i, static_cast<std::uint8_t>(i * 7 + 1));
  std::span<std::uint8_t> build = copy.Field(config::kBuildDate, 12);
  std::copy(buildDate.begin(), buildDate.end(), build.begin());
  copy.SetByte(config::kHardwareType, hardwareType);
  copy.SetByte(config::kUpdateMarker, 0xEE);
  copy.SetWord(config::kCopyCounter, counter);
  return copy;
}

TEST(FactoryImage, TheMergeKeepsWhatDescribesTheDevice) {
  const CConfigImage factory = BuildFactoryImage();
  const CConfigImage first = UsedCopy(0xEF, 7, "010220241200");
  const CConfigImage second = UsedCopy(0xFF, 8, "311220251530");
  const CConfigImage one = MergeFactoryImage(factory, first);
  const CConfigImage two = MergeFactoryImage(factory, second);
  for (const CConfigImage* merged : {&one, &two}) {
    const CConfigImage& read = merged == &one ? first : second;
    EXPECT_EQ(merged->Byte(0x15D), read.Byte(0x15D));
    EXPECT_EQ(At(*merged, 0x15F, 3), At(read, 0x15F, 3));
    EXPECT_EQ(At(*merged, 0x162, 3), Bytes(3, 0xFF));  // only three option bytes are kept
    EXPECT_EQ(At(*merged, 0x180, 20), At(read, 0x180, 20));
    EXPECT_EQ(merged->Byte(0x1A0), 0xEE);
    EXPECT_EQ(merged->Byte(0x1A1), 0xFF);
    EXPECT_EQ(merged->Byte(0x1A2), read.Byte(0x1A2));
    EXPECT_EQ(At(*merged, 0x1A3, 5), Bytes(5, 0xFF));
    EXPECT_EQ(At(*merged, 0x1A8, 4), Text("", 4, ' '));
    EXPECT_EQ(merged->Byte(0x20A), 0xAA);
    EXPECT_EQ(merged->CopyCounter(), read.CopyCounter());
    EXPECT_TRUE(merged->ChecksumsValid());
    EXPECT_EQ(merged->Word(0x17E), ConfigChecksum(merged->Bytes().first(0x17E)));
    // Apart from the kept fields and the checksums, the factory image.
    for (std::size_t i = 0x200; i < 0xFFE; ++i) ASSERT_EQ(merged->Byte(i), factory.Byte(i)) << std::hex << i;
  }
  // Hardware type 0xEF: the device marker and 38400 baud; 0xFF keeps both at 0xFF.
  EXPECT_EQ(one.Byte(0x000), 0xAA);
  EXPECT_EQ(one.Byte(0x131), 3);
  EXPECT_EQ(two.Byte(0x000), 0xFF);
  EXPECT_EQ(two.Byte(0x131), 0xFF);
  EXPECT_EQ(one.CopyCounter(), 7);
  EXPECT_EQ(two.CopyCounter(), 8);
  EXPECT_NE(one.Word(0x1FE), two.Word(0x1FE));
}

class FactoryWrite : public testing::ServiceRig {
 protected:
  // Both copies of the cable changed the way a user changes them, with counters 7 and 8.
  void UseCopies() {
    for (int copyNumber : {1, 2}) {
      sim::ConfigCopy copy = cable->GetConfigCopy(copyNumber);
      std::fill_n(copy.begin() + 0x002, 14, 'x');
      copy[0x144] = 4;
      std::fill_n(copy.begin() + 0x460, 10, 'y');
      copy[0x15D] = static_cast<std::uint8_t>(0x30 + copyNumber);
      copy[0x1A5] = 0x42;
      copy[0xFFE] = static_cast<std::uint8_t>(6 + copyNumber);
      sim::UpdateChecksums(copy);
      cable->SetConfigCopy(copyNumber, copy);
    }
  }
  // What the cable itself makes of a copy when told to load its factory settings.
  static sim::ConfigCopy CableFactory(sim::ConfigCopy copy) {
    sim::ResetToFactory(copy);
    return copy;
  }
};

TEST_F(FactoryWrite, BothCopiesAreWrittenThroughTheLoader) {
  sim::CableConfig config;
  config.kind = 3;  // hardware type 0xFE
  StartCable(config);
  UseCopies();
  const sim::ConfigCopy before1 = cable->GetConfigCopy(1);
  const sim::ConfigCopy before2 = cable->GetConfigCopy(2);
  CCableLink link;
  ASSERT_TRUE(link.Attach(Device().Record().port));
  ASSERT_TRUE(link.Restart());
  ASSERT_TRUE(link.WaitForGreeting());
  ASSERT_TRUE(link.SendBootRequest());
  ASSERT_TRUE(WriteFactoryDefaults(link));
  link.Finish(true);
  EXPECT_EQ(cable->Burn().configWrites.size(), 64u);
  const sim::ConfigCopy after1 = cable->GetConfigCopy(1);
  const sim::ConfigCopy after2 = cable->GetConfigCopy(2);
  EXPECT_EQ(after1, CableFactory(before1));
  EXPECT_EQ(after2, CableFactory(before2));
  EXPECT_EQ(after1[0x000], 0xAA);
  EXPECT_EQ(after1[0x15D], 0x31);
  EXPECT_EQ(after2[0x15D], 0x32);
  EXPECT_EQ(sim::ReadWord(after2, 0xFFE), 8);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(FactoryWrite, AReadFailureWritesNothing) {
  sim::CableConfig config;
  config.kind = 2;
  StartCable(config);
  const sim::ConfigCopy before = cable->GetConfigCopy(1);
  // The firmware runs, not the loader: the first block read goes unanswered.
  CCableLink link;
  ASSERT_TRUE(link.Attach(Device().Record().port));
  COpenLink open(link);
  ASSERT_TRUE(open);
  SFactoryWriteFailure failure;
  EXPECT_FALSE(WriteFactoryDefaults(link, &failure));
  EXPECT_TRUE(failure.reading);
  EXPECT_EQ(failure.copy, 1);
  EXPECT_EQ(failure.address, 0x083000u);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Konfiguration1 lesen an    83000 fehlerhaft\n"}));
  EXPECT_EQ(cable->GetConfigCopy(1), before);
  EXPECT_TRUE(cable->Burn().configWrites.empty());
}

// A block the cable's memory refuses with '!' on every attempt. The link counts such a
// command as done; the writer must not. The last block of copy 2 is the 64th read:
// everything before it went well, and still not one block may be written, through the
// writer alone or from the Tuning dialog's Wren button. A refused write of copy 2 comes
// after copy 1 was written whole and stops there.
TEST_F(FactoryWrite, ABlockTheCableRefusesStopsTheWriteThere) {
  struct Case {
    const char* what;
    bool fromTheWrenButton;
    std::uint32_t refused;
    bool reading;
    const char* message;
    std::size_t blocksWritten;
  } cases[] = {
      {"last read of copy 2", false, 0x087F80, true, "Konfiguration2 lesen an    87F80 fehlerhaft\n", 0},
      {"last read of copy 2, Wren button", true, 0x087F80, true, "Konfiguration2 lesen an    87F80 fehlerhaft\n", 0},
      {"last write of copy 2", false, 0x007F80, false, "Konfiguration2 schreiben an     7F80 fehlerhaft\n", 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::CableConfig config;
    config.kind = c.fromTheWrenButton ? 7 : 3;
    if (c.fromTheWrenButton) config.startMode = sim::DeviceModeId::Wren;
    StartCable(config);
    UseCopies();
    cable->Faults().RefuseBlock(c.refused);
    const sim::ConfigCopy before1 = cable->GetConfigCopy(1);
    const sim::ConfigCopy before2 = cable->GetConfigCopy(2);
    messages.Clear();
    if (c.fromTheWrenButton) {
      EXPECT_EQ(SwitchWrenModeOff(&Device()), WrenOffOutcome::kWriteFailed);
    } else {
      CCableLink link;
      ASSERT_TRUE(link.Attach(Device().Record().port));
      ASSERT_TRUE(link.Restart());
      ASSERT_TRUE(link.WaitForGreeting());
      ASSERT_TRUE(link.SendBootRequest());
      SFactoryWriteFailure failure;
      EXPECT_FALSE(WriteFactoryDefaults(link, &failure));
      EXPECT_EQ(failure.reading, c.reading);
      EXPECT_EQ(failure.copy, 2);
      EXPECT_EQ(failure.address, c.refused);
      link.Finish(true);
    }
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{c.message}));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].buttons, MsgButtons::kOk);
    EXPECT_EQ(cable->Burn().configWrites.size(), c.blocksWritten);
    if (c.reading) {
      EXPECT_EQ(cable->GetConfigCopy(1), before1);
    } else {
      EXPECT_EQ(cable->GetConfigCopy(1), CableFactory(before1));
    }
    // Copy 2 keeps its last block either way, and with it its copy counter.
    const sim::ConfigCopy after2 = cable->GetConfigCopy(2);
    EXPECT_TRUE(std::equal(after2.begin() + 0xF80, after2.end(), before2.begin() + 0xF80));
    if (c.reading) {
      EXPECT_EQ(after2, before2);
    }
    cable->Stop();
  }
}

TEST_F(FactoryWrite, TheWrenModeEndsWithTheFactoryConfiguration) {
  sim::CableConfig config;
  config.kind = 7;
  config.startMode = sim::DeviceModeId::Wren;
  StartCable(config);
  UseCopies();
  const sim::ConfigCopy before1 = cable->GetConfigCopy(1);
  EXPECT_EQ(SwitchWrenModeOff(&Device()), WrenOffOutcome::kStarted);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{fixed::kFactoryConfigurationOk}));
  EXPECT_TRUE(cable->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));
  EXPECT_EQ(cable->GetConfigCopy(1), CableFactory(before1));
  EXPECT_EQ(cable->Burn().configWrites.size(), 64u);
}

}  // namespace
}  // namespace tavix
