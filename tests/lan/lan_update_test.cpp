// SPDX-License-Identifier: GPL-3.0-or-later
// The LAN adapters' firmware: the regular update of kinds 5 and 6 over the LAN channel,
// and the emergency loader with its frames, its choice of file, its listener and whole
// transfers, against simulated adapters in namespace labs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "cable/device.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/device_update.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "lan/emergency_frame.h"
#include "lan/emergency_listener.h"
#include "lan/emergency_socket.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "lan/lan_update_preparation.h"
#include "session/emergency_command.h"
#include "session/update_session.h"
#include "sim/fwgen/fwgen.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::CMessageRecorder;
using testing::CProgressRecorder;

// The simulated adapter starts with the lower version and the generated folder holds the higher
// one, so a plain update has something to do.
constexpr unsigned kOldVersion = 0x100;
constexpr std::uint32_t kNewVersion = 0x172;

// ---- Frames and files, without a network ----

TEST(EmergencyFrames, RequestBytes) {
  // A request is a length byte, three address bytes with the highest first, the data, and a 16-bit
  // sum of all bytes before it, high byte first. Here 4 + 128 + 2 gives 134 bytes, and the sum
  // 0x3664 ends the frame as 0x36, 0x64.
  Bytes block(128);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 3);
  unsigned sum = 128 + 0x01 + 0x23 + 0x80;
  for (std::uint8_t b : block) sum += b;
  const Bytes write = emergency::BuildRequestFrame(128, 0x12380, block.data());
  ASSERT_EQ(write.size(), 134u);
  EXPECT_EQ(Bytes(write.begin(), write.begin() + 4), (Bytes{128, 0x01, 0x23, 0x80}));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), write.begin() + 4));
  EXPECT_EQ(write[132], (sum >> 8) & 0xFF);
  EXPECT_EQ(write[133], sum & 0xFF);

  // Without data a frame is six bytes: 0x04 + 0x01 gives the sum 0x0005, and 0x40 + 0x31 + 0x80
  // gives 0x00F1. The second call passes a block all the same, to show that a 64-byte request
  // leaves it out.
  EXPECT_EQ(emergency::BuildRequestFrame(4, 0x10000, nullptr), (Bytes{0x04, 0x01, 0x00, 0x00, 0x00, 0x05}));
  EXPECT_EQ(emergency::BuildRequestFrame(64, 0x3180, block.data()), (Bytes{64, 0x00, 0x31, 0x80, 0x00, 0xF1}))
      << "a read carries no data";
}

// Builds a sound reply by hand: four header bytes, 128 data bytes and their sum, 0xF1 + 0x1FC0 =
// 0x20B1. As each data byte equals its index, data[34] being 34 proves that the header was
// stripped.
TEST(EmergencyFrames, ReplyChecks) {
  Bytes reply = {64, 0x00, 0x31, 0x80};
  for (int i = 0; i < 128; ++i) reply.push_back(static_cast<std::uint8_t>(i));
  unsigned sum = 0;
  for (std::uint8_t b : reply) sum += b;
  reply.push_back(static_cast<std::uint8_t>(sum >> 8));
  reply.push_back(static_cast<std::uint8_t>(sum));
  auto good = emergency::CheckReplyFrame(reply);
  ASSERT_TRUE(good.has_value());
  EXPECT_TRUE(good->carriesData);
  EXPECT_EQ(good->data[34], 34);
  Bytes bad = reply;
  // Index 133 is the low byte of the sum, so 0xB1 becomes 0xB0 while header and data stay sound.
  bad[133] ^= 1;
  EXPECT_FALSE(emergency::CheckReplyFrame(bad).has_value()) << "wrong sum";
  EXPECT_FALSE(emergency::CheckReplyFrame(Bytes(reply.begin(), reply.end() - 1)).has_value()) << "short";
}

