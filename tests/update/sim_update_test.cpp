// SPDX-License-Identifier: GPL-3.0-or-later
// The whole update end to end: a cable found as the search finds it, updated through
// the real serial channel against the simulated cable's loaders, and its flash
// compared with the regions of the firmware file.
#include <gtest/gtest.h>

#include <algorithm>

#include "cable/device_list.h"
#include "core/shared_values.h"
#include "core/tavix_app.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wire.h"
#include "tests/update/expected_burn.h"
#include "tests/update/progress_log.h"
#include "firmware/device_update.h"
#include "firmware/firmware_entry.h"

namespace tavix {
namespace {

using testing::SRegion;

constexpr std::uint32_t kOldVersion = 0x105;
constexpr std::uint32_t kNewVersion = 0x123;
using Flash = std::vector<std::uint8_t>;
constexpr SBuildTime kBuildTime{.day = 24, .month = 12, .year = 2026, .hour = 18, .minute = 30};

// What an update at kBuildTime burns into the device: the file's images with the
// configuration blocks made for the device.
CFirmwareImage Burnt(const CDevice& device) {
  return ImageToBurn(*FirmwareEntryOf(device), device.ConfigImage(), kBuildTime);
}

// The two regions whose bytes ExpectFlash unscrambles. The test is on the start address of a
// region, not on the addresses inside it.
bool IsConfigRegion(const SRegion& r) { return r.address == 0x3000 || r.address == 0x7000; }

// Sorts its own copy by address and joins regions that touch, with `to` one past the last byte.
// 0x1000 and 0x2000, each 0x1000 long, become one range 0x1000 to 0x3000; a gap begins a new
// range.
std::vector<sim::FlashRange> Merged(std::vector<SRegion> regions) {
  std::sort(regions.begin(), regions.end(), [](const SRegion& a, const SRegion& b) { return a.address < b.address; });
  std::vector<sim::FlashRange> ranges;
  for (const SRegion& r : regions) {
    if (!ranges.empty() && ranges.back().to == r.address) {
      ranges.back().to = r.address + r.length;
    } else {
      ranges.push_back({r.address, r.address + r.length});
    }
  }
  return ranges;
}

class SimUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    fwgen::SFolderOptions options;
    options.outDir = dir_.File("BS");
    for (int kind : {1, 2, 3, 4, 7, 8}) options.kinds.push_back({kind, kNewVersion});
    std::string error;
    // A fatal failure here keeps the test body from running without firmware files.
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
  }
  void TearDown() override {
    // The pointer is still null if setup failed or the test listed no cable.
    if (cable_) cable_->Stop();
    // Cleared while dir_ still exists, so the setting does not outlast the directory it names.
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  // Starts a simulated cable and lists it as a search does; the row's device.
  CDevice& ListCable(int kind, bool runsTheFilesBootLoader) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = kOldVersion;
    config.sectionBurnTime = std::chrono::milliseconds(20);
    if (runsTheFilesBootLoader) {
      sim::BootIdentity identity = sim::DefaultBootIdentity(kind);
      std::copy(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(), identity.begin() + 8);
      config.bootIdentity = identity;
    }
    if (cable_) cable_->Stop();
    cable_ = std::make_unique<sim::CSimCable>(config);
    std::string error;
    EXPECT_TRUE(cable_->Start(&error)) << error;
    TheApp().SetSerialPorts(CSerialPortTable({{0, cable_->DevicePath()}}, {}));
    list_.DeleteAllRows();
    CDevice prober;
    prober.Record().port = testing::Com1();
    EXPECT_EQ(prober.Identify(list_), 1);
    CDevice* row = list_.DeviceAt(0);
    EXPECT_NE(row, nullptr);
    EXPECT_EQ(row->GetKind(), kind);
    EXPECT_EQ(row->Record().updateAvailable, 1);
    progress_ = testing::CProgressLog();
    row->SetProgress(&progress_);
    return *row;
  }

