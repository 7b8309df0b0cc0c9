// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration memory as the program sees it: checksums, the copy selection, the
// parameter area frames and the configured bus rate read through the firmware.
#include <gtest/gtest.h>

#include <numeric>

#include "cable/cable_link.h"
#include "core/shared_values.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_entry.h"
#include "session/configured_bus_rate.h"
#include "cable/config_checksum.h"
#include "param/config_image.h"
#include "param/parameter_area.h"
#include "sim/fwgen/fwgen.h"
#include "tests/serial/pty_device.h"
#include "tests/serial/scripted_peer.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix {
namespace {

using testing::Bytes;
using testing::PeerScript;
namespace device = testing::device;

// The sum starts at 0x8505, adds each byte as an unsigned value and keeps the low 16 bits. Two
// bytes 0x80 give 0x8505 + 0x100 = 0x8605; taken as signed they would give 0x8405. 200 bytes 0xFF
// reach 34053 + 51000 = 85053, which wraps to 19517.
TEST(ConfigChecksum, StartsAt8505AndWraps) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint16_t sum;
  };
  const Case cases[] = {
      {"empty range", {}, 0x8505},
      {"one byte 0xFF", {0xFF}, 0x8604},
      {"bytes are unsigned", {0x80, 0x80}, 0x8605},
      {"wraps at 65536", Bytes(200, 0xFF), static_cast<std::uint16_t>((0x8505 + 200 * 255) % 65536)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConfigChecksum(c.bytes), c.sum);
  }
}

// The offsets probe the edges: the first byte of the copy and the last byte before each stored sum
// must count, while bytes from 0x200 on may change without making the copy invalid.
TEST(ConfigImage, ChecksumsGuardTheirRangesOnly) {
  CConfigImage image;
  for (std::size_t i = 0; i < CConfigImage::kSize; ++i) image.SetByte(i, static_cast<std::uint8_t>(i * 5));
  // The pattern must not match its own sums by chance, or the check after UpdateChecksums would
  // prove nothing.
  EXPECT_FALSE(image.ChecksumsValid());
  image.UpdateChecksums();
  EXPECT_TRUE(image.ChecksumsValid());
  // Stored low byte first at 0x17E and 0x1FE.
  EXPECT_EQ(image.Byte(0x17E) | image.Byte(0x17F) << 8, image.ComputeChecksumA());
  EXPECT_EQ(image.Byte(0x1FE) | image.Byte(0x1FF) << 8, image.ComputeChecksumB());

  struct Case {
    std::size_t offset;
    bool stillValid;
  };
  for (const Case& c : {Case{0x000, false}, Case{0x17D, false}, Case{0x180, false}, Case{0x1FD, false},
                        Case{0x200, true}, Case{0xFFE, true}}) {
    SCOPED_TRACE(c.offset);
    // Each case changes a fresh copy, so exactly one byte differs from a valid image. Adding 1
    // moves the byte sum by 1, or by -255 when 0xFF wraps to 0, so a guarded byte cannot leave the
    // 16-bit sum as it was.
    CConfigImage changed = image;
    changed.SetByte(c.offset, static_cast<std::uint8_t>(changed.Byte(c.offset) + 1));
    EXPECT_EQ(changed.ChecksumsValid(), c.stillValid);
  }
}

// A new image is filled with 0xFF and ends at 0xFFF. An access that reaches even one byte past
// that end is refused as a whole, not cut to the part that fits.
TEST(ConfigImage, FieldsOutsideTheCopyAreEmpty) {
  CConfigImage image;
  EXPECT_EQ(image.Byte(0x1000), 0);
  // The low byte at 0xFFF exists, but the high byte would lie at 0x1000, so the word reads as 0
  // and not as 0xFF.
  EXPECT_EQ(image.Word(0xFFF), 0);
  EXPECT_TRUE(image.Field(0xFF0, 0x20).empty());
  image.SetWord(0xFFF, 0x1234);  // dropped
  // Still the fill value: the refused SetWord did not store its low byte 0x34 either.
  EXPECT_EQ(image.Byte(0xFFF), 0xFF);
  // A field that ends exactly at the end of the copy is still valid.
  EXPECT_EQ(image.Field(0xFFE, 2).size(), 2u);
  // BlockAt rounds down to the start of the 128-byte block: 0x1F7 lies in 0x180 to 0x1FF.
  EXPECT_EQ(image.BlockAt(0x1F7).data(), image.Bytes().data() + 0x180);
}

