// SPDX-License-Identifier: GPL-3.0-or-later
// The cable's answers to the commands of the command protocol, seen from the program's
// side of a real pseudo-terminal.
#include <gtest/gtest.h>

#include "core/shared_values.h"
#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

using sim::DeviceModeId;

struct VersionCase {
  const char* name;
  sim::CableConfig config;
  Bytes expectedLine;  // everything after the reply's STX, block check included
};

// The configuration is taken by value, so the change stays in the returned copy and the call can
// wrap Cable() inside a case table.
sim::CableConfig WithMark(sim::CableConfig config, char mark) {
  config.extendedMark = mark;
  return config;
}

sim::CableConfig NotExtended(sim::CableConfig config) {
  config.extendedVersion = false;
  return config;
}

// Whole lines are compared, so framing and block check are tested along with the version. The
// extended form puts a mark byte between 'U' and 'V', which moves the version digits from byte 3
// to byte 4.
TEST(SimCommands, VersionReplyPlainAndExtended) {
  const VersionCase cases[] = {
      // 01 'U' 'V' "2.05" DLE ETX, block check 0x08: a plain reply, version at byte 3
      {"kind 1", Cable(1, 0x205), {0x01, 0x55, 0x56, 0x32, 0x2E, 0x30, 0x35, 0x10, 0x03, 0x08}},
      // 01 'U' 'H' 'V' "1.05": extended, version at byte 4
      {"kind 2", Cable(2, 0x105), {0x01, 0x55, 0x48, 0x56, 0x31, 0x2E, 0x30, 0x35, 0x10, 0x03, 0x43}},
      {"kind 8, mark h", WithMark(Cable(8, 0x310), 'h'),
       {0x01, 0x55, 0x68, 0x56, 0x33, 0x2E, 0x31, 0x30, 0x10, 0x03, 0x65}},
      {"kind 2 not extended", NotExtended(Cable(2, 0x100)),
       {0x01, 0x55, 0x56, 0x31, 0x2E, 0x30, 0x30, 0x10, 0x03, 0x0E}},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto cable = StartCable(c.config);
    CTestPort port(cable->DevicePath());
    ASSERT_TRUE(port.IsOpen());
    Reply reply = Exchange(port, kVersionFrame);
    ASSERT_TRUE(reply.received);
    EXPECT_TRUE(reply.checkOk);
    EXPECT_EQ(reply.line, c.expectedLine);
  }
}

TEST(SimCommands, EveryPortOpenTalksAfresh) {
  // The program opens and closes its port around every exchange.
  auto cable = StartCable(Cable(2, 0x105));
  for (int i = 0; i < 3; ++i) {
    // The port lives for one pass of the loop. Its destructor closes the device before the next
    // pass opens it again.
    CTestPort port(cable->DevicePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk) << "open " << i;
  }
  // Receive returns as soon as it has written its DLE, so the cable may not have counted the last
  // reply yet. The count is therefore waited for, not read once.
  EXPECT_TRUE(StatsReach(*cable, [](const sim::CableStats& s) { return s.repliesAcknowledged == 3; }));
}

TEST(SimCommands, HardwareTypeByteOfEachKind) {
  struct Case {
    sim::CableConfig config;
    std::uint8_t hardwareType;
  };
  sim::CableConfig plover = Cable(2);
  // A kind 2 cable otherwise reports 0xFF, so reading 0xF7 back shows that the configured type
  // wins over the one that goes with the kind.
  plover.hardwareType = 0xF7;
  const Case cases[] = {{Cable(2), 0xFF}, {Cable(3), 0xFE}, {Cable(4), 0xEF},
                        {Cable(7), 0xDF}, {Cable(8), 0xBF}, {plover, 0xF7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.kind);
    auto cable = StartCable(c.config);
    CTestPort port(cable->DevicePath());
    Reply reply = Exchange(port, ReadFrame(0x3180));
    ASSERT_TRUE(reply.checkOk);
    // A read reply carries seven header bytes, 01 'U' 'R' and the four address bytes high byte
    // first, and then 128 bytes of memory. The size must hold before the fixed indexes below are
    // used.
    ASSERT_EQ(reply.content.size(), kReadDataOffset + 128);
    EXPECT_EQ(Bytes(reply.content.begin(), reply.content.begin() + 7),
              (Bytes{0x01, 0x55, 0x52, 0x00, 0x00, 0x31, 0x80}));
    // Reply byte 41 is memory 0x31A2, the hardware type byte of configuration copy 1.
    EXPECT_EQ(reply.content[41], c.hardwareType);
  }
}

