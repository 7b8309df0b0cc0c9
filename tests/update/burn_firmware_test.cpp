// SPDX-License-Identifier: GPL-3.0-or-later
// The burn of kinds 2 to 8 against a loader played on a pseudo-terminal: which frames go
// on the line in which order, what the progress shows, and every way the burn can fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "cable/cable_link.h"
#include "core/shared_values.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/support/recorders.h"
#include "tests/support/wire.h"
#include "tests/update/expected_burn.h"
#include "tests/update/loader_peer.h"
#include "tests/update/observed_channel.h"
#include "tests/update/progress_log.h"
#include "firmware/burn.h"

namespace tavix {
namespace {

using testing::Bytes;
using testing::CLoaderPeer;
using testing::CObservedChannel;
using testing::CProgressLog;
using testing::PeerStage;
using testing::Regions;
using testing::SPeerAnswer;
using testing::SPeerFrame;

using testing::Com1;
using testing::kAck;
constexpr std::size_t kSmallFlash = 0x40000;
constexpr std::size_t kLargeFlash = 0x80000;
constexpr std::uint32_t kRamFirstKind2 = 0xF80200;
constexpr std::uint32_t kRamFirstKind4 = 0xF00200;

// The loader parameters of a serial line at 19200 baud: the loader's baud setting 29 at
// offset 20, everything else 0.
Bytes SerialParams19200() {
  Bytes params(22, 0);
  params[20] = 29;
  return params;
}

// Joins a cable link to a loader peer over one pseudo-terminal and records pauses and progress on
// the way. A test attaches and opens a channel, starts the peer, runs the burn, then calls Finish
// before it reads the peer's frames. The pause function only notes the milliseconds, so the waits
// between steps cost no time.
class BurnFirmware : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    testing::MapComPorts({{0, pty_.SlavePath()}});
    link_.SetPauseFunction([this](int ms) { pauses_.push_back(ms); });
    link_.SetProgress(&progress_);
  }
  void TearDown() override {
    link_.Close();
    TheApp().ResetForTests();
  }

  // Attaches an observed channel of the port kind and opens it: the device is held in
  // its boot loader.
  CObservedChannel& AttachOpen(std::int32_t portKind = kPortCom) {
    auto channel = std::make_unique<CObservedChannel>(Com1(portKind));
    // Moving the unique_ptr leaves the object where it is, so this reference stays good for as
    // long as link_ keeps the channel.
    CObservedChannel& observed = *channel;
    link_.Attach(std::move(channel));
    EXPECT_TRUE(link_.Open());
    return observed;
  }

  std::unique_ptr<CLoaderPeer> StartPeer(int kind, CLoaderPeer::Responder responder = {},
                                         std::size_t greetingBytes = 4) {
    CLoaderPeer::Options options;
    options.kind = kind;
    options.flashGreetingBytes = greetingBytes;
    auto peer = std::make_unique<CLoaderPeer>(pty_, options);
    // Set before Start, so the first frame already gets the test's answer. Without a responder the
    // peer answers in its own way for its kind.
    if (responder) peer->SetResponder(std::move(responder));
    peer->Start();
    return peer;
  }

  int Count(int ms) const { return static_cast<int>(std::count(pauses_.begin(), pauses_.end(), ms)); }

  testing::CPtyDevice pty_;
  CCableLink link_;
  CProgressLog progress_;
  std::vector<int> pauses_;
};

// Acknowledges everything but the frames `refuse` picks: those get no answer at all.
CLoaderPeer::Responder SilentFor(std::function<bool(const SPeerFrame&, int)> refuse, int kind = 2) {
  return [refuse, kind](const SPeerFrame& f, int repeat) {
    if (refuse(f, repeat)) return SPeerAnswer{};
    // The RAM loader start of kinds 5, 6 and 8 is silent even when refuse does not pick it; with
    // the default kind 2 it is acknowledged like other frames.
    const bool silentStart = (kind == 5 || kind == 6 || kind == 8) && f.stage == PeerStage::kBootHeld &&
                             f.code == 0x04 && f.address == 0x200;
    return silentStart ? SPeerAnswer{} : SPeerAnswer{{kAck}};
  };
}

