// SPDX-License-Identifier: GPL-3.0-or-later
// The emergency loader end to end: a broken simulated adapter in a namespace lab, found
// by the listener and brought back by the command, and the faults of its transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "lan/emergency_frame.h"
#include "lan/emergency_listener.h"
#include "lan/emergency_socket.h"
#include "lan/lan_answer.h"
#include "lan/lan_discovery.h"
#include "session/emergency_command.h"
#include "sim/fwgen/fwgen.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::CMessageRecorder;
using testing::CProgressRecorder;

// Differs from the 0x100 that Broken gives the adapter, so the version in a later answer tells
// whether the new image or the old firmware is running.
constexpr std::uint32_t kImageVersion = 0x172;

// The German ids of what was shown, in order.
std::vector<int> ShownIds(const CMessageRecorder& recorder) {
  std::vector<int> ids;
  for (const MessageBoxRequest& r : recorder.Shown()) {
    // Messages are recognised by their text. One that matches none of these ids is left out of the
    // result, so a test that expects a further message needs its id added here.
    for (int id : {text_ids::kUnknownCable, text_ids::kFirmwareLoadError, text_ids::kUdpUpdateError,
                   text_ids::kMemoryInconsistent, text_ids::kChecksumWrong, text_ids::kLoaderMissing,
                   text_ids::kLoaderUpdMissing, text_ids::kEmergencyFailed, text_ids::kEmergencySucceeded}) {
      if (r.text == LoadText(id)) ids.push_back(id);
    }
  }
  return ids;
}

bool Answers(const Ipv4Address& address, std::uint32_t* version) {
  std::vector<LanAnswer> answers;
  // Asks the whole network and filters by address. The version is written only when the adapter
  // answered; otherwise the caller's value stays as it was.
  QueryLanAnswers(&answers);
  for (const LanAnswer& a : answers) {
    if (AnswerIpAddress(a) != address) continue;
    *version = AnswerVersion(a);
    return true;
  }
  return false;
}

class Emergency : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    fwgen::SFolderOptions options;
    options.outDir = dir_.File("BS");
    // Images for both kinds at the new version. Each test writes its own folder, so one that
    // points the directory elsewhere does not affect the next.
    options.kinds = {{5, kImageVersion}, {6, kImageVersion}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
  }
  void TearDown() override {
    // The directory setting is global and has to be cleared while the temporary folder it names
    // still exists.
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  // Runs body in the PC's namespace of a lab with one adapter of this configuration.
  template <typename Body>
  void WithAdapter(const sim::LanAdapterConfig& config, Body body) {
    testing::CNetnsLab lab(1);
    ASSERT_TRUE(lab.Ready());
    testing::RunInNetns(lab.Pc(), [&] {
      // Declared before the adapter, so it is destroyed after it. The app keeps a pointer to this
      // local object, so nothing may show a message once the body has returned.
      CMessageRecorder recorder;
      TheApp().SetMessageSink(&recorder);
      auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
      ASSERT_TRUE(adapter);
      body(*adapter, recorder, lab.DeviceAddress(1));
    });
  }

  static sim::LanAdapterConfig Broken(int kind) {
    sim::LanAdapterConfig config;
    config.kind = kind;
    config.version = 0x100;
    // Erased means that the adapter has no firmware to run: it stays silent in the discovery until
    // a complete transfer has succeeded.
    config.emergency = sim::EmergencyCondition::kErased;
    return config;
  }

  testing::CTempDir dir_;
};

