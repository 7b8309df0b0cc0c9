// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-fuzz-seeds: writes the seed corpora of the fuzz targets (fuzz/corpus/TARGET/)
// from what the simulator and the firmware generator really produce: the lines of
// simulated cables answering the program's exchanges, discovery answers of simulated
// LAN adapters, firmware and history files of tavix-fwgen. Seeds that exist only to
// reach an edge are written by hand next to them and are not touched here.
//
//   tavix-fuzz-seeds CORPUS_FOLDER
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "cable/bus_settings.h"
#include "cable/cable_link.h"
#include "cable/error_report.h"
#include "cable/tuning_options.h"
#include "core/shared_values.h"
#include "firmware/burn.h"
#include "firmware/firmware_entry.h"
#include "firmware/firmware_folder.h"
#include "fuzz/seeds/recording_line.h"
#include "session/configured_bus_rate.h"
#include "param/parameter_area.h"
#include "sim/fwgen/fwgen.h"
#include "sim/lan/adapter_net_state.h"
#include "sim/sim_cable.h"

namespace tavix::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

fs::path g_corpus;

void WriteSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = g_corpus / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s/%s: %zu bytes\n", target.c_str(), name.c_str(), bytes.size());
}

// The line as the reply targets take it: the choice bytes, the byte that stands for a
// silence (one the line does not use), then the line.
Bytes LineSeed(const Bytes& head, const std::vector<LineEvent>& line) {
  std::array<bool, 256> used{};
  for (const LineEvent& e : line) {
    if (e) used[*e] = true;
  }
  std::uint8_t silence = 0xFE;
  while (used[silence] && silence > 0) --silence;
  Bytes seed = {head.at(0), silence};
  seed.insert(seed.end(), head.begin() + 1, head.end());
  for (const LineEvent& e : line) seed.push_back(e ? *e : silence);
  // A silence at the end is what every read after the input's end gives anyway.
  while (seed.size() > head.size() + 1 && seed.back() == silence) seed.pop_back();
  return seed;
}

// The bytes only, for the stream target: byte 0 chooses, the rest is the stream.
Bytes StreamSeed(std::uint8_t exchange, const std::vector<LineEvent>& line) {
  Bytes seed = {exchange};
  for (const LineEvent& e : line) {
    if (e) seed.push_back(*e);
  }
  return seed;
}

// One simulated cable and a link to it whose channel records the line.
class CCableBench {
 public:
  explicit CCableBench(sim::CableConfig config) : cable_(config) {
    std::string error;
    if (!cable_.Start(&error)) {
      std::fprintf(stderr, "tavix-fuzz-seeds: %s\n", error.c_str());
      std::exit(1);
    }
    CPortInfo port;
    port.portKind = kPortCom;
    port.comIndex = 0;
    port.baudRate = 19200;
    PortEnvironment environment;
    const std::string path = cable_.DevicePath();
    environment.serialDevicePath = [path](int) { return path; };
    auto line = std::make_unique<CRecordingLine>(port, environment);
    line_ = line.get();
    link_.Attach(std::move(line));
  }

  CCableLink& Link() { return link_; }
  sim::CSimCable& Cable() { return cable_; }
  std::vector<LineEvent> Record(const std::function<void(CCableLink&)>& exchange) {
    line_->Take();
    exchange(link_);
    return line_->Take();
  }

 private:
  sim::CSimCable cable_;
  CCableLink link_;
  CRecordingLine* line_ = nullptr;
};

// Exchange numbers as the targets count them.
enum ECommandExchange : std::uint8_t {
  kReceiveReply, kReceiveSmall, kVersion, kHardwareType, kConfigBlock, kIdentity,
  kModemAnswer, kArea, kBusRate, kIdentify,
};
enum ELoaderExchange : std::uint8_t {
  kTransact, kSend, kGreeting, kAnyByte, kFinish, kEnterLoader, kBurn, kBurnKind1,
};
enum EStreamExchange : std::uint8_t { kStreamVersion, kStreamHardwareType, kStreamIdentity, kStreamReceive };
enum EServiceExchange : std::uint8_t { kServiceErrorReport, kServiceErrorRecord, kServiceBusSettings, kServiceTuning };

sim::CableConfig Cable(int kind, unsigned version, char mark = 'H') {
  sim::CableConfig config;
  config.kind = kind;
  config.version = version;
  config.extendedMark = mark;
  return config;
}