TEST_F(BurnFirmware, WritesTheRegionsOfEachKindAndModeInTableOrder) {
  struct Case {
    const char* name;
    int kind;
    UpdateMode mode;
    bool bootIdDiffers;
    std::vector<testing::SRegion> regions;
    std::uint32_t ramFirst;
    std::uint32_t total;  // GetTotalBytes(mode)
  };
  const Case cases[] = {
      {"kind 2, mode 3, same boot loader", 2, kUpdatePlain, false, Regions({4, 5, 6, 7, 8}), kRamFirstKind2, 0x3FE00},
      {"kind 2, mode 3, other boot loader", 2, kUpdatePlain, true, Regions({1, 4, 5, 6, 7, 8}), kRamFirstKind2, 0x3FE00},
      {"kind 2, mode 4", 2, kUpdateFactoryDefaults, false, Regions({2, 3, 4, 5, 6, 7, 8}), kRamFirstKind2, 0x41E00},
      {"kind 2, mode 5, same boot loader", 2, kUpdateBootstrap, false, Regions({1, 2, 3, 4, 5, 6, 7, 8}), kRamFirstKind2, 0x41E00},
      {"kind 4, mode 3", 4, kUpdatePlain, false, Regions({4, 5, 6, 7, 8, 9, 10, 11}), kRamFirstKind4, 0x7FE00},
      {"kind 8, mode 3 (start not answered)", 8, kUpdatePlain, false, Regions({4, 5, 6, 7, 8, 9, 10, 11}), kRamFirstKind2,
       0x7FE00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_ = CProgressLog();
    pauses_.clear();
    CFirmwareImage image = testing::PatternImage(c.kind, c.kind == 2 ? kSmallFlash : kLargeFlash);
    const CFirmwareImage original = image;
    AttachOpen();
    auto peer = StartPeer(c.kind);
    EXPECT_TRUE(tavix::BurnFirmware(link_, image, c.mode, c.bootIdDiffers).Succeeded());
    peer->Finish();
    EXPECT_EQ(testing::CompareFrames(peer->Frames(),
                                     testing::ExpectedBurnFrames(original, SerialParams19200(), c.ramFirst, c.regions)),
              "");
    EXPECT_EQ(peer->GoCount(), 1);
    EXPECT_EQ(peer->Stray(), "");

    // The bar runs over every block of the mode, the boot loader region included when
    // it is not written, plus one block.
    EXPECT_EQ(progress_.Low(), 0);
    EXPECT_EQ(progress_.High(), static_cast<std::int32_t>(c.total + 128));
    std::vector<std::int32_t> blocks;
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(c.total); p += 128) blocks.push_back(p);
    EXPECT_EQ(progress_.PositionRuns(), blocks);
    EXPECT_EQ(progress_.Shows(), 1);
    EXPECT_FALSE(progress_.Visible());
    EXPECT_EQ(progress_.LabelRuns().front(), "Ladeprogramm übertragen");
    EXPECT_EQ(Count(1000), 1);  // between the stub and its start
    EXPECT_EQ(Count(10), 1);    // after 'n'
    link_.Close();
  }
}

