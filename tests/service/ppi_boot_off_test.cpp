// SPDX-License-Identifier: GPL-3.0-or-later
// PPI boot off on a serial port: the exact sequence on the line for each way a cable
// answers, seen through a recording line, and the real port against simulated cables
// that started in their PPI mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cable/device.h"
#include "cable/device_list.h"
#include "core/fixed_texts.h"
#include "session/ppi_boot_off_command.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using Lines = std::vector<std::string>;

// Writes down every operation; reads are answered from a script, in order.
class CRecordingLine : public ISerialLine {
 public:
  // Holds one entry per Read call, taken from the front. An empty entry and a used-up deque both
  // play a cable that stays silent, so {} and {{}, {}, ...} differ only in where a later answer
  // lands.
  std::deque<std::vector<std::uint8_t>> answers;
  // False makes each Open fail, yet the attempt still goes into the log, so a test can see which
  // speeds were tried.
  bool opens = true;
  Lines log;

  bool Open(int baud, LineParity parity) override {
    // Any parity other than kEven is logged as odd, so the expected logs can tell just these two
    // apart.
    log.push_back("open " + std::to_string(baud) + (parity == LineParity::kEven ? " even" : " odd"));
    return opens;
  }
  void Close() override { log.push_back("close"); }
  void Purge() override { log.push_back("purge"); }
  void SetControlLines(bool dtr, bool rts) override {
    log.push_back(std::string("dtr ") + (dtr ? "on" : "off") + " rts " + (rts ? "on" : "off"));
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    std::string text = "write";
    for (std::uint8_t b : bytes) {
      // Exactly room for the space, two hex digits and the terminating zero that snprintf writes
      // for one byte.
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", b);
      text += hex;
    }
    log.push_back(text);
    return true;
  }
  std::vector<std::uint8_t> Read(std::size_t count) override {
    std::vector<std::uint8_t> answer;
    // Reading past the end of the script yields an empty answer instead of failing, because
    // silence is one of the cases under test.
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    // Logs the bytes asked for and the bytes delivered, not their values: a one-byte answer to a
    // four-byte read becomes "read 4 -> 1". The scripted answer is not cut to count.
    log.push_back("read " + std::to_string(count) + " -> " + std::to_string(answer.size()));
    return answer;
  }
  void Pause(int ms) override { log.push_back("pause " + std::to_string(ms)); }
};

// Three 2A bytes with 300 ms between them but 100 ms after the last, then the port is closed,
// since the probe that follows reopens it at another speed and parity.
const Lines kWake9600{"open 9600 even", "write 2A", "pause 300", "write 2A", "pause 300", "write 2A", "pause 100",
                      "close"};
const Lines kWake19200{"open 19200 even", "write 2A", "pause 300", "write 2A", "pause 300", "write 2A", "pause 100",
                       "close"};
// The log keeps just the length of an answer, so this one list serves for both DLE (10) and NAK
// (21). The result and the messages tell those two apart.
const Lines kProbe{"open 19200 odd", "purge", "write 02", "read 4 -> 1", "close"};
const Lines kSilentProbe{"open 19200 odd", "purge", "write 02", "read 4 -> 0", "close"};
// Concatenates the stages in the order given; each expected log is therefore a list of the stages
// the command must pass through, with nothing between them.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Sends 02 under all four combinations of DTR and RTS, with 100 ms after each, then leaves both
// lines off before closing. The order matters because the whole log is compared entry by entry.
const Lines kLinePattern{"open 9600 even", "write 10 10 10", "pause 200",
                         "dtr off rts off", "write 02", "pause 100",
                         "dtr on rts off",  "write 02", "pause 100",
                         "dtr off rts on",  "write 02", "pause 100",
                         "dtr on rts on",   "write 02", "pause 100",
                         "dtr off rts off", "pause 100", "close"};

class PpiBootOffLine : public testing::ServiceRig {};

