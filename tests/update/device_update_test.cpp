// SPDX-License-Identifier: GPL-3.0-or-later
// The update of every device kind against a device played on a pseudo-terminal:
// restart into the boot loader, burn, start, and what the record says afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "cable/device.h"
#include "cable/device_list.h"
#include "cable/link_protocol.h"
#include "core/tavix_app.h"
#include "tests/support/recorders.h"
#include "tests/support/wire.h"
#include "tests/update/expected_burn.h"
#include "tests/update/loader_peer.h"
#include "tests/update/progress_log.h"
#include "firmware/device_update.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_entry.h"

namespace tavix {
namespace {

using testing::CLoaderPeer;
using testing::PeerStage;
using testing::SPeerAnswer;
using testing::SPeerFrame;
using testing::Bytes;

using testing::kAck;
constexpr std::uint32_t kOldVersion = 0x105;
constexpr std::uint32_t kNewVersion = 0x123;

enum class Fault { kNone, kBurnFails, kNoRestart };

class DeviceUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    testing::MapComPorts({{0, pty_.SlavePath()}});
  }
  void TearDown() override { TheApp().ResetForTests(); }

  // A listed device of the kind with an image in its catalogue entry and an older version.
  std::unique_ptr<CDevice> ListedDevice(int kind) {
    std::unique_ptr<CDevice> device = CreateDeviceOfKind(kind);
    device->Record().port.portKind = kPortCom;
    device->Record().port.comIndex = 0;
    device->Record().version = kOldVersion;
    device->Record().updateAvailable = 1;
    const std::size_t flash = kind == 1 ? 0x20000 : (kind == 2 || kind == 3 || kind == 7 ? 0x40000 : 0x80000);
    auto entry = std::make_shared<CFirmwareEntry>(kind);
    entry->Image() = testing::PatternImage(kind, flash, kNewVersion);
    device->SetFirmware(OfferOf(std::move(entry)));
    device->SetProgress(&progress_);
    device->Link().SetPauseFunction([](int) {});
    return device;
  }

  std::unique_ptr<CLoaderPeer> StartPeer(int kind, Fault fault) {
    CLoaderPeer::Options options;
    options.kind = kind;
    options.start = fault == Fault::kNoRestart ? PeerStage::kFlashReady : PeerStage::kFirmware;
    auto peer = std::make_unique<CLoaderPeer>(pty_, options);
    peer->SetResponder([kind, fault](const SPeerFrame& f, int) {
      // A flash block (a kind-1 block) that is never answered.
      const bool flashBlock = f.stage == PeerStage::kFlashReady || f.stage == PeerStage::kKind1Blocks;
      if (fault == Fault::kBurnFails && flashBlock && f.address == 0x10080) return SPeerAnswer{};
      const bool silentStart = (kind == 5 || kind == 6 || kind == 8) && f.stage == PeerStage::kBootHeld &&
                               f.code == 0x04 && f.address == 0x200;
      return silentStart ? SPeerAnswer{} : SPeerAnswer{{kAck}};
    });
    peer->Start();
    return peer;
  }

  static bool StartedFirmware(const std::vector<SPeerFrame>& frames) {
    return std::any_of(frames.begin(), frames.end(), [](const SPeerFrame& f) {
      return f.stage == PeerStage::kFlashReady && f.code == 0x04 && f.address == 0;
    });
  }

  testing::CPtyDevice pty_;
  testing::CProgressLog progress_;
};

// A port whose firmware does not answer gets the version request and nothing else, even
// where a loader waits: an unrelated device there must not see loader frames.
// Takes some seconds: the version command gets all its tries, as in a search.
TEST_F(DeviceUpdate, ASilentPortGetsNoLoaderFrame) {
  CPortInfo com1;
  com1.portKind = kPortCom;
  com1.comIndex = 0;
  com1.baudRate = 19200;
  auto peer = StartPeer(kKindHeron, Fault::kNoRestart);
  CDeviceListModel list;
  EXPECT_EQ(IdentifyPort(com1, kKindUnknown, list), 0);
  EXPECT_EQ(list.Count(), 0u);
  peer->Finish();
  EXPECT_TRUE(peer->Frames().empty()) << "no loader frame reached the line";
}

