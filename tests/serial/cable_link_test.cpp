// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <string>

#include "cable/cable_link.h"
#include "core/shared_values.h"
#include "core/tavix_app.h"
#include "tests/serial/pty_device.h"
#include "tests/serial/scripted_peer.h"
#include "tests/support/wire.h"
#include "transport/com_channel.h"

namespace tavix {
namespace {

using testing::Bytes;
using testing::CPtyDevice;
using testing::CScriptedPeer;
using testing::PeerScript;
using testing::PeerStep;
namespace device = testing::device;

using testing::kAck;
using testing::kDle;
using testing::kNak;
using testing::kStx;

// Takes the left side by value, so a chain such as header + text + end builds on a copy and leaves
// the named constants unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Joins two scripts so that the steps of b follow those of a. Retry cases are built this way, one
// attempt after the other.
PeerScript operator+(PeerScript a, const PeerScript& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Everything the steps expect, in order: what the line must have carried.
Bytes ExpectedLine(const PeerScript& script) {
  Bytes line;
  for (const PeerStep& step : script) line = line + step.expect;
  return line;
}

// Gives the whole request as it appears on the line after the STX handshake, block check included.
// For letter 'V' and four zero parameters the last byte is 0x11.
Bytes CableRequest(std::uint8_t letter, const Bytes& parameters) {
  return device::LineFrame(0x01, Bytes{0x55, letter} + parameters);
}

// Makes repeatable test data that differs by seed. Values wrap at 256: seed 99 starts at 693 mod
// 256 = 181 and rises by 3 per byte. A block from the wrong address or shifted by one byte
// therefore does not compare equal.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(seed * 7 + i * 3);
  return data;
}

class CableLinkTest : public ::testing::Test {
 protected:
  // Leads COM index 0 to the slave side of the pseudo-terminal and attaches the link to it without
  // opening it. Tests of calls that open the channel themselves rely on that closed start. A
  // failed ASSERT here keeps the test body from running.
  void SetUp() override {
    testing::MapComPorts({{0, device_.SlavePath()}});
    CPortInfo info;
    info.portKind = kPortCom;
    info.comIndex = 0;
    ASSERT_TRUE(link_.Attach(info));
    // Replaces real waiting by a record of the milliseconds asked for. The modem retries alone
    // would otherwise take 10 + 20 + 30 seconds.
    link_.SetPauseFunction([this](int ms) { pauses_.push_back(ms); });
  }
  // The link is closed before the shared application state is reset, so no open port outlives the
  // test that mapped it.
  void TearDown() override {
    link_.Close();
    TheApp().ResetForTests();
  }

  // Runs the script against whatever the test does, then checks that the line
  // carried exactly what the script expected and nothing more.
  void ExpectLine(CScriptedPeer& peer, const Bytes& expected) {
    // The peer answers while the link's call is running, so it is finished first and its
    // mismatches are read afterwards.
    Bytes line = peer.Finish();
    EXPECT_EQ(peer.Mismatches(), "");
    EXPECT_EQ(line, expected);
  }