// The script decides how far the command goes. DLE ends it at once; after NAK or silence it wakes
// at 19200 and probes again; after a second NAK or silence it runs the line pattern and reads two
// bytes. Only 'S' 'S' is then answered with 70 and counts as done; 'S' 'x' has the right length
// and still ends as kNoAnswer.
TEST_F(PpiBootOffLine, EachAnswerTakesItsPath) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::uint8_t>> answers;
    PpiBootOffResult result;
    int naks;
    Lines log;
    std::vector<std::string> messages;
  } cases[] = {
      {"DLE after the first probe", {{0x10}}, PpiBootOffResult::kResetTriggered, 0, Join({kWake9600, kProbe}),
       {fixed::kPpiResetTriggered}},
      {"NAK, then DLE", {{0x21}, {0x10}}, PpiBootOffResult::kResetTriggered, 1,
       Join({kWake9600, kProbe, kWake19200, kProbe}), {fixed::kPpiNak, fixed::kPpiResetTriggered}},
      {"NAK twice, then the greeting", {{0x21}, {0x21}, {'S', 'S'}}, PpiBootOffResult::kResetDone, 2,
       Join({kWake9600, kProbe, kWake19200, kProbe, kLinePattern,
             {"open 19200 odd", "read 2 -> 2", "write 70", "close"}}),
       {fixed::kPpiNak, fixed::kPpiNak, fixed::kPpiResetDone}},
      {"silence everywhere", {}, PpiBootOffResult::kNoAnswer, 0,
       Join({kWake9600, kSilentProbe, kWake19200, kSilentProbe, kLinePattern, {"open 19200 odd", "read 2 -> 0", "close"}}),
       {}},
      {"another greeting", {{}, {}, {'S', 'x'}}, PpiBootOffResult::kNoAnswer, 0,
       Join({kWake9600, kSilentProbe, kWake19200, kSilentProbe, kLinePattern, {"open 19200 odd", "read 2 -> 2", "close"}}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder belongs to the fixture and is shared by all cases, so it is emptied here; the
    // line is new in each round.
    messages.Clear();
    CRecordingLine line;
    line.answers.assign(c.answers.begin(), c.answers.end());
    const SPpiBootOffReport report = RunSerialPpiBootOffCommand(line);
    EXPECT_EQ(report.result, c.result);
    EXPECT_EQ(report.naks, c.naks);
    EXPECT_EQ(line.log, c.log);
    EXPECT_EQ(messages.Texts(), c.messages);
  }
}

TEST_F(PpiBootOffLine, APortThatDoesNotOpenSendsNothingAndShowsNothing) {
  CRecordingLine line;
  line.opens = false;
  EXPECT_EQ(RunSerialPpiBootOffCommand(line).result, PpiBootOffResult::kNoAnswer);
  // rfind with position 0 matches at the very start only, so every entry must be an open attempt:
  // no write, no purge, no close. How many attempts are made is left free.
  for (const std::string& entry : line.log) EXPECT_EQ(entry.rfind("open ", 0), 0u) << entry;
  EXPECT_TRUE(messages.Shown().empty());
}

// A channel that writes down what goes out and answers the STX from a script.
class CScriptedChannel : public CChannel {
 public:
  std::vector<bool> opens{true, true};  // result of each Open, in order
  // Unset plays silence. A set byte is not used up, so every Read returns it again.
  std::optional<std::uint8_t> answer;
  Lines log;

  bool Open() override {
    // The size check comes first, so an Open beyond the end of the list fails instead of reading
    // out of range.
    const bool ok = opened_ < opens.size() && opens[opened_];
    ++opened_;
    log.push_back(ok ? "open" : "open failed");
    return ok;
  }
  int Close() override {
    log.push_back("close");
    return 1;
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    // Bytes are logged in decimal here, unlike on the recording line: 42 is the 2A of the serial
    // wake-up and 2 is the STX.
    for (std::size_t i = 0; i < length; ++i) log.push_back("write " + std::to_string(buffer[i]));
    return true;
  }
  ReadResult Read(ReadDeadline) override {
    if (!answer) return {};
    return {ReadStatus::kByte, *answer};
  }

 private:
  std::size_t opened_ = 0;
};

TEST_F(PpiBootOffLine, OverUsbTheAnswerToTheStxDecides) {
  // Over USB the third wake byte is followed by 300 ms as well, not by 100 ms as on the serial
  // line.
  const Lines wake{"open", "write 42", "pause 300", "write 42", "pause 300", "write 42", "pause 300", "close"};
  struct Case {
    const char* what;
    std::vector<bool> opens;
    std::optional<std::uint8_t> answer;
    UsbPpiBootOffResult result;
    std::vector<std::string> messages;
  } cases[] = {
      {"'!' answers", {true, true}, 0x21, UsbPpiBootOffResult::kSucceeded, {"PPI Boot Aus über USB erfolgreich"}},
      {"DLE answers", {true, true}, 0x10, UsbPpiBootOffResult::kFailed, {"PPI Boot Aus über USB nicht erfolgreich"}},
      {"silence", {true, true}, std::nullopt, UsbPpiBootOffResult::kFailed, {"PPI Boot Aus über USB nicht erfolgreich"}},
      {"no reopening", {true, false}, 0x21, UsbPpiBootOffResult::kFailed, {"PPI Boot Aus über USB nicht erfolgreich"}},
      {"no opening", {false}, 0x21, UsbPpiBootOffResult::kNotOpened, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    CScriptedChannel channel;
    channel.opens = c.opens;
    channel.answer = c.answer;
    // The pause function writes into the channel's own log, so the order of pauses and writes is
    // checked without any real waiting.
    EXPECT_EQ(RunUsbPpiBootOffCommand(channel, [&](int ms) { channel.log.push_back("pause " + std::to_string(ms)); }),
              c.result);
    EXPECT_EQ(messages.Texts(), c.messages);
    // The full log is compared only where both opens succeed. Testing the size first keeps
    // opens[1] in range for the {false} case.
    if (c.opens.size() == 2 && c.opens[1]) {
      Lines expected = wake;
      expected.insert(expected.end(), {"open", "write 2", "close"});
      EXPECT_EQ(channel.log, expected);
    }
  }
}

// The first device a probe of COM1 finds.
class CFound : public IDeviceList {
 public:
  int AddDevice(const SDeviceIdentity& found) override {
    // A later call would overwrite the kind; -1 remains when nothing was reported.
    kind = found.record.kind;
    return 1;
  }
  int kind = -1;
};

class PpiBootOffPort : public testing::ServiceRig {};

TEST_F(PpiBootOffPort, ACableInItsPPIModeIsFoundAfterwards) {
  struct Case {
    sim::PpiAnswer answer;
    PpiBootOffResult result;
    std::vector<std::string> messages;
  } cases[] = {
      {sim::PpiAnswer::Wake, PpiBootOffResult::kResetTriggered, {fixed::kPpiResetTriggered}},
      {sim::PpiAnswer::Nak, PpiBootOffResult::kResetDone, {fixed::kPpiNak, fixed::kPpiNak, fixed::kPpiResetDone}},
  };
  for (const Case& c : cases) {
    messages.Clear();
    sim::CableConfig config;
    config.kind = 2;
    // The cable starts in its PPI mode, so reaching Firmware below can be put down to the command.
    config.startMode = sim::DeviceModeId::PpiBoot;
    config.ppiAnswer = c.answer;
    StartCable(config);
    std::unique_ptr<ISerialLine> line = MakeTtyLine(cable->DevicePath());
    EXPECT_EQ(RunSerialPpiBootOffCommand(*line).result, c.result);
    EXPECT_EQ(messages.Texts(), c.messages);
    // Gives up this line before Identify goes to the same port by way of the port table.
    line.reset();
    // The command returns before the cable need be back in its firmware, so the probe waits for
    // that, for up to 30 seconds.
    ASSERT_TRUE(cable->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));
    CFound found;
    CDevice device;
    // Copies only the port. The rig's own device already has its kind filled in, which would prove
    // nothing; this one has to learn it from the cable.
    device.Record().port = Device().Record().port;
    device.Identify(found);
    EXPECT_EQ(found.kind, 2);
    cable->Stop();
  }
}

}  // namespace
}  // namespace tavix