  // The flash holds the file's bytes in the regions and what it held before elsewhere.
  // Configuration copies are stored plain; the image keeps them scrambled.
  void ExpectFlash(const Flash& before, const CFirmwareImage& image, const std::vector<SRegion>& regions) {
    const Flash after = cable_->Flash();
    // The three-iterator std::mismatch below needs both sequences to be equally long, so a size
    // difference has to end the check here.
    ASSERT_EQ(after.size(), before.size());
    // Starting from the old contents makes a stray write outside the regions show up as a
    // difference too.
    Flash expected = before;
    for (const SRegion& r : regions) {
      for (std::uint32_t a = r.address; a < r.address + r.length; ++a) {
        // The image is indexed by flash address, without an offset for the region.
        const std::uint8_t b = image.MainImage()[a];
        expected[a] = IsConfigRegion(r) ? static_cast<std::uint8_t>(b ^ shared::kScramblingKey) : b;
      }
    }
    auto mismatch = std::mismatch(after.begin(), after.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == after.end()) << "first difference at flash offset 0x" << std::hex
                                               << (mismatch.first - after.begin());
  }

  unsigned VersionOnTheLine() {
    CCableLink link;
    EXPECT_TRUE(link.Attach(list_.DeviceAt(0)->Record().port));
    // Starts at 0, so a query that sets nothing cannot pass for kNewVersion.
    int version = 0;
    bool extended = false;
    link.QueryVersion(&version, &extended);
    return static_cast<unsigned>(version);
  }

  testing::CTempDir dir_;
  std::unique_ptr<sim::CSimCable> cable_;
  CDeviceListModel list_{NewFirmwareCatalogue()};
  testing::CProgressLog progress_;
};

TEST_F(SimUpdate, EachModeWritesItsRegionsIntoTheFlash) {
  struct Case {
    const char* name;
    int kind;
    UpdateMode mode;
    bool sameBootLoader;
    std::vector<SRegion> regions;
    std::uint32_t total;
  };
  const Case cases[] = {
      {"kind 2, update, same boot loader", 2, kUpdatePlain, true, testing::Regions({4, 5, 6, 7, 8}), 0x3FE00},
      {"kind 2, update, other boot loader", 2, kUpdatePlain, false, testing::Regions({1, 4, 5, 6, 7, 8}), 0x3FE00},
      {"kind 2, with factory defaults", 2, kUpdateFactoryDefaults, true, testing::Regions({2, 3, 4, 5, 6, 7, 8}), 0x41E00},
      {"kind 2, bootstrap", 2, kUpdateBootstrap, true, testing::Regions({1, 2, 3, 4, 5, 6, 7, 8}), 0x41E00},
      {"kind 4, update", 4, kUpdatePlain, true, testing::Regions({4, 5, 6, 7, 8, 9, 10, 11}), 0x7FE00},
      {"kind 8, update", 8, kUpdatePlain, true, testing::Regions({4, 5, 6, 7, 8, 9, 10, 11}), 0x7FE00},
      {"kind 7, bootstrap", 7, kUpdateBootstrap, false, testing::Regions({1, 2, 3, 4, 5, 6, 7, 8}), 0x41E00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDevice& device = ListCable(c.kind, c.sameBootLoader);
    const Flash before = cable_->Flash();
    const sim::ConfigCopy copy1 = cable_->GetConfigCopy(1);
    ASSERT_TRUE(UpdateDevice(device, c.mode, kBuildTime).Succeeded());

    EXPECT_EQ(device.Record().version, kNewVersion);
    EXPECT_EQ(device.Record().updateAvailable, 0);
    const CFirmwareImage image = Burnt(device);
    ExpectFlash(before, image, c.regions);
    const sim::BurnLog burn = cable_->Burn();
    EXPECT_EQ(burn.written, Merged(c.regions));
    ASSERT_EQ(burn.sections.size(), c.regions.size());
    for (std::size_t i = 0; i < c.regions.size(); ++i) {
      EXPECT_EQ(burn.sections[i].address, c.regions[i].address);
      EXPECT_EQ(burn.sections[i].length, c.regions[i].length);
      EXPECT_TRUE(std::equal(burn.sections[i].tag.begin(), burn.sections[i].tag.end(),
                             image.MainImage().begin() + 0x3FFF0));
    }
    EXPECT_TRUE(burn.stubStarted);
    EXPECT_EQ(burn.ramLoaderBlocks, 0x2E00 / 128);
    EXPECT_EQ(burn.loaderParams[20], 29);  // the loader's setting for 19200 baud
    if (c.mode == kUpdatePlain) {
      EXPECT_EQ(cable_->GetConfigCopy(1), copy1);
    }

    // The new firmware runs and says so.
    EXPECT_TRUE(cable_->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(5)));
    EXPECT_EQ(cable_->FirmwareVersion(), kNewVersion);
    EXPECT_EQ(VersionOnTheLine(), kNewVersion);
    // The bar ran over every block of the mode, the boot loader region included.
    EXPECT_EQ(progress_.High(), static_cast<std::int32_t>(c.total + 128));
    EXPECT_EQ(progress_.PositionRuns().back(), static_cast<std::int32_t>(c.total - 128));
    EXPECT_FALSE(progress_.Visible());
  }
}

