// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "core/tavix_app.h"
#include "tests/serial/pty_device.h"
#include "tests/support/temp_dir.h"
#include "transport/com_channel.h"
#include "transport/port_survey.h"
#include "transport/serial_line.h"
#include "transport/serial_line_settings.h"

namespace tavix {
namespace {

// The PID a lock file names, whoever it is.
pid_t PidInLockFile(const std::string& lockFile) {
  std::ifstream in(lockFile);
  long pid = 0;
  in >> pid;
  return in ? static_cast<pid_t>(pid) : 0;
}

using testing::CPtyDevice;
using testing::MapComPorts;
using Bytes = std::vector<std::uint8_t>;

class ComChannelTest : public ::testing::Test {
 protected:
  void TearDown() override { TheApp().ResetForTests(); }

  // Starts from the channel's own default port description and changes just the index and speed,
  // so the other fields keep their defaults. The channel is returned closed.
  static std::unique_ptr<CComChannel> ChannelFor(int comIndex, int baudRate = 19200, int loaderMode = 0) {
    auto channel = std::make_unique<CComChannel>();
    CPortInfo info = channel->GetPortInfo();
    info.comIndex = comIndex;
    info.baudRate = baudRate;
    channel->SetPortInfo(info);
    channel->SetLoaderMode(loaderMode);
    return channel;
  }

  // The slave's settings as the kernel keeps them (read while the channel is closed).
  static termios SlaveSettings(const CPtyDevice& device) {
    termios t{};
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process, and O_NONBLOCK keeps the open from waiting.
    int fd = ::open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
      ::tcgetattr(fd, &t);
      ::close(fd);
    }
    // If the open failed, this is a zeroed structure and the test is already marked as failed.
    return t;
  }

  // Gives the port a known speed before the channel sees it. The change must be made on the closed
  // port, as an open channel keeps others out.
  static void SetSlaveSpeed(const CPtyDevice& device, speed_t speed) {
    int fd = ::open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfsetspeed(&t, speed);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);
  }
};

void ExpectCableLineFormat(const termios& t) {
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // PARODD chooses odd parity only together with PARENB, and INPCK makes the receiver check it, so
  // the three belong together.
  EXPECT_TRUE(t.c_cflag & PARENB);
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_iflag & INPCK);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_TRUE(t.c_cflag & CREAD);
  // CLOCAL ignores the modem status lines, so a cable that does not drive them can still be used.
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  // With flow control on, the data bytes 0x11 and 0x13 would be taken as XON and XOFF and vanish
  // from a frame.
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY));
  EXPECT_FALSE(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IGNPAR));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(t.c_oflag & OPOST);
}

TEST(SerialLineSettings, EightOddOneRawWithoutFlowControl) {
  // Start from everything the format has to switch off.
  termios cooked{};
  // PARENB without PARODD is even parity, so the builder has to add the odd bit and not just find
  // parity switched on.
  cooked.c_cflag = CS7 | CSTOPB | CRTSCTS | PARENB;
  cooked.c_iflag = IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IGNPAR;
  cooked.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  cooked.c_oflag = OPOST | ONLCR;
  termios t = BuildLineSettings(cooked, B57600);
  ExpectCableLineFormat(t);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B57600));
  EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B57600));

  // Dropping the parity also drops the input check, while the 8 data bits and the speed must
  // survive.
  termios noParity = WithoutParity(t);
  EXPECT_FALSE(noParity.c_cflag & (PARENB | PARODD));
  EXPECT_FALSE(noParity.c_iflag & INPCK);
  EXPECT_EQ(noParity.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(::cfgetospeed(&noParity), static_cast<speed_t>(B57600));
}

TEST(SerialLineSettings, SpeedCodes) {
  EXPECT_EQ(TermiosSpeed(19200), std::optional<speed_t>(B19200));
  EXPECT_EQ(TermiosSpeed(115200), std::optional<speed_t>(B115200));
  EXPECT_EQ(TermiosSpeed(12345), std::nullopt);
  // Zero must give no code: the termios constant B0 is a request to hang up, not a speed.
  EXPECT_EQ(TermiosSpeed(0), std::nullopt);
}

