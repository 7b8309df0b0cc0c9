// SPDX-License-Identifier: GPL-3.0-or-later
// The Tuning options: the values of a reply, the write frame per kind, the controls a
// kind allows, and the dialog's exchanges with simulated cables.
#include <gtest/gtest.h>

#include <vector>

#include "cable/tuning_options.h"
#include "core/fixed_texts.h"
#include "session/tuning_commands.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply as ReceiveFrame stores it, with bytes 5 to 20 given.
Bytes Reply(const Bytes& from5) {
  // The five header bytes go in front, so index i of from5 ends up at i + 5. With 16 bytes given,
  // the reply is 23 bytes long and stops at the DLE, without an ETX.
  Bytes reply = from5;
  reply.insert(reply.begin(), {0x01, 0x55, 0x46, 0x3F, 0x00});
  reply.push_back(0xFF);
  reply.push_back(0x10);
  return reply;
}

// By index: 0 is AA with the TeleService function; 2 and 3 hold the delay, low byte first (1E 00
// is 30); 4 is HMI and 5 is A20, AA for on and 55 for off; 6 is the boot code, 8 the language, and
// 14 is 53 when errors are shown. Add 5 for the place in a reply or in a frame without doubled
// bytes.
const Bytes kSpecimen{0xAA, 0x07, 0x1E, 0x00, 0x55, 0xAA, 0x55, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x53, 0x04};

TEST(TuningOptions, TheSpecimenReadsAndWritesBackUnchanged) {
  const Bytes reply = Reply(kSpecimen);
  const STuningValues values = TuningValuesOf(reply);
  EXPECT_EQ(values.delay, 30);
  EXPECT_FALSE(values.hmi);
  EXPECT_TRUE(values.a20);
  EXPECT_TRUE(values.a20Available);
  EXPECT_EQ(values.bootSetting, static_cast<int>(TuningBoot::kPpiDirect));
  EXPECT_EQ(values.language, 1);
  EXPECT_TRUE(values.showErrors);
  // The frame is the reply with 57 in place of 3F at byte 3 and the ETX added, 24 bytes in all.
  // Values that were not changed must give back the same bytes, including those that STuningValues
  // does not carry.
  EXPECT_EQ(FunctionParametersWriteFrame(reply, values, 2),
            (Bytes{0x01, 0x55, 0x46, 0x57, 0x00, 0xAA, 0x07, 0x1E, 0x00, 0x55, 0xAA, 0x55, 0x00, 0x01, 0x00, 0x00,
                   0x00, 0x00, 0xFF, 0x53, 0x04, 0xFF, 0x10, 0x03}));
}

TEST(TuningOptions, FramesFollowTheRulesOfEachByte) {
  Bytes withoutTeleService = kSpecimen;
  // With FF here instead of AA, the TeleService function counts as missing, and A20 reads as off
  // although its own byte still says AA.
  withoutTeleService[0] = 0xFF;
  const Bytes plain = Reply(withoutTeleService);
  STuningValues values = TuningValuesOf(plain);
  EXPECT_FALSE(values.a20Available);
  EXPECT_FALSE(values.a20);
  // Even a ticked A20 goes out off without the TeleService function.
  values.a20 = true;
  Bytes frame = FunctionParametersWriteFrame(plain, values, 2);
  // The FF that was read at byte 5 goes out as 55 and is not echoed.
  EXPECT_EQ(frame[5], 0x55);
  EXPECT_EQ(frame[10], 0x55);

  // Delay 16 goes out as 10 10 00; nothing chosen for boot and language goes out as FF.
  values = TuningValuesOf(Reply(kSpecimen));
  // 16 is 0x10, the same value as DLE, so it is doubled in the frame. Everything behind it moves
  // up by one: boot from 11 to 12, language from 13 to 14, and the length from 24 to 25.
  values.delay = 16;
  values.bootSetting = -1;
  values.language = -1;
  frame = FunctionParametersWriteFrame(Reply(kSpecimen), values, 2);
  EXPECT_EQ(Bytes(frame.begin() + 7, frame.begin() + 10), (Bytes{0x10, 0x10, 0x00}));
  EXPECT_EQ(frame.size(), 25u);
  EXPECT_EQ(frame[12], 0xFF);  // boot, one place later
  EXPECT_EQ(frame[14], 0xFF);  // language

  // Kind 1: 22 bytes, DLE ETX at 20 and 21.
  values = TuningValuesOf(Reply(kSpecimen));
  // Compared with the kind-2 frame, bytes 20 and 21 (04 FF) are left out and DLE ETX follows byte
  // 19 directly.
  frame = FunctionParametersWriteFrame(Reply(kSpecimen), values, 1);
  EXPECT_EQ(frame, (Bytes{0x01, 0x55, 0x46, 0x57, 0x00, 0xAA, 0x07, 0x1E, 0x00, 0x55, 0xAA, 0x55, 0x00, 0x01, 0x00,
                          0x00, 0x00, 0x00, 0xFF, 0x53, 0x10, 0x03}));
}

