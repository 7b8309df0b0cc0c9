// SPDX-License-Identifier: GPL-3.0-or-later
// The bus settings: the dialog's values over the record, the write frame, and the
// exchanges with a simulated cable, an old firmware among them.
#include <gtest/gtest.h>

#include <vector>

#include "cable/bus_settings.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/bus_settings_commands.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The span takes eight bytes without checking, so b must hold at least that many.
SBusSettingsRecord RecordOf(const Bytes& b) {
  return SBusSettingsRecord::FromBytes(std::span<const std::uint8_t, 8>(b.data(), 8));
}

TEST(BusSettingsModel, TheSpecimenReadsAndWritesBackUnchanged) {
  CBusSettingsModel model;
  // In record order: PC configuration, baud rate, highest address, flags, profile, station
  // address, protocol, boot. An empty result means that no code was unreadable.
  EXPECT_TRUE(model.Load(RecordOf({0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88})).empty());
  EXPECT_FALSE(model.usePcConfig);
  EXPECT_EQ(BusChoices(BusList::kBaud)[static_cast<std::size_t>(model.baudPosition)].fixed, std::string("500K"));
  EXPECT_EQ(model.highestPosition, 1);  // 31
  // Bit 0 of the flags works the other way round: it is clear in 0xFE, and that means only master.
  EXPECT_TRUE(model.onlyMaster);
  EXPECT_EQ(model.profilePosition, 0);  // MPI
  EXPECT_EQ(model.localAddress, 2);
  EXPECT_EQ(model.protocolPosition, 1);  // V5.1
  EXPECT_EQ(model.bootPosition, 2);      // PPI MMaster
  // Four header bytes, the eight record bytes as they were read, then DLE ETX. The frame compared
  // here has no check byte.
  EXPECT_EQ(BusSettingsWriteFrame(model.Record()),
            (Bytes{0x01, 0x55, 0x47, 0x57, 0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88, 0x10, 0x03}));
}

TEST(BusSettingsModel, PositionsAndCodesCorrespondOneToOne) {
  struct Case {
    BusList list;
    // The codes stand in the order of the list positions, which is not numeric. The baud codes
    // skip 7, so code 6 is at position 8 and code 8 at position 9.
    Bytes codes;
  } cases[] = {
      {BusList::kBaud, {0xAA, 0xFF, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11}},
      {BusList::kHighestAddress, {15, 31, 63, 126}},
      {BusList::kProfile, {0xFF, 0xAA, 0x55, 0x00}},
      {BusList::kProtocol, {0xFF, 0x55, 0xAA}},
      {BusList::kBoot, {0xFF, 0xAA, 0x88}},
  };
  for (const Case& c : cases) {
    // Must be an ASSERT: with a list of another length the loop below could index past its end.
    ASSERT_EQ(BusChoices(c.list).size(), c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(BusChoices(c.list)[i].code, c.codes[i]);
      EXPECT_EQ(BusPositionOf(c.list, c.codes[i]), static_cast<int>(i));
    }
  }
  // Code 7 lies in the gap, so the lookup has to give no position and not a neighbouring one.
  EXPECT_FALSE(BusPositionOf(BusList::kBaud, 7));
  EXPECT_EQ(BusChoiceText(BusChoices(BusList::kBaud)[0], kLanguageGerman), "Automatik");
  EXPECT_EQ(BusChoiceText(BusChoices(BusList::kBaud)[1], kLanguageEnglish), "From PC");
  EXPECT_EQ(BusChoiceText(BusChoices(BusList::kBoot)[2], kLanguageEnglish), "PPI MMaster");
}