TEST_F(ComChannelTest, OpenAsksForTheCableFormatAtTheRightSpeed) {
  struct Case {
    int baudRate;
    int loaderMode;
    speed_t expected;
  };
  const Case cases[] = {
      {19200, 0, B19200}, {38400, 0, B38400}, {57600, 0, B57600}, {115200, 0, B115200},
      // The loader always speaks 19200 baud, whatever the descriptor says.
      {38400, 1, B19200}, {115200, 1, B19200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.baudRate << " baud, loader mode " << c.loaderMode);
    CPtyDevice device;
    MapComPorts({{0, device.SlavePath()}});
    SetSlaveSpeed(device, B9600);
    const termios before = SlaveSettings(device);
    auto channel = ChannelFor(0, c.baudRate, c.loaderMode);
    ASSERT_TRUE(channel->Open());
    ASSERT_TRUE(channel->RequestedLineSettings().has_value());
    const termios& asked = *channel->RequestedLineSettings();
    ExpectCableLineFormat(asked);
    EXPECT_EQ(::cfgetospeed(&asked), c.expected);
    channel->Close();
    // Closing puts back what the port had before: the next user finds it as it was.
    termios kept = SlaveSettings(device);
    EXPECT_EQ(::cfgetospeed(&kept), static_cast<speed_t>(B9600));
    EXPECT_EQ(kept.c_lflag, before.c_lflag);
    EXPECT_EQ(kept.c_iflag, before.c_iflag);
    EXPECT_EQ(kept.c_oflag, before.c_oflag);
  }
}

TEST_F(ComChannelTest, ComNumberLeadsToTheMappedPath) {
  CPtyDevice device;
  // Indexes count from 0, so 9 is COM10. Index 8 has no mapping here and cannot be opened.
  MapComPorts({{9, device.SlavePath()}});
  auto channel = ChannelFor(9);
  EXPECT_EQ(channel->DevicePath(), device.SlavePath());
  EXPECT_TRUE(channel->Open());
  EXPECT_FALSE(ChannelFor(8)->Open());
}

TEST_F(ComChannelTest, FactoryMakesComChannelsForPortKindOne) {
  CPortInfo info;
  info.portKind = kPortCom;
  info.comIndex = 4;
  std::unique_ptr<CChannel> channel = CreateChannel(info);
  // The factory returns the base type, so the cast is what proves which channel it made.
  ASSERT_NE(dynamic_cast<CComChannel*>(channel.get()), nullptr);
  EXPECT_EQ(channel->GetPortInfo().comIndex, 4);
  EXPECT_FALSE(channel->IsOpen());
}

TEST_F(ComChannelTest, SecondOpenOfTheSamePortFails) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  auto first = ChannelFor(0);
  auto second = ChannelFor(0);
  ASSERT_TRUE(first->Open());
  // A pseudo-terminal by itself can be opened several times, so this refusal comes from the
  // channel claiming the port for itself. Closing the first channel gives the claim up.
  EXPECT_FALSE(second->Open());
  EXPECT_FALSE(second->IsOpen());
  first->Close();
  EXPECT_TRUE(second->Open());
}

TEST_F(ComChannelTest, PathsThatAreNoPortDoNotOpen) {
  testing::CTempDir dir;
  const std::string file = dir.Write("not-a-port", "data");
  // Index 0 leads to an ordinary file and index 1 to a path that does not exist. The file can be
  // opened as such, so the channel has to notice that it is no terminal, and must leave its
  // content alone.
  MapComPorts({{0, file}, {1, dir.File("missing")}});
  EXPECT_FALSE(ChannelFor(0)->Open());
  EXPECT_FALSE(ChannelFor(1)->Open());
  EXPECT_FALSE(ChannelFor(2)->Open());  // no path at all
  EXPECT_EQ(testing::ReadWholeFile(file), "data");
}

TEST_F(ComChannelTest, ClosingAClosedChannelDoesNothing) {
  auto never = ChannelFor(0);
  // Close returns 1 whether or not there was something to close, so callers may repeat it.
  EXPECT_EQ(never->Close(), 1);
  EXPECT_FALSE(never->IsOpen());

  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  auto channel = ChannelFor(0);
  ASSERT_TRUE(channel->Open());
  EXPECT_EQ(channel->Close(), 1);
  EXPECT_EQ(channel->Close(), 1);
  EXPECT_FALSE(channel->IsOpen());
  std::uint8_t byte = 0;
  // Without an open port a read gives 0, the same value as a time-out, and a write gives false.
  EXPECT_EQ(channel->ReadByte(&byte), 0);
  EXPECT_FALSE(channel->WriteByte(1));
}