// An image that cannot be burnt is refused while the cable still runs its firmware:
// nothing restarts it into a loader it would then be left in.
TEST_F(SimUpdate, AnUnusableImageLeavesTheCableRunning) {
  struct Case {
    const char* name;
    int kind;
    void (*spoil)(CFirmwareImage&);
    UpdateStep step;
  };
  const Case cases[] = {
      {"RAM loader cut short", 2, [](CFirmwareImage& image) { image.LoaderImage().resize(0x1000); }, UpdateStep::kStub},
      {"main image cut short", 2, [](CFirmwareImage& image) { image.MainImage().resize(0x20000); }, UpdateStep::kStub},
      {"kind 1, main image cut short", 1, [](CFirmwareImage& image) { image.MainImage().resize(0x8000); },
       UpdateStep::kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDevice& device = ListCable(c.kind, true);
    auto spoilt = std::make_shared<CFirmwareEntry>(*FirmwareEntryOf(device));
    c.spoil(spoilt->Image());
    device.SetFirmware(OfferOf(spoilt));
    const UpdateOutcome outcome = UpdateDevice(device, kUpdatePlain, kBuildTime);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.cause, UpdateCause::kImageUnusable);
    EXPECT_EQ(cable_->Stats().restarts, 0);
    EXPECT_EQ(cable_->Mode(), sim::DeviceModeId::Firmware);
    EXPECT_EQ(VersionOnTheLine(), kOldVersion);
  }
}

TEST_F(SimUpdate, AnotherBootLoaderComesWithItsIdentity) {
  CDevice& device = ListCable(2, false);
  ASSERT_TRUE(device.BootIdDiffers());
  ASSERT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime).Succeeded());
  const sim::BootIdentity identity = cable_->GetBootIdentity();
  EXPECT_TRUE(std::equal(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(),
                         identity.begin() + 8));
}

TEST_F(SimUpdate, Kind1WritesItsImageOutsideTheKeptRanges) {
  CDevice& device = ListCable(1, true);
  const Flash before = cable_->Flash();
  ASSERT_TRUE(UpdateDevice(device, kUpdateBootstrap, kBuildTime).Succeeded());
  ExpectFlash(before, Burnt(device),
              {{0, 0x0000, 0x1000}, {0, 0x2000, 0x5000}, {0, 0x8000, 0x7000}, {0, 0x10000, 0x10000}});
  EXPECT_EQ(cable_->Burn().written,
            (std::vector<sim::FlashRange>{{0x0000, 0x1000}, {0x2000, 0x7000}, {0x8000, 0xF000}, {0x10000, 0x20000}}));
  EXPECT_EQ(device.Record().version, kNewVersion);
  EXPECT_TRUE(cable_->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(5)));
  EXPECT_EQ(VersionOnTheLine(), kNewVersion);
}