TEST_F(BurnFirmware, ProgressShowsLabelsAndAddresses) {
  CFirmwareImage image = testing::PatternImage(2, kSmallFlash);
  AttachOpen();
  auto peer = StartPeer(2);
  ASSERT_TRUE(tavix::BurnFirmware(link_, image, kUpdatePlain, false).Succeeded());
  peer->Finish();
  const std::vector<std::string> labels = {
      "Ladeprogramm übertragen", "Starte Loader, Bitte warten", "Adresse",
      "Daten brennen, Bitte warten ", "Adresse", "Daten brennen, Bitte warten ", "Adresse",
      "Daten brennen, Bitte warten ", "Adresse", "Daten brennen, Bitte warten ", "Adresse",
      "Daten brennen, Bitte warten "};
  EXPECT_EQ(progress_.LabelRuns(), labels);
  const auto& paints = progress_.Paints();
  auto firstWith = [&](std::int32_t pos, const std::string& label) {
    return std::find_if(paints.begin(), paints.end(),
                        [&](const testing::SPaint& p) { return p.pos == pos && p.label == label; });
  };
  // The RAM loader's blocks show their 24-bit address plus one block.
  auto ram = firstWith(0, "Ladeprogramm übertragen");
  ASSERT_NE(ram, paints.end());
  EXPECT_EQ(std::next(ram)->address, 0xF80280u);
  // The skipped boot loader region is counted block by block with its addresses.
  auto skipped = firstWith(0x2E00, "Adresse");
  ASSERT_NE(skipped, paints.end());
  EXPECT_EQ(skipped->address, 0x80u);
  auto lastSkipped = firstWith(0x2E00 + 0x2F80, "Adresse");
  ASSERT_NE(lastSkipped, paints.end());
  EXPECT_EQ(lastSkipped->address, 0x3000u);
  // A written section first shows its start address, then each block's end.
  auto sectionStart = std::find_if(paints.begin(), paints.end(),
                                   [](const testing::SPaint& p) { return p.address == 0x20000; });
  ASSERT_NE(sectionStart, paints.end());
  EXPECT_EQ(std::next(sectionStart, 2)->address, 0x20080u);
  // The last block of a section is shown with the burning label.
  auto burning = std::find_if(paints.begin(), paints.end(),
                              [](const testing::SPaint& p) { return p.label == "Daten brennen, Bitte warten "; });
  ASSERT_NE(burning, paints.end());
  EXPECT_EQ(burning->address, 0x20000u + 0x18000u - 0x80u);  // label first, then the block
  EXPECT_EQ(std::next(burning)->address, 0x38000u);
}

TEST_F(BurnFirmware, ProgressInEnglish) {
  TheApp().SetLanguageOffset(kLanguageEnglish);
  CFirmwareImage image = testing::PatternImage(2, kSmallFlash);
  AttachOpen();
  auto peer = StartPeer(2);
  ASSERT_TRUE(tavix::BurnFirmware(link_, image, kUpdatePlain, false).Succeeded());
  peer->Finish();
  const std::vector<std::string> labels = progress_.LabelRuns();
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(labels[0], "transfering Loader");
  EXPECT_EQ(labels[1], "start Loader, please wait");
  EXPECT_EQ(labels[2], "transfering");
  EXPECT_EQ(labels[3], "burning data, please wait");
}

TEST_F(BurnFirmware, RefusedAndSlowBlocksAreSentAgain) {
  // A block refused twice is sent three times and the burn goes on; a block that is
  // answered after 2.5 s is sent again (2 s reply time), the last block of a section
  // is not (20 s while the device burns).
  constexpr std::uint32_t kRefused = 0x20100;
  constexpr std::uint32_t kSlow = 0x4000;
  constexpr std::uint32_t kLastOfSection = 0x6F80;
  auto responder = [](const SPeerFrame& f, int repeat) {
    if (f.code == 0x01 && f.address == kRefused && repeat < 2) return SPeerAnswer{{'!'}};
    if (f.code == 0x01 && (f.address == kSlow || f.address == kLastOfSection) && repeat == 0) {
      return SPeerAnswer{{kAck}, 2500};
    }
    return SPeerAnswer{{kAck}};
  };
  CFirmwareImage image = testing::PatternImage(2, kSmallFlash);
  AttachOpen();
  auto peer = StartPeer(2, responder);
  EXPECT_TRUE(tavix::BurnFirmware(link_, image, kUpdatePlain, false).Succeeded());
  peer->Finish();
  auto times = [&](std::uint32_t address) {
    const auto frames = peer->Frames();
    return std::count_if(frames.begin(), frames.end(),
                         [&](const SPeerFrame& f) { return f.code == 0x01 && f.address == address; });
  };
  EXPECT_EQ(times(kRefused), 3);
  EXPECT_EQ(times(kSlow), 2);
  EXPECT_EQ(times(kLastOfSection), 1);
  EXPECT_EQ(times(0x38000), 1);
}