TEST(SimCommands, ConfigurationCopiesAtTheirAddresses) {
  auto cable = StartCable(Cable(4, 0x123));
  CTestPort port(cable->DevicePath());
  struct Case {
    // Start of the 128-byte block to read. Adding the offset gives the address under test:
    // 0x00083180 + 0x10 is 0x00083190, which is offset 0x190 of the copy that starts at
    // 0x00083000.
    std::uint32_t address;
    std::size_t offset;  // in the 128 bytes
    Bytes expected;
  };
  const Case cases[] = {
      {0x00003F80, 126, {0x01, 0x00}},  // copy counter of copy 1, low byte first
      {0x00083F80, 126, {0x01, 0x00}},  // the same copy at its flash address
      {0x00087F80, 126, {0x02, 0x00}},  // copy 2
      {0x00083180, 0x10, {'0', '1', '2', '3'}},  // version digits at 0x190
      {0x00087180, 0x22, {0xEF}},               // hardware type in copy 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Reply reply = Exchange(port, ReadFrame(c.address));
    ASSERT_TRUE(reply.checkOk);
    ASSERT_EQ(reply.content.size(), kReadDataOffset + 128);
    Bytes got(reply.content.begin() + static_cast<std::ptrdiff_t>(kReadDataOffset + c.offset),
              reply.content.begin() + static_cast<std::ptrdiff_t>(kReadDataOffset + c.offset + c.expected.size()));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(SimCommands, DataBytesDleAreDoubledBothWays) {
  // The address byte 0x10 goes out doubled; the reply repeats it, doubled on the line.
  auto cable = StartCable(Cable(2));
  CTestPort port(cable->DevicePath());
  Reply reply = Exchange(port, ReadFrame(0x00083010));
  ASSERT_TRUE(reply.checkOk);
  ASSERT_EQ(reply.content.size(), kReadDataOffset + 128);
  // In the content the address is back to four bytes, with 0x10 standing once.
  EXPECT_EQ(Bytes(reply.content.begin() + 3, reply.content.begin() + 7), (Bytes{0x00, 0x08, 0x30, 0x10}));
  EXPECT_EQ(Text(reply.content, kReadDataOffset).substr(0, 5), "ADMIN");  // copy 1 offset 0x010
  // Index 3 fits the raw line too, because the three bytes before the address hold no DLE. From
  // the doubled 0x10 on, line and content indexes differ.
  EXPECT_EQ(Bytes(reply.line.begin() + 3, reply.line.begin() + 8), (Bytes{0x00, 0x08, 0x30, 0x10, 0x10}));
}

// The identity is the last 16 bytes of the block read: 0xFF802F80 + 112 is 0xFF802FF0. Each byte
// must come back as the configured one XORed with the scrambling key.
TEST(SimCommands, BootIdentityIsStoredScrambled) {
  sim::CableConfig config = Cable(2);
  // 0xB7 scrambles to 0x10, so the reply also has to double a DLE of its data.
  sim::BootIdentity identity = {0xB7, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                'B',  'L',  '2',  '9',  0x00, 0xFF, 0xA7, 0x10};
  config.bootIdentity = identity;
  auto cable = StartCable(config);
  CTestPort port(cable->DevicePath());
  Reply reply = Exchange(port, ReadFrame(0xFF802F80));
  ASSERT_TRUE(reply.checkOk);
  ASSERT_EQ(reply.content.size(), kReadDataOffset + 128);
  for (std::size_t i = 0; i < identity.size(); ++i) {
    std::uint8_t stored = reply.content[kReadDataOffset + 112 + i];
    EXPECT_EQ(stored, identity[i] ^ shared::kScramblingKey) << "byte " << i;
  }
  // The exact length also shows that nothing else in header or data was doubled. A second 0x10
  // anywhere in the content would make the line one byte longer.
  EXPECT_EQ(reply.line.size(), reply.content.size() + 2 /* DLE ETX */ + 1 /* check */ + 1 /* doubled */);
}

TEST(SimCommands, RestartGreetsAndTheLoaderWaitsForB) {
  struct Case {
    sim::CableConfig config;
    std::string greeting;
  };
  sim::CableConfig noisy = Cable(7);
  // The length is given because the text begins with a zero byte. Without it the string would end
  // there and be empty.
  noisy.greeting = std::string("\0hLOAD7", 7);
  const Case cases[] = {{Cable(1), "SSBOOT"}, {Cable(2), "hBOOT2"}, {noisy, std::string("\0hLOAD7", 7)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.kind);
    auto cable = StartCable(c.config);
    CTestPort port(cable->DevicePath());
    ASSERT_TRUE(Offer(port, kRestartFrame));
    // Offer has already taken the DLE that accepts the frame, so the next bytes on the port are
    // the greeting.
    Bytes greeting = port.ReadBytes(c.greeting.size(), kAnswerDue);
    EXPECT_EQ(Text(greeting), c.greeting);
    // The restart sends no reply frame: nothing but the greeting comes.
    EXPECT_FALSE(port.ReadByte(milliseconds(100)).has_value());
    port.WriteByte('b');
    EXPECT_TRUE(cable->WaitForMode(DeviceModeId::BootLoaderHeld, kAnswerDue));
    EXPECT_TRUE(StatsReach(*cable, [](const sim::CableStats& s) { return s.restarts == 1; }));
  }
}

TEST(SimCommands, LoaderStartRunsTheFirmwareAgain) {
  auto cable = StartCable(Cable(2, 0x105));
  CTestPort port(cable->DevicePath());
  ASSERT_TRUE(Offer(port, kRestartFrame));
  // The greeting has to be taken off the port here. Offer accepts only a DLE as the next byte, so
  // a leftover greeting byte would make the version exchange below fail.
  EXPECT_EQ(port.ReadBytes(6, kAnswerDue).size(), 6u);
  port.WriteByte('b');
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::BootLoaderHeld, kAnswerDue));
  // Loader command 0x04 at address 0: code, three address bytes, sum 00 04.
  port.Write({0x04, 0x00, 0x00, 0x00, 0x00, 0x04});
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::Firmware, kAnswerDue));
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
}