// Faults that the protocol's retries ride out: the update still writes the right bytes.
TEST_F(SimUpdate, TheBurnRidesOutPassingFaults) {
  struct Case {
    const char* name;
    std::function<void(sim::CFaultInjector&)> inject;
  };
  const Case cases[] = {
      {"a lost byte", [](sim::CFaultInjector& f) { f.LoseReceivedByte(500); }},
      {"a corrupted byte", [](sim::CFaultInjector& f) { f.CorruptReceivedByte(700); }},
      {"two refusals", [](sim::CFaultInjector& f) { f.NakNextLoaderFrames(2); }},
      {"two lost answers", [](sim::CFaultInjector& f) { f.LoseNextLoaderAnswers(2); }},
      {"a corrupted answer", [](sim::CFaultInjector& f) { f.CorruptNextLoaderAnswers(1); }},
      {"a restart in the middle of the burn", [](sim::CFaultInjector& f) { f.RestartAtBlock(40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDevice& device = ListCable(2, true);
    const Flash before = cable_->Flash();
    // Injected once the flash loader takes sections, so the fault hits the burn.
    bool injected = false;
    progress_.OnPaint([&](const testing::SPaint& p) {
      if (!injected && p.label == "Adresse" && p.pos >= 0x4000) {
        injected = true;
        c.inject(cable_->Faults());
      }
    });
    EXPECT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime).Succeeded());
    EXPECT_TRUE(injected);
    ExpectFlash(before, Burnt(device), testing::Regions({4, 5, 6, 7, 8}));
  }
}

// The last phase an update reached, as the journal keeps it.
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

 private:
  UpdatePhase phase_ = UpdatePhase::kEnded;
  int section_ = -1;
};

// The user's power cycle, done once the update waits for the greeting with its port
// open (the first time it asks whether the user gave up).
SUpdateStart PowerCycledBy(sim::CSimCable& cable) {
  SUpdateStart start;
  start.from = SUpdateStart::From::kPowerCycle;
  start.greetingWaitMs = 30000;
  auto cycled = std::make_shared<bool>(false);
  start.givenUp = [&cable, cycled] {
    if (!*cycled) cable.PowerCycle();
    *cycled = true;
    return false;
  };
  return start;
}

// Faults that end the update: it reports 0, the cable stays in a loader, and the next
// update goes on from the phase the first reached; where the cable is not there any
// more, nothing is written until the user's power cycle brings up its boot loader.
struct SFailure {
  const char* name;
  std::function<void(sim::CFaultInjector&)> inject;
  std::int32_t at;   // progress position at which the fault is set
  bool gone;         // the cable is not where the phase left it: resuming fails
};

class SimUpdateFailure : public SimUpdate {
 protected:
  void FailThenRetry(const SFailure& c) {
    SCOPED_TRACE(c.name);
    CDevice& device = ListCable(2, true);
    const Flash before = cable_->Flash();
    bool injected = false;
    progress_.OnPaint([&](const testing::SPaint& p) {
      if (!injected && p.pos >= c.at) {
        injected = true;
        c.inject(cable_->Faults());
      }
    });
    CLastPhase phases;
    EXPECT_FALSE(UpdateDevice(device, kUpdatePlain, kBuildTime, SUpdateStart{}, &phases).Succeeded());
    EXPECT_TRUE(injected);
    EXPECT_EQ(device.Record().version, kOldVersion);
    EXPECT_EQ(device.Record().updateAvailable, 1);
    EXPECT_NE(cable_->Mode(), sim::DeviceModeId::Firmware);
    EXPECT_FALSE(progress_.Visible());

    progress_.OnPaint({});
    cable_->Faults().Clear();
    cable_->ClearBurnLog();
    if (c.gone) {
      const Flash left = cable_->Flash();
      EXPECT_FALSE(UpdateDevice(device, kUpdatePlain, kBuildTime, phases.Resume()).Succeeded());
      EXPECT_EQ(cable_->Flash(), left) << "nothing written where the cable was not found";
      EXPECT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime, PowerCycledBy(*cable_)).Succeeded());
    } else {
      EXPECT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime, phases.Resume()).Succeeded());
    }
    ExpectFlash(before, Burnt(device), testing::Regions({4, 5, 6, 7, 8}));
    EXPECT_EQ(device.Record().version, kNewVersion);
    EXPECT_TRUE(cable_->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(5)));
    EXPECT_EQ(cable_->FirmwareVersion(), kNewVersion);
  }
};

// Marks the limit from the failing side: two refusals in a row are ridden out in
// TheBurnRidesOutPassingFaults, three end the update.
TEST_F(SimUpdateFailure, RefusalStorms) {
  // The link counts a frame refused three times as done; the burn does not, since the
  // device never took it.
  for (const SFailure& c : {
           SFailure{"in the RAM loader", [](sim::CFaultInjector& f) { f.NakNextLoaderFrames(3); }, 0x400, false},
           SFailure{"in a section", [](sim::CFaultInjector& f) { f.NakNextLoaderFrames(3); }, 0x8000, false},
       }) {
    FailThenRetry(c);
  }
}

