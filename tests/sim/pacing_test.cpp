// SPDX-License-Identifier: GPL-3.0-or-later
// Line pacing: a paced cable is never faster than its line. Only lower bounds are
// checked; how much slower a busy machine is does not matter.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace tavix::simtest {
namespace {

using Clock = std::chrono::steady_clock;

// Time of `characters` characters of 11 bits at `baud`.
Clock::duration LineTime(std::size_t characters, unsigned baud) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(characters) * 11.0 / baud));
}

TEST(SimPacing, ExchangeIsNotFasterThanTheLine) {
  for (unsigned baud : {4800u, 19200u}) {
    SCOPED_TRACE(baud);
    sim::CableConfig config = Cable(2);
    config.baud = baud;
    auto cable = StartCable(config);
    CTestPort port(cable->DevicePath());
    const Bytes request = ReadFrame(0x3000);
    const auto start = Clock::now();
    Reply reply = Exchange(port, request);
    const auto elapsed = Clock::now() - start;
    ASSERT_TRUE(reply.checkOk);
    // Every step waits for the one before: STX, DLE, frame and check, DLE, the reply's
    // STX, the program's DLE, the reply frame with its check.
    const std::size_t characters = 1 + 1 + (request.size() + 1) + 1 + 1 + 1 + reply.line.size();
    EXPECT_GE(elapsed, LineTime(characters, baud)) << characters << " characters";
  }
}

TEST(SimPacing, GreetingIsPacedToo) {
  sim::CableConfig config = Cable(2);
  config.baud = 1200;
  config.greeting = std::string(40, 'h');
  auto cable = StartCable(config);
  CTestPort port(cable->DevicePath());
  const auto start = Clock::now();
  ASSERT_TRUE(Offer(port, kRestartFrame));
  Bytes greeting = port.ReadBytes(40, milliseconds(5000));
  const auto elapsed = Clock::now() - start;
  ASSERT_EQ(greeting.size(), 40u);
  // STX, DLE, the frame with its check, DLE, then the greeting.
  EXPECT_GE(elapsed, LineTime(1 + 1 + kRestartFrame.size() + 1 + 1 + greeting.size(), 1200));
}

TEST(SimPacing, PacingCanBeChangedWhileRunning) {
  auto cable = StartCable(Cable(2));
  CTestPort port(cable->DevicePath());
  EXPECT_TRUE(Exchange(port, kVersionFrame).checkOk);
  cable->SetBaud(2400);
  const auto start = Clock::now();
  Reply reply = Exchange(port, kVersionFrame);
  ASSERT_TRUE(reply.checkOk);
  EXPECT_GE(Clock::now() - start, LineTime(reply.line.size() + kVersionFrame.size() + 6, 2400));
}

}  // namespace
}  // namespace tavix::simtest