void CommandSeeds() {
  const std::string target = "command-reply";
  for (auto [kind, mark] : {std::pair{2, 'H'}, std::pair{3, 'h'}, std::pair{1, 'H'}}) {
    CCableBench bench(Cable(kind, 0x105, mark));
    const std::string k = "kind" + std::to_string(kind);
    auto version = bench.Record([](CCableLink& link) {
      int v = 0;
      bool extended = false;
      link.QueryVersion(&v, &extended);
    });
    WriteSeed(target, k + "-version", LineSeed({kVersion}, version));
    if (kind == 2) {
      WriteSeed("lan-stream", "version", StreamSeed(kStreamVersion, version));
      // The reply alone, without the two DLEs that answered the program's frame.
      std::vector<LineEvent> reply(version.begin() + 2, version.end());
      WriteSeed(target, "receive-reply", LineSeed({kReceiveReply}, reply));
      WriteSeed(target, "receive-small", LineSeed({kReceiveSmall}, reply));
      WriteSeed("lan-stream", "receive", StreamSeed(kStreamReceive, reply));
    }
    if (kind == 1) continue;
    auto hardware = bench.Record([](CCableLink& link) { link.ReadHardwareType(); });
    WriteSeed(target, k + "-hardware-type", LineSeed({kHardwareType}, hardware));
    auto identity = bench.Record([](CCableLink& link) {
      std::array<std::uint8_t, link::kConfigImageSize> image{};
      std::array<std::uint8_t, link::kBootIdentitySize> boot{};
      link.ReadIdentity(image, boot);
    });
    WriteSeed(target, k + "-identity", LineSeed({kIdentity}, identity));
    if (kind == 2) {
      WriteSeed("lan-stream", "hardware-type", StreamSeed(kStreamHardwareType, hardware));
      WriteSeed("lan-stream", "identity", StreamSeed(kStreamIdentity, identity));
      std::vector<LineEvent> whole = version;
      whole.insert(whole.end(), hardware.begin(), hardware.end());
      whole.insert(whole.end(), identity.begin(), identity.end());
      WriteSeed(target, "identify", LineSeed({kIdentify}, whole));
      auto block = bench.Record([](CCableLink& link) {
        COpenLink open(link);
        std::array<std::uint8_t, link::kConfigBlockSize> out{};
        link.ReadConfigBlock(link::kConfigImageAddress, out);
      });
      WriteSeed(target, "config-block", LineSeed({kConfigBlock}, block));
      auto rate = bench.Record([](CCableLink& link) { ReadConfiguredBusRate(link); });
      WriteSeed(target, "bus-rate", LineSeed({kBusRate}, rate));
    }
  }
  // The TeleService adapters: modem answers and parameter areas.
  CCableBench bench(Cable(4, 0x105));
  auto modem = bench.Record([](CCableLink& link) {
    COpenLink open(link);
    std::array<std::uint8_t, 1024> reply{};
    link.SendModemCommand("AT+CSQ", reply);
  });
  WriteSeed(target, "modem-answer", LineSeed({kModemAnswer}, modem));
  const std::array areas = {ParameterArea::kModem, ParameterArea::kSerial, ParameterArea::kNetwork,
                            ParameterArea::kAccess, ParameterArea::kInternetMail, ParameterArea::kGsm};
  // The simulator does not play the parameter areas: their replies are built from the
  // areas' layout, as an adapter sends them after taking the query.
  for (std::uint8_t i = 0; i < areas.size(); ++i) {
    const SParameterAreaInfo& info = AreaInfo(areas[i]);
    Bytes frame = {0x03, info.replyCode.value_or(info.queryCode), 0x00, info.lengthHigh, info.lengthLow};
    for (std::size_t b = 0; b < info.payloadSize; ++b) frame.push_back(static_cast<std::uint8_t>(b * 13 + i));
    std::vector<LineEvent> line = {link::kDle, link::kDle, link::kStx};
    std::uint8_t bcc = 0;
    auto put = [&](std::uint8_t b) {
      line.push_back(b);
      bcc ^= b;
    };
    for (std::uint8_t b : frame) {
      put(b);
      if (b == link::kDle) put(b);
    }
    put(link::kDle);
    put(link::kEtx);
    line.push_back(bcc);
    WriteSeed(target, "area-" + std::to_string(i), LineSeed({kArea, i}, line));
  }
}