TEST(TuningOptions, ReadRules) {
  Bytes bytes = kSpecimen;
  bytes[2] = 0xFF;  // delay FFFF reads as 0
  bytes[3] = 0xFF;
  bytes[6] = 0x12;  // an unknown boot code reads as automatic
  bytes[8] = 0xFF;  // language FF reads as German
  // Anything but 53 is tried here with FF, which must read as errors not shown.
  bytes[14] = 0xFF;
  STuningValues values = TuningValuesOf(Reply(bytes));
  EXPECT_EQ(values.delay, 0);
  EXPECT_EQ(values.bootSetting, 0);
  EXPECT_EQ(values.language, 0);
  EXPECT_FALSE(values.showErrors);
  bytes[8] = 7;  // any other language leaves none chosen
  EXPECT_EQ(TuningValuesOf(Reply(bytes)).language, -1);
}

// The controls depend on the kind alone, not on what the cable reports. Kind 7 is the one in this
// table that can switch the Wren mode off, and kind 4 allows none of the four.
TEST(TuningOptions, EachKindEnablesItsControls) {
  struct Case {
    int kind;
    bool hmi, a20, showErrors, wrenOff;
  } cases[] = {
      {1, true, true, true, false}, {2, true, true, true, false}, {3, false, false, true, false},
      {4, false, false, false, false}, {7, false, true, true, true}, {8, true, true, false, false},
  };
  for (const Case& c : cases) {
    const STuningControls controls = TuningControlsOf(c.kind);
    EXPECT_EQ(controls.hmi, c.hmi) << c.kind;
    EXPECT_EQ(controls.a20, c.a20) << c.kind;
    EXPECT_EQ(controls.showErrors, c.showErrors) << c.kind;
    EXPECT_EQ(controls.wrenOff, c.wrenOff) << c.kind;
  }
}

class TuningOnCable : public testing::ServiceRig {};