TEST_F(ComChannelTest, OpenOnAnOpenChannelReopensWithTheNewSpeed) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  SetSlaveSpeed(device, B9600);
  auto channel = ChannelFor(0, 19200);
  ASSERT_TRUE(channel->Open());
  CPortInfo info = channel->GetPortInfo();
  info.baudRate = 115200;
  channel->SetPortInfo(info);
  ASSERT_TRUE(channel->Open());
  EXPECT_EQ(::cfgetospeed(&*channel->RequestedLineSettings()), static_cast<speed_t>(B115200));
  channel->Close();
  // What the port had before the channel came is what it has after.
  termios kept = SlaveSettings(device);
  EXPECT_EQ(::cfgetospeed(&kept), static_cast<speed_t>(B9600));
}

TEST_F(ComChannelTest, RefusedBaudRateLeavesThePortOpenAtItsOldSpeed) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  // 9600 is set beforehand so that the old speed is known and can be recognised after the channel
  // has been closed.
  SetSlaveSpeed(device, B9600);
  // 12345 has no termios speed code. Open still succeeds, and the port keeps the speed it had.
  auto channel = ChannelFor(0, 12345);
  ASSERT_TRUE(channel->Open());
  EXPECT_TRUE(channel->IsOpen());
  // The bytes still pass raw.
  device.Send({0x03, 0x0D});
  channel->SetTimeouts(5000);
  std::uint8_t byte = 0;
  ASSERT_EQ(channel->ReadByte(&byte), 1);
  // On a terminal in its usual mode 0x03 would raise an interrupt and 0x0D would arrive as 0x0A.
  // Both coming through unchanged shows that raw mode was set despite the refused speed.
  EXPECT_EQ(byte, 0x03);
  ASSERT_EQ(channel->ReadByte(&byte), 1);
  EXPECT_EQ(byte, 0x0D);
  channel->Close();
  termios kept = SlaveSettings(device);
  EXPECT_EQ(::cfgetospeed(&kept), static_cast<speed_t>(B9600));
}

// A pseudo-terminal opened before refuses the odd parity; every opening must
// still give a raw line: control characters, CR, XON/XOFF and 0xFF pass unchanged.
TEST_F(ComChannelTest, EveryOpeningGivesARawLine) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  // In cooked mode these bytes have side effects: 0x03 interrupts, 0x04 ends the input, 0x1A
  // suspends, 0x7F erases, and 0xFF is doubled when PARMRK is set.
  const Bytes special{0x00, 0x03, 0x04, 0x0A, 0x0D, 0x10, 0x11, 0x13, 0x1A, 0x7F, 0xFF};
  auto channel = ChannelFor(0);
  // The kernel keeps the settings between openings, so the second and third start from what the
  // one before left behind.
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(channel->Open());
    device.Send(special);
    channel->SetTimeouts(5000);
    Bytes got;
    std::uint8_t byte = 0;
    while (got.size() < special.size() && channel->ReadByte(&byte) == 1) got.push_back(byte);
    EXPECT_EQ(got, special);
    // The way out is checked as well, since output processing would turn 0x0A into two bytes.
    ASSERT_TRUE(channel->Write(special.data(), special.size()));
    EXPECT_EQ(device.Receive(special.size(), 5000), special);
    channel->Close();
  }
}

