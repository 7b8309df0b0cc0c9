// SPDX-License-Identifier: GPL-3.0-or-later
// The kind-1 burn against the cable's block loader played on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "tests/support/recorders.h"
#include "tests/support/wire.h"
#include "tests/update/expected_burn.h"
#include "tests/update/loader_peer.h"
#include "tests/update/progress_log.h"
#include "firmware/burn.h"

namespace tavix {
namespace {

using testing::Bytes;
using testing::CLoaderPeer;
using testing::PeerStage;
using testing::SPeerAnswer;
using testing::SPeerFrame;

using testing::kAck;
constexpr std::uint32_t kLastBlock = 0x1FF80;

// The blocks a kind-1 image is written in: everything but 0x1000..0x1FFF,
// 0x7000..0x7FFF and 0xF000..0xFFFF, in address order.
std::vector<std::uint32_t> WrittenBlocks() {
  std::vector<std::uint32_t> blocks;
  auto add = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t a = from; a < to; a += 128) blocks.push_back(a);
  };
  // Ends are exclusive. The four ranges give 32 + 160 + 224 + 512 = 928 of the flash's 1024
  // blocks.
  add(0x0000, 0x1000);
  add(0x2000, 0x7000);
  add(0x8000, 0xF000);
  add(0x10000, 0x20000);
  return blocks;
}

// Runs a kind-1 burn over a pseudo-terminal and keeps the peer, the pauses and the bar for the
// checks. Burn makes a new peer for each call, so Addresses and Times speak of the latest burn,
// while progress_ and pauses_ go on collecting until a test resets them.
class BurnKind1 : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    testing::MapComPorts({{0, pty_.SlavePath()}});
    CPortInfo port;
    port.portKind = kPortCom;
    port.comIndex = 0;
    ASSERT_TRUE(link_.Attach(port));
    link_.SetPauseFunction([this](int ms) { pauses_.push_back(ms); });
    link_.SetProgress(&progress_);
    image_ = testing::PatternImage(1, 0x20000, 0x206);
  }
  void TearDown() override {
    link_.Close();
    TheApp().ResetForTests();
  }

  // Burns against a loader that answers as `responder` says; returns the result.
  int Burn(CLoaderPeer::Responder responder = {}) {
    CLoaderPeer::Options options;
    options.kind = 1;
    // The line opens with the number of the last block, with no RAM loader before it, so the peer
    // begins at that header.
    options.start = PeerStage::kKind1Header;
    peer_ = std::make_unique<CLoaderPeer>(pty_, options);
    if (responder) peer_->SetResponder(std::move(responder));
    peer_->Start();
    EXPECT_TRUE(link_.Open());
    const int result = (BurnKind1Firmware(link_, image_).Succeeded() ? 1 : 0);
    peer_->Finish();
    return result;
  }

  std::vector<std::uint32_t> Addresses() const {
    std::vector<std::uint32_t> addresses;
    for (const SPeerFrame& f : peer_->Frames()) addresses.push_back(f.address);
    return addresses;
  }
  long Times(std::uint32_t address) const {
    const auto a = Addresses();
    return std::count(a.begin(), a.end(), address);
  }

  testing::CPtyDevice pty_;
  CCableLink link_;
  testing::CProgressLog progress_;
  std::vector<int> pauses_;
  CFirmwareImage image_;
  std::unique_ptr<CLoaderPeer> peer_;
};