// ScrambledBlock XORs the bytes of the block with the key. Index 5 is offset 0x205, the byte set
// here, and index 0 shows that untouched bytes go out as 0xFF XOR the key.
TEST(ConfigImage, BlocksForTheLoaderAreScrambled) {
  CConfigImage image;
  image.SetByte(0x205, 0x12);
  const CConfigImage::Block block = image.ScrambledBlock(0x200);
  EXPECT_EQ(block[5], 0x12 ^ shared::kScramblingKey);
  EXPECT_EQ(block[0], 0xFF ^ shared::kScramblingKey);
}

// The blocks the catalogue builds into a firmware image are sound copies.
TEST(ConfigImage, CatalogueBlocksPassTheChecks) {
  testing::CFirmwareFolder folder;
  folder.Generate(4, 0x123);
  CFirmwareEntry entry(4);
  ASSERT_EQ(entry.Load(), 1);
  // The two copies lie at 0x3000 and 0x7000 of the main image, 0x1000 bytes each.
  for (std::size_t base : {std::size_t{0x3000}, std::size_t{0x7000}}) {
    SCOPED_TRACE(base);
    Bytes plain(entry.Image().MainImage().begin() + static_cast<std::ptrdiff_t>(base),
                entry.Image().MainImage().begin() + static_cast<std::ptrdiff_t>(base + 0x1000));
    // The image holds the copies scrambled. XOR with the same key undoes itself, and the checksums
    // and fields can only be read from the plain bytes.
    for (std::uint8_t& b : plain) b = static_cast<std::uint8_t>(b ^ shared::kScramblingKey);
    CConfigImage copy(plain);
    EXPECT_TRUE(copy.ChecksumsValid());
    // The counters are 1 and 2, so by the rule tested in SelectCurrentCopy the second copy is the
    // current one.
    EXPECT_EQ(copy.CopyCounter(), base == 0x3000 ? 1 : 2);
    EXPECT_EQ(copy.HardwareType(), 0xEF);
    EXPECT_EQ(copy.Word(config::kLayoutMarker), config::kLayoutMarkerValue);
  }
}

// Mostly the higher counter wins, and equal counters give copy 1. The table also fixes the
// exceptions: 0xFFFF in copy 1 loses to 3 but wins over 0xFFFE, and 0 in copy 2 wins over 7. A
// plain comparison of the two numbers would fail those cases.
TEST(ConfigImage, SelectCurrentCopy) {
  struct Case {
    std::uint16_t c1, c2;
    int copy;
  };
  const Case cases[] = {
      {5, 4, 1}, {4, 5, 2}, {0xFFFF, 3, 2}, {7, 0, 2}, {9, 3, 1}, {6, 6, 1},
      {0xFFFF, 0xFFFE, 1},
      // The counters are numbers: 0 does not follow 0xFFFF.
      {0, 0xFFFF, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectCurrentCopy(c.c1, c.c2), c.copy) << c.c1 << " " << c.c2;
  }
}

// Stored values above 12 read as 12, the automatic setting. That includes 0xFF, the value a new
// image holds, so an index from here stays within 0 to 12.
TEST(ConfigImage, BusRateIndexStopsAtAutomatic) {
  struct Case {
    std::uint8_t stored;
    int index;
  };
  for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{12, 12}, Case{13, 12}, Case{0xFF, 12}}) {
    CConfigImage image;
    image.SetByte(config::kBusRateIndex, c.stored);
    EXPECT_EQ(image.BusRateIndex(), c.index) << int(c.stored);
  }
}

// ---- parameter areas ----------------------------------------------------------

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// a followed by b (written out by hand: GCC 12 warns wrongly about insert here).
Bytes Cat(const Bytes& a, const Bytes& b) {
  Bytes out;
  out.reserve(a.size() + b.size());
  for (std::uint8_t x : a) out.push_back(x);
  for (std::uint8_t x : b) out.push_back(x);
  return out;
}