TEST_F(BurnFirmware, EveryFailureReturnsZeroAndHidesTheBar) {
  struct Case {
    const char* name;
    std::function<bool(const SPeerFrame&, int)> silent;
    std::size_t greetingBytes;
    std::function<bool(const SPeerFrame&)> lastFrameIs;  // the frame the burn stopped at
    std::size_t lastFrameTimes;
    int go;  // 'n' received: the flash loader was reached
  };
  auto ramBlock = [](const SPeerFrame& f) { return f.code == 0x80 && f.address == 0xF80480; };
  auto sectionStart = [](const SPeerFrame& f) { return f.code == 0x02 && f.data[0] == 0x00 && f.data[2] == 0x02; };
  auto flashBlock = [](const SPeerFrame& f) { return f.code == 0x01 && f.address == 0x10080; };
  auto ramStart = [](const SPeerFrame& f) { return f.code == 0x04 && f.address == 0x200; };
  // Refused three times: the link counts that as done, but the frame is not in memory.
  auto refusedBlock = [](const SPeerFrame& f) { return f.code == 0x01 && f.address == 0x20080; };
  auto refusedSection = [](const SPeerFrame& f) { return f.code == 0x02 && f.data[2] == 0x01; };
  auto refusedRamBlock = [](const SPeerFrame& f) { return f.code == 0x80 && f.address == 0xF80200; };
  const Case cases[] = {
      {"a RAM loader block is never answered", [&](const SPeerFrame& f, int) { return ramBlock(f); }, 4, ramBlock,
       3, 0},
      {"a section start is never answered", [&](const SPeerFrame& f, int) { return sectionStart(f); }, 4,
       sectionStart, 3, 1},
      {"a flash block is never answered", [&](const SPeerFrame& f, int) { return flashBlock(f); }, 4, flashBlock, 3, 1},
      {"the flash loader's greeting breaks off", [](const SPeerFrame&, int) { return false; }, 1, ramStart, 1, 0},
      {"a flash block is only ever refused", nullptr, 4, refusedBlock, 3, 1},
      {"a section start is only ever refused", nullptr, 4, refusedSection, 3, 1},
      {"a RAM loader block is only ever refused", nullptr, 4, refusedRamBlock, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_ = CProgressLog();
    CFirmwareImage image = testing::PatternImage(2, kSmallFlash);
    AttachOpen();
    CLoaderPeer::Responder responder;
    if (c.silent) {
      responder = SilentFor(c.silent);
    } else {
      auto refused = c.lastFrameIs;
      responder = [refused](const SPeerFrame& f, int) {
        return refused(f) ? SPeerAnswer{{'!'}} : SPeerAnswer{{kAck}};
      };
    }
    auto peer = StartPeer(2, responder, c.greetingBytes);
    EXPECT_FALSE(tavix::BurnFirmware(link_, image, kUpdatePlain, false).Succeeded());
    peer->Finish();
    const auto frames = peer->Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(c.lastFrameIs(frames.back()));
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), c.lastFrameIs)),
              c.lastFrameTimes);
    EXPECT_FALSE(progress_.Visible());
    EXPECT_GE(progress_.Hides(), 1);
    EXPECT_EQ(peer->GoCount(), c.go);
    link_.Close();
  }
}

