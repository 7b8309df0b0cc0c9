// SPDX-License-Identifier: GPL-3.0-or-later
// The USB channel through the real libusb, against a cable this process serves in a
// umockdev test bed: the pieces of a write, the rules of the input packets, the read
// time-out, the purge, the restart of a cable that is not found, the Portix guard and a
// cable pulled out while open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "core/command_line.h"
#include "core/fixed_texts.h"
#include "core/portix_guard.h"
#include "core/tavix_app.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_bed.h"
#include "transport/usb_channel.h"

namespace tavix {
namespace {

using testing::Bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for any packet to arrive on a busy machine; only waits that fail wait it.
constexpr int kArrivalMs = 5000;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class UsbChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&messages_);
  }
  void TearDown() override {
    channel_.Close();
    TheApp().SetMessageSink(nullptr);
    TheApp().ResetForTests();
  }

  // Every byte the channel delivers until `count` came or one read timed out.
  Bytes Read(std::size_t count, int timeoutMs = kArrivalMs) {
    channel_.SetTimeouts(timeoutMs);
    Bytes got;
    std::uint8_t b = 0;
    while (got.size() < count && channel_.ReadByte(&b) == 1) got.push_back(b);
    return got;
  }

  // The cable the channel opens; it outlives the channel, as a cable outlives the
  // program's handle on it (a bed that went away under an open channel would leave its
  // transfers unanswered).
  testing::CScriptedUsbCable& Cable() {
    if (!cable_) cable_ = std::make_unique<testing::CScriptedUsbCable>();
    return *cable_;
  }

  testing::CMessageRecorder messages_;
  std::unique_ptr<testing::CScriptedUsbCable> cable_;
  CUsbChannel channel_;
};

TEST_F(UsbChannelTest, WritesGoOutInPiecesOfAtMost64Bytes) {
  testing::CScriptedUsbCable& cable = Cable();
  ASSERT_TRUE(channel_.Open());
  struct Case {
    std::size_t length;
    std::vector<std::size_t> pieces;
  } cases[] = {{1, {1}}, {63, {63}}, {64, {64}}, {65, {64, 1}}, {128, {64, 64}}, {130, {64, 64, 2}}};
  std::size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes data(c.length);
    for (std::size_t i = 0; i < c.length; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + c.length);
    ASSERT_TRUE(channel_.Write(data.data(), data.size()));
    const std::vector<Bytes> out = cable.Pipes().OutTransfers();
    ASSERT_EQ(out.size(), before + c.pieces.size());
    Bytes joined;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(out[before + i].size(), c.pieces[i]);
      joined.insert(joined.end(), out[before + i].begin(), out[before + i].end());
    }
    EXPECT_EQ(joined, data);
    before = out.size();
  }
  EXPECT_TRUE(channel_.WriteByte(0x1234));
  EXPECT_EQ(cable.Pipes().OutTransfers().back(), Bytes{0x34});
}

TEST_F(UsbChannelTest, InputPacketsLoseTheirStatusBytesAndTheCablesSignals) {
  Bytes full(62);
  for (std::size_t i = 0; i < 60; ++i) full[i] = static_cast<std::uint8_t>('0' + i % 10);
  full[60] = '!';
  full[61] = 'a';
  Bytes fullPlain = full;
  fullPlain[61] = 'b';
  Bytes sixty(full.begin(), full.begin() + 60);
  Bytes bangA5 = {'!', 'a', 0xE5};

  struct Case {
    const char* what;
    std::vector<Bytes> packets;
    Bytes delivered;
  } cases[] = {
      {"status bytes alone add nothing", {{}, Text("x"), {}}, Text("x")},
      {"'!' 'a' 0xE5 gives 0xE5", {bangA5, Text("y")}, Bytes{0xE5, 'y'}},
      {"62 bytes ending '!' 'a' give 60", {full, Text("z")}, [&] { Bytes b = sixty; b.push_back('z'); return b; }()},
      {"62 bytes ending otherwise stay 62", {fullPlain}, fullPlain},
      {"'!' 'a' at the start of a longer packet stays", {Text("!ab")}, Text("!ab")},
      {"'!' and 'a' as data in two packets stay", {Text("!"), Text("a")}, Text("!a")},
  };
  testing::CScriptedUsbCable& cable = Cable();
  ASSERT_TRUE(channel_.Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cable.Pipes().QueuePackets(c.packets);
    EXPECT_EQ(Read(c.delivered.size()), c.delivered);
    ASSERT_TRUE(cable.Pipes().WaitUntilDelivered(milliseconds(kArrivalMs)));
    EXPECT_EQ(Read(1, 100), Bytes{}) << "nothing more";
  }
}