// A save frame is five header bytes, the payload and 0x10 0x03, so its length is the payload plus
// 7: 80 gives 87. The save code is the query code plus 1.
TEST(ParameterArea, QueryAndSaveFrames) {
  struct Case {
    ParameterArea area;
    std::uint8_t query;
    Bytes saveHeader;
    std::size_t payload;
    std::size_t saveLength;  // with a payload of zeros
  };
  // The fourth header byte is the payload size for the first four areas, as in 0x93 = 147.
  // Internet mail and GSM both carry 0x88 = 136 although their payloads are 256 and 296 bytes, so
  // it must not be computed from the payload there.
  const Case cases[] = {
      {ParameterArea::kModem, 0x02, {0x03, 0x03, 0x00, 0x50, 0x00}, 80, 87},
      {ParameterArea::kSerial, 0x04, {0x03, 0x05, 0x00, 0x08, 0x00}, 8, 15},
      {ParameterArea::kNetwork, 0x06, {0x03, 0x07, 0x00, 0x20, 0x00}, 32, 39},
      {ParameterArea::kAccess, 0x08, {0x03, 0x09, 0x00, 0x93, 0x00}, 147, 154},
      {ParameterArea::kInternetMail, 0x7C, {0x03, 0x7D, 0x00, 0x88, 0x00}, 256, 263},
      {ParameterArea::kGsm, 0x7E, {0x03, 0x7F, 0x00, 0x88, 0x00}, 296, 303},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.query));
    EXPECT_EQ(AreaQueryFrame(c.area), (Bytes{0x03, c.query, 0x00, 0x00, 0x00, 0x10, 0x03}));
    // Zeros contain no 0x10, so no byte is doubled and the length depends on the payload size
    // alone.
    auto frame = AreaSaveFrame(c.area, Zeros(c.payload));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), c.saveLength);
    EXPECT_EQ(Bytes(frame->begin(), frame->begin() + 5), c.saveHeader);
    EXPECT_EQ(Bytes(frame->end() - 2, frame->end()), (Bytes{0x10, 0x03}));
    // The payload must have the exact size of the area. One byte more or less gives no frame,
    // rather than a cut or padded one.
    EXPECT_FALSE(AreaSaveFrame(c.area, Zeros(c.payload + 1)));
    EXPECT_FALSE(AreaSaveFrame(c.area, Zeros(c.payload - 1)));
  }
}