TEST(BusSettingsModel, UnreadableCodesAreReportedAndWrittenBackAsRead) {
  CBusSettingsModel model;
  // Baud code 7 and highest address 20 are in no list, and each gives a message. The unknown
  // profile 0x12, protocol 0x33 and boot code 0x44 give none.
  EXPECT_EQ(model.Load(RecordOf({0xFF, 7, 20, 0x81, 0x12, 16, 0x33, 0x44})),
            (std::vector<int>{text_ids::kBusBaudUnreadable, text_ids::kBusAddressUnreadable}));
  EXPECT_TRUE(model.usePcConfig);
  // -1 stands for no selection, and Record then falls back on the code that was read.
  EXPECT_EQ(model.baudPosition, -1);
  EXPECT_EQ(model.highestPosition, -1);
  model.onlyMaster = true;
  // Flags 0x81 with only master on go out as 0x80; station 16 goes out doubled; the
  // baud rate and highest address no list shows go back as they came; an unknown
  // profile leaves the list at MPI, unknown protocol and boot codes leave theirs unset.
  EXPECT_EQ(BusSettingsWriteFrame(model.Record()),
            (Bytes{0x01, 0x55, 0x47, 0x57, 0xFF, 7, 20, 0x80, 0xFF, 0x10, 0x10, 0x33, 0x44, 0x10, 0x03}));
  model.onlyMaster = false;
  // Record starts from the flags as read and changes bit 0 alone, so 0x81 comes back although the
  // frame before it carried 0x80.
  EXPECT_EQ(model.Record().flags, 0x81);
}

class BusSettingsOnCable : public testing::ServiceRig {};

TEST_F(BusSettingsOnCable, ARoundTripKeepsEveryValue) {
  sim::CableConfig config;
  config.kind = 8;
  config.busSettings = sim::BusRecord{0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88};
  StartCable(config);
  CBusSettingsModel model;
  ASSERT_EQ(LoadBusSettings(Device().Record().port, &model), BusSettingsOutcome::kDone);
  // Baud code 3 sits at position 5, because 0xAA and 0xFF come before code 0 in the list.
  EXPECT_EQ(model.baudPosition, 5);
  model.baudPosition = 12;  // 12M
  // 16 is the value of DLE, so this address has to survive the doubling on the line.
  model.localAddress = 16;
  model.usePcConfig = true;
  model.onlyMaster = false;
  ASSERT_EQ(SaveBusSettings(Device().Record().port, model), BusSettingsOutcome::kDone);
  // Position 12 was stored as code 11, and the station address arrived as a single 16. The first
  // byte turned to 0xFF for the PC configuration, and clearing only master turned flags 0xFE into
  // 0xFF.
  EXPECT_EQ(cable->Service().bus, (sim::BusRecord{0xFF, 11, 0x1F, 0xFF, 0xFF, 16, 0x55, 0x88}));
  CBusSettingsModel again;
  ASSERT_EQ(LoadBusSettings(Device().Record().port, &again), BusSettingsOutcome::kDone);
  // The second model was filled from the cable, so equal records show that the save arrived and
  // reads back the same.
  EXPECT_EQ(again.Record(), model.Record());
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(BusSettingsOnCable, AnOldFirmwareIsToldToUpdateAndNothingIsWritten) {
  sim::CableConfig config;
  config.kind = 8;
  config.knowsBusSettings = false;
  StartCable(config);
  CBusSettingsModel model;
  // This outcome is separate from kFailed: the cable is there but does not know the command.
  EXPECT_EQ(LoadBusSettings(Device().Record().port, &model), BusSettingsOutcome::kFirmwareTooOld);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Firmware ist zu alt, bitte aktualisieren"}));
  EXPECT_EQ(cable->Service().busWrites, 0);
}

TEST_F(BusSettingsOnCable, ACableThatDoesNotAnswerGivesTheReadAndSaveMessages) {
  sim::CableConfig config;
  config.kind = 8;
  StartCable(config);
  // Two replies are lost for two calls, since the save has to fail as well as the load.
  cable->Faults().DropNextReplies(2);
  CBusSettingsModel model;
  EXPECT_EQ(LoadBusSettings(Device().Record().port, &model), BusSettingsOutcome::kFailed);
  EXPECT_EQ(SaveBusSettings(Device().Record().port, model), BusSettingsOutcome::kFailed);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Konnte Buseinstellungen nicht auslesen",
                                                        "Fehler beim Buseinstellungen speichern"}));
}

}  // namespace
}  // namespace tavix