TEST_F(DeviceUpdate, EachKindUpdatesAndRecordsTheNewVersion) {
  struct Case {
    const char* name;
    int kind;
    Fault fault;
    int result;
    bool startsFirmware;  // loader command 0x04 at 0 at the end
  };
  const Case cases[] = {
      {"Heron", kKindHeron, Fault::kNone, 1, true},
      {"Heron, burn fails", kKindHeron, Fault::kBurnFails, 0, false},
      {"Osprey", kKindOsprey, Fault::kNone, 1, true},
      {"Merlin", kKindMerlin, Fault::kNone, 1, true},
      {"Wren", kKindWren, Fault::kNone, 1, true},
      {"Kestrel", kKindKestrel, Fault::kNone, 1, true},
      {"Plover", kKindPlover, Fault::kNone, 1, true},
      {"Plover, burn fails: started all the same", kKindPlover, Fault::kBurnFails, 0, true},
      {"Finch", kKindFinch, Fault::kNone, 1, false},
      {"Finch, burn fails", kKindFinch, Fault::kBurnFails, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_ = testing::CProgressLog();
    std::unique_ptr<CDevice> device = ListedDevice(c.kind);
    auto peer = StartPeer(c.kind, c.fault);
    EXPECT_EQ(UpdateDevice(*device, kUpdatePlain).Succeeded(), c.result == 1);
    peer->Finish();
    EXPECT_EQ(peer->BootRequests(), 1);
    EXPECT_EQ(StartedFirmware(peer->Frames()), c.startsFirmware);
    EXPECT_EQ(device->Record().version, c.result ? kNewVersion : kOldVersion);
    EXPECT_EQ(device->Record().updateAvailable, c.result ? 0 : 1);
    EXPECT_EQ(device->Link().Progress(), nullptr);
    EXPECT_GE(progress_.Shows(), 1);
    EXPECT_FALSE(progress_.Visible());
    EXPECT_FALSE(device->Link().Channel()->IsOpen());
    // The catalogue entry is not touched: the burn worked on a copy.
    EXPECT_EQ(FirmwareEntryOf(*device)->Image().LoaderImage(), testing::PatternImage(c.kind, 0).LoaderImage());
  }
}

TEST_F(DeviceUpdate, NothingHappensWithoutADevice) {
  // A line nobody answers, and devices with nothing to update.
  for (int kind : {kKindHeron, kKindPlover, kKindUnknown}) {
    SCOPED_TRACE(kind);
    progress_ = testing::CProgressLog();
    std::unique_ptr<CDevice> device = ListedDevice(kind);
    EXPECT_FALSE(UpdateDevice(*device, kUpdatePlain).Succeeded());
    EXPECT_EQ(progress_.Shows(), 0);
    EXPECT_EQ(device->Record().version, kOldVersion);
  }
}

// What a loader answers to a configuration read: a copy of 0xFF bytes, whose hardware
// type names a Heron.
std::optional<SPeerAnswer> AnswerOfALoader(const SPeerFrame& f) {
  using link::kLoaderRead;
  if (f.code == kLoaderRead) {
    Bytes reply = {kLoaderRead, static_cast<std::uint8_t>(f.address >> 16), static_cast<std::uint8_t>(f.address >> 8),
                   static_cast<std::uint8_t>(f.address)};
    reply.resize(reply.size() + 128, 0xFF);
    unsigned sum = 0;
    for (std::uint8_t b : reply) sum += b;
    reply.push_back(static_cast<std::uint8_t>(sum >> 8));
    reply.push_back(static_cast<std::uint8_t>(sum));
    return SPeerAnswer{reply};
  }
  return std::nullopt;
}

// The last phase an update reached, as the journal would keep it.
class CLastPhase : public IUpdatePhases {
 public:
  void Reached(UpdatePhase phase, int detail) override {
    phase_ = phase;
    if (phase == UpdatePhase::kBurning) section_ = detail;
  }
  SUpdateStart Resume() const {
    SUpdateStart start;
    start.from = SUpdateStart::From::kPhase;
    start.phase = phase_;
    start.section = section_;
    return start;
  }
  UpdatePhase Phase() const { return phase_; }

 private:
  UpdatePhase phase_ = UpdatePhase::kEnded;
  int section_ = -1;
};

TEST_F(DeviceUpdate, ASecondUpdateGoesOnFromThePhaseTheFirstReached) {
  struct Case {
    const char* name;
    PeerStage failsIn;      // where the first update gives up
    std::uint32_t address;  // the frame that is not answered during the first update
    UpdatePhase reached;
    std::uint32_t firstAgain;  // the first flash block the second update writes
  };
  const Case cases[] = {
      // The stub runs: the RAM loader goes to it again, then every section.
      {"RAM loader block: the stub runs", PeerStage::kBootHeld, 0xF80480, UpdatePhase::kStubStarted, 0x000000},
      // The RAM loader runs: the sections from the one under way on; those before it
      // were burnt whole.
      {"flash block: the RAM loader runs", PeerStage::kFlashReady, 0x10080, UpdatePhase::kBurning, 0x10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDevice> device = ListedDevice(kKindHeron);
    CLoaderPeer::Options options;
    options.kind = kKindHeron;
    options.start = PeerStage::kFirmware;
    CLoaderPeer peer(pty_, options);
    std::atomic<bool> firstUpdate{true};  // read by the peer's thread
    peer.SetResponder([&](const SPeerFrame& f, int) {
      if (firstUpdate && f.stage == c.failsIn && f.address == c.address) return SPeerAnswer{};
      return AnswerOfALoader(f).value_or(SPeerAnswer{{kAck}});
    });
    peer.Start();
    CLastPhase phases;
    EXPECT_FALSE(UpdateDevice(*device, kUpdatePlain, SUpdateStart{}, &phases).Succeeded());
    EXPECT_EQ(phases.Phase(), c.reached);
    EXPECT_EQ(peer.Stage(), c.failsIn);  // the device waits in its loader
    EXPECT_FALSE(StartedFirmware(peer.Frames()));
    const std::size_t firstFrames = peer.Frames().size();
    firstUpdate = false;
    EXPECT_TRUE(UpdateDevice(*device, kUpdatePlain, phases.Resume()).Succeeded());
    peer.Finish();
    EXPECT_EQ(peer.Stage(), PeerStage::kStarted);
    EXPECT_EQ(peer.BootRequests(), 1) << "no restart, no second 'b'";
    EXPECT_EQ(device->Record().version, kNewVersion);
    const auto frames = peer.Frames();
    ASSERT_GE(frames.size(), firstFrames + 2);
    // Nothing of the second update goes to the stub's address or restarts a loader.
    const auto flashBlock = std::find_if(frames.begin() + static_cast<std::ptrdiff_t>(firstFrames), frames.end(),
                                         [](const SPeerFrame& f) { return f.code == 0x01; });
    ASSERT_NE(flashBlock, frames.end());
    EXPECT_EQ(flashBlock->address, c.firstAgain);
    EXPECT_EQ(std::count_if(frames.begin() + static_cast<std::ptrdiff_t>(firstFrames), frames.end(),
                            [](const SPeerFrame& f) { return f.address == 0x00F61C; }),
              0);
    EXPECT_EQ(frames[frames.size() - 2].address, 0x3FF80u);
  }
}

// A device left where only a power cycle brings it back (the restart alone on record)
// is not sent anything.
TEST_F(DeviceUpdate, AfterTheRestartAloneNothingIsSent) {
  std::unique_ptr<CDevice> device = ListedDevice(kKindHeron);
  CLoaderPeer::Options options;
  options.kind = kKindHeron;
  options.start = PeerStage::kBootHeld;
  CLoaderPeer peer(pty_, options);
  peer.SetResponder([](const SPeerFrame&, int) { return SPeerAnswer{{kAck}}; });
  peer.Start();
  SUpdateStart start;
  start.from = SUpdateStart::From::kPhase;
  start.phase = UpdatePhase::kRestartSent;
  EXPECT_EQ(UpdateDevice(*device, kUpdatePlain, start).step, UpdateStep::kBootLoader);
  peer.Finish();
  EXPECT_TRUE(peer.Frames().empty());
}

}  // namespace
}  // namespace tavix