TEST_F(UsbChannelTest, BangAStopsTheReaderUntilTheChannelIsOpenedAgain) {
  testing::CScriptedUsbCable& cable = Cable();
  ASSERT_TRUE(channel_.Open());
  cable.Pipes().QueuePackets({Text("1"), Text("!a"), Text("2")});
  EXPECT_EQ(Read(1), Text("1"));
  EXPECT_EQ(Read(1, 300), Bytes{}) << "deaf after '!' 'a'";
  EXPECT_TRUE(channel_.IsOpen());

  ASSERT_TRUE(channel_.Open());  // closes and opens again
  cable.Pipes().QueuePackets({Text("3")});
  EXPECT_EQ(Read(2), Text("23")) << "what the cable still had comes now";
}

TEST_F(UsbChannelTest, ReadByteOnAnEmptyRingWaitsItsTimeOut) {
  Cable();
  ASSERT_TRUE(channel_.Open());
  channel_.SetTimeouts(100);
  std::uint8_t b = 0;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(channel_.ReadByte(&b), 0);
  EXPECT_GE(Clock::now() - start, milliseconds(100));
}

TEST_F(UsbChannelTest, PurgeEmptiesTheRing) {
  testing::CScriptedUsbCable& cable = Cable();
  ASSERT_TRUE(channel_.Open());
  cable.Pipes().QueuePackets({Text("abc")});
  EXPECT_EQ(Read(1), Text("a")) << "the whole packet is in the ring now";
  EXPECT_EQ(channel_.Purge(), 1);
  EXPECT_EQ(Read(1, 200), Bytes{});
  cable.Pipes().QueuePackets({Text("d")});
  EXPECT_EQ(Read(1), Text("d")) << "what comes after the purge is read";
}

