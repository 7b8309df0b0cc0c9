// SPDX-License-Identifier: GPL-3.0-or-later
// The TeleService parameter areas as the simulated adapter keeps them: what a save
// stores comes back in the next query and lies in both configuration copies.
#include <gtest/gtest.h>

#include "sim/parameter_areas.h"
#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

// Saves and queries parameter areas over the port of a running simulated cable, then compares the
// replies with what was sent and with the bytes in the cable's configuration copies. A save uses
// the query's code plus one, and a reply adds 0x80 to the code it answers. The frames built here
// lack the block check, which is appended on sending. Each test, and each case of the first one,
// starts its own cable, so no saved bytes carry over.
Bytes QueryFrame(std::uint8_t code) { return {0x03, code, 0x00, 0x00, 0x00, DLE, ETX}; }

// Save frame with every payload byte 0x10 doubled, as the line needs it.
Bytes SaveFrame(std::uint8_t code, std::uint8_t lengthHigh, std::uint8_t lengthLow, const Bytes& payload) {
  // The sum is an int, and a braced list refuses to narrow it, hence the cast. The header goes out
  // as given; only payload bytes are doubled.
  Bytes frame{0x03, static_cast<std::uint8_t>(code + 1), lengthHigh, lengthLow, 0x00};
  for (std::uint8_t byte : payload) {
    frame.push_back(byte);
    // DLE ETX ends a frame, so a single 0x10 in the payload could be taken for the start of that
    // end.
    if (byte == DLE) frame.push_back(DLE);
  }
  frame.push_back(DLE);
  frame.push_back(ETX);
  return frame;
}

// Skips the five header bytes. The reply must hold at least that many, so callers check it first.
Bytes PayloadOf(const Reply& reply) { return {reply.content.begin() + 5, reply.content.end()}; }

TEST(SimParameterAreas, SaveIsSeenInTheNextQueryAndInBothCopies) {
  struct Case {
    const char* name;
    std::uint8_t code;
    // These bytes are not always the payload's size: serial sends 0x08 for 8 bytes, but
    // internet/mail and gsm both send 0x88 with 256 and 296. That is why the size has a field of
    // its own.
    std::uint8_t lengthHigh, lengthLow;
    std::size_t size;
    std::size_t copyOffset;  // where the payload's first byte lies in a copy
  };
  const Case cases[] = {
      {"serial", sim::area_code::kSerial, 0x00, 0x08, 8, 0x12C},
      {"network", sim::area_code::kNetwork, 0x00, 0x20, 32, 0x138},
      {"internet/mail", sim::area_code::kInternetMail, 0x00, 0x88, 256, 0xE02},
      {"gsm", sim::area_code::kGsm, 0x00, 0x88, 296, 0x599},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cable = StartCable(Cable(4));
    Bytes payload(c.size);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>('A' + i % 26);
    // The first byte has to be doubled on the line. If the double were stored, the copy would hold
    // 0x10 twice; the check for 'B' right behind it rules that out.
    payload[0] = 0x10;
    CTestPort port(cable->DevicePath());
    ASSERT_TRUE(port.IsOpen());
    Reply saved = Exchange(port, SaveFrame(c.code, c.lengthHigh, c.lengthLow, payload));
    ASSERT_TRUE(saved.checkOk);
    EXPECT_EQ(saved.content[1], c.code + 1 + 0x80);
    EXPECT_EQ(saved.content[2], 0x00);
    Reply read = Exchange(port, QueryFrame(c.code));
    ASSERT_TRUE(read.checkOk);
    EXPECT_EQ(read.content[1], c.code + 0x80);
    EXPECT_EQ(read.content[2], 0x00);
    EXPECT_EQ(PayloadOf(read), payload);
    for (int copy : {1, 2}) {
      sim::ConfigCopy image = cable->GetConfigCopy(copy);
      EXPECT_EQ(image[c.copyOffset], 0x10) << "copy " << copy;
      EXPECT_EQ(image[c.copyOffset + 1], 'B') << "copy " << copy;
    }
  }
}

TEST(SimParameterAreas, ModemAreaLivesInTheCopyFieldsItMapsTo) {
  auto cable = StartCable(Cable(3));
  Bytes payload(80, 0x00);
  payload[1] = 5;      // redial count
  // 3600 is 0x0E10, so its low byte is also one that SaveFrame must double.
  payload[2] = 0x10;   // redial delay 3600, low byte first
  payload[3] = 0x0E;
  const std::string init = "AT&FE1L1M1S0=1";
  std::copy(init.begin(), init.end(), payload.begin() + 8);
  const std::string dial = "ATX4DP";
  std::copy(dial.begin(), dial.end(), payload.begin() + 48);
  // The six characters of "ATX4DP" fill bytes 48 to 53, so this '0' directly follows them and the
  // copy reads "ATX4DP0".
  payload[54] = '0';
  const Bytes hangup{0xAB, 0xAB, 0xAB, 'A', 'T', 'H'};
  std::copy(hangup.begin(), hangup.end(), payload.begin() + 68);
  CTestPort port(cable->DevicePath());
  ASSERT_TRUE(Exchange(port, SaveFrame(sim::area_code::kModem, 0x00, 0x50, payload)).checkOk);
  Reply read = Exchange(port, QueryFrame(sim::area_code::kModem));
  ASSERT_TRUE(read.checkOk);
  EXPECT_EQ(PayloadOf(read), payload);
  const sim::ConfigCopy copy = cable->GetConfigCopy(2);
  // The area is not one block in the copy: payload byte 8 lies at 0x0A8, but byte 48 at 0x0F0 and
  // byte 68 at 0x118.
  EXPECT_EQ(copy[0x0A1], 5);
  // Reads up to the first zero byte, which the zero-filled payload supplies behind the text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&copy[0x0A8])), init);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&copy[0x0F0])), "ATX4DP0");
  EXPECT_EQ(copy[0x118], 0xAB);
}

TEST(SimParameterAreas, ProtectedAreaAnswersWithItsStatusAndKeepsItsBytes) {
  auto cable = StartCable(Cable(3));
  sim::AreaRecords areas;
  areas.status[sim::area_code::kSerial] = 0x01;
  areas.unanswered[sim::area_code::kGsm] = true;
  cable->SetAreas(areas);
  // Taken after SetAreas and before any traffic, so a later difference could only come from the
  // refused save.
  const Bytes before = cable->AreaPayload(sim::area_code::kSerial);
  CTestPort port(cable->DevicePath());
  Reply read = Exchange(port, QueryFrame(sim::area_code::kSerial));
  ASSERT_TRUE(read.checkOk);
  // With a status other than zero the reply is the bare header, the status in byte 2 and no
  // payload.
  EXPECT_EQ(read.content.size(), 5u);
  EXPECT_EQ(read.content[2], 0x01);
  Reply saved = Exchange(port, SaveFrame(sim::area_code::kSerial, 0x00, 0x08, Bytes(8, 0x22)));
  ASSERT_TRUE(saved.checkOk);
  EXPECT_EQ(cable->AreaPayload(sim::area_code::kSerial), before);
  // The frame itself is taken; no reply follows.
  ASSERT_TRUE(Offer(port, QueryFrame(sim::area_code::kGsm)));
  EXPECT_FALSE(Receive(port, milliseconds(500)).received);
}

}  // namespace
}  // namespace tavix::simtest