TEST_F(ComChannelTest, ReadByteWaitsNoLongerThanItsTimeOut) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  auto channel = ChannelFor(0);
  ASSERT_TRUE(channel->Open());
  using Clock = std::chrono::steady_clock;
  std::uint8_t byte = 0;

  // Right after Open the time-out is 0: nothing there, return at once. The bound
  // is generous; a read that waits for a byte would hit it by far.
  auto start = Clock::now();
  EXPECT_EQ(channel->ReadByte(&byte), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  // A set time-out is waited out in full.
  channel->SetTimeouts(300);
  start = Clock::now();
  EXPECT_EQ(channel->ReadByte(&byte), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));

  // A byte that is there comes with time-out 0; one that arrives during the wait ends it.
  device.Send({0x41});
  channel->SetTimeouts(5000);
  ASSERT_EQ(channel->ReadByte(&byte), 1);
  channel->SetTimeouts(0);
  // The one byte has been taken, so the same read with time-out 0 now finds nothing.
  EXPECT_EQ(channel->ReadByte(&byte), 0);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device.Send({0x42});
  });
  // Far longer than the 100 ms delay, so the read ends because the byte came and not because time
  // ran out.
  channel->SetTimeouts(20000);
  // These are EXPECT and not ASSERT on purpose of the join below: leaving the test with the thread
  // still joinable would end the whole program.
  EXPECT_EQ(channel->ReadByte(&byte), 1);
  EXPECT_EQ(byte, 0x42);
  late.join();
}

TEST_F(ComChannelTest, WriteGivesUpWhenTheLineDoesNotTakeTheBytes) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  auto channel = ChannelFor(0);
  ASSERT_TRUE(channel->Open());
  // Nobody reads the other side: the pseudo-terminal's buffer fills up.
  const Bytes lots(4 * 1024 * 1024, 0x55);
  EXPECT_FALSE(channel->Write(lots.data(), lots.size()));
  EXPECT_TRUE(channel->IsOpen());
}

TEST_F(ComChannelTest, PurgeDropsUnreadInputAndKeepsWrittenBytes) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  auto channel = ChannelFor(0);
  ASSERT_TRUE(channel->Open());

  // Received, unread bytes are gone after a purge.
  device.Send({'a', 'b', 'c'});
  channel->SetTimeouts(5000);
  std::uint8_t byte = 0;
  // Reading 'a' first makes sure the input has begun to arrive. A purge done too early would find
  // nothing to drop, and the bytes would come in after it.
  ASSERT_EQ(channel->ReadByte(&byte), 1);
  EXPECT_EQ(channel->Purge(), 1);
  channel->SetTimeouts(0);
  EXPECT_EQ(channel->ReadByte(&byte), 0);
  device.Send({'d'});
  channel->SetTimeouts(5000);
  ASSERT_EQ(channel->ReadByte(&byte), 1);
  EXPECT_EQ(byte, 'd');

  // A byte written just before a purge (the DLE that acknowledges a reply, right
  // before the next frame purges) still reaches the cable. Losing it depends on
  // where the byte is at the moment of the purge, so the pair is repeated.
  constexpr int kRounds = 1000;
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(channel->WriteByte(i));
    ASSERT_EQ(channel->Purge(), 1);
  }
  const Bytes arrived = device.Receive(kRounds, 5000);
  ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kRounds));
  // WriteByte sends the low 8 bits, so the values start over at 256: round 300 arrives as 44.
  // Comparing by position finds a lost byte as well as a swapped one.
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(arrived[i], i & 0xFF) << i;
}

// Stands in for the real check of whether Portix is running, and reports it as running on the port
// given by number.
class CHeldPortProbe : public IPortixProbe {
 public:
  explicit CHeldPortProbe(std::string port) : port_(std::move(port)) {}
  bool PortixIsRunning() override { return true; }
  std::optional<std::string> DefaultsValue() override { return std::nullopt; }
  std::optional<std::string> PortName() override { return port_; }

 private:
  std::string port_;
};