TEST_F(UsbChannelTest, FullRingPausesThenGivesWayToNewBytes) {
  testing::CScriptedUsbCable& cable = Cable();
  ASSERT_TRUE(channel_.Open());
  // 20 packets of 62 bytes: 1240 bytes, more than the ring's 1023.
  std::vector<Bytes> packets;
  for (int p = 0; p < 20; ++p) packets.push_back(Bytes(62, static_cast<std::uint8_t>('A' + p)));
  cable.Pipes().QueuePackets(packets);
  ASSERT_TRUE(cable.Pipes().WaitUntilDelivered(milliseconds(kArrivalMs * 2)));
  // Nobody read during the burst: after one pause the oldest bytes gave way, so what is
  // read is in order, ends with the last packet and misses the first ones.
  Bytes all = Read(2000, 1000);
  ASSERT_FALSE(all.empty());
  EXPECT_LT(all.size(), 20u * 62u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(all.back(), 'A' + 19);
  EXPECT_NE(all.front(), 'A');
}

TEST_F(UsbChannelTest, CandidatesAndRestarts) {
  // The cable is found: one candidate, no restart.
  {
    testing::CScriptedUsbCable cable;
    const int restarts = CUsbChannel::RestartsTried();
    CChannelList list;
    EXPECT_EQ(channel_.Enumerate(list), 1);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetAt(0)->GetPortKind(), kPortUsb);
    EXPECT_FALSE(list.GetAt(0)->IsOpen()) << "handed over closed";
    EXPECT_EQ(CUsbChannel::RestartsTried(), restarts);
    EXPECT_EQ(cable.Server().Stats().resets, 0);
  }
  // A cable whose interface another program holds is in use: never reset under it.
  {
    testing::CScriptedUsbCable cable;
    cable.Server().RefuseClaims(true);
    const int restarts = CUsbChannel::RestartsTried();
    CChannelList list;
    channel_.Enumerate(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(CUsbChannel::RestartsTried(), restarts);
    EXPECT_EQ(cable.Server().Stats().resets, 0);
    EXPECT_TRUE(messages_.Texts().empty());
  }
  // A cable that is there but cannot be claimed for another reason: one reset,
  // looked for again, none.
  {
    testing::CScriptedUsbCable cable;
    cable.Server().RefuseClaims(true, EIO);
    const int restarts = CUsbChannel::RestartsTried();
    CChannelList list;
    channel_.Enumerate(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(CUsbChannel::RestartsTried(), restarts + 1);
    EXPECT_EQ(cable.Server().Stats().resets, 1);
    EXPECT_TRUE(messages_.Texts().empty()) << "the reset itself worked";
  }
  // No cable on the bus: one restart (nothing to reset), no candidate, no message.
  {
    testing::CScriptedUsbCable cable;
    cable.Bed().RemoveDevice();
    const int restarts = CUsbChannel::RestartsTried();
    CChannelList list;
    channel_.Enumerate(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(CUsbChannel::RestartsTried(), restarts + 1);
    EXPECT_TRUE(messages_.Texts().empty());
  }
  // A reset that fails shows the two fixed texts, in this order.
  {
    testing::CScriptedUsbCable cable;
    cable.Server().RefuseClaims(true, EIO);
    cable.Server().RefuseResets(true);
    CChannelList list;
    channel_.Enumerate(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(messages_.Texts(),
              (std::vector<std::string>{fixed::kUsbRestartDisableError, fixed::kUsbRestartEnableError}));
  }
}

// Portix stores its interface in a value of two letters per byte ('A' + nibble, low
// nibble first); interface 2 at byte 12 is the USB cable.
class CPortixOnUsb : public IPortixProbe {
 public:
  bool PortixIsRunning() override { return true; }
  std::optional<std::string> DefaultsValue() override {
    std::string text;
    for (int i = 0; i < 20; ++i) {
      const std::uint8_t b = i == 12 ? 2 : (i > 12 && i < 16 ? 0 : 0x5C);
      text += static_cast<char>('A' + (b & 0x0F));
      text += static_cast<char>('A' + (b >> 4));
    }
    return text;
  }
  std::optional<std::string> PortName() override { return std::nullopt; }
};

// A second program with the cable open (its lock file names a live process) is named
// at once, and the cable is neither opened, read nor reset here.
TEST_F(UsbChannelTest, ACableAnotherProgramHasOpenIsLeftAloneAndItsHolderNamed) {
  testing::CScriptedUsbCable cable;
  testing::CTempDir dir;
  PortEnvironment environment = DefaultPortEnvironment();
  environment.places.lockDir = dir.Path();
  dir.Write("LCK.." + UsbCableLockName(), "         1\n");
  const int restarts = CUsbChannel::RestartsTried();
  CUsbChannel second(environment);
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.HeldBy(), 1);
  CChannelList list;
  second.Enumerate(list);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CUsbChannel::RestartsTried(), restarts);
  const sim::UsbServerStats stats = cable.Server().Stats();
  EXPECT_EQ(stats.opens, 0) << "the cable was not touched";
  EXPECT_EQ(stats.resets, 0);
  // Once the other program is gone, its stale file does not count.
  dir.Write("LCK.." + UsbCableLockName(), "999999999\n");
  EXPECT_TRUE(second.Open());
  EXPECT_EQ(std::stol(testing::ReadWholeFile(dir.Path() + "/LCK.." + UsbCableLockName())), static_cast<long>(::getpid()));
  second.Close();
}

TEST_F(UsbChannelTest, WhilePortixHoldsTheCableThereIsNoCandidateAndNoReset) {
  testing::CScriptedUsbCable cable;
  CPortixOnUsb portix;
  TheApp().PortixGuard().Refresh(CCommandLine(""), portix);
  ASSERT_EQ(TheApp().PortixGuard().GetMode(), CPortixGuard::kHoldsUsb);
  const int restarts = CUsbChannel::RestartsTried();
  CChannelList list;
  CUsbChannel enumerator;  // made with the program's environment, as a search makes it
  enumerator.Enumerate(list);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CUsbChannel::RestartsTried(), restarts);
  const sim::UsbServerStats stats = cable.Server().Stats();
  EXPECT_EQ(stats.opens, 0) << "the cable was not touched";
  EXPECT_EQ(stats.resets, 0);
}

TEST_F(UsbChannelTest, ACablePulledOutWhileOpenEndsTheReaderAndNothingHangs) {
  testing::CScriptedUsbCable& cable = Cable();
  ASSERT_TRUE(channel_.Open());
  cable.Pipes().QueuePackets({Text("1")});
  EXPECT_EQ(Read(1), Text("1"));
  cable.Server().Unplug();
  cable.Bed().RemoveDevice();
  EXPECT_EQ(Read(1, 200), Bytes{});
  const std::uint8_t b = 'x';
  EXPECT_FALSE(channel_.Write(&b, 1));
  EXPECT_EQ(channel_.Close(), 1);
  EXPECT_FALSE(channel_.IsOpen());
  EXPECT_FALSE(channel_.Open()) << "gone from the bus";
}

TEST_F(UsbChannelTest, LoaderParametersAreAllZero) {
  std::array<std::uint8_t, kLoaderParamsSize> block;
  block.fill(0xAA);
  EXPECT_EQ(channel_.FillLoaderParams(block), 1);
  for (std::uint8_t b : block) EXPECT_EQ(b, 0);
  CPortInfo usb;
  usb.portKind = kPortUsb;
  std::unique_ptr<CChannel> made = CreateChannel(usb);
  ASSERT_NE(made, nullptr) << "the USB channel is registered for port kind 3";
  EXPECT_NE(dynamic_cast<CUsbChannel*>(made.get()), nullptr);
}

}  // namespace
}  // namespace tavix