TEST_F(Emergency, AFullTransferBringsTheAdapterBack) {
  WithAdapter(Broken(5), [&](sim::CSimLanAdapter& adapter, CMessageRecorder& recorder, const Ipv4Address& address) {
    std::uint32_t version = 0;
    EXPECT_FALSE(Answers(address, &version)) << "a broken adapter does not answer the discovery";
    // Listening comes before the loader runs, while the adapter still reports its emergency state;
    // the 30 seconds are an upper limit, and the call returns once the adapter has been heard.
    CEmergencyListener listener;
    ASSERT_TRUE(listener.Listen(std::chrono::seconds(30)));

    CProgressRecorder progress;
    // False asks for the full transfer; true, used in StartOnlyAndLostReplies, only starts the
    // adapter.
    const EmergencyOutcome outcome = RunEmergencyLoader(false, progress);
    EXPECT_TRUE(outcome.succeeded);
    // The image has 0x80000 / 128 = 4096 blocks. Of these 3904 are sent, so 192 are never written
    // and must still be erased in the check below.
    EXPECT_EQ(outcome.blocks, 3903 + 1) << "every block but the skipped ones, and 0x3FF80";
    EXPECT_EQ(ShownIds(recorder), std::vector<int>{text_ids::kEmergencySucceeded});
    EXPECT_FALSE(progress.Visible());
    // The position advances over skipped blocks as well, which is why it ends at the full image
    // size although fewer bytes were sent.
    EXPECT_EQ(progress.Model().Pos(), 0x80000) << "one step per block of the image";

    const sim::EmergencyStats stats = adapter.Emergency().Stats();
    ASSERT_FALSE(stats.writeOrder.empty());
    EXPECT_EQ(stats.writeOrder.back(), emergency::kLastBlock) << "0x3FF80 goes last";
    EXPECT_EQ(stats.beginBlocks, 1);
    const Bytes image = fwgen::MainImage(5, kImageVersion, fwgen::kDefaultBootIdentity);
    const Bytes flash = adapter.Emergency().Flash();
    for (std::uint32_t offset = 0; offset < 0x80000; offset += 128) {
      const bool same = std::equal(flash.begin() + offset, flash.begin() + offset + 128, image.begin() + offset);
      const bool erased = std::all_of(flash.begin() + offset, flash.begin() + offset + 128,
                                      [](std::uint8_t b) { return b == 0xFF; });
      // The block at 0x3FF80 counts as skipped in the ordinary pass but is sent at the end, so it
      // must hold image data. Every other skipped block must still be 0xFF throughout.
      const bool skipped = emergency::SkippedBlock(offset) && offset != emergency::kLastBlock;
      EXPECT_TRUE(skipped ? erased : same) << std::hex << offset;
    }
    ASSERT_TRUE(Answers(address, &version)) << "listed again";
    EXPECT_EQ(version, kImageVersion);
  });
}

// Each fault of a transfer: what is shown, and the block at 0x3FF80 still goes last.
TEST_F(Emergency, FailedTransfers) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> refuseAt;
    int silentAfter;  // -1: never
    std::vector<int> messages;
  } cases[] = {
      {"a block refused three times", 0x20000, -1,
       {text_ids::kMemoryInconsistent, text_ids::kUdpUpdateError, text_ids::kEmergencyFailed}},
      {"silent after 10 blocks", std::nullopt, 10, {text_ids::kUdpUpdateError, text_ids::kEmergencyFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::LanAdapterConfig config = Broken(6);
    config.emergencyFaults.refuseBlockAt = c.refuseAt;
    // Far more than the number of attempts, so the refusals cannot run out and let the block
    // through on a retry.
    config.emergencyFaults.refusals = 1000;
    if (c.silentAfter >= 0) config.emergencyFaults.silentAfterBlocks = c.silentAfter;
    WithAdapter(config, [&](sim::CSimLanAdapter& adapter, CMessageRecorder& recorder, const Ipv4Address& address) {
      CProgressRecorder progress;
      const EmergencyOutcome outcome = RunEmergencyLoader(false, progress);
      EXPECT_FALSE(outcome.succeeded);
      EXPECT_EQ(ShownIds(recorder), c.messages);
      const sim::EmergencyStats stats = adapter.Emergency().Stats();
      // Only the refusal has a fixed place to check; in the other case the adapter simply stops
      // replying.
      if (c.refuseAt) {
        EXPECT_EQ(outcome.failedAt, c.refuseAt);
        EXPECT_EQ(stats.blocksRefused, 3);
        ASSERT_FALSE(stats.writeOrder.empty());
        EXPECT_EQ(stats.writeOrder.back(), emergency::kLastBlock) << "sent after the failure as well";
        // The last entry is the closing block, so the one before it is the last block of the
        // ordinary pass. It must lie below the refused offset, which shows that the pass stopped
        // there and did not write on past the gap.
        EXPECT_LT(stats.writeOrder[stats.writeOrder.size() - 2], *c.refuseAt) << "nothing after the hole";
      }
      std::uint32_t version = 0;
      EXPECT_FALSE(Answers(address, &version)) << "still broken";
    });
  }
}

TEST_F(Emergency, StartOnlyAndLostReplies) {
  sim::LanAdapterConfig config = Broken(6);
  config.emergency = sim::EmergencyCondition::kStuck;
  // Two lost replies are fewer than the three attempts a block gets, so the exchange recovers by
  // itself and no error is shown.
  config.emergencyFaults.loseReplies = 2;
  WithAdapter(config, [&](sim::CSimLanAdapter& adapter, CMessageRecorder& recorder, const Ipv4Address& address) {
    CProgressRecorder progress;
    // True skips the transfer. No block is written, and the adapter therefore comes back with its
    // old version, 0x100.
    const EmergencyOutcome outcome = RunEmergencyLoader(true, progress);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.blocks, 0);
    EXPECT_EQ(ShownIds(recorder), std::vector<int>{text_ids::kEmergencySucceeded});
    EXPECT_EQ(adapter.Emergency().Stats().repliesLost, 2);
    std::uint32_t version = 0;
    ASSERT_TRUE(Answers(address, &version));
    EXPECT_EQ(version, 0x100u) << "its own firmware runs again";
  });
}