TEST(ParameterArea, EveryDleOfThePayloadIsDoubled) {
  struct Case {
    const char* name;
    ParameterArea area;
    std::size_t payload;
    std::vector<std::size_t> tens;  // payload offsets holding 0x10
  };
  const Case cases[] = {
      {"serial: the first byte and another", ParameterArea::kSerial, 8, {0, 3}},
      {"GSM: provider flags and the data block number", ParameterArea::kGsm, 296, {12, 33, 54, 75, 98, 200}},
      {"GSM: the last byte", ParameterArea::kGsm, 296, {295}},
      {"network: bus address 16", ParameterArea::kNetwork, 32, {0, 12}},
      {"modem: none", ParameterArea::kModem, 80, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes payload(c.payload, 0x22);
    for (std::size_t t : c.tens) payload[t] = 0x10;
    auto frame = AreaSaveFrame(c.area, payload);
    ASSERT_TRUE(frame);
    Bytes expected{frame->begin(), frame->begin() + 5};
    for (std::size_t i = 0; i < payload.size(); ++i) {
      expected.push_back(payload[i]);
      if (std::find(c.tens.begin(), c.tens.end(), i) != c.tens.end()) expected.push_back(0x10);
    }
    expected.push_back(0x10);
    expected.push_back(0x03);
    EXPECT_EQ(*frame, expected);
    EXPECT_EQ(frame->size(), 5 + c.payload + c.tens.size() + 2);
  }
}

// The rules differ by area. Modem and access need status 0, network takes even code 0x00, and
// internet mail goes by its code and ignores status 7. GSM also refuses a payload that starts with
// ERROR. A reply shorter than the header plus the payload of its area is refused.
TEST(ParameterArea, WhichRepliesArePagesTake) {
  auto reply = [](std::uint8_t code, std::uint8_t status, const std::string& payloadStart) {
    Bytes r = Cat({0x03, code, status, 0x00, 0x00}, Bytes(payloadStart.begin(), payloadStart.end()));
    // 300 more zeros make the payload long enough for the largest area, 296 bytes, so these cases
    // do not fail for their length.
    r.resize(r.size() + 300, 0);
    return r;
  };
  struct Case {
    const char* name;
    ParameterArea area;
    Bytes stored;
    bool accepted;
  };
  const Case cases[] = {
      {"modem, status 0", ParameterArea::kModem, reply(0x82, 0, ""), true},
      {"modem, password set", ParameterArea::kModem, reply(0x82, 1, ""), false},
      {"network, any code", ParameterArea::kNetwork, reply(0x00, 0, ""), true},
      {"internet, its code", ParameterArea::kInternetMail, reply(0xFC, 7, ""), true},
      {"internet, other code", ParameterArea::kInternetMail, reply(0xFE, 0, ""), false},
      {"GSM, its code", ParameterArea::kGsm, reply(0xFE, 0, "1234"), true},
      {"GSM, an ERROR payload", ParameterArea::kGsm, reply(0xFE, 0, "ERROR"), false},
      {"GSM, not service 3", ParameterArea::kGsm, Bytes{0x01, 0xFE, 0, 0, 0, '1'}, false},
      {"nothing received", ParameterArea::kSerial, {}, false},
      {"internet, its code, no payload", ParameterArea::kInternetMail, Bytes{0x03, 0xFC, 1, 0, 0}, false},
      {"access, status 0, payload cut short", ParameterArea::kAccess, Cat({0x03, 0x88, 0, 0, 0}, Bytes(146, 0)),
       false},
      {"access, status 0, whole payload", ParameterArea::kAccess, Cat({0x03, 0x88, 0, 0, 0}, Bytes(147, 0)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CAreaReply(c.area, c.stored).Accepted(), c.accepted);
  }
  // The braces build a string of the two characters 0x10 and 0x07; parentheses would give sixteen
  // characters 0x07.
  const Bytes serial = reply(0x84, 0, std::string{0x10, 0x07});
  // 302 bytes follow the header, but Payload returns only the 8 that belong to the serial area.
  EXPECT_EQ(CAreaReply(ParameterArea::kSerial, serial).Payload().size(), 8u);
  EXPECT_EQ(CAreaReply(ParameterArea::kSerial, serial).Payload()[0], 0x10);
}

// Connects a cable link to a pseudo-terminal that stands in for COM index 0. SetUp attaches the
// link but does not open it: the area tests open it themselves, while the bus rate tests leave
// that to ReadConfiguredBusRate.
class AreaOverTheLine : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    testing::MapComPorts({{0, pty_.SlavePath()}});
    CPortInfo port;
    port.portKind = kPortCom;
    port.comIndex = 0;
    ASSERT_TRUE(link_.Attach(port));
  }
  void TearDown() override {
    link_.Close();
    TheApp().ResetForTests();
  }
  // Appends the block check, computed over the whole frame including its closing 0x10 0x03.
  static Bytes OnLine(const Bytes& frame) {
    Bytes line = frame;
    line.push_back(device::Bcc(frame));
    return line;
  }

  testing::CPtyDevice pty_;
  CCableLink link_;
};

