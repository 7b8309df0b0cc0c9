// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "cable/device.h"
#include "cable/device_list.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// Tests the device record, the firmware offered for it and the list that holds devices, all
// without a cable. MakeFolder writes generated firmware into a temporary folder and makes it the
// firmware directory; LookUpFirmware on a device, or AddDevice on a list with a catalogue, then
// finds its files there. The firmware directory and the application's language are process-wide,
// so TearDown resets both and no test sees the settings of another.
class DeviceModel : public ::testing::Test {
 protected:
  void SetUp() override { TheApp().ResetForTests(); }
  void TearDown() override {
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  // A firmware folder with the given kinds and versions.
  std::string MakeFolder(std::vector<fwgen::SKindVersion> kinds) {
    fwgen::SFolderOptions options;
    options.outDir = dir.File("BS");
    options.kinds = std::move(kinds);
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
    return options.outDir;
  }

  testing::CTempDir dir;
};

TEST_F(DeviceModel, KindFromHardwareType) {
  // Types must match exactly: 0x7F and 0xFD have a single cleared bit, like most of the known
  // types, and still give kind 0.
  struct Case {
    std::uint8_t type;
    int kind;
  } cases[] = {{0xFF, 2}, {0xFE, 3}, {0xEF, 4}, {0xF7, 5}, {0xFB, 6}, {0xDF, 7},
               {0xBF, 8}, {0x00, 0}, {0x7F, 0}, {0xFD, 0}, {0x12, 0}};
  // The conversion to int makes a failure print the number instead of a character.
  for (const Case& c : cases) EXPECT_EQ(CDevice::KindFromHardwareType(c.type), c.kind) << int{c.type};
}

TEST_F(DeviceModel, TextsOfADevice) {
  std::unique_ptr<CDevice> heron = CreateDeviceOfKind(kKindHeron);
  CDevice& d = *heron;
  // The two low hex digits are the minor version, so 0x205 shows as 2.05. The port index counts
  // from 0, so 2 shows as COM3.
  d.Record().version = 0x205;
  d.Record().port.portKind = kPortCom;
  d.Record().port.comIndex = 2;
  EXPECT_EQ(d.GetVersionText(), "2.05");
  EXPECT_EQ(d.GetKindName(), "Heron oder Ibis");
  EXPECT_EQ(d.GetAccessText(), "COM3 19200 Baud");
  EXPECT_EQ(d.GetSerialText(), "--------");
  EXPECT_EQ(d.GetName(), "--------");
  EXPECT_EQ(d.GetAvailableVersionText(), "Nicht gefunden");
  // Texts are fetched at the time of the call, so the same device answers in the new language
  // without being rebuilt.
  TheApp().SetLanguageOffset(kLanguageEnglish);
  EXPECT_EQ(d.GetKindName(), "Heron or Ibis");
  EXPECT_EQ(d.GetAvailableVersionText(), "not found");
  EXPECT_EQ(d.GetAccessText(), "serial COM3 19200 Baud");
}

TEST_F(DeviceModel, EachKindHasItsClassAndName) {
  const char* names[] = {"unbekanntes Gerät", "Finch Kabel", "Heron oder Ibis", "Osprey", "Merlin",
                         "Plover", "Egret", "Wren Kabel", "Kestrel"};
  // The kind is the index into names, so a new kind needs its name added at the same position, or
  // the loop reads past the array.
  for (int kind = 0; kind < kKindCount; ++kind) {
    std::unique_ptr<CDevice> d = CreateDeviceOfKind(kind);
    EXPECT_EQ(d->GetKind(), kind);
    EXPECT_EQ(d->GetKindName(), names[kind]);
  }
}

TEST_F(DeviceModel, ADeviceMadeOfAnIdentityIsThatDevice) {
  EXPECT_EQ(CreateDeviceOfKind(9)->GetKind(), kKindUnknown) << "a number outside the table";

  SDeviceIdentity identity;
  identity.record.kind = kKindOsprey;
  identity.record.version = 0x111;
  identity.record.name = "x";
  identity.firmwareKind = kKindOsprey;
  // One marked byte in each array shows whether the copy carries it along.
  identity.bootIdentity[3] = 7;
  identity.configImage[5] = 9;
  const CDevice d(identity);
  const CDevice again(d.Identity());
  // Equality alone would not prove that the firmware kind and both arrays came across, so they are
  // checked one by one.
  EXPECT_TRUE(again == d);
  EXPECT_EQ(again.GetKind(), kKindOsprey);
  EXPECT_EQ(again.FirmwareKind(), kKindOsprey);
  EXPECT_EQ(again.BootIdentity()[3], 7);
  EXPECT_EQ(again.ConfigImage()[5], 9);
  EXPECT_EQ(again.FirmwareOffer(), nullptr);
}

TEST_F(DeviceModel, EqualityByRecord) {
  std::unique_ptr<CDevice> finchA = CreateDeviceOfKind(kKindFinch);
  std::unique_ptr<CDevice> finchB = CreateDeviceOfKind(kKindFinch);
  CDevice& a = *finchA;
  CDevice& b = *finchB;
  for (CDevice* d : {&a, &b}) {
    d->Record().port.portKind = kPortCom;
    d->Record().port.comIndex = 0;
    d->Record().version = 0x205;
  }
  EXPECT_TRUE(a == b);
  // The interface index does not count for a COM port, whereas name, version and baud rate below
  // do.
  b.Record().port.ifIndex = 4;
  EXPECT_TRUE(a == b);
  b.SetName("other");
  EXPECT_FALSE(a == b);
  // Each difference is undone before the next is made, so every inequality has a single cause.
  b.SetName(a.GetName());
  b.Record().version = 0x206;
  EXPECT_FALSE(a == b);
  b.Record().version = 0x205;
  b.Record().port.baudRate = 38400;
  EXPECT_FALSE(a == b);
}

TEST_F(DeviceModel, LookUpFirmwareSetsTheUpdateFlag) {
  MakeFolder({{2, 0x110}, {3, 0x109}});
  struct Case {
    int kind;
    std::uint32_t deviceVersion;
    // 1 when the folder has firmware for the kind, whether or not it is newer than the device.
    int result;
    std::uint32_t available;
    // Set only for a higher version in the folder: 0x110 against a device at 0x109 gives 1,
    // against 0x110 or 0x111 gives 0.
    int updateAvailable;
  } cases[] = {
      {2, 0x109, 1, 0x110, 1},
      {2, 0x110, 1, 0x110, 0},
      {2, 0x111, 1, 0x110, 0},
      {3, 0x100, 1, 0x109, 1},
      {4, 0x100, 0, 0, 0},  // nothing in the folder for this kind
  };
  CFirmwareCatalogue catalogue;
  for (const Case& c : cases) {
    std::unique_ptr<CDevice> d = CreateDeviceOfKind(c.kind);
    d->SetFirmwareKind(c.kind);
    d->Record().version = c.deviceVersion;
    // Set beforehand so that the check after the lookup shows the flag being cleared, also when
    // nothing is found.
    d->SetBusy(true);
    EXPECT_EQ(d->LookUpFirmware(catalogue), c.result) << c.kind;
    EXPECT_EQ(static_cast<std::uint32_t>(d->AvailableVersion()), c.available);
    EXPECT_EQ(d->Record().updateAvailable, c.updateAvailable) << c.kind << " " << c.deviceVersion;
    EXPECT_FALSE(d->IsBusy());
    EXPECT_EQ(d->IsUpdateable(), c.updateAvailable == 1);
  }
}

TEST_F(DeviceModel, UpdOptionMakesEveryDeviceUpdateable) {
  SDeviceIdentity heron;
  heron.record.kind = kKindHeron;
  EXPECT_FALSE(CDevice(heron).IsUpdateable());
  // Identity and missing lookup are the same as in the line before, so the third argument alone
  // makes the difference.
  EXPECT_TRUE(CDevice(heron, {}, UpdateOffer::kAlways).IsUpdateable());
}

TEST_F(DeviceModel, HistoryBetweenDeviceAndCatalogue) {
  MakeFolder({{2, 0x112}});
  std::unique_ptr<CDevice> heron = CreateDeviceOfKind(kKindHeron);
  CDevice& d = *heron;
  d.SetFirmwareKind(2);
  d.Record().version = 0x109;
  CFirmwareCatalogue catalogue;
  d.LookUpFirmware(catalogue);
  // The history starts after the device's version and ends with the folder's: from 1.09 to 1.12 it
  // names 1.10, 1.11 and 1.12.
  std::string history = d.GetHistoryText();
  std::size_t at110 = history.find("1.10"), at111 = history.find("1.11"), at112 = history.find("1.12");
  ASSERT_NE(at110, std::string::npos) << history;
  ASSERT_NE(at111, std::string::npos);
  ASSERT_NE(at112, std::string::npos);
  EXPECT_EQ(history.find("1.09"), std::string::npos);
}

TEST_F(DeviceModel, ListAddsEqualDevicesOnceNewestFirst) {
  CDeviceListModel list;
  int notified = 0;
  list.SetRowAddedHandler([&] { ++notified; });
  SDeviceIdentity a;
  a.record.kind = kKindFinch;
  a.record.port.portKind = kPortCom;
  a.record.port.comIndex = 0;
  SDeviceIdentity b = a;
  b.record.port.comIndex = 1;
  EXPECT_EQ(list.AddDevice(a), 1);
  EXPECT_EQ(list.AddDevice(b), 1);
  // A duplicate also returns 1, so the result does not tell whether a row was made; the count and
  // the handler do.
  EXPECT_EQ(list.AddDevice(a), 1);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(notified, 2);
  // Each new row goes in front and shifts the others by one, so an index does not stay with its
  // device.
  EXPECT_EQ(list.DeviceAt(0)->Record().port.comIndex, 1);
  EXPECT_EQ(list.DeviceAt(1)->Record().port.comIndex, 0);
  EXPECT_EQ(list.DeviceAt(2), nullptr);
  b.record.port.comIndex = 5;
  EXPECT_EQ(list.DeviceAt(0)->Record().port.comIndex, 1) << "the list keeps its own copy";
  list.DeleteAllRows();
  EXPECT_EQ(list.Count(), 0u);
}

// The files of a kind are read once in a search and shared by its devices; the next
// search reads the folder as it is then.
TEST_F(DeviceModel, ListReadsAKindsFirmwareOncePerSearch) {
  const std::string folder = MakeFolder({{2, 0x112}});
  CDeviceListModel list(NewFirmwareCatalogue());
  SDeviceIdentity heron;
  heron.record.kind = kKindHeron;
  heron.firmwareKind = kKindHeron;
  heron.record.port.portKind = kPortCom;
  list.AddDevice(heron);
  ASSERT_NE(list.DeviceAt(0)->FirmwareOffer(), nullptr);

  // With the folder gone, the second device can get its offer only from what the first lookup
  // read.
  std::filesystem::remove_all(folder);
  // Another port makes this a different device; unchanged it would count as a duplicate and add no
  // row.
  heron.record.port.comIndex = 1;
  list.AddDevice(heron);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.DeviceAt(0)->Firmware().entry, list.DeviceAt(1)->Firmware().entry);
  EXPECT_EQ(list.DeviceAt(0)->OfferedVersion(), 0x112u);

  // Emptying the list also drops the firmware read so far, so the next AddDevice goes back to the
  // folder.
  list.DeleteAllRows();
  list.AddDevice(heron);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.DeviceAt(0)->FirmwareOffer(), nullptr) << "the files are gone by the next search";
  EXPECT_EQ(list.DeviceAt(0)->GetAvailableVersionText(), "Nicht gefunden");
}

}  // namespace
}  // namespace tavix