// The counterpart for lost answers: two are ridden out in TheBurnRidesOutPassingFaults, three are
// not.
TEST_F(SimUpdateFailure, AnswersLostThreeTimes) {
  FailThenRetry({"in a section", [](sim::CFaultInjector& f) { f.LoseNextLoaderAnswers(3); }, 0x8000, false});
}

TEST_F(SimUpdateFailure, PowerLostInTheBurn) {
  FailThenRetry({"back in the boot loader", [](sim::CFaultInjector& f) { f.LosePowerAtBlock(30); }, 0x8000, true});
}

TEST_F(SimUpdate, ACableThatNeverComesBackAfterTheRamLoaderIsUpdatedAfterAPowerCycle) {
  CDevice& device = ListCable(4, true);
  device.Link().SetPauseFunction([](int) {});  // the 30 reopen pauses
  const Flash before = cable_->Flash();
  cable_->Faults().LoseDeviceAfterRamLoader(true);
  EXPECT_FALSE(UpdateDevice(device, kUpdatePlain, kBuildTime).Succeeded());
  EXPECT_EQ(cable_->Mode(), sim::DeviceModeId::Unresponsive);
  EXPECT_EQ(cable_->Flash(), before);
  // The flash is untouched: after the power cycle the firmware runs again and is
  // updated as any running cable.
  cable_->PowerCycle();
  cable_->Faults().Clear();
  ASSERT_TRUE(cable_->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(10)));
  device.Link().SetPauseFunction([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  EXPECT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime).Succeeded());
  ExpectFlash(before, Burnt(device), testing::Regions({4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(SimUpdate, AFailedKind1TransferIsTakenUpAgainAfterAPowerCycle) {
  CDevice& device = ListCable(1, true);
  const Flash before = cable_->Flash();
  bool injected = false;
  progress_.OnPaint([&](const testing::SPaint& p) {
    if (!injected && p.pos >= 0x3000) {
      injected = true;
      cable_->Faults().NakNextLoaderFrames(4);
    }
  });
  CLastPhase phases;
  EXPECT_FALSE(UpdateDevice(device, kUpdatePlain, kBuildTime, SUpdateStart{}, &phases).Succeeded());
  EXPECT_EQ(device.Record().version, kOldVersion);
  progress_.OnPaint({});
  // The loader still takes blocks: the transfer goes on without a new block count.
  EXPECT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime, phases.Resume()).Succeeded());
  ExpectFlash(before, Burnt(device),
              {{0, 0x0000, 0x1000}, {0, 0x2000, 0x5000}, {0, 0x8000, 0x7000}, {0, 0x10000, 0x10000}});
  EXPECT_TRUE(cable_->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(5)));
  EXPECT_EQ(cable_->FirmwareVersion(), kNewVersion);
}

TEST_F(SimUpdate, AKind1CableCutOffInItsTransferIsBurntAgainAfterThePowerCycle) {
  CDevice& device = ListCable(1, true);
  const Flash before = cable_->Flash();
  bool injected = false;
  progress_.OnPaint([&](const testing::SPaint& p) {
    if (!injected && p.pos >= 0x3000) {
      injected = true;
      cable_->Faults().NakNextLoaderFrames(4);
    }
  });
  EXPECT_FALSE(UpdateDevice(device, kUpdatePlain, kBuildTime).Succeeded());
  progress_.OnPaint({});
  // The boot loader that comes up over the unfinished transfer waits to be held.
  EXPECT_TRUE(UpdateDevice(device, kUpdatePlain, kBuildTime, PowerCycledBy(*cable_)).Succeeded());
  ExpectFlash(before, Burnt(device),
              {{0, 0x0000, 0x1000}, {0, 0x2000, 0x5000}, {0, 0x8000, 0x7000}, {0, 0x10000, 0x10000}});
  EXPECT_TRUE(cable_->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(5)));
  EXPECT_EQ(cable_->FirmwareVersion(), kNewVersion);
}

}  // namespace
}  // namespace tavix