TEST_F(Emergency, MessagesOfAMissingFileAndAnUnknownAdapter) {
  // The folder holds the loader files but no image of the adapter's variant.
  testing::CTempDir folder;
  const std::string bs = dir_.File("BS") + "/";
  // Exactly the files needed to start the loader are copied. The failure then comes from the
  // absent image and not from an earlier step.
  for (const char* name : {"LOADER.UPD", "ruvizi.upl", "ruvizi.ups"}) {
    std::filesystem::copy_file(bs + name, folder.File(name));
  }
  SetFirmwareDirectory(folder.Path());
  struct Case {
    const char* what;
    std::optional<std::uint8_t> typeCode;
    std::vector<int> messages;
  } cases[] = {
      {"no image file", std::nullopt,
       {text_ids::kFirmwareLoadError, text_ids::kLoaderMissing, text_ids::kFirmwareLoadError,
        text_ids::kEmergencyFailed}},
      {"type code 0xFE", std::uint8_t{0xFE}, {text_ids::kUnknownCable, text_ids::kEmergencyFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::LanAdapterConfig config = Broken(5);
    // Without a value the adapter reports the code of its own kind; with 0xFE the loader cannot
    // tell which image belongs to it and gives up before it looks for a file.
    config.hardwareType = c.typeCode;
    WithAdapter(config, [&](sim::CSimLanAdapter& adapter, CMessageRecorder& recorder, const Ipv4Address&) {
      CProgressRecorder progress;
      EXPECT_FALSE(RunEmergencyLoader(false, progress).succeeded);
      EXPECT_EQ(ShownIds(recorder), c.messages);
      // Both failures come before the first write, so the flash is left as it was.
      EXPECT_EQ(adapter.Emergency().Stats().blocksTaken, 0);
    });
  }
}

// The listener hears only an adapter in the emergency state, waits for port 295 when
// another listener holds it, and ends at once when stopped.
TEST_F(Emergency, Listeners) {
  // The emergency condition keeps its default here, so this adapter runs its firmware normally.
  sim::LanAdapterConfig healthy;
  healthy.kind = 5;
  WithAdapter(healthy, [&](sim::CSimLanAdapter&, CMessageRecorder&, const Ipv4Address&) {
    CEmergencyListener listener;
    EXPECT_FALSE(listener.Listen(std::chrono::milliseconds(1500))) << "a running adapter stays silent on 291";

    CEmergencyListener waiting;
    // Atomic because the callback sets it from the listener's thread while the test reads it from
    // its own.
    std::atomic<bool> found{false};
    ASSERT_TRUE(waiting.Start([&] { found = true; }));
    const auto before = std::chrono::steady_clock::now();
    waiting.Stop();
    // If Stop only waited for the pending receive to run out, the time taken could reach the full
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(emergency::kListenerReceiveTimeoutMs))
        << "stopping does not sit out the receive";
    EXPECT_TRUE(waiting.Ended());
    EXPECT_FALSE(found);
  });
  WithAdapter(Broken(6), [&](sim::CSimLanAdapter& adapter, CMessageRecorder&, const Ipv4Address&) {
    std::atomic<int> found{0};
    CEmergencyListener first, second;
    // Both are started at once and only one can hold the port, so either may be the first to hear
    // the adapter. Each calls back once, which brings the count to 2.
    ASSERT_TRUE(first.Start([&] { ++found; }));
    ASSERT_TRUE(second.Start([&] { ++found; }));
    // Waits at most 300 times 100 ms, that is 30 seconds, and stops as soon as both have reported.
    for (int i = 0; i < 300 && found < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(found, 2) << "the second listener got port 295 once the first had ended";
    EXPECT_GE(adapter.Emergency().Stats().presenceQuestions, 2);
  });
}

// -BS= names the folder of the LAN firmware files; without it they are looked for in
// the firmware folder.
TEST_F(Emergency, TheBsOptionNamesTheFolder) {
  EXPECT_EQ(LanFirmwareDirectory(), FirmwareDirectory());
  // The value contains a space and runs on to the end of the line. A slash is added when the
  // option lacks one; the second command line already ends in a slash and must not get another.
  TheApp().SetCommandLine(CCommandLine("-UPD -BS=/srv/lan firmware"));
  EXPECT_EQ(LanFirmwareDirectory(), "/srv/lan firmware/");
  TheApp().SetCommandLine(CCommandLine("-BS=/srv/lan/"));
  EXPECT_EQ(LanFirmwareDirectory(), "/srv/lan/");
}

// A peer that keeps sending datagrams that are no answer gets a question at most once
// per the least gap, not one per datagram.
TEST(EmergencyListenerRate, DatagramsThatAreNoAnswerDoNotMultiplyTheQuestions) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    CUDPSocket peer;
    ASSERT_TRUE(peer.Open(1, 0, emergency::kAdapterPort));
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    peer.SetReceiveTimeout(20);
    const Ipv4Address pc = lab.PcAddress();
    std::atomic<int> questions{0};
    std::atomic<bool> stop{false};
    std::thread misbehaving([&] {
      const std::array<std::uint8_t, 3> junk{'x', 'y', 'z'};
      std::array<std::uint8_t, 64> got{};
      while (!stop) {
        peer.SendTo(&pc, emergency::kListenerPort, junk.data(), junk.size());
        if (peer.Read(got.data(), got.size()) > 0 && peer.SenderPort() == emergency::kListenerPort) ++questions;
      }
    });
    const auto start = std::chrono::steady_clock::now();
    CEmergencyListener listener;
    EXPECT_FALSE(listener.Listen(std::chrono::milliseconds(2500)));
    const auto listened = std::chrono::steady_clock::now() - start;
    stop = true;
    misbehaving.join();
    EXPECT_GE(questions, 1);
    // One question at the start and one per full gap after it.
    EXPECT_LE(questions, 1 + listened / emergency::kListenerLeastQuestionGap) << questions;
  });
}

