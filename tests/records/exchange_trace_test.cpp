// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange trace: channels made while a trace is installed record every event and
// byte into it and behave as the channel they wrap; without one nothing is wrapped.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "transport/channel.h"
#include "transport/exchange_trace.h"
#include "transport/traced_channel.h"

namespace tavix {
namespace {

using testing::CTempDir;
using testing::ReadWholeFile;

// A channel with scripted answers that keeps what reached it.
class CScriptedChannel : public CChannel {
 public:
  CScriptedChannel() : CChannel(kPortCom) {}
  // The script and the logs are static because the tests never hold the scripted channel itself: a
  // factory or the wrapper owns it. All instances therefore share them, and SetUp must reset them
  // before each test.
  static inline std::deque<int> answers;  // a byte, or -1 for a read that times out
  static inline std::vector<std::uint8_t> written;
  // Gets one entry for each Open and each Read, taken at the moment of the call, so it shows
  // whether a mode set on a wrapper had arrived in time.
  static inline std::vector<int> loaderModesSeen;
  static inline int purges = 0;

  bool Open() override {
    loaderModesSeen.push_back(GetLoaderMode());
    open_ = true;
    return true;
  }
  int Close() override {
    open_ = false;
    return 1;
  }
  bool IsOpen() const override { return open_; }
  int Purge() override { return ++purges; }
  int SetTimeouts(int) override { return 1; }
  // Takes one answer per call and ignores the deadline, so a scripted timeout costs no waiting. A
  // negative answer is used up and gives the default result; an exhausted script gives the same
  // result again and again.
  ReadResult Read(ReadDeadline) override {
    loaderModesSeen.push_back(GetLoaderMode());
    if (answers.empty() || answers.front() < 0) {
      // An empty queue also gets here, and pop_front on an empty deque is undefined.
      if (!answers.empty()) answers.pop_front();
      return {};
    }
    const auto byte = static_cast<std::uint8_t>(answers.front());
    answers.pop_front();
    return {ReadStatus::kByte, byte};
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    written.insert(written.end(), buffer, buffer + length);
    return true;
  }

 private:
  bool open_ = false;
};

// SetUp registers MakeScripted under this kind, which is how CreateChannel(Port()) comes to build
// a scripted channel.
constexpr std::int32_t kScriptedKind = 91;

std::unique_ptr<CChannel> MakeScripted(const PortEnvironment&) { return std::make_unique<CScriptedChannel>(); }

// The lines of the trace without their times.
std::vector<std::string> Events(const std::string& text) {
  std::vector<std::string> events;
  std::istringstream in(text);
  // Cuts up to the first space only, so "12 purge COM3" becomes "purge COM3". A line without a
  // space stays whole, because npos + 1 wraps to 0.
  for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
  return events;
}

class ExchangeTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterChannelClass(kScriptedKind, MakeScripted);
    CScriptedChannel::answers.clear();
    CScriptedChannel::written.clear();
    CScriptedChannel::loaderModesSeen.clear();
    CScriptedChannel::purges = 0;
  }
  // The installed trace outlives a test body, even one ended early by an ASSERT. Left in place it
  // would wrap the channels of the next test.
  void TearDown() override { InstallExchangeTrace(nullptr); }

  static CPortInfo Port() {
    CPortInfo port;
    port.portKind = kScriptedKind;
    return port;
  }
};

TEST_F(ExchangeTraceTest, WithoutATraceChannelsAreNotWrapped) {
  std::unique_ptr<CChannel> channel = CreateChannel(Port());
  EXPECT_NE(dynamic_cast<CScriptedChannel*>(channel.get()), nullptr);
}