TEST_F(TuningOnCable, OpeningReadsTheErrorListAndTheOptions) {
  sim::CableConfig config;
  config.kind = 4;
  // Seven bytes give two lines, because the zeros add none. Code 8 has no text and appears as its
  // hexadecimal number alone.
  config.errorReport = Bytes{1, 8, 0, 0, 0, 0, 0};
  // The first 16 bytes are those of kSpecimen; the record has a 17th, FF.
  config.functionParameters = sim::FunctionRecord{0xAA, 0x07, 0x1E, 0x00, 0x55, 0xAA, 0x55, 0x00, 0x01,
                                                  0x00, 0x00, 0x00, 0x00, 0xFF, 0x53, 0x04, 0xFF};
  StartCable(config);
  const STuningStart start = OpenTuning(&Device());
  ASSERT_TRUE(start.errors);
  EXPECT_EQ(start.errors->All(), (std::vector<std::string>{"Modem bereit", "08h: "}));
  ASSERT_TRUE(start.values);
  EXPECT_EQ(start.values->delay, 30);
  // Kind 4 shows the TeleService function on, yet none of the three boxes can change.
  EXPECT_TRUE(start.values->a20Available);
  EXPECT_FALSE(start.controls.hmi);
  EXPECT_FALSE(start.controls.a20);
  EXPECT_FALSE(start.controls.showErrors);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TuningOnCable, WritingStoresTheRecordAndRestartsTheCable) {
  // Runs both frame lengths against a cable: kind 2 sends the record through byte 20, kind 1 stops
  // one byte earlier.
  for (int kind : {2, 1}) {
    SCOPED_TRACE(kind);
    sim::CableConfig config;
    config.kind = kind;
    StartCable(config);
    // Starts from the values read, so A20, which is not set below, goes back as the cable had it.
    std::optional<STuningValues> values = GetTuningParameters(&Device());
    ASSERT_TRUE(values);
    values->delay = 16;
    values->hmi = true;
    values->bootSetting = static_cast<int>(TuningBoot::kPpiMultimaster);
    values->language = 1;
    values->showErrors = true;
    ASSERT_EQ(WriteTuningParameters(&Device(), *values), TuningWriteOutcome::kWritten);
    const sim::ServiceRecords service = cable->Service();
    EXPECT_EQ(service.functionWrites, 1);
    EXPECT_EQ(service.functions[2], 16);  // delay low byte, sent doubled
    // HMI on is stored as AA, at index 4.
    EXPECT_EQ(service.functions[4], 0xAA);
    // 88 is the code for kPpiMultimaster, where kSpecimen has 55 for kPpiDirect.
    EXPECT_EQ(service.functions[6], 0x88);
    EXPECT_EQ(service.functions[8], 1);
    EXPECT_EQ(service.functions[14], 0x53);
    // Kind 1 never gets byte 20: the cable keeps its own.
    EXPECT_EQ(service.functions[15], 0x04);
    // A write makes the cable restart through its boot loader. Both modes are awaited in this
    // order, because seeing Firmware alone could mean that the restart had not begun, and the read
    // below needs the firmware to answer.
    EXPECT_TRUE(cable->WaitForMode(sim::DeviceModeId::BootLoader, std::chrono::seconds(30)));
    EXPECT_TRUE(cable->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));
    // Reads the options afresh, so the comparison covers the stored record after the restart and
    // not the values still held here.
    EXPECT_EQ(*GetTuningParameters(&Device()), *values);
    cable->Stop();
  }
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TuningOnCable, AFailedReadWritesNothing) {
  sim::CableConfig config;
  config.kind = 2;
  StartCable(config);
  // WriteTuningParameters reads the current record before it writes, and the frame is built from
  // that reply. Losing this one reply is enough to end in kQueryFailed, with neither a write nor a
  // restart.
  cable->Faults().DropNextReplies(1);
  EXPECT_EQ(WriteTuningParameters(&Device(), STuningValues{}), TuningWriteOutcome::kQueryFailed);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{fixed::kTuningReceiveQueryFailed}));
  EXPECT_EQ(cable->Service().functionWrites, 0);
  EXPECT_EQ(cable->Stats().restarts, 0);
}

TEST_F(TuningOnCable, ACableThatDoesNotAnswerTheErrorReportIsNotAskedForItsOptions) {
  sim::CableConfig config;
  config.kind = 2;
  StartCable(config);
  // Three lost replies use up the tries for the error report, where a single one ends the query in
  // the test above.
  cable->Faults().DropNextReplies(3);
  const STuningStart start = OpenTuning(&Device());
  EXPECT_FALSE(start.errors);
  EXPECT_FALSE(start.values);
  EXPECT_FALSE(start.controls.wrenOff);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Konnte Fehlerauswertung nicht abfragen"}));
  // 'C' asks for the error report. That it is still the last command shows that no request for the
  // options followed.
  EXPECT_EQ(cable->Stats().lastCommand, 'C');
}

TEST_F(TuningOnCable, ResetRestartsTheCable) {
  sim::CableConfig config;
  config.kind = 3;
  StartCable(config);
  EXPECT_TRUE(SendCableReset(&Device()));
  EXPECT_EQ(cable->Stats().restarts, 1);
}

// No cable is started: a null device must be caught before any exchange. The four messages are
// compared in the order of the calls, so each function has to show its own text exactly once.
TEST_F(TuningOnCable, WithoutADeviceEachShowsItsDiagnostic) {
  EXPECT_FALSE(LoadErrorList(nullptr));
  EXPECT_FALSE(GetTuningParameters(nullptr));
  EXPECT_FALSE(SendCableReset(nullptr));
  EXPECT_EQ(SwitchWrenModeOff(nullptr), WrenOffOutcome::kNoDevice);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{fixed::kErrorReportNoDevice, fixed::kTuningNoDeviceParameters,
                                                        fixed::kTuningNoDeviceReset, fixed::kTuningNoDeviceWren}));
}

}  // namespace
}  // namespace tavix