// A read whose reply frame has a wrong sum is refused with '!' and asked again; the
// caller's block only ever gets a reply whose sum was right.
TEST(EmergencyExchange, AReplyWithAWrongSumIsRefusedAndNeverCopied) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    // The adapter's side, played by hand: each request gets ACK and a reply frame whose
    // sum is wrong for the first `bad` requests.
    ASSERT_TRUE(testing::EnterNetns(lab.Device(1)));
    CUDPSocket adapter;
    ASSERT_TRUE(adapter.Open(1, 0, emergency::kAdapterPort));
    ASSERT_TRUE(testing::EnterNetns(lab.Pc()));
    adapter.SetReceiveTimeout(5000);
    std::vector<Bytes> heard;
    std::mutex heardMutex;
    std::atomic<int> bad{1};
    std::atomic<bool> stop{false};
    std::thread peer([&] {
      std::array<std::uint8_t, 512> got{};
      // The flag is looked at only between reads, so after stop is set the join below may last
      // until the current receive times out.
      while (!stop) {
        const int n = adapter.Read(got.data(), got.size());
        if (n <= 0) continue;
        {
          std::lock_guard lock(heardMutex);
          heard.emplace_back(got.begin(), got.begin() + n);
        }
        // A request is the 6-byte prefix plus a 6-byte frame: the command, three bytes naming the
        // block and a two-byte sum. An acknowledgement or refusal is the prefix plus one byte, 7
        // in all.
        if (n != 6 + 6) continue;  // acknowledgements and refusals get no answer
        // The reply repeats the command and the three block bytes, then carries 128 data bytes and
        // their sum, high byte first. For block bytes 00 31 80 the sum is 241 + 8128 = 8369, or
        // 0x20B1; a damaged reply says 0x20B2.
        Bytes reply = {64, got[7], got[8], got[9]};
        for (int i = 0; i < 128; ++i) reply.push_back(static_cast<std::uint8_t>(i));
        unsigned sum = 0;
        for (std::uint8_t b : reply) sum += b;
        // fetch_sub returns the value before the subtraction: with bad at 1 the first request gets
        // a wrong sum and the second finds 0. The counter then goes below zero, and replies stay
        // sound until the test sets it again.
        if (bad.fetch_sub(1) > 0) sum += 1;
        reply.push_back(static_cast<std::uint8_t>(sum >> 8));
        reply.push_back(static_cast<std::uint8_t>(sum));
        const Ipv4Address pc = adapter.SenderAddress();
        const std::uint8_t ack = emergency::kAccepted;
        // The acknowledgement travels as a datagram of its own ahead of the reply, so the socket
        // has to take two datagrams for one request.
        adapter.SendTo(&pc, adapter.SenderPort(), &ack, 1);
        adapter.SendTo(&pc, adapter.SenderPort(), reply.data(), reply.size());
      }
    });

    std::vector<int> shown;
    CEmergencySocket socket([&](int id, MsgButtons, MsgIcon) { shown.push_back(id); });
    // An empty pause replaces the waiting between attempts, so the repeated exchanges do not slow
    // the test down.
    socket.SetPause([](int) {});
    ASSERT_TRUE(socket.Open(1, 0, emergency::kCommandPort));
    socket.SetReceiveTimeout(300);
    Bytes block(128, 0xFF);
    EXPECT_TRUE(socket.Exchange(emergency::kCommandReadMemory, emergency::kTypeCodeBlock, block.data()));
    EXPECT_EQ(block[34], 34) << "the second, sound reply";
    // Every attempt damaged: the exchange fails and the block stays as it was.
    bad = 3;
    // Three damaged replies must use up all attempts: a fourth request would get a sound reply,
    // and the exchange would succeed. The 0xFF fill shows whether any rejected data reached the
    // block.
    Bytes untouched(128, 0xFF);
    EXPECT_FALSE(socket.Exchange(emergency::kCommandReadMemory, emergency::kTypeCodeBlock, untouched.data()));
    EXPECT_EQ(untouched, Bytes(128, 0xFF));
    EXPECT_TRUE(shown.empty()) << "no refusal by the adapter: no message 129";
    stop = true;
    // The peer uses the socket, the flags and the record of this body by reference, so it has to
    // end before they go out of scope.
    peer.join();
    std::lock_guard lock(heardMutex);
    // The sum covers the four bytes before it: 0x40 + 0x00 + 0x31 + 0x80 = 0xF1, sent as 00 F1.
    // The prefix is not included.
    const Bytes request = {'E', 'g', 'r', 'E', 't', '!', 64, 0x00, 0x31, 0x80, 0x00, 0xF1};
    const Bytes refusal = {'E', 'g', 'r', 'E', 't', '!', '!'};
    const Bytes accept = {'E', 'g', 'r', 'E', 't', '!', 0x06};
    ASSERT_GE(heard.size(), 4u);
    // The order matters: the request, its refusal after the damaged reply, the same request again,
    // and the acceptance of the sound reply. The second exchange adds more entries behind these
    // four.
    EXPECT_EQ(heard[0], request);
    EXPECT_EQ(heard[1], refusal);
    EXPECT_EQ(heard[2], request);
    EXPECT_EQ(heard[3], accept);
  });
}