// The service replies of cables with a report full of entries and unknown codes, an
// old firmware without 'G', and the function parameters of kinds 1 and 4.
void ServiceSeeds() {
  const std::string target = "service-reply";
  struct SServiceCable {
    std::string name;
    sim::CableConfig config;
    std::uint8_t choice;  // bit 0 the language, the rest the kind
  };
  std::vector<SServiceCable> cables;
  cables.push_back({"kind2", Cable(2, 0x105), 2 << 1});
  sim::CableConfig reporting = Cable(4, 0x105);
  // Modem state 9, error 0x2F with detail 3 (unknown codes), entries of 8 characters
  // from reply byte 10 on (the page view's from byte 26), one of them full, then the 0
  // group that ends the list.
  reporting.errorReport = Bytes{0x09, 0x2F, 0x03, 0x10, 0x20, 0x30, 0x40};
  for (const char* entry : {"ATZ", "NOCARRIE", "BUSY", "12345678", ""}) {
    Bytes group(8, 0);
    std::copy(entry, entry + std::char_traits<char>::length(entry), group.begin());
    reporting.errorReport->insert(reporting.errorReport->end(), group.begin(), group.end());
  }
  cables.push_back({"kind4-entries", reporting, (4 << 1) | 1});
  sim::CableConfig old = Cable(3, 0x101);
  old.knowsBusSettings = false;
  cables.push_back({"kind3-old", old, 3 << 1});
  cables.push_back({"kind1", Cable(1, 0x105), 1 << 1});
  for (const SServiceCable& c : cables) {
    CCableBench bench(c.config);
    Bytes stored;
    auto report = bench.Record([&stored](CCableLink& link) {
      COpenLink open(link);
      std::array<std::uint8_t, error_report::kReplyBufferSize> reply{};
      const int count = ReadErrorReport(link, reply);
      if (count > 0) stored.assign(reply.begin(), reply.begin() + count);
    });
    WriteSeed(target, c.name + "-error-report", LineSeed({kServiceErrorReport, c.choice}, report));
    // The record target takes the stored reply as it is: no silence byte to choose.
    Bytes recordSeed = {kServiceErrorRecord, 0, c.choice};
    recordSeed.insert(recordSeed.end(), stored.begin(), stored.end());
    WriteSeed(target, c.name + "-error-record", recordSeed);
    auto bus = bench.Record([](CCableLink& link) {
      COpenLink open(link);
      SBusSettingsRecord record;
      ReadBusSettings(link, &record);
    });
    WriteSeed(target, c.name + "-bus-settings", LineSeed({kServiceBusSettings, c.choice}, bus));
    auto tuning = bench.Record([](CCableLink& link) {
      COpenLink open(link);
      std::array<std::uint8_t, tuning::kReplyBufferSize> reply{};
      ReadFunctionParameters(link, reply);
    });
    WriteSeed(target, c.name + "-tuning", LineSeed({kServiceTuning, c.choice}, tuning));
  }
}

// A firmware entry of fwgen's folder for a burn.
CFirmwareEntry LoadedEntry(int kind, const fs::path& folder) {
  SetFirmwareDirectory(folder.string() + "/");
  CFirmwareEntry entry(kind);
  if (entry.Load() != 1) {
    std::fprintf(stderr, "tavix-fuzz-seeds: no firmware of kind %d in %s\n", kind, folder.c_str());
    std::exit(1);
  }
  return entry;
}

void LoaderSeeds(const fs::path& firmware) {
  const std::string target = "loader-reply";
  CCableBench bench(Cable(2, 0x105));
  bench.Link().SetPauseFunction([](int) {});
  auto enter = bench.Record([](CCableLink& link) {
    if (link.Restart() && link.WaitForGreeting()) link.SendBootRequest();
  });
  WriteSeed(target, "enter-loader", LineSeed({kEnterLoader, 0}, enter));
  // The greeting alone: what follows the DLE that took the restart frame.
  std::vector<LineEvent> greeting(enter.begin() + 2, enter.end());
  WriteSeed(target, "greeting", LineSeed({kGreeting, 0}, greeting));
  std::array<std::uint8_t, link::kLoaderDataSize> data{};
  auto read = bench.Record([&](CCableLink& link) { link.LoaderTransact(link::kLoaderRead, 0x3000, data.data(), 1000); });
  WriteSeed(target, "transact-read", LineSeed({kTransact, 0, 6}, read));
  auto write = bench.Record([&](CCableLink& link) {
    link.LoaderTransact(link::kLoaderWriteMemory, 0x3000, data.data(), 1000);
  });
  WriteSeed(target, "transact-write", LineSeed({kTransact, 0, 7}, write));
  WriteSeed(target, "send", LineSeed({kSend, 0, 7}, write));

  // A whole update of the firmware: the stub, the RAM loader, every section.
  CFirmwareEntry entry = LoadedEntry(2, firmware);
  CFirmwareImage image = entry.Image();
  auto burn = bench.Record([&](CCableLink& link) { BurnFirmware(link, image, kUpdatePlain, false); });
  WriteSeed(target, "burn", LineSeed({kBurn, 0, 0}, burn));
  auto finish = bench.Record([](CCableLink& link) { link.Finish(true); });
  WriteSeed(target, "finish", LineSeed({kFinish, 0}, finish));

  CCableBench kind1(Cable(1, 0x105));
  kind1.Link().SetPauseFunction([](int) {});
  if (!(kind1.Link().Restart() && kind1.Link().WaitForGreeting())) std::exit(1);
  kind1.Link().SendBootRequest();
  CFirmwareEntry entry1 = LoadedEntry(1, firmware);
  auto burn1 = kind1.Record([&](CCableLink& link) { BurnKind1Firmware(link, entry1.Image()); });
  WriteSeed(target, "burn-kind1", LineSeed({kBurnKind1, 0, 0}, burn1));
}

