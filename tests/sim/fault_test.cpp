// SPDX-License-Identifier: GPL-3.0-or-later
// Faults the simulated cable shows on request, and how it copes with a faulty program.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

using Clock = std::chrono::steady_clock;

TEST(SimFaults, NakTheNextHandshakes) {
  for (int count : {1, 3}) {
    SCOPED_TRACE(count);
    auto cable = StartCable(Cable(2));
    cable->Faults().NakNextHandshakes(count);
    CTestPort port(cable->DevicePath());
    for (int i = 0; i < count; ++i) {
      port.WriteByte(STX);
      EXPECT_EQ(port.ReadByte(kAnswerDue), NAK) << "STX " << i;
    }
    EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
    EXPECT_EQ(cable->Stats().handshakesRefused, count);
  }
}

TEST(SimFaults, FaultsGivenWithTheConfiguration) {
  sim::CableConfig config = Cable(2);
  config.faults.nakHandshakes = 2;
  auto cable = StartCable(config);
  CTestPort port(cable->DevicePath());
  port.WriteByte(STX);
  EXPECT_EQ(port.ReadByte(kAnswerDue), NAK);
  port.WriteByte(STX);
  EXPECT_EQ(port.ReadByte(kAnswerDue), NAK);
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
}

TEST(SimFaults, CorruptBlockCheckIsRefusedByTheProgram) {
  auto cable = StartCable(Cable(2, 0x105));
  cable->Faults().CorruptNextBlockChecks(1);
  CTestPort port(cable->DevicePath());
  Reply bad = Exchange(port, kVersionFrame);
  ASSERT_TRUE(bad.received);
  EXPECT_FALSE(bad.checkOk);
  Reply good = Exchange(port, kVersionFrame);
  EXPECT_TRUE(good.checkOk);
  EXPECT_EQ(Bytes(bad.line.begin(), bad.line.end() - 1), Bytes(good.line.begin(), good.line.end() - 1));
  EXPECT_TRUE(StatsReach(*cable, [](const sim::CableStats& s) {
    return s.repliesRefused == 1 && s.repliesAcknowledged == 1;
  }));
}

TEST(SimFaults, DropReplyAcceptsTheCommandButSendsNothing) {
  auto cable = StartCable(Cable(2));
  cable->Faults().DropNextReplies(1);
  CTestPort port(cable->DevicePath());
  ASSERT_TRUE(Offer(port, kVersionFrame));
  EXPECT_FALSE(port.ReadByte(milliseconds(1000)).has_value());
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
  EXPECT_TRUE(StatsReach(*cable, [](const sim::CableStats& s) { return s.repliesDropped == 1; }));
}

TEST(SimFaults, DelayedReplyComesNoSoonerThanTheDelay) {
  auto cable = StartCable(Cable(2));
  cable->Faults().SetReplyDelay(milliseconds(400));
  CTestPort port(cable->DevicePath());
  // The delay runs from the frame's arrival, which the acknowledgement follows, so
  // the wait is measured from before the frame is offered.
  const auto offered = Clock::now();
  ASSERT_TRUE(Offer(port, kVersionFrame));
  Reply reply = Receive(port);
  const auto waited = Clock::now() - offered;
  EXPECT_TRUE(reply.checkOk);
  EXPECT_GE(waited, milliseconds(400));
}

TEST(SimFaults, SilentCableAnswersNothingUntilItSpeaksAgain) {
  auto cable = StartCable(Cable(2));
  cable->Faults().SetSilent(true);
  CTestPort port(cable->DevicePath());
  port.WriteByte(STX);
  EXPECT_FALSE(port.ReadByte(milliseconds(500)).has_value());
  port.Write(kVersionFrame);
  EXPECT_FALSE(port.ReadByte(milliseconds(300)).has_value());
  cable->Faults().SetSilent(false);
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
}

TEST(SimFaults, ProgramFaultsLeaveTheCableUsable) {
  auto cable = StartCable(Cable(2));
  CTestPort port(cable->DevicePath());

  // A frame with a wrong block check is refused with '!'.
  port.WriteByte(STX);
  ASSERT_EQ(port.ReadByte(kAnswerDue), DLE);
  Bytes wrong = kVersionFrame;
  wrong.push_back(static_cast<std::uint8_t>(Xor(kVersionFrame) ^ 0x5A));
  port.Write(wrong);
  EXPECT_EQ(port.ReadByte(kAnswerDue), NAK);
  EXPECT_TRUE(StatsReach(*cable, [](const sim::CableStats& s) { return s.blockCheckErrors == 1; }));

  // Noise between exchanges is ignored.
  port.Write({0x00, 0xFF, 0x10, 0x03, 0x55});
  EXPECT_FALSE(port.ReadByte(milliseconds(200)).has_value());

  // A frame broken off half-way is given up.
  port.WriteByte(STX);
  ASSERT_EQ(port.ReadByte(kAnswerDue), DLE);
  port.Write({0x01, 0x55, 0x52, 0x00});
  EXPECT_FALSE(port.ReadByte(milliseconds(1500)).has_value());

  // A reply the program never takes is given up too.
  ASSERT_TRUE(Offer(port, kVersionFrame));
  EXPECT_EQ(port.ReadByte(kAnswerDue), STX);
  EXPECT_FALSE(port.ReadByte(milliseconds(2500)).has_value());
  EXPECT_TRUE(StatsReach(*cable, [](const sim::CableStats& s) { return s.repliesUnanswered == 1; }));

  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
}

TEST(SimFaults, StopWhileTheProgramHoldsThePort) {
  auto cable = StartCable(Cable(2));
  CTestPort port(cable->DevicePath());
  // Longer than the test's time limit: a Stop that waited it out would fail the test.
  cable->Faults().SetReplyDelay(milliseconds(600000));
  ASSERT_TRUE(Offer(port, kVersionFrame));
  cable->Stop();
  EXPECT_FALSE(cable->IsRunning());
  EXPECT_TRUE(cable->DevicePath().empty());
}

}  // namespace
}  // namespace tavix::simtest
