// SPDX-License-Identifier: GPL-3.0-or-later
// Identification of cables end to end: the device model over the serial channel and
// the cable link, against simulated cables on pseudo-terminals.
#include <gtest/gtest.h>

#include "cable/device.h"
#include "cable/device_list.h"
#include "core/shared_values.h"
#include "core/tavix_app.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wire.h"

namespace tavix {
namespace {

using testing::Com1;

// StartCable launches a simulated cable and enters its path as COM1 in the application's port
// table. Identify on a device with that port then questions the cable and, on an answer, adds a
// row to the list passed in, where the tests read the result. A list built with a catalogue also
// shows the firmware on offer from the folder made in SetUp. Port table and firmware directory are
// process-wide, so TearDown resets both.
class Identify : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    fwgen::SFolderOptions options;
    options.outDir = dir.File("BS");
    // Kinds 4, 5 and 6 get no files, so a cable listed as kind 5 finds no firmware.
    options.kinds = {{1, 0x206}, {2, 0x110}, {3, 0x105}, {7, 0x101}, {8, 0x120}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
  }
  void TearDown() override {
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  // Starts a simulated cable and gives it COM1.
  sim::CSimCable& StartCable(sim::CableConfig config) {
    // This destroys any earlier cable, so a reference returned by a previous call must not be used
    // afterwards.
    cable = std::make_unique<sim::CSimCable>(config);
    std::string error;
    EXPECT_TRUE(cable->Start(&error)) << error;
    TheApp().SetSerialPorts(CSerialPortTable({{0, cable->DevicePath()}}, {}));
    return *cable;
  }

  // Takes the cable away as a USB cable goes: its port leads nowhere afterwards (a
  // stopped cable's path may already belong to another test's pseudo-terminal).
  void Unplug() {
    cable->Stop();
    TheApp().SetSerialPorts(CSerialPortTable({{0, dir.File("unplugged")}}, {}));
  }

  // What the search does for one candidate.
  int IdentifyOnCom1(CDeviceListModel& list) {
    // The device knows only its port. It is gone on return, so callers take the outcome from the
    // row in the list.
    CDevice device;
    device.Record().port = Com1();
    return device.Identify(list);
  }

  testing::CTempDir dir;
  // A member, so the cable keeps answering after StartCable returns.
  std::unique_ptr<sim::CSimCable> cable;
};

TEST_F(Identify, CablesBecomeRowsOfTheirKind) {
  struct Case {
    int simKind;
    unsigned version;
    // Replaces the type byte the cable reports: with 0xF7 a kind 2 cable is listed as kind 5, with
    // 0x00 as kind 0.
    std::optional<std::uint8_t> hardwareType;
    int listedKind;
    const char* versionText;
    // Shown even when it is older than the cable: 1.01 against 1.02 is listed but is no update.
    const char* available;
    int updateAvailable;
  } cases[] = {
      {1, 0x205, std::nullopt, 1, "2.05", "2.06", 1},
      {2, 0x105, std::nullopt, 2, "1.05", "1.10", 1},
      {3, 0x105, std::nullopt, 3, "1.05", "1.05", 0},
      {7, 0x102, std::nullopt, 7, "1.02", "1.01", 0},
      {8, 0x119, std::nullopt, 8, "1.19", "1.20", 1},
      {2, 0x100, std::uint8_t{0xF7}, 5, "1.00", "Nicht gefunden", 0},
      {2, 0x100, std::uint8_t{0x00}, 0, "1.00", "Nicht gefunden", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.simKind << " type " << int(c.hardwareType.value_or(0)));
    sim::CableConfig config;
    config.kind = c.simKind;
    config.version = c.version;
    config.hardwareType = c.hardwareType;
    StartCable(config);
    // A new list and catalogue for each case keep row 0 and the count free of earlier cables.
    CDeviceListModel list(NewFirmwareCatalogue());
    ASSERT_EQ(IdentifyOnCom1(list), 1);
    // Fatal, because the checks below dereference row 0.
    ASSERT_EQ(list.Count(), 1u);
    CDevice* row = list.DeviceAt(0);
    EXPECT_EQ(row->GetKind(), c.listedKind);
    EXPECT_EQ(row->FirmwareKind(), c.listedKind);
    EXPECT_EQ(row->GetVersionText(), c.versionText);
    EXPECT_EQ(row->GetAvailableVersionText(), c.available);
    EXPECT_EQ(row->Record().updateAvailable, c.updateAvailable);
    EXPECT_EQ(row->GetAccessText(), "COM1 19200 Baud");
    // Stopped here because StartCable builds the next cable before it destroys this one.
    cable->Stop();
  }
}

TEST_F(Identify, ExtendedCableCarriesItsBootIdentityAndConfiguration) {
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x105;
  sim::CSimCable& sim = StartCable(config);
  CDeviceListModel list(NewFirmwareCatalogue());
  ASSERT_EQ(IdentifyOnCom1(list), 1);
  CDevice* row = list.DeviceAt(0);
  ASSERT_NE(row, nullptr);
  sim::BootIdentity expected = sim.GetBootIdentity();
  // The length comes from the expected range, so the row's array must be at least that long.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), row->BootIdentity().begin()));
  sim::ConfigCopy copy = sim.GetConfigCopy(1);
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), row->ConfigImage().begin()));
  EXPECT_EQ(row->ConfigImage()[0x1A2], 0xFF);
  // The generated firmware carries another boot loader than the simulated cable.
  EXPECT_TRUE(row->BootIdDiffers());
}

TEST_F(Identify, KestrelKeepsItsKindWithoutExtendedReply) {
  sim::CableConfig config;
  config.kind = 8;
  config.version = 0x119;
  config.extendedVersion = false;
  StartCable(config);
  CDeviceListModel list;
  // Without an extended reply the cable does not tell its exact kind, so the kind set beforehand
  // decides: a Kestrel stays 8, while a device without a kind ends as 1.
  std::unique_ptr<CDevice> kestrel = CreateDeviceOfKind(kKindKestrel);
  kestrel->Record().port = Com1();
  ASSERT_EQ(kestrel->Identify(list), 1);
  EXPECT_EQ(list.DeviceAt(0)->GetKind(), 8);
  // The same cable probed as a serial candidate is a kind-1 cable.
  CDeviceListModel other;
  ASSERT_EQ(IdentifyOnCom1(other), 1);
  EXPECT_EQ(other.DeviceAt(0)->GetKind(), 1);
}

TEST_F(Identify, SilentOrAbsentCablesAreNotListed) {
  sim::CableConfig config;
  config.kind = 2;
  // Here the port exists but nothing answers; after Unplug there is no port to open. Both give 0
  // and leave the list empty.
  StartCable(config).Faults().SetSilent(true);
  CDeviceListModel list;
  EXPECT_EQ(IdentifyOnCom1(list), 0);
  EXPECT_EQ(list.Count(), 0u);
  Unplug();
  EXPECT_EQ(IdentifyOnCom1(list), 0) << "the port is gone";

  // No port was ever set, and Identify answers that with 0 as well.
  CDevice unknownPort;
  EXPECT_EQ(unknownPort.Identify(list), 0);
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace tavix