Bytes Answer(unsigned version, std::uint8_t type, const std::string& name, std::uint8_t fill, bool dhcp,
             std::size_t length) {
  sim::AdapterFacts facts;
  facts.version = version;
  facts.hardwareAddress = {0x02, 0x00, 0x00, 0x01, 0x02, 0x03};
  facts.hardwareType = type;
  sim::AdapterNetState state;
  state.address = {192, 168, 1, 56};
  state.mask = {255, 255, 255, 0};
  state.gateway = {192, 168, 1, 1};
  state.dhcp = dhcp;
  state.name = sim::MakeNameField(name, fill);
  return sim::BuildAnswer(facts, state, length);
}

void LanAnswerSeeds() {
  WriteSeed("lan-answer", "egret", Answer(0x123, 0xFB, "EGRET-1", 0x00, false, 122));
  WriteSeed("lan-answer", "plover-dhcp", Answer(0x105, 0xF7, "ABC", 0xFF, true, 122));
  WriteSeed("lan-answer", "long-name", Answer(0x210, 0xFB, "sixteen-chars-ok", 0xCC, false, 130));
  WriteSeed("lan-answer", "short", Answer(0x100, 0xFB, "X", 0x00, false, 60));
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The part of a main image the catalogue reads for the configuration blocks, with the
// check value of that part, as a shorter image of the same kind would carry it.
Bytes CutImage(const Bytes& file, std::size_t keep, bool masked) {
  Bytes image(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(keep, file.size() - 4)));
  std::uint32_t check = static_cast<std::uint32_t>(image.size());
  for (std::uint8_t b : image) check += b;
  if (masked) check ^= shared::kFirmwareTrailerMask;
  for (int i = 0; i < 4; ++i) image.push_back(static_cast<std::uint8_t>(check >> (8 * i)));
  return image;
}

void FirmwareSeeds(const fs::path& firmware) {
  constexpr std::size_t kThroughDefaultBlock = 0xA000;
  for (int kind : {1, 2, 4, 6}) {
    const Bytes file = ReadFile(firmware / fwgen::MainFileName(kind, fwgen::kDefaultVersion));
    for (bool masked : {false, true}) {
      Bytes seed = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(masked ? 4 : 0)};
      const Bytes cut = CutImage(file, kThroughDefaultBlock, masked);
      seed.insert(seed.end(), cut.begin(), cut.end());
      WriteSeed("firmware-file", "kind" + std::to_string(kind) + (masked ? "-masked" : "-plain"), seed);
    }
  }
  for (int kind : {2, 5}) {
    const std::string text = fwgen::HistoryText(kind, 0x100, 0x112, kind == 5);
    Bytes seed = {0x01, 0x09, 0x01, 0x12};
    seed.insert(seed.end(), text.begin(), text.end());
    WriteSeed("history-text", "kind" + std::to_string(kind) + (kind == 5 ? "-crlf" : ""), seed);
  }
}

}  // namespace
}  // namespace tavix::fuzz

int main(int argc, char** argv) {
  using namespace tavix::fuzz;
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavix-fuzz-seeds CORPUS_FOLDER\n");
    return 2;
  }
  g_corpus = argv[1];
  const fs::path firmware = fs::temp_directory_path() / ("tavix-fuzz-seeds-" + std::to_string(::getpid()));
  tavix::fwgen::SFolderOptions options;
  options.outDir = firmware.string();
  options.kinds = {{1, tavix::fwgen::kDefaultVersion}, {2, tavix::fwgen::kDefaultVersion},
                   {4, tavix::fwgen::kDefaultVersion}, {6, tavix::fwgen::kDefaultVersion}};
  std::string error;
  if (!tavix::fwgen::WriteFirmwareFolder(options, &error)) {
    std::fprintf(stderr, "tavix-fuzz-seeds: %s\n", error.c_str());
    return 1;
  }
  CommandSeeds();
  LoaderSeeds(firmware);
  ServiceSeeds();
  LanAnswerSeeds();
  FirmwareSeeds(firmware);
  fs::remove_all(firmware);
  return 0;
}