TEST_F(BurnKind1, WritesExactlyTheFlashOutsideTheKeptRanges) {
  ASSERT_EQ(Burn(), 1);
  EXPECT_EQ(Addresses(), WrittenBlocks());
  for (const SPeerFrame& f : peer_->Frames()) {
    ASSERT_TRUE(f.sumOk) << f.address;
    ASSERT_EQ(f.data, Bytes(image_.MainImage().begin() + f.address, image_.MainImage().begin() + f.address + 128))
        << f.address;
  }
  // The line starts with the number of the last block, then the first block.
  const Bytes line = peer_->Line();
  ASSERT_GE(line.size(), 2u + 3 + 128 + 2);
  // The flash has 0x20000 / 128 = 1024 blocks, so the last is number 1023 = 0x03FF, sent high byte
  // first. The next three bytes are address 0 of the first block.
  EXPECT_EQ(Bytes(line.begin(), line.begin() + 5), (Bytes{0x03, 0xFF, 0x00, 0x00, 0x00}));
  unsigned sum = 0;
  for (std::size_t i = 0; i < 128; ++i) sum += image_.MainImage()[i];
  // The 16-bit sum over the 128 data bytes follows them, high byte first, at offsets 133 and 134.
  EXPECT_EQ(line[5 + 128], static_cast<std::uint8_t>(sum >> 8));
  EXPECT_EQ(line[5 + 129], static_cast<std::uint8_t>(sum));
  // Two header bytes and 928 frames of 133 bytes make 123426, so no block is sent twice.
  EXPECT_EQ(line.size(), 2 + WrittenBlocks().size() * (3 + 128 + 2));
  EXPECT_EQ(peer_->Stray(), "");

  EXPECT_EQ(progress_.High(), 0x20000);
  EXPECT_EQ(progress_.LabelRuns(), std::vector<std::string>{"Update"});
  EXPECT_FALSE(progress_.Visible());
  // Every block, written or not, moves the bar and lets the window work.
  EXPECT_EQ(progress_.PositionRuns().back(), static_cast<std::int32_t>(kLastBlock));
  EXPECT_EQ(progress_.Paints().back().address, kLastBlock);
}

TEST_F(BurnKind1, AnswersToABlock) {
  struct Case {
    const char* name;
    std::uint32_t block;
    std::vector<Bytes> answers;  // to the block's tries in turn; {} is silence
    int result;
    long sent;       // tries of the block
    int bootRequests;
  };
  const Case cases[] = {
      {"a restart greeting resends after 'b' 03 FF", 0x2000, {{'S'}, {'S'}, {kAck}}, 1, 3, 2},
      {"restarts are not failures", 0x80, {{'S'}, {'x'}, {'S'}, {'x'}, {'x'}, {kAck}}, 1, 6, 2},
      {"three wrong answers, then taken", 0x100, {{'x'}, {'x'}, {'x'}, {kAck}}, 1, 4, 0},
      {"four wrong answers fail", 0x100, {{'x'}, {'x'}, {'x'}, {'x'}}, 0, 4, 0},
      {"four silences fail", 0x0, {{}, {}, {}, {}}, 0, 4, 0},
      // The cable still waits for a last block it refused: not taken is a failure.
      {"a refused last block is tried again", kLastBlock, {{'!'}, {kAck}}, 1, 2, 0},
      {"a last block refused four times fails", kLastBlock, {{'!'}, {'!'}, {'!'}, {'!'}}, 0, 4, 0},
      {"a restart greeting ends the last block", kLastBlock, {{'S'}}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_ = testing::CProgressLog();
    pauses_.clear();
    const int result = Burn([&c](const SPeerFrame& f, int repeat) {
      if (f.address != c.block) return SPeerAnswer{{kAck}};
      const std::size_t i = static_cast<std::size_t>(repeat);
      return i < c.answers.size() ? SPeerAnswer{c.answers[i]} : SPeerAnswer{{kAck}};
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Times(c.block), c.sent);
    EXPECT_EQ(peer_->BootRequests(), c.bootRequests);
    EXPECT_EQ(std::count(pauses_.begin(), pauses_.end(), 40), c.bootRequests);
    EXPECT_FALSE(progress_.Visible());
    // A failed block ends the burn: nothing after it.
    EXPECT_EQ(Addresses().back(), c.result == 1 ? kLastBlock : c.block);
    EXPECT_EQ(peer_->Stray(), "");
    link_.Close();
  }
}

TEST_F(BurnKind1, AnImageSmallerThanTheFlashSendsNothing) {
  // One byte short of the 0x20000 the burn needs; the empty image below is the extreme case.
  image_.MainImage().resize(0x1FFFF);
  EXPECT_EQ(Burn(), 0);
  EXPECT_TRUE(peer_->Line().empty());
  image_.MainImage().clear();
  EXPECT_EQ(Burn(), 0);
  EXPECT_TRUE(peer_->Line().empty());
}

}  // namespace
}  // namespace tavix