TEST(SimCommands, LoaderWithoutBStartsTheFirmwareByItself) {
  auto cable = StartCable(Cable(3));
  CTestPort port(cable->DevicePath());
  ASSERT_TRUE(Offer(port, kRestartFrame));
  // This wait comes first so that the next one is met by the firmware started after the loader,
  // not by the firmware that ran before the restart.
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::BootLoader, kAnswerDue));
  ASSERT_TRUE(cable->WaitForMode(DeviceModeId::Firmware, milliseconds(10000)));
  // The unread greeting is cleared away, since Offer would take its first byte for the answer to
  // STX.
  port.ReadBytes(6, milliseconds(100));
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
}

TEST(SimCommands, FactoryDefaultsResetTheSettingsButKeepTheDevice) {
  sim::CableConfig config = Cable(4, 0x210);
  config.adapterName = "Plant 7";
  auto cable = StartCable(config);
  // The test edits its own copy of the configuration, and the cable sees the two changes only once
  // SetConfigCopy hands it back. Both values differ from what the reset must leave, so a reset
  // that skipped them would show.
  sim::ConfigCopy changed = cable->GetConfigCopy(1);
  changed[0x20A] = 0x00;
  changed[0x144] = 0x05;
  cable->SetConfigCopy(1, changed);

  CTestPort port(cable->DevicePath());
  // Offer is used alone because Exchange would go on to wait the full kAnswerDue for an STX that
  // this command does not send.
  ASSERT_TRUE(Offer(port, kFactoryFrame));
  // 'E' has no reply frame.
  EXPECT_FALSE(port.ReadByte(milliseconds(300)).has_value());

  Reply block = Exchange(port, ReadFrame(0x3000));
  ASSERT_TRUE(block.checkOk);
  // The configured name "Plant 7" has given way to the default text.
  EXPECT_EQ(Text(block.content, kReadDataOffset + 2).substr(0, 12), "Adapter Name");
  Reply settings = Exchange(port, ReadFrame(0x3100));
  ASSERT_TRUE(settings.checkOk);
  // This is offset 0x100 + 0x44 = 0x144, set to 0x05 above.
  EXPECT_EQ(settings.content[kReadDataOffset + 0x44], 0xFF);  // bus rate index: not set
  Reply device = Exchange(port, ReadFrame(0x3180));
  ASSERT_TRUE(device.checkOk);
  EXPECT_EQ(device.content[kReadDataOffset + 0x22], 0xEF);            // hardware type kept
  EXPECT_EQ(Text(device.content, kReadDataOffset + 0x10).substr(0, 4), "0210");  // version kept
  Reply marker = Exchange(port, ReadFrame(0x3200));
  ASSERT_TRUE(marker.checkOk);
  // This is offset 0x200 + 0x0A = 0x20A, cleared to 0x00 above, so the reset must have written the
  // marker again.
  EXPECT_EQ(marker.content[kReadDataOffset + 0x0A], 0xAA);
}