TEST_F(ExchangeTraceTest, EveryEventAndByteIsRecordedAndPassedOn) {
  CTempDir dir;
  std::string error;
  std::shared_ptr<CExchangeTrace> trace = CExchangeTrace::Create(dir.File("trace"), &error);
  ASSERT_NE(trace, nullptr) << error;
  InstallExchangeTrace(trace);
  CPortInfo port;
  port.portKind = kPortCom;
  // The index counts from zero while the trace shows the port name, so 2 appears as COM3. The
  // device path function gets the raw index and yields /dev/ttyTEST2.
  port.comIndex = 2;
  PortEnvironment environment;
  environment.serialDevicePath = [](int comIndex) { return "/dev/ttyTEST" + std::to_string(comIndex); };
  // The wrapper is built directly rather than through CreateChannel, so it can carry a COM port's
  // name and path around a scripted channel.
  auto channel = std::make_unique<CTracedChannel>(std::make_unique<CScriptedChannel>(), trace, environment);
  channel->SetPortInfo(port);

  // Five answers for the five ReadByte calls below: 0x10 before the frame is written, 0x01 and
  // 0x55 after it, then a timeout, then 0x10 in loader mode.
  CScriptedChannel::answers = {0x10, 0x01, 0x55, -1, 0x10};
  ASSERT_TRUE(channel->Open());
  // The scripted Purge returns its running count, so 1 means that the call was passed on exactly
  // once and its result handed back.
  EXPECT_EQ(channel->Purge(), 1);
  EXPECT_TRUE(channel->WriteByte(0x02));
  std::uint8_t b = 0;
  EXPECT_EQ(channel->ReadByte(&b), 1);
  EXPECT_EQ(b, 0x10);
  const std::uint8_t frame[] = {0x01, 0x55, 0x56, 0x10, 0x03};
  EXPECT_TRUE(channel->Write(frame, sizeof frame));
  // Setting the timeout adds no line to the trace. The value shows up later, in the "timeout COM3
  // 250" line of the read that gets no byte.
  channel->SetTimeouts(250);
  EXPECT_EQ(channel->ReadByte(&b), 1);
  EXPECT_EQ(channel->ReadByte(&b), 1);
  EXPECT_EQ(b, 0x55);
  EXPECT_EQ(channel->ReadByte(&b), 0);
  // Set on the wrapper only. The wrapped channel must see it by the next read, which is the final
  // 1 in loaderModesSeen.
  channel->SetLoaderMode(1);
  EXPECT_EQ(channel->ReadByte(&b), 1);
  EXPECT_EQ(channel->Close(), 1);
  EXPECT_FALSE(channel->IsOpen());

  // What reached the wrapped channel is what was asked of the wrapper.
  EXPECT_EQ(CScriptedChannel::written, (std::vector<std::uint8_t>{0x02, 0x01, 0x55, 0x56, 0x10, 0x03}));
  // One entry from Open and five from the reads; only the last read follows SetLoaderMode(1).
  EXPECT_EQ(CScriptedChannel::loaderModesSeen, (std::vector<int>{0, 0, 0, 0, 0, 1}));
  // Neighbouring bytes in one direction share a line: 0x01 and 0x55 came from two reads but appear
  // as "0155". A change of direction, a timeout or a close starts a new line. The file is read
  // while the trace is still held, so the lines must have reached it by then.
  EXPECT_EQ(Events(ReadWholeFile(dir.File("trace"))), (std::vector<std::string>{
                                                          "open COM3 /dev/ttyTEST2",
                                                          "purge COM3",
                                                          "tx COM3 02",
                                                          "rx COM3 10",
                                                          "tx COM3 0155561003",
                                                          "rx COM3 0155",
                                                          "timeout COM3 250",
                                                          "rx COM3 10",
                                                          "close COM3",
                                                      }));
}

TEST_F(ExchangeTraceTest, ChannelsMadeWhileATraceIsInstalledRecordIntoIt) {
  CTempDir dir;
  std::string error;
  std::shared_ptr<CExchangeTrace> trace = CExchangeTrace::Create(dir.File("trace"), &error);
  ASSERT_NE(trace, nullptr) << error;
  InstallExchangeTrace(trace);
  std::unique_ptr<CChannel> channel = CreateChannel(Port());
  EXPECT_NE(dynamic_cast<CTracedChannel*>(channel.get()), nullptr);
  // The wrapper has to answer with the kind of the channel inside it, or callers that ask for the
  // kind would notice the trace.
  EXPECT_EQ(channel->GetPortKind(), kScriptedKind);
  ASSERT_TRUE(channel->Open());
  // Opening an open channel closes it first, as the channels do.
  ASSERT_TRUE(channel->Open());
  // The channel is destroyed while open, without a call to Close. That adds no line, so the
  // expected events end with the second open.
  channel.reset();
  InstallExchangeTrace(nullptr);
  trace.reset();
  EXPECT_EQ(Events(ReadWholeFile(dir.File("trace"))),
            (std::vector<std::string>{"open unknown", "close unknown", "open unknown"}));
  EXPECT_EQ(dynamic_cast<CTracedChannel*>(CreateChannel(Port()).get()), nullptr);
}

TEST_F(ExchangeTraceTest, ATraceThatCannotBeWrittenIsRefusedWithTheReason) {
  CTempDir dir;
  std::string error;
  // The parent folder does not exist, and Create is expected to fail rather than make it.
  EXPECT_EQ(CExchangeTrace::Create(dir.File("missing/trace"), &error), nullptr);
  EXPECT_EQ(error, dir.File("missing/trace") + ": No such file or directory");
}

}  // namespace
}  // namespace tavix