TEST_F(ComChannelTest, EnumerateOffersFreePortsInOrderAndSkipsTheGuardsPort) {
  CPtyDevice com2, com5, com10, busy, guarded;
  testing::CTempDir dir;
  MapComPorts({{1, com2.SlavePath()},
               {4, com5.SlavePath()},
               {9, com10.SlavePath()},
               {2, busy.SlavePath()},
               {6, guarded.SlavePath()},
               {3, dir.File("gone")}});
  // The probe counts from 1 and the channels from 0, so "7" becomes index 6. The guard takes over
  // the new probe's answer when it is refreshed.
  TheApp().SetPortixProbe(std::make_unique<CHeldPortProbe>("7"));  // Portix holds COM7
  TheApp().RefreshPortixGuard();
  ASSERT_EQ(TheApp().PortixGuard().GetComIndex(), 6);
  // Keeps index 2 open during the search, so it must be missing from the list.
  auto holder = ChannelFor(2);
  ASSERT_TRUE(holder->Open());

  CComChannel enumerator;
  CChannelList list;
  list.Add(std::make_shared<CComChannel>());  // emptied first
  EXPECT_EQ(enumerator.Enumerate(list), 1);
  std::vector<int> found;
  for (const auto& candidate : list) {
    // The search has to open a port to learn whether it is free, and must release it again before
    // offering it.
    EXPECT_FALSE(candidate->IsOpen());
    EXPECT_EQ(candidate->GetPortKind(), kPortCom);
    EXPECT_EQ(candidate->GetPortInfo().baudRate, 19200);
    found.push_back(candidate->GetPortInfo().comIndex);
  }
  // Of the six mapped ports, 2 is busy, 6 is guarded and 3 has no device. The rest come in rising
  // order of index.
  EXPECT_EQ(found, (std::vector<int>{1, 4, 9}));
  // The guard's port is never opened, so its owner keeps it.
  EXPECT_FALSE(ChannelFor(6)->Open());
  TheApp().SetPortixProbe(nullptr);
  // Without a probe the refreshed guard holds no port, and index 6 opens. This shows that the
  // guard alone had blocked it.
  TheApp().RefreshPortixGuard();
  EXPECT_TRUE(ChannelFor(6)->Open());
}

TEST_F(ComChannelTest, EnumerateWithNoFreePortGivesAnEmptyList) {
  CPtyDevice busy;
  MapComPorts({{0, busy.SlavePath()}});
  auto holder = ChannelFor(0);
  ASSERT_TRUE(holder->Open());
  CComChannel enumerator;
  CChannelList list;
  // The return value says that the search ran, not that it found something, so callers have to
  // look at the list.
  EXPECT_EQ(enumerator.Enumerate(list), 1);
  EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ComChannelTest, LoaderParamsCarryTheBaudSetting) {
  struct Case {
    int baudRate;
    int loaderMode;
    std::uint16_t setting;
  };
  // 9600 has no setting of its own and gets that of 19200. Loader mode changes nothing here: 38400
  // still gives 14, although the line itself is then opened at 19200.
  const Case cases[] = {{38400, 0, 14}, {57600, 0, 9}, {115200, 0, 4}, {19200, 0, 29},
                        {9600, 0, 29},  {38400, 1, 14}, {115200, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baudRate);
    auto channel = ChannelFor(0, c.baudRate, c.loaderMode);
    std::array<std::uint8_t, kLoaderParamsSize> block;
    // The marker shows that the zeros before the setting are written by the call and were not
    // there already.
    block.fill(0xEE);
    EXPECT_EQ(channel->FillLoaderParams(block), 1);
    for (std::size_t i = 0; i < loader_params::kBaudSetting; ++i) EXPECT_EQ(block[i], 0) << i;
    // The 16-bit setting is stored low byte first: 29 becomes 0x1D, 0x00.
    EXPECT_EQ(block[loader_params::kBaudSetting], c.setting & 0xFF);
    EXPECT_EQ(block[loader_params::kBaudSetting + 1], c.setting >> 8);
  }
}