TEST(SimCommands, ModemAnswersBehindM) {
  struct Case {
    int kind;
    const char* command;
    // The part may stand anywhere in the answer. The two rows with the same command look for one
    // part each of a combined answer.
    const char* expectedPart;  // nullptr: the answer is empty
  };
  const Case cases[] = {
      {4, "ATE0I", " MULTIBAND"},
      {4, "AT+CSQ;+CREG?", "+CSQ: 18,0"},
      {4, "AT+CSQ;+CREG?", "+CREG: 0,1"},
      {4, "AT+COPS=3,0", "OK"},
      {4, "AT+COPS=?", "(2,\"SIM-NET One\",\"SIMNET1\",\"26201\")"},
      {3, "ATE0I", "33600"},
      {3, "AT+CSQ", "ERROR"},
      {2, "ATE0I", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto cable = StartCable(Cable(c.kind));
    CTestPort port(cable->DevicePath());
    Reply reply = Exchange(port, ModemFrame(c.command));
    ASSERT_TRUE(reply.checkOk);
    // Eight is the shortest reply: seven header bytes and the closing zero byte, which is what an
    // empty answer looks like.
    ASSERT_GE(reply.content.size(), 8u);
    EXPECT_EQ(Bytes(reply.content.begin(), reply.content.begin() + 7),
              (Bytes{0x01, 0x55, 0x4D, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(reply.content.back(), 0x00);  // the answer ends with a zero byte
    std::string answer = Text(reply.content, 7);
    // The closing zero byte is dropped, or the answer of a kind without a modem would not count as
    // empty.
    answer.pop_back();
    if (c.expectedPart) {
      EXPECT_NE(answer.find(c.expectedPart), std::string::npos) << answer;
    } else {
      EXPECT_TRUE(answer.empty()) << answer;
    }
  }
}

TEST(SimCommands, ModemAnswerFieldsWhereTheProgramReadsThem) {
  auto cable = StartCable(Cable(4));
  CTestPort port(cable->DevicePath());
  Reply operatorReply = Exchange(port, ModemFrame("AT+COPS?"));
  ASSERT_TRUE(operatorReply.checkOk);
  std::string answer = Text(operatorReply.content, 7);
  ASSERT_GT(answer.size(), 12u);
  // The positions are fixed. "+COPS: " takes indexes 0 to 6, so the mode is at 7, and after two
  // commas, one more digit and the opening quote the name starts at 12.
  EXPECT_EQ(answer[7], '0');  // automatic mode
  // The name runs to the next quote. "SIM-NET One" has 11 characters, so that quote is found at 23
  // and the length is 23 - 12.
  EXPECT_EQ(answer.substr(12, answer.find('"', 12) - 12), "SIM-NET One");

  Reply centre = Exchange(port, ModemFrame("AT+CSCA?"));
  ASSERT_TRUE(centre.checkOk);
  answer = Text(centre.content, 7);
  ASSERT_EQ(answer[0], '+');
  // "+CSCA: " and the opening quote take eight characters, so the number starts at index 8.
  EXPECT_EQ(answer.substr(8, answer.find('"', 8) - 8), "+491710760000");
}

}  // namespace
}  // namespace tavix::simtest