TEST(EmergencyFrames, TheTransferSkipsTheBootLoaderAndTheConfiguration) {
  int sent = 0;
  for (std::uint32_t offset = 0; offset < emergency::kLargeImageSize; offset += 128) {
    if (!emergency::SkippedBlock(offset)) ++sent;
  }
  // Of the 4096 blocks of 128 bytes, 128 lie below 0x4000, 32 in 0x7000..0x7FFF, 32 in
  // 0xF000..0xFFFF, and one is the block at 0x3FF80. That leaves 3903 to send.
  EXPECT_EQ(sent, 4096 - 128 - 32 - 32 - 1);
  // These are first and last blocks of the skipped ranges; the next list holds their neighbours on
  // the taken side, so a range that is one block off fails here.
  for (std::uint32_t skipped : {0x0u, 0x3F80u, 0x7000u, 0x7F80u, 0xF000u, 0xFF80u, 0x3FF80u}) {
    EXPECT_TRUE(emergency::SkippedBlock(skipped)) << std::hex << skipped;
  }
  for (std::uint32_t taken : {0x4000u, 0x6F80u, 0x8000u, 0x10000u, 0x3FF00u, 0x40000u, 0x7FF80u}) {
    EXPECT_FALSE(emergency::SkippedBlock(taken)) << std::hex << taken;
  }
  EXPECT_EQ(emergency::VariantOfTypeCode(0xF7), 3);
  EXPECT_EQ(emergency::VariantOfTypeCode(0xFB), 4);
  EXPECT_EQ(emergency::VariantOfTypeCode(0xFE), 0);
  EXPECT_TRUE(emergency::HasTrailer("/bs/MPIV172.UPL"));
  EXPECT_FALSE(emergency::HasTrailer("/bs/MPIV172.UPD"));
  // The extension counts only at the end of the path, not inside a directory name.
  EXPECT_FALSE(emergency::HasTrailer("/b.upl/file"));
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  // Binary mode keeps the bytes unchanged, which the trailer checks depend on.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own folder and a list of the message ids shown. The application state is
// reset on both sides, so nothing carries over between tests.
class EmergencyFiles : public ::testing::Test {
 protected:
  void SetUp() override { TheApp().ResetForTests(); }
  void TearDown() override { TheApp().ResetForTests(); }

  std::unique_ptr<CEmergencySocket> Socket() {
    // The callback writes into the fixture's list, so a socket must not outlive the test that made
    // it.
    auto socket = std::make_unique<CEmergencySocket>([this](int id, MsgButtons, MsgIcon) { shown.push_back(id); });
    // The slash is added here because the directory is given with its trailing separator.
    socket->SetFirmwareDirectory(dir.Path() + "/");
    socket->hardwareVariant = 3;
    return socket;
  }
  // With trailer false the image is written bare, and masked then has no effect.
  void Put(const std::string& name, const Bytes& image, bool trailer = true, bool masked = false) {
    WriteFile(dir.File(name), trailer ? fwgen::WithTrailer(image, masked) : image);
  }

  testing::CTempDir dir;
  std::vector<int> shown;
};

// Among the four files, 172 beats 171, mpivabc.upl has no digits to compare, and mpiv999.ups would
// win on its number but has the wrong extension. The chosen digits 172 are reported as "1.72".
TEST_F(EmergencyFiles, TheNewestFileWithDigitsIsChosen) {
  const Bytes image(0x1000, 0x11);
  Put("mpiv171.upl", image);
  Put("mpiv172.upl", image);
  Put("mpivabc.upl", image);
  Put("mpiv999.ups", image);
  std::unique_ptr<CEmergencySocket> socket = Socket();
  socket->SelectFirmware();
  EXPECT_EQ(socket->firmwareFile, dir.File("mpiv172.upl"));
  EXPECT_EQ(socket->firmwareVersion, "1.72");
  EXPECT_TRUE(shown.empty());

  // Only a file without version digits: nothing beats the start, and there is no such file.
  testing::CTempDir other;
  // The search starts from 000 and only a higher number replaces it, so the result is the starting
  // name, without an extension.
  WriteFile(other.File("mpivabc.upl"), fwgen::WithTrailer(image, false));
  CEmergencySocket lone([this](int id, MsgButtons, MsgIcon) { shown.push_back(id); });
  lone.SetFirmwareDirectory(other.Path() + "/");
  lone.hardwareVariant = 3;
  lone.SelectFirmware();
  EXPECT_EQ(lone.firmwareFile, other.File("mpiv000"));
}

// Each row breaks at most one thing and names the messages expected for it. A failed load must
// show exactly one message, a sound one none.
TEST_F(EmergencyFiles, LoadImageChecksTrailersAndFiles) {
  // Three bytes short of the full 512 KB, so that the loaded image has a tail the file does not
  // cover.
  Bytes image(0x80000 - 3);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const Bytes boot(0x3000, 0x42);
  struct Case {
    const char* what;
    bool loaderUpd, imageTrailerGood, masked, bootPresent, bootGood;
    bool loaded;
    std::vector<int> messages;
  } cases[] = {
      {"all sound", true, true, false, true, true, true, {}},
      {"masked trailers pass too", true, true, true, true, true, true, {}},
      {"no LOADER.UPD", false, true, false, true, true, false, {text_ids::kLoaderUpdMissing}},
      {"image trailer wrong", true, false, false, true, true, false, {text_ids::kChecksumWrong}},
      {"no boot loader file", true, true, false, false, true, false, {text_ids::kLoaderMissing}},
      {"boot loader trailer wrong", true, true, false, true, false, false, {text_ids::kChecksumWrong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CTempDir folder;
    Bytes file = fwgen::WithTrailer(image, c.masked);
    // Flipping a bit in the last byte damages the trailer and leaves the image bytes alone; the
    // boot loader case below damages the content instead, so both sides of the check are tried.
    if (!c.imageTrailerGood) file.back() ^= 0x01;
    WriteFile(folder.File("MPIV172.UPL"), file);
    // Sixteen zero bytes are enough here, since the sound rows pass with them.
    if (c.loaderUpd) WriteFile(folder.File("LOADER.UPD"), Bytes(16, 0));
    Bytes bootFile = fwgen::WithTrailer(boot, c.masked);
    if (!c.bootGood) bootFile[0] ^= 0x01;
    if (c.bootPresent) WriteFile(folder.File("ruvizi.upl"), bootFile);
    // The list is shared by all rows, so messages of the row before must go first.
    shown.clear();
    CEmergencySocket socket([this](int id, MsgButtons, MsgIcon) { shown.push_back(id); });
    socket.SetFirmwareDirectory(folder.Path() + "/");
    socket.hardwareVariant = 3;
    // Cleared so that the 1 expected below can only come from LoadImage; it is expected in the
    // failing rows as well.
    socket.variantFiles = 0;
    socket.firmwareFile = folder.File("MPIV172.UPL");
    EXPECT_EQ(socket.LoadImage(), c.loaded);
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(socket.variantFiles, 1);
    if (c.loaded) {
      ASSERT_EQ(socket.image.size(), 0x80000u);
      EXPECT_TRUE(std::equal(image.begin(), image.end(), socket.image.begin()));
      EXPECT_EQ(socket.image.back(), 0xFF) << "erased beyond the file";
    }
  }
}

// ---- Against simulated adapters ----

class LanFirmware : public ::testing::Test {
 public:
  // Generates a folder with new firmware for both kinds and makes it the current one. The members
  // are public because UpdateEndToEnd, a plain function, calls Listed.
  void SetUp() override {
    TheApp().ResetForTests();
    fwgen::SFolderOptions options;
    options.outDir = dir_.File("BS");
    options.kinds = {{5, kNewVersion}, {6, kNewVersion}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    folder_ = options.outDir + "/";
    SetFirmwareDirectory(folder_);
  }
  void TearDown() override {
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  // What the next discovery answer of the adapter at address says; none without one.
  static std::optional<LanAnswer> AnswerFrom(const Ipv4Address& address) {
    // Each call sends a fresh query, so after an update it shows what the adapter reports now, not
    // what was heard before.
    std::vector<LanAnswer> answers;
    QueryLanAnswers(&answers);
    for (const LanAnswer& a : answers) {
      if (AnswerIpAddress(a) == address) return a;
    }
    return std::nullopt;
  }

  // The device a search lists for the adapter at address.
  static std::unique_ptr<CDevice> Listed(const Ipv4Address& address) {
    std::optional<LanAnswer> answer = AnswerFrom(address);
    if (!answer) return nullptr;
    const SDeviceIdentity found = TakeLanAnswer(*answer, LanCandidatePort());
    return std::make_unique<CDevice>(found, CFirmwareCatalogue().OfferFor(found.firmwareKind));
  }

  testing::CTempDir dir_;
  std::string folder_;
  CMessageRecorder messages_;
};

// The regular update: loader stage over the stream, flash over datagrams after the
// restart, the new version in the next discovery answer; kind 6 prepares it first.
void UpdateEndToEnd(int kind) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  // The body runs in the PC's namespace, so discovery and update reach the adapter over the lab's
  // network. An ASSERT in it leaves only the lambda.
  testing::RunInNetns(lab.Pc(), [&] {
    CMessageRecorder recorder;
    TheApp().SetMessageSink(&recorder);
    sim::LanAdapterConfig config;
    config.kind = kind;
    config.version = kOldVersion;
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    std::unique_ptr<CDevice> device = LanFirmware::Listed(lab.DeviceAddress(1));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetKind(), kind);
    EXPECT_EQ(device->Record().version, kOldVersion);
    // An update that would be refused stops the test here, before anything is sent, so the failure
    // names its real cause.
    ASSERT_EQ(RefusalOf(*device, kUpdatePlain), UpdateRefusal::kNone);

    CProgressRecorder progress;
    const UpdateOutcome outcome = RunDeviceUpdate(*device, kUpdatePlain, progress);
    EXPECT_TRUE(outcome.Succeeded()) << static_cast<int>(outcome.step) << " at " << outcome.address.value_or(0);
    // This is the version the update itself recorded in the device; the search further down asks
    // the adapter independently.
    EXPECT_EQ(device->Record().version, kNewVersion);
    const sim::LanAdapterStats stats = adapter->Stats();
    EXPECT_EQ(stats.preparations, kind == 6 ? 1 : 0);
    EXPECT_GT(stats.loaderDatagrams, 0) << "the RAM loader answered the PC its parameters name";
    EXPECT_GT(stats.commandDatagrams, 100) << "the flash went over datagrams";
    const sim::BurnLog burn = adapter->CommandProcessor().Burn();
    const Ipv4Address pc = lab.PcAddress();
    // The loader parameters hold the adapter's IPv4 address in bytes 0 to 3 and the PC's in bytes
    // 10 to 13. A wrong PC address would send the loader's datagrams elsewhere.
    EXPECT_TRUE(std::equal(pc.begin(), pc.end(), burn.loaderParams.begin() + 10)) << "the PC's address";
    const Ipv4Address device1 = lab.DeviceAddress(1);
    EXPECT_TRUE(std::equal(device1.begin(), device1.end(), burn.loaderParams.begin())) << "the adapter's address";

    std::unique_ptr<CDevice> again = LanFirmware::Listed(lab.DeviceAddress(1));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Record().version, kNewVersion) << "the next search lists the new version";
    EXPECT_EQ(again->Record().updateAvailable, 0);
    EXPECT_TRUE(recorder.Shown().empty());
  });
}

TEST_F(LanFirmware, Kind5UpdateEndToEnd) { UpdateEndToEnd(5); }
TEST_F(LanFirmware, Kind6UpdateEndToEndWithItsPreparation) { UpdateEndToEnd(6); }

// The kind-6 preparation leaves from the first free port of 40501..40550.
TEST_F(LanFirmware, PreparationTakesTheNextFreePort) {
  // Runs in a namespace of its own, so no other program can hold a port in the range and change
  // which one is free.
  testing::RunInPrivateNetns([&] {
    CUDPSocket adapter, taken;  // the adapter's port on loopback, and one more port in use
    ASSERT_TRUE(adapter.Open(1, 0, 40501));
    ASSERT_TRUE(taken.Open(1, 0, 40502));
    // The wait is bounded, so a datagram that never comes fails the test instead of hanging it.
    adapter.SetReceiveTimeout(2000);
    EXPECT_EQ(SendUpdatePreparation({127, 0, 0, 1}), 0);
    std::array<std::uint8_t, 64> got{};
    ASSERT_EQ(adapter.Read(got.data(), got.size()), 8);
    EXPECT_EQ(std::string(got.begin(), got.begin() + 8), "QV_LAN!C");
    // 40501 and 40502 are both in use, so the third port of the range is the first that can be
    // bound.
    EXPECT_EQ(adapter.SenderPort(), 40503);
  });
}

}  // namespace
}  // namespace tavix