  // Declared before the link, so it is destroyed after it and the pseudo-terminal exists for as
  // long as the link does.
  CPtyDevice device_;
  CCableLink link_;
  // Pauses in the order the link asked for them. Tests that loop over cases clear it at the start
  // of a case, or pauses of the previous case would be counted too.
  std::vector<int> pauses_;
};

// ---- command protocol ----------------------------------------------------

enum class Attempt { kAccept, kNakStx, kOtherByte, kSilence, kNakFrame, kNoFinalDle };

TEST_F(CableLinkTest, SendFrameHandshakeAndRetries) {
  // SendFrame gets the frame with its closing DLE ETX but without the block check, which the link
  // has to add.
  const Bytes frame = {0x01, 0x55, 0x56, 0, 0, 0, 0, 0x10, 0x03};
  // The check is the XOR of the nine frame bytes: 0x01 ^ 0x55 ^ 0x56 ^ 0x10 ^ 0x03 = 0x11, the
  // zeros changing nothing.
  const Bytes onLine = frame + Bytes{0x11};  // the block check of the 'V' frame
  struct Case {
    const char* name;
    std::vector<Attempt> attempts;
    bool sent;
  };
  // A frame gets four attempts in total, wherever they fail. In the last case two fail at the STX
  // and two after the frame, and together they use up the four.
  const Case cases[] = {
      {"accepted at once", {Attempt::kAccept}, true},
      {"four NAKs fail after exactly four STX", {Attempt::kNakStx, Attempt::kNakStx, Attempt::kNakStx, Attempt::kNakStx}, false},
      {"three NAKs, then accepted", {Attempt::kNakStx, Attempt::kNakStx, Attempt::kNakStx, Attempt::kAccept}, true},
      {"frame refused, then accepted", {Attempt::kNakFrame, Attempt::kAccept}, true},
      {"no answer to STX, then accepted", {Attempt::kSilence, Attempt::kAccept}, true},
      {"wrong bytes only", {Attempt::kOtherByte, Attempt::kNoFinalDle, Attempt::kOtherByte, Attempt::kNakFrame}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerScript script;
    // One attempt is an STX, and after a DLE the frame. An attempt that fails after the frame was
    // sent starts again with STX, which is why kNakFrame and kNoFinalDle add two steps and the
    // ones refused at the STX add one.
    for (Attempt a : c.attempts) {
      switch (a) {
        case Attempt::kAccept: script = script + PeerScript{{{kStx}, {kDle}}, {onLine, {kDle}}}; break;
        case Attempt::kNakStx: script = script + PeerScript{{{kStx}, {kNak}}}; break;
        case Attempt::kOtherByte: script = script + PeerScript{{{kStx}, {'x'}}}; break;
        case Attempt::kSilence: script = script + PeerScript{{{kStx}, {}}}; break;
        case Attempt::kNakFrame: script = script + PeerScript{{{kStx}, {kDle}}, {onLine, {kNak}}}; break;
        case Attempt::kNoFinalDle: script = script + PeerScript{{{kStx}, {kDle}}, {onLine, {'x'}}}; break;
      }
    }
    ASSERT_TRUE(link_.Open());
    CScriptedPeer peer(device_, script);
    EXPECT_EQ(link_.SendFrame(frame), c.sent);
    ExpectLine(peer, ExpectedLine(script));
    link_.Close();
  }
}

TEST_F(CableLinkTest, ReceiveFrameStoresUnescapedBytesAndAnswers) {
  // On the line this is 'A', 'B', a doubled DLE, 'C' and the closing DLE ETX. Stored, the pair
  // becomes one 0x10, the closing DLE is kept and the ETX is dropped, which leaves 5 bytes.
  const Bytes body = {0x41, 0x42, 0x10, 0x10, 0x43, 0x10, 0x03};
  const std::uint8_t bcc = device::Bcc(body);
  struct Case {
    const char* name;
    Bytes afterStx;
    std::size_t capacity;
    int result;
    Bytes stored;
    Bytes answer;  // what the link sends after its DLE
  };
  // The result is the number of stored bytes, or 0 on failure. A complete frame that is damaged or
  // does not fit is refused with NAK, while a frame that stops early gets no answer at all.
  // Capacity 5 just fits the five stored bytes and capacity 4 is already too small.
  const Case cases[] = {
      {"doubled DLE stored once", body + Bytes{bcc}, 512, 5, {0x41, 0x42, 0x10, 0x43, 0x10}, {kDle}},
      {"wrong block check refused", body + Bytes{static_cast<std::uint8_t>(bcc ^ 0x5A)}, 512, 0, {}, {kNak}},
      {"exactly fills the buffer", body + Bytes{bcc}, 5, 5, {0x41, 0x42, 0x10, 0x43, 0x10}, {kDle}},
      {"one byte too long for the buffer", body + Bytes{bcc}, 4, 0, {}, {kNak}},
      {"far too long for the buffer", device::LineFrame(0x01, Pattern(300, 1)), 16, 0, {}, {kNak}},
      {"frame stops in the middle", {0x41, 0x42}, 512, 0, {}, {}},
      {"block check missing", body, 512, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(link_.Open());
    // The peer starts this exchange: it sends STX unasked and holds the rest back until the link
    // has answered with DLE.
    PeerScript script{{{}, {kStx}}, {{kDle}, c.afterStx}};
    CScriptedPeer peer(device_, script);
    // Larger than any capacity in the table and filled with a marker, so a write past the span
    // handed to the link shows up in the loop below.
    std::array<std::uint8_t, 600> storage;
    storage.fill(0xEE);
    const int result = link_.ReceiveFrame(std::span<std::uint8_t>(storage.data(), c.capacity));
    EXPECT_EQ(result, c.result);
    if (result > 0) {
      EXPECT_EQ(Bytes(storage.begin(), storage.begin() + result), c.stored);
    }
    // Nothing beyond the caller's buffer is touched.
    for (std::size_t i = c.capacity; i < storage.size(); ++i) ASSERT_EQ(storage[i], 0xEE) << i;
    // The DLE that answers the STX is on the line in all cases; what follows it depends on the
    // frame.
    ExpectLine(peer, Bytes{kDle} + c.answer);
    link_.Close();
  }
}

TEST_F(CableLinkTest, ReceiveFrameWithoutStxSendsNothing) {
  // One start has a wrong first byte, the other no byte at all. In both cases the link must stay
  // quiet, since a DLE would invite a sender to go on.
  const std::vector<Bytes> starts = {{'A', 0x10, 0x03}, {}};
  for (const Bytes& start : starts) {
    SCOPED_TRACE(start.size());
    ASSERT_TRUE(link_.Open());
    CScriptedPeer peer(device_, {{{}, start}});
    std::array<std::uint8_t, 64> buffer{};
    EXPECT_EQ(link_.ReceiveFrame(buffer), 0);
    ExpectLine(peer, {});
    link_.Close();
  }
}

TEST_F(CableLinkTest, QueryVersionReadsPlainAndExtendedReplies) {
  const Bytes request = CableRequest('V', {0, 0, 0, 0});
  // Ties the helper's block check to the value written out by hand in the handshake test.
  ASSERT_EQ(request.back(), 0x11);
  struct Case {
    const char* name;
    Bytes replyBody;  // after the service byte
    int version;
    bool extended;
  };
  // The version packs one digit before the point and two after it as 256, 16 and 1: "1.23" gives 1
  // * 256 + 2 * 16 + 3 = 0x123. Extended replies begin with H or h and have a blank before the
  // digits, so these are read one position later. For the letters the sum is 17 * 256 + 18 * 16 +
  // 19 = 0x1233, beyond the digit range.
  const Case cases[] = {
      {"plain", {0x55, 'V', '1', '.', '2', '3'}, 0x123, false},
      {"extended H", {0x55, 'H', ' ', '2', '.', '0', '5'}, 0x205, true},
      {"extended h", {0x55, 'h', ' ', '1', '.', '0', '7'}, 0x107, true},
      // The characters are not checked: each gives its code minus '0'.
      {"letters", {0x55, 'V', 'A', '.', 'B', 'C'}, ('A' - '0') * 256 + ('B' - '0') * 16 + ('C' - '0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerScript script = device::Exchange(request, device::LineFrame(0x01, c.replyBody));
    CScriptedPeer peer(device_, script);
    int version = -1;
    // Both outputs start with a wrong value, so a query that forgets to set one of them fails the
    // test.
    bool extended = !c.extended;
    EXPECT_TRUE(link_.QueryVersion(&version, &extended));
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(extended, c.extended);
    // The test never opened the channel: QueryVersion opens it for the exchange and has to close
    // it again.
    EXPECT_FALSE(link_.Channel()->IsOpen());
    ExpectLine(peer, ExpectedLine(script));
  }
}

TEST_F(CableLinkTest, QueryVersionFailsWhenTheCableRefuses) {
  // Four refused STX use up the attempts, so the request itself never reaches the line.
  PeerScript script(4, PeerStep{{kStx}, {kNak}});
  CScriptedPeer peer(device_, script);
  int version = 7;
  bool extended = false;
  EXPECT_FALSE(link_.QueryVersion(&version, &extended));
  // A failed query still overwrites the version with 0, so the caller does not keep the old 7.
  EXPECT_EQ(version, 0);
  EXPECT_FALSE(link_.Channel()->IsOpen());
  ExpectLine(peer, Bytes(4, kStx));
}

TEST_F(CableLinkTest, ReadHardwareTypeTakesTheByteAt31A2) {
  Bytes data = Pattern(128, 3);
  // The link reads the whole 128-byte block at 0x3180, and 0x3180 + 0x22 = 0x31A2. The pattern
  // would have 0x7B at this place, so 0x07 can only come from this line.
  data[0x22] = 0x07;
  PeerScript script = device::Exchange(CableRequest('R', {0x00, 0x00, 0x31, 0x80}), device::ReadReply(0x3180, data));
  CScriptedPeer peer(device_, script);
  EXPECT_EQ(link_.ReadHardwareType(), 0x07);
  EXPECT_FALSE(link_.Channel()->IsOpen());
  ExpectLine(peer, ExpectedLine(script));
}

TEST_F(CableLinkTest, ReadIdentityUnscramblesTheBootIdentityAndReadsTheImage) {
  const Bytes bootBlock = Pattern(128, 99);
  // The boot block comes first in the script, so the link has to read it before the image. The
  // address travels as four bytes, highest first.
  PeerScript script =
      device::Exchange(CableRequest('R', {0xFF, 0x80, 0x2F, 0x80}), device::ReadReply(0xFF802F80, bootBlock));
  Bytes image;
  // 32 blocks of 128 bytes give the 4096-byte image from 0x3000 to 0x3FFF. The first bytes of the
  // patterns run 0, 7, 14 up to 217 without repeating, so swapped blocks are noticed.
  for (unsigned k = 0; k < 32; ++k) {
    const std::uint32_t address = 0x3000 + k * 128;
    const Bytes block = Pattern(128, k);  // holds 0x10 bytes: DLE doubling on the way back
    image = image + block;
    script = script + device::Exchange(CableRequest('R', {0x00, 0x00, static_cast<std::uint8_t>(address >> 8),
                                                          static_cast<std::uint8_t>(address)}),
                                       device::ReadReply(address, block));
  }
  CScriptedPeer peer(device_, script);
  std::array<std::uint8_t, 4096> config{};
  std::array<std::uint8_t, 16> identity{};
  EXPECT_TRUE(link_.ReadIdentity(config, identity));
  EXPECT_EQ(Bytes(config.begin(), config.end()), image);
  for (std::size_t i = 0; i < 16; ++i) {
    // The identity is the last 16 bytes of the boot block, from offset 112 on, each XORed with the
    // same key.
    EXPECT_EQ(identity[i], bootBlock[112 + i] ^ shared::kScramblingKey) << i;
  }
  EXPECT_FALSE(link_.Channel()->IsOpen());
  ExpectLine(peer, ExpectedLine(script));
}

TEST_F(CableLinkTest, ReadIdentityStopsAtTheFirstFailedBlock) {
  // The boot block and the first image block succeed, then the STX for the block at 0x3080 is
  // refused four times. The script ends there, so a link that went on to the next block would put
  // extra bytes on the line.
  PeerScript script = device::Exchange(CableRequest('R', {0xFF, 0x80, 0x2F, 0x80}),
                                       device::ReadReply(0xFF802F80, Pattern(128, 1))) +
                      device::Exchange(CableRequest('R', {0, 0, 0x30, 0x00}), device::ReadReply(0x3000, Pattern(128, 2))) +
                      PeerScript(4, PeerStep{{kStx}, {kNak}});
  CScriptedPeer peer(device_, script);
  std::array<std::uint8_t, 4096> config{};
  std::array<std::uint8_t, 16> identity{};
  EXPECT_FALSE(link_.ReadIdentity(config, identity));
  EXPECT_FALSE(link_.Channel()->IsOpen());
  ExpectLine(peer, ExpectedLine(script));
}

TEST_F(CableLinkTest, RestartKeepsTheChannelOpenOnlyOnSuccess) {
  // The request letter has the same code as the refusal character; here it is data inside a frame
  // and is not taken as an answer.
  const Bytes request = CableRequest('!', {0, 0, 0, 0});
  struct Case {
    PeerScript script;
    bool result;
  };
  const Case cases[] = {
      {{{{kStx}, {kDle}}, {request, {kDle}}}, true},
      {PeerScript(4, PeerStep{{kStx}, {kNak}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    CScriptedPeer peer(device_, c.script);
    EXPECT_EQ(link_.Restart(), c.result);
    // After a success the caller goes on using the open channel; after a failure it must not find
    // it open.
    EXPECT_EQ(link_.Channel()->IsOpen(), c.result);
    ExpectLine(peer, ExpectedLine(c.script));
    // Needed after the successful case, which leaves the channel open for the next round.
    link_.Close();
  }
}

TEST_F(CableLinkTest, SendModemCommand) {
  // The longest text that fits: 1 service byte, 6 header bytes, 118 characters, the closing zero
  // and DLE ETX make 128 bytes.
  const std::string text(118, 'A');
  const Bytes header = {0x01, 0x55, 0x4D, 0, 0, 0, 0};
  const Bytes request = device::LineFrame(0x01, Bytes{0x55, 0x4D, 0, 0, 0, 0} + Bytes(text.begin(), text.end()) + Bytes{0});
  ASSERT_EQ(request.size(), 129u);  // 128-byte frame and its block check
  const Bytes good = device::LineFrame(0x01, Bytes{0x55, 0x4D, 0, 0, 0, 0, 'O', 'K', 0});
  // This reply is intact and passes the block check, but its third byte is 0x4E instead of 0x4D,
  // so it belongs to no modem command. The link accepts it with DLE and keeps waiting.
  const Bytes otherHeader = device::LineFrame(0x01, Bytes{0x55, 0x4E, 0, 0, 0, 0, 'O', 'K', 0});
  Bytes damaged = good;
  // One flipped bit in the block check is enough: the link must answer NAK and treat the reply
  // like a missing one.
  damaged.back() ^= 0x01;
  // Another reply after the link's answer to the previous one.
  auto again = [](const Bytes& reply, std::uint8_t answer) {
    return PeerScript{{{answer}, {kStx}}, {{kDle}, reply}};
  };
  struct Case {
    const char* name;
    PeerScript script;
    bool result;
    std::vector<int> pauses;
  };
  // The request is sent once and only the reading is repeated, with a pause after an unusable
  // reply that grows by 10 seconds: 10000, 20000, 30000. The peer sends its STX directly behind
  // the DLE that accepts the request, so the link must not drop input between the two.
  const Case cases[] = {
      {"answered", device::Exchange(request, good), true, {}},
      {"other header, then answered",
       PeerScript{{{kStx}, {kDle}}, {request, {kDle, kStx}}, {{kDle}, otherHeader}} + again(good, kDle) +
           PeerScript{{{kDle}, {}}},
       true, {10000}},
      {"damaged reply is no answer",
       PeerScript{{{kStx}, {kDle}}, {request, {kDle, kStx}}, {{kDle}, damaged}} + again(good, kNak) +
           PeerScript{{{kDle}, {}}},
       true, {10000}},
      {"never answered",
       PeerScript{{{kStx}, {kDle}}, {request, {kDle, kStx}}, {{kDle}, otherHeader}} + again(otherHeader, kDle) +
           again(otherHeader, kDle) + PeerScript{{{kDle}, {}}},
       false, {10000, 20000, 30000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the recorded pauses belong to this case alone.
    pauses_.clear();
    ASSERT_TRUE(link_.Open());
    CScriptedPeer peer(device_, c.script);
    std::array<std::uint8_t, 256> reply;
    reply.fill(0xEE);
    EXPECT_EQ(link_.SendModemCommand(text, reply), c.result);
    if (c.result) {
      // The caller gets the reply with its service byte and header, so the text begins at index 7
      // and ends with a zero.
      EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 7), header);
      EXPECT_EQ(reply[7], 'O');
      EXPECT_EQ(reply[8], 'K');
      EXPECT_EQ(reply[9], 0);
    }
    EXPECT_EQ(pauses_, c.pauses);
    ExpectLine(peer, ExpectedLine(c.script));
    link_.Close();
  }
}

TEST_F(CableLinkTest, ModemTextTooLongForTheFrameIsNotSent) {
  ASSERT_TRUE(link_.Open());
  CScriptedPeer peer(device_, {});
  std::array<std::uint8_t, 256> reply{};
  // One character more than the 118 that fit would need a 129-byte frame. The link refuses before
  // the first STX, and the line stays empty.
  EXPECT_FALSE(link_.SendModemCommand(std::string(119, 'A'), reply));
  ExpectLine(peer, {});
}

// ---- loader protocol -----------------------------------------------------

TEST_F(CableLinkTest, LoaderTransactAnswersAndRetries) {
  const Bytes data = Pattern(128, 5);
  const Bytes write = device::LoaderFrame(0x80, 0x00F61C, data);
  const Bytes start = device::LoaderFrame(0x04, 0x000200, {});
  const Bytes c20 = device::LoaderFrame(0x20, 0x1000, data);
  const Bytes read = device::LoaderFrame(0x40, 0x3080, {});
  const Bytes readBack = Pattern(128, 77);
  const Bytes reply = device::LoaderFrame(0x40, 0x3080, readBack);
  Bytes badSum = reply;
  // The last byte of a loader frame is its sum, so this reply has the right length and fails only
  // the check.
  badSum.back() ^= 0x01;
  const Bytes shortReply(reply.begin(), reply.begin() + 10);

  struct Case {
    const char* name;
    std::uint8_t code;
    std::uint32_t address;
    PeerScript script;
    bool result;
    std::vector<int> pauses;
    bool readsBack;  // the caller's data then holds readBack
  };
  // A command is sent at most three times. Silence three times means failure, but three refusals
  // of a write still return true. After a damaged or missing reply frame the link sends '!' and
  // repeats the read; a good one it confirms with ACK. Each case that gets a refusal or handles a
  // read reply records a 20 ms pause for it, while plain silence records none.
  const Case cases[] = {
      {"write acknowledged", 0x80, 0x00F61C, {{write, {kAck}}}, true, {}, false},
      {"write never answered", 0x80, 0x00F61C, {{write, {}}, {write, {}}, {write, {}}}, false, {}, false},
      {"write refused three times counts as done", 0x80, 0x00F61C,
       {{write, {kNak}}, {write, {kNak}}, {write, {kNak}}}, true, {20, 20, 20}, false},
      {"write refused once, then acknowledged", 0x80, 0x00F61C, {{write, {kNak}}, {write, {kAck}}}, true, {20}, false},
      {"device restarted during the frame", 0x80, 0x00F61C,
       {{write, {'h', '1', '.', '2', '3', '!'}}, {{'b'}, {}}, {write, {kAck}}}, true, {20}, false},
      {"start needs no answer", 0x04, 0x000200, {{start, {}}}, true, {}, false},
      {"code 0x20 takes any byte but '!' as acknowledgement", 0x20, 0x1000, {{c20, {'x'}}}, true, {}, false},
      {"read answered by a reply frame", 0x40, 0x3080, {{read, reply}, {{kAck}, {}}}, true, {20}, true},
      {"read answered by ACK and a reply frame", 0x40, 0x3080, {{read, Bytes{kAck} + reply}, {{kAck}, {}}}, true,
       {20}, true},
      {"read reply with a bad sum, then a good one", 0x40, 0x3080,
       {{read, badSum}, {{kNak}, {}}, {read, reply}, {{kAck}, {}}}, true, {20, 20}, true},
      {"read reply cut short, then a good one", 0x40, 0x3080,
       {{read, shortReply}, {{kNak}, {}}, {read, reply}, {{kAck}, {}}}, true, {20, 20}, true},
      {"read ACK without a reply frame", 0x40, 0x3080, {{read, {kAck}}, {{kNak}, {}}, {read, {}}, {read, {}}}, false,
       {20}, false},
      {"read replies always damaged", 0x40, 0x3080,
       {{read, badSum}, {{kNak}, {}}, {read, badSum}, {{kNak}, {}}, {read, badSum}, {{kNak}, {}}}, false,
       {20, 20, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pauses_.clear();
    ASSERT_TRUE(link_.Open());
    CScriptedPeer peer(device_, c.script);
    // The start command has no data and gets a null pointer. A read gets a marked buffer, the
    // others the data to send.
    Bytes buffer = c.code == 0x04 ? Bytes{} : (c.code == 0x40 ? Bytes(128, 0xEE) : data);
    const Bytes before = buffer;
    EXPECT_EQ(link_.LoaderTransact(c.code, c.address, buffer.empty() ? nullptr : buffer.data(), 100), c.result);
    EXPECT_EQ(pauses_, c.pauses);
    // A read that fails leaves the caller's buffer as it was, still full of 0xEE, so damaged data
    // is not handed on.
    EXPECT_EQ(buffer, c.readsBack ? readBack : before);
    ExpectLine(peer, ExpectedLine(c.script));
    link_.Close();
  }
}

TEST_F(CableLinkTest, LoaderCommandsWithoutTheirDataSendNothing) {
  ASSERT_TRUE(link_.Open());
  CScriptedPeer peer(device_, {});
  // Writing, reading and code 0x01 need a data pointer and are refused before a byte is sent. The
  // start code 0x04 works without one.
  EXPECT_FALSE(link_.LoaderTransact(0x80, 0, nullptr, 100));
  EXPECT_FALSE(link_.LoaderTransact(0x40, 0, nullptr, 100));
  EXPECT_FALSE(link_.LoaderSend(0x01, 0, nullptr, 2));
  ExpectLine(peer, {});
}

TEST_F(CableLinkTest, LoaderSendWaitsForOneAnswerUnlessTheImageStartsSilently) {
  const Bytes data = Pattern(128, 9);
  struct Case {
    std::uint8_t code;
    int imageKind;
    bool answerLeftUnread;
  };
  // The answer is left alone only when code 0x04 meets image kind 5, 6 or 8. The same code with
  // kind 2, or code 0x80 with kind 5, still reads it.
  const Case cases[] = {{0x80, 2, false}, {0x80, 5, false}, {0x04, 2, false},
                        {0x04, 5, true},  {0x04, 6, true},  {0x04, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << int(c.code) << " kind " << c.imageKind);
    ASSERT_TRUE(link_.Open());
    const Bytes frame = device::LoaderFrame(c.code, 0x200, c.code == 0x04 ? Bytes{} : data);
    CScriptedPeer peer(device_, {{frame, {kAck}}});
    EXPECT_TRUE(link_.LoaderSend(c.code, 0x200, c.code == 0x04 ? nullptr : data.data(), c.imageKind));
    ExpectLine(peer, frame);
    std::uint8_t byte = 0;
    // The leftover answer gets 5 seconds to arrive, because its absence would be a failure. Where
    // none may be left, a short wait is enough.
    link_.Channel()->SetTimeouts(c.answerLeftUnread ? 5000 : 200);
    EXPECT_EQ(link_.Channel()->ReadByte(&byte) == 1, c.answerLeftUnread);
    link_.Close();
  }
}

TEST_F(CableLinkTest, WaitForGreetingConsumesTheWholeGreeting) {
  // This value occurs in none of the greetings. If the link stopped one byte early, a greeting
  // byte would be read here instead, and if it read one too many, this byte would be gone.
  constexpr std::uint8_t kNext = 0xEE;  // the first byte after the greeting
  struct Case {
    const char* name;
    Bytes greeting;
    bool result;
  };
  // The first useful byte decides the length: a digit has 3 bytes after it, L has 4, SS has 4
  // after the pair, and H or h has 5. Leading 0x00 or 0xFF is skipped and does not count.
  const Case cases[] = {
      {"version digits", {'1', '.', '2', '3'}, true},
      {"text", {'L', '1', '.', '0', '5'}, true},
      {"noise before a text", {0x00, 'L', '1', '.', '0', '5'}, true},
      {"noise 0xFF before SS", {0xFF, 'S', 'S', 'a', 'b', 'c', 'd'}, true},
      {"SS", {'S', 'S', 'a', 'b', 'c', 'd'}, true},
      {"H", {'H', 'a', 'b', 'c', 'd', 'e'}, true},
      {"h", {'h', 'a', 'b', 'c', 'd', 'e'}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(link_.Open());
    CScriptedPeer peer(device_, {{{}, c.greeting + Bytes{kNext}}});
    EXPECT_EQ(link_.WaitForGreeting(), c.result);
    std::uint8_t byte = 0;
    link_.Channel()->SetTimeouts(5000);
    ASSERT_EQ(link_.Channel()->ReadByte(&byte), 1);
    EXPECT_EQ(byte, kNext);
    ExpectLine(peer, {});
    link_.Close();
  }
}

TEST_F(CableLinkTest, WaitForGreetingWithMissingBytes) {
  struct Case {
    const char* name;
    Bytes greeting;
    bool result;
  };
  // Digits and text need their full length, while H is content with four following bytes. The
  // fifth is read when it comes, as the test above shows.
  const Case cases[] = {
      {"digits cut short", {'1', '.', '2'}, false},
      {"text cut short", {'L', '1', '.', '0'}, false},
      {"optional byte after H absent", {'H', 'a', 'b', 'c', 'd'}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(link_.Open());
    CScriptedPeer peer(device_, {{{}, c.greeting}});
    EXPECT_EQ(link_.WaitForGreeting(), c.result);
    ExpectLine(peer, {});
    link_.Close();
  }
}

// Waits until the pseudo-terminal holds count bytes for the program to read, so a
// test knows they are on the line before the program looks.
void WaitUntilWaiting(const std::string& slavePath, int count) {
  const int fd = ::open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  int waiting = 0;
  while (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting < count) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 10);
  }
  ::close(fd);
  EXPECT_GE(waiting, count);
}

// Only the boot loader's own greeting ends the wait after a power cycle: what other
// loaders or the line send meanwhile is dropped, and what waited before is purged.
TEST_F(CableLinkTest, AwaitGreetingTakesOnlyABootLoaderGreeting) {
  constexpr std::uint8_t kNext = 0xEE;  // the first byte after the greeting
  constexpr int kLongWaitMs = 60000;    // never reached: the greeting ends the wait
  const Bytes greeting = {'h', 'B', 'O', 'O', 'T', '2'};
  struct Case {
    const char* name;
    Bytes waitingBefore;  // on the line before the wait begins
    Bytes duringWait;     // sent once the wait has begun, before the greeting
    Bytes greeting;
  };
  const Case cases[] = {
      {"acknowledgements of a flash loader", {}, {kAck, kAck, kAck, kAck, kAck}, greeting},
      {"refusals", {}, {kNak, kNak, kNak, kNak, kNak, kNak}, greeting},
      {"a reply frame", {}, {'@', 0x00, 0x31, 0x80, 0x12, 0x34}, greeting},
      {"a flash loader's own greeting", {}, {'1', '.', '0', '0'}, greeting},
      {"a text that is no boot loader's", {}, {'L', '1', '.', '0', '5'}, greeting},
      {"S without its second S", {}, {'S', 'x', 'y', 'z', '!'}, {'S', 'S', 'B', 'O', 'O', 'T'}},
      {"noise twice before SS", {}, {0xFF, 0x00}, {0x00, 'S', 'S', 'B', 'O', 'O', 'T'}},
      {"a greeting that waited before", greeting, {kAck}, {'H', 'b', 'o', 'o', 't', '7'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(link_.Open());
    if (!c.waitingBefore.empty()) {
      device_.Send(c.waitingBefore);
      WaitUntilWaiting(device_.SlavePath(), static_cast<int>(c.waitingBefore.size()));
    }
    bool sent = false;
    // Asked first after the purge: what it sends arrives while the link waits.
    auto givenUp = [&] {
      if (!sent) device_.Send(c.duringWait + c.greeting + Bytes{kNext});
      sent = true;
      return false;
    };
    EXPECT_TRUE(link_.AwaitGreeting(kLongWaitMs, givenUp));
    std::uint8_t byte = 0;
    link_.Channel()->SetTimeouts(5000);
    ASSERT_EQ(link_.Channel()->ReadByte(&byte), 1);
    EXPECT_EQ(byte, kNext);
    link_.Close();
  }
}

TEST_F(CableLinkTest, AwaitGreetingWithoutAGreetingEndsUnheld) {
  struct Case {
    const char* name;
    Bytes duringWait;
  };
  const Case cases[] = {
      {"late answers only", {kAck, kNak, kAck, kNak, kNak, kAck}},
      {"a greeting's start cut short", {'h', 'B', 'O'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(link_.Open());
    bool sent = false;
    auto givenUp = [&] {
      if (!sent) device_.Send(c.duringWait);
      sent = true;
      return false;
    };
    EXPECT_FALSE(link_.AwaitGreeting(500, givenUp));
    link_.Close();
  }
  // The user's giving up ends the wait, greeting or not.
  ASSERT_TRUE(link_.Open());
  EXPECT_FALSE(link_.AwaitGreeting(60000, [] { return true; }));
  link_.Close();
}

TEST_F(CableLinkTest, BootRequestFinishAndWaitForAnyByte) {
  ASSERT_TRUE(link_.Open());
  {
    // The script is empty because the boot request waits for no answer; the 'b' is still captured
    // and compared.
    CScriptedPeer peer(device_, {});
    EXPECT_TRUE(link_.SendBootRequest());
    EXPECT_EQ(pauses_, (std::vector<int>{100, 10}));
    ExpectLine(peer, {'b'});
  }

  pauses_.clear();
  // With time-out 0 a read returns at once, so the wait is made of the recorded pauses alone:
  // three tries, one second each.
  link_.Channel()->SetTimeouts(0);
  EXPECT_FALSE(link_.WaitForAnyByte(1, 3));
  EXPECT_EQ(pauses_, (std::vector<int>{1000, 1000, 1000}));
  device_.Send({0x55});
  link_.Channel()->SetTimeouts(5000);
  pauses_.clear();
  EXPECT_TRUE(link_.WaitForAnyByte(1, 3));
  // A byte that arrives within the read time-out ends the wait before the first pause.
  EXPECT_TRUE(pauses_.empty());

  {
    CScriptedPeer peer(device_, {});
    // Finish closes the channel in both forms; without the firmware start nothing is sent before
    // that. The channel must therefore be opened again for the second form.
    EXPECT_EQ(link_.Finish(false), 1);
    EXPECT_FALSE(link_.Channel()->IsOpen());
    ExpectLine(peer, {});
  }
  ASSERT_TRUE(link_.Open());
  {
    // The start command with address 0, which needs no answer from the device.
    const Bytes startFirmware = {0x04, 0x00, 0x00, 0x00, 0x00, 0x04};
    CScriptedPeer peer(device_, {{startFirmware, {}}});
    EXPECT_EQ(link_.Finish(true), 1);
    EXPECT_FALSE(link_.Channel()->IsOpen());
    ExpectLine(peer, startFirmware);
  }
}

TEST(CableLink, WithoutAChannelEverythingFails) {
  CCableLink link;
  CPortInfo unknown;
  // A default port description names no kind a channel can be made for, so the link stays without
  // one. Calls that do work must then report failure instead of using the null channel.
  EXPECT_FALSE(link.Attach(unknown));
  EXPECT_EQ(link.Channel(), nullptr);
  EXPECT_FALSE(link.Open());
  // Close and Finish still report success here, because nothing is left open. Cleanup code can
  // call them without checking for a channel.
  EXPECT_TRUE(link.Close());
  const Bytes frame = {0x01, 0x10, 0x03};
  EXPECT_FALSE(link.SendFrame(frame));
  std::array<std::uint8_t, 16> buffer{};
  EXPECT_EQ(link.ReceiveFrame(buffer), 0);
  int version = 5;
  bool extended = false;
  EXPECT_FALSE(link.QueryVersion(&version, &extended));
  EXPECT_EQ(version, 0);
  EXPECT_EQ(link.ReadHardwareType(), 0);
  std::array<std::uint8_t, 4096> config{};
  std::array<std::uint8_t, 16> identity{};
  EXPECT_FALSE(link.ReadIdentity(config, identity));
  EXPECT_FALSE(link.Restart());
  EXPECT_FALSE(link.WaitForGreeting());
  EXPECT_FALSE(link.SendBootRequest());
  EXPECT_EQ(link.Finish(true), 1);
  EXPECT_FALSE(link.LoaderTransact(0x04, 0, nullptr, 100));
  EXPECT_FALSE(link.LoaderSend(0x04, 0, nullptr, 2));
  EXPECT_FALSE(link.SendModemCommand("AT", buffer));
  // This test sets no pause function, so an interval of 0 seconds keeps the tries from costing
  // time.
  EXPECT_FALSE(link.WaitForAnyByte(0, 2));
}

TEST(CableLink, AttachMakesAClosedChannelOfThePortKind) {
  CCableLink link;
  CPortInfo info;
  info.portKind = kPortCom;
  info.comIndex = 3;
  info.baudRate = 57600;
  ASSERT_TRUE(link.Attach(info));
  auto* channel = dynamic_cast<CComChannel*>(link.Channel());
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->GetPortInfo(), info);
  EXPECT_FALSE(channel->IsOpen());
  int marker = 0;
  // The link just has to store and return the pointer. The marker is no real display, so nothing
  // may be called through it.
  EXPECT_EQ(link.SetProgress(reinterpret_cast<IProgressDisplay*>(&marker)), 1);
  EXPECT_EQ(link.Progress(), reinterpret_cast<IProgressDisplay*>(&marker));
}

}  // namespace
}  // namespace tavix