TEST_F(AreaOverTheLine, SerialSaveSendsTheFirstByteTwiceAndTheQueryReplyCarriesItOnce) {
  const Bytes payload{0x10, 0x27, 0x40, 0x1F, 0x02, 0x03, 0x04, 0x01};
  // The length byte stays 8 although nine payload bytes follow: it counts the payload before
  // doubling.
  const Bytes saveOnLine = OnLine({0x03, 0x05, 0x00, 0x08, 0x00, 0x10, 0x10, 0x27, 0x40, 0x1F, 0x02, 0x03, 0x04,
                                   0x01, 0x10, 0x03});
  ASSERT_EQ(saveOnLine.size(), 17u);  // 16 frame bytes and the block check
  // Together with the service byte 0x03 given to LineFrame, these four bytes make up the five-byte
  // reply header.
  const Bytes replyBody = Cat({0x84, 0x00, 0x00, 0x00}, payload);
  PeerScript script = device::Exchange(saveOnLine, device::LineFrame(0x03, {0x85, 0x00}));
  const PeerScript query = device::Exchange(OnLine({0x03, 0x04, 0x00, 0x00, 0x00, 0x10, 0x03}),
                                            device::LineFrame(0x03, replyBody));
  // The script must follow the order of the calls below: first the save, then the query.
  script.insert(script.end(), query.begin(), query.end());
  ASSERT_TRUE(link_.Open());
  testing::CScriptedPeer peer(pty_, script);
  EXPECT_TRUE(SaveArea(link_, ParameterArea::kSerial, payload));
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  const int stored = QueryArea(link_, ParameterArea::kSerial, buffer);
  // Must stop the test here: a negative count would turn into a huge span length further down.
  ASSERT_GT(stored, 0);
  peer.Finish();
  EXPECT_EQ(peer.Mismatches(), "");
  // The span ends at the bytes received. With the whole buffer, its trailing zeros would pass for
  // payload and hide a short reply.
  CAreaReply reply(ParameterArea::kSerial, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(stored)));
  EXPECT_TRUE(reply.Accepted());
  EXPECT_EQ(Bytes(reply.Payload().begin(), reply.Payload().end()), payload);
}

// A missing handshake and a missing reply both make QueryArea return 0.
TEST_F(AreaOverTheLine, FailedSendOrReceive) {
  ASSERT_TRUE(link_.Open());
  {
    // No answer to the handshake: nothing is received.
    testing::CScriptedPeer peer(pty_, {});
    std::array<std::uint8_t, 64> buffer{};
    EXPECT_EQ(QueryArea(link_, ParameterArea::kNetwork, buffer), 0);
    peer.Finish();
  }
  {
    // The query is taken but no reply follows.
    const PeerScript script{{{0x02}, {0x10}}, {OnLine(AreaQueryFrame(ParameterArea::kNetwork)), {0x10}}};
    testing::CScriptedPeer peer(pty_, script);
    std::array<std::uint8_t, 64> buffer{};
    EXPECT_EQ(QueryArea(link_, ParameterArea::kNetwork, buffer), 0);
    peer.Finish();
    EXPECT_EQ(peer.Mismatches(), "");
  }
  // The network area takes exactly 32 bytes, so 31 give no save frame and SaveArea must report
  // failure.
  EXPECT_FALSE(SaveArea(link_, ParameterArea::kNetwork, Zeros(31)));
}

// ---- the configured bus rate -----------------------------------------------------

class BusRate : public AreaOverTheLine {
 protected:
  // The base SetUp comes first because it resets the application; the recorder is registered after
  // that so the reset cannot undo it.
  void SetUp() override {
    AreaOverTheLine::SetUp();
    TheApp().SetMessageSink(&messages_);
  }

  // The reply blocks of one copy: the bus rate block and the counter block.
  static Bytes RateBlock(std::uint8_t rate) {
    // The filler 0x33 is 51, beyond the last index 12, so a rate read from the wrong offset would
    // come out as 12. In the block at 0x83100 the rate lies at 0x83144.
    Bytes block(128, 0x33);
    block[0x44] = rate;
    return block;
  }
  static Bytes CounterBlock(std::uint16_t counter) {
    Bytes block(128, 0x44);
    // The counter fills the last two bytes of the block, low byte first: for the block at 0x83F80
    // these are 0x83FFE and 0x83FFF.
    block[0x7E] = static_cast<std::uint8_t>(counter);
    block[0x7F] = static_cast<std::uint8_t>(counter >> 8);
    return block;
  }
  static PeerScript Read(std::uint32_t address, const Bytes& block) {
    // The address goes out high byte first: 0x83100 becomes 00 08 31 00.
    const Bytes request = device::LineFrame(0x01, {0x55, 'R', static_cast<std::uint8_t>(address >> 24),
                                                   static_cast<std::uint8_t>(address >> 16),
                                                   static_cast<std::uint8_t>(address >> 8),
                                                   static_cast<std::uint8_t>(address)});
    return device::Exchange(request, device::ReadReply(address, block));
  }

  testing::CMessageRecorder messages_;
};