TEST_F(BurnFirmware, ImagesThatCannotBeBurntSendNothing) {
  struct Case {
    const char* name;
    std::function<void(CFirmwareImage&)> spoil;
  };
  const Case cases[] = {
      {"no RAM loader", [](CFirmwareImage& i) { i.LoaderImage().clear(); }},
      {"RAM loader too short", [](CFirmwareImage& i) { i.LoaderImage().resize(0x2FFF); }},
      {"no main image", [](CFirmwareImage& i) { i.MainImage().clear(); }},
      {"main image shorter than its regions", [](CFirmwareImage& i) { i.MainImage().resize(0x3FF00); }},
      {"a kind without sections", [](CFirmwareImage& i) { i.SetKind(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFirmwareImage image = testing::PatternImage(2, kSmallFlash);
    c.spoil(image);
    AttachOpen();
    auto peer = StartPeer(2);
    EXPECT_FALSE(tavix::BurnFirmware(link_, image, kUpdatePlain, true).Succeeded());
    peer->Finish(100);
    EXPECT_TRUE(peer->Line().empty());
    EXPECT_EQ(progress_.Shows(), 0);
    link_.Close();
  }
}

TEST_F(BurnFirmware, ReopensUpToThirtyTimesAfterTheRamLoaderStarts) {
  struct Case {
    const char* name;
    int refused;
    int result;
  };
  const Case cases[] = {
      {"back at the sixth try", 5, 1},
      {"never back", 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_ = CProgressLog();
    pauses_.clear();
    CFirmwareImage image = testing::PatternImage(2, kSmallFlash);
    CObservedChannel& channel = AttachOpen();
    auto peer = StartPeer(2);
    // The channel refuses its opens from the stub's pause on, so from the reopen after
    // the RAM loader start.
    bool stubPauseSeen = false;
    link_.SetPauseFunction([&](int ms) {
      pauses_.push_back(ms);
      if (ms == 1000 && !stubPauseSeen) {
        stubPauseSeen = true;
        channel.RefuseOpens(c.refused);
      }
    });
    EXPECT_EQ(tavix::BurnFirmware(link_, image, kUpdatePlain, false).Succeeded(), c.result == 1);
    peer->Finish();
    EXPECT_EQ(channel.RefusedOpens(), c.refused);
    EXPECT_EQ(Count(1000), 1 + c.refused);  // the stub's pause and one per refused open
    EXPECT_EQ(channel.GetLoaderMode(), 1);
    // Each failed open shows the start label, then the connect label.
    std::vector<std::string> expectedRuns = {"Ladeprogramm übertragen", "Starte Loader, Bitte warten"};
    for (int i = 0; i < c.refused; ++i) {
      if (i > 0) expectedRuns.push_back("Starte Loader, Bitte warten");
      expectedRuns.push_back("Verbinde zum Modul, Bitte warten");
    }
    std::vector<std::string> runs = progress_.LabelRuns();
    runs.resize(std::min(runs.size(), expectedRuns.size()));
    EXPECT_EQ(runs, expectedRuns);
    EXPECT_EQ(peer->GoCount(), c.result);
    link_.Close();
  }
}

TEST_F(BurnFirmware, UsbCablesWaitForTheirReturnExceptKind4) {
  struct Case {
    int kind;
    bool waits;
  };
  for (const Case& c : {Case{2, true}, Case{4, false}}) {
    SCOPED_TRACE(c.kind);
    pauses_.clear();
    progress_ = CProgressLog();
    CFirmwareImage image = testing::PatternImage(c.kind, c.kind == 2 ? kSmallFlash : kLargeFlash);
    const CFirmwareImage original = image;
    AttachOpen(kPortUsb);
    auto peer = StartPeer(c.kind);
    ASSERT_TRUE(tavix::BurnFirmware(link_, image, kUpdatePlain, false).Succeeded());
    peer->Finish();
    const std::vector<int> afterStub(std::find(pauses_.begin(), pauses_.end(), 1000) + 1, pauses_.end());
    if (c.waits) {
      ASSERT_GE(afterStub.size(), 2u);
      EXPECT_EQ(afterStub[0], 3000);
      EXPECT_EQ(afterStub[1], 1000);
      const auto runs = progress_.LabelRuns();
      EXPECT_EQ(runs[2], "Verbinde zum Modul, Bitte warten");
    } else {
      EXPECT_EQ(Count(3000), 0);
    }
    // A USB line gives the loader no parameters: the block goes all zero (scrambled).
    const auto frames = peer->Frames();
    const std::uint32_t paramBlock = (c.kind == 4 ? kRamFirstKind4 : kRamFirstKind2) + 0x2F80 - 0x200;
    auto block = std::find_if(frames.begin(), frames.end(),
                              [&](const SPeerFrame& f) { return f.code == 0x80 && f.address == paramBlock; });
    ASSERT_NE(block, frames.end());
    for (std::size_t i = 0x58; i < 0x58 + 22; ++i) EXPECT_EQ(block->data[i], shared::kScramblingKey) << i;
    link_.Close();
  }
}

}  // namespace
}  // namespace tavix