// Only 6 bytes from port 291 end the listening: other lengths from there, and 6 bytes
// from any other port, do not.
TEST(EmergencyListener, OnlySixBytesFromPort291Count) {
  testing::RunInPrivateNetns([] {
    auto send = [](std::uint16_t from, std::size_t length) {
      CUDPSocket socket;
      // Binding to the given port makes it the source port of the datagram, which is what the
      // listener checks.
      ASSERT_TRUE(socket.Open(1, 0, from));
      const Bytes data(length, 0x41);
      const Ipv4Address loopback{127, 0, 0, 1};
      ASSERT_TRUE(socket.SendTo(&loopback, emergency::kListenerPort, data.data(), data.size()));
    };
    struct Case {
      const char* what;
      std::uint16_t from;
      std::size_t length;
      bool found;
    } cases[] = {
        {"6 bytes from port 290", 290, 6, false},
        {"7 bytes from port 291", 291, 7, false},
        {"5 bytes from port 291", 291, 5, false},
        {"6 bytes from port 291", 291, 6, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CEmergencyListener listener;
      std::atomic<bool> found{false};
      ASSERT_TRUE(listener.Start([&] { found = true; }));
      // Sent once the listener holds port 295.
      CUDPSocket probe;
      // Opening the port here succeeds only while the listener does not hold it yet. The probe
      // gives it back at once and tries again after 20 ms; a failed open means that the listener
      // is ready. A datagram sent earlier would be lost.
      for (int i = 0; i < 500 && probe.Open(1, 0, emergency::kListenerPort); ++i) {
        probe.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      send(c.from, c.length);
      // A case that must not be found waits the full 25 times 20 ms, half a second. The one that
      // must be found may take up to 10 seconds but ends as soon as the flag is set.
      const int waits = c.found ? 500 : 25;
      for (int i = 0; i < waits && !found; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(found.load(), c.found);
      // The callback refers to this pass's flag, which is destroyed before the listener, so the
      // thread has to end here. It also frees the port for the next case.
      listener.Stop();
    }
  });
}

}  // namespace
}  // namespace tavix