// Both copies are read in full before one is chosen: rate, then counter, for copy 1 and then copy
// 2. Counters 0xFFFF and 3 select copy 2, whose rate 0xFF is limited to 12; counters 9 and 3
// select copy 1, whose 13 also becomes 12.
TEST_F(BusRate, TakesTheRateOfTheCurrentCopy) {
  struct Case {
    std::uint16_t c1, c2;
    std::uint8_t rate1, rate2;
    int result;
  };
  const Case cases[] = {
      {5, 4, 3, 7, 3},
      {4, 5, 3, 7, 7},
      {0xFFFF, 3, 3, 0xFF, 12},
      {9, 3, 13, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.c1 << " " << c.c2);
    PeerScript script;
    for (const PeerScript& part : {Read(0x83100, RateBlock(c.rate1)), Read(0x83F80, CounterBlock(c.c1)),
                                   Read(0x87100, RateBlock(c.rate2)), Read(0x87F80, CounterBlock(c.c2))}) {
      script.insert(script.end(), part.begin(), part.end());
    }
    testing::CScriptedPeer peer(pty_, script);
    EXPECT_EQ(ReadConfiguredBusRate(link_), c.result);
    peer.Finish();
    EXPECT_EQ(peer.Mismatches(), "");
    // ReadConfiguredBusRate opens the line itself and must leave it closed, so the next case
    // starts from the same state.
    EXPECT_FALSE(link_.Channel()->IsOpen());
  }
  EXPECT_TRUE(messages_.Shown().empty());
}

// Each case answers goodReads reads and leaves the next one without a reply. With 2, copy 1 is
// read completely and the message must name copy 2 and 0x87100.
TEST_F(BusRate, AFailedReadNamesItsCopyAndAddress) {
  struct Case {
    int goodReads;
    const char* german;
    const char* english;
  };
  const Case cases[] = {
      {0, "Konfiguration1 lesen an    83100 fehlerhaft\n", "Configuration1 read at    83100 faulty\n"},
      {1, "Konfiguration1 lesen an    83F80 fehlerhaft\n", "Configuration1 read at    83F80 faulty\n"},
      {2, "Konfiguration2 lesen an    87100 fehlerhaft\n", "Configuration2 read at    87100 faulty\n"},
      {3, "Konfiguration2 lesen an    87F80 fehlerhaft\n", "Configuration2 read at    87F80 faulty\n"},
  };
  // In reading order, so the index goodReads is the address that fails.
  const std::uint32_t addresses[] = {0x83100, 0x83F80, 0x87100, 0x87F80};
  for (int language : {kLanguageGerman, kLanguageEnglish}) {
    TheApp().SetLanguageOffset(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.goodReads);
      PeerScript script;
      for (int i = 0; i < c.goodReads; ++i) {
        // The counter addresses get a rate block too. Its content does not matter, as the run ends
        // before a copy is chosen.
        const PeerScript part = Read(addresses[i], RateBlock(1));
        script.insert(script.end(), part.begin(), part.end());
      }
      // The next read is taken but never answered.
      const PeerScript unanswered = Read(addresses[c.goodReads], RateBlock(1));
      script.push_back(unanswered[0]);
      // The request is still expected and acknowledged with 0x10; only the reply block is left
      // out.
      script.push_back({unanswered[1].expect, {0x10}});
      testing::CScriptedPeer peer(pty_, script);
      // The recorder keeps its messages across cases and languages, so only the growth by one can
      // be checked.
      const std::size_t shownBefore = messages_.Shown().size();
      EXPECT_EQ(ReadConfiguredBusRate(link_), -1);
      peer.Finish();
      ASSERT_EQ(messages_.Shown().size(), shownBefore + 1);
      EXPECT_EQ(messages_.Shown().back().text, language == kLanguageGerman ? c.german : c.english);
    }
  }
}

// Removing the port mapping after SetUp leaves an attached link that cannot be opened. That gives
// 0 without a message, unlike a failed read, which gives -1 and shows one.
TEST_F(BusRate, NoLineGivesZero) {
  testing::MapComPorts({});
  EXPECT_EQ(ReadConfiguredBusRate(link_), 0);
  EXPECT_TRUE(messages_.Shown().empty());
}

}  // namespace
}  // namespace tavix