// A port that goes away while open (here the far end of the pseudo-terminal closes)
// ends every read with "gone" instead of a time-out, whether bytes were still waiting
// or not, and the channel then takes no more writes. The long time-out is what a
// read that failed to notice would wait out.
TEST_F(ComChannelTest, AVanishedPortEndsEveryReadWithGone) {
  struct Case {
    const char* name;
    Bytes waiting;  // sent before the far end closes
  };
  const Case cases[] = {{"nothing waiting", {}}, {"two bytes waiting", {0x10, 0x02}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPtyDevice device;
    MapComPorts({{0, device.SlavePath()}});
    auto channel = ChannelFor(0);
    ASSERT_TRUE(channel->Open());
    channel->SetTimeouts(10000);
    device.Send(c.waiting);
    device.Vanish();
    std::uint8_t b = 0;
    for (std::uint8_t expected : c.waiting) {
      int got = 0;
      // A byte still in the line discipline's buffer may be lost with the master;
      // what does arrive comes in order.
      got = channel->ReadByte(&b);
      if (got != 1) break;
      EXPECT_EQ(b, expected);
    }
    EXPECT_EQ(channel->ReadByte(&b), kReadGone);
    EXPECT_EQ(channel->ReadByte(&b), kReadGone) << "stays gone";
    EXPECT_TRUE(channel->IsGone());
    EXPECT_FALSE(channel->WriteByte(0x02));
    channel->Close();
    EXPECT_TRUE(channel->IsGone()) << "closing keeps what the reads found";
  }
}

// The line of PPI boot off ends its read the same way.
TEST_F(ComChannelTest, AVanishedPortEndsTheLineReadWithGone) {
  CPtyDevice device;
  std::unique_ptr<ISerialLine> line = MakeTtyLine(device.SlavePath());
  ASSERT_TRUE(line->Open(19200, LineParity::kOdd));
  device.Send({'S'});
  device.Vanish();
  const Bytes got = line->Read(2);
  EXPECT_LE(got.size(), 1u);
  EXPECT_EQ(line->LastReadStatus(), ReadStatus::kGone);
}

// The line of PPI boot off opens the port several times, at other rates and parities:
// its lock file stays from the first open until the line goes, and a port another live
// program has locked is neither opened nor written to.
TEST_F(ComChannelTest, TheLineKeepsItsLockFileAcrossItsReopens) {
  testing::CTempDir locks;
  CPtyDevice device;
  const std::string lockFile = UucpLockPath(locks.Path(), device.SlavePath());
  // The port as another program left it: a cooked line at 38400 baud.
  const int other = ::open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  termios found{};
  ASSERT_EQ(::tcgetattr(other, &found), 0);
  found.c_lflag |= ICANON | ECHO;
  ::cfsetispeed(&found, B38400);
  ::cfsetospeed(&found, B38400);
  ASSERT_EQ(::tcsetattr(other, TCSANOW, &found), 0);
  auto expectAsFound = [&](const char* when) {
    termios now{};
    ASSERT_EQ(::tcgetattr(other, &now), 0);
    EXPECT_EQ(now.c_lflag, found.c_lflag) << when;
    EXPECT_EQ(now.c_iflag, found.c_iflag) << when;
    EXPECT_EQ(now.c_cflag, found.c_cflag) << when;
    EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B38400)) << when;
  };
  {
    std::unique_ptr<ISerialLine> line = MakeTtyLine(device.SlavePath(), locks.Path());
    ASSERT_TRUE(line->Open(9600, LineParity::kEven));
    line->Close();
    EXPECT_EQ(PidInLockFile(lockFile), ::getpid()) << "kept between the opens";
    expectAsFound("after the first close");
    ASSERT_TRUE(line->Open(19200, LineParity::kOdd));
    EXPECT_TRUE(line->Write(std::vector<std::uint8_t>{0x55}));
    line->Close();
    EXPECT_EQ(PidInLockFile(lockFile), ::getpid());
    expectAsFound("after a reopen at another rate");
  }
  ::close(other);
  EXPECT_EQ(device.ReceiveUntilQuiet(50), (std::vector<std::uint8_t>{0x55})) << "sent before the settings went back";
  EXPECT_FALSE(std::filesystem::exists(lockFile)) << "gone with the line";

  // PID 1 is alive, and not this program.
  locks.Write(lockFile.substr(locks.Path().size() + 1), "         1\n");
  std::unique_ptr<ISerialLine> line = MakeTtyLine(device.SlavePath(), locks.Path());
  EXPECT_FALSE(line->Open(19200, LineParity::kOdd));
  EXPECT_FALSE(line->Write(std::vector<std::uint8_t>{0x02}));
  EXPECT_TRUE(device.ReceiveUntilQuiet(50).empty());
  EXPECT_TRUE(std::filesystem::exists(lockFile)) << "another program's lock is left alone";
}

// A port whose node is not there any more is gone as well: its update says so.
TEST_F(ComChannelTest, APortWithoutItsNodeIsGoneAtOpen) {
  testing::CTempDir dir;
  MapComPorts({{0, dir.File("ttyUSB9")}});
  auto channel = ChannelFor(0);
  EXPECT_FALSE(channel->Open());
  EXPECT_TRUE(channel->IsGone());
}

}  // namespace
}  // namespace tavix
