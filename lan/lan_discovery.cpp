#include "lan/lan_discovery.h"

#include <algorithm>
#include <memory>
#include <semaphore>
#include <thread>

#include "cable/device_kinds.h"
#include "cable/kind_profiles.h"
#include "cable/link_protocol.h"
#include "lan/answer_reader.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_layout.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

// Identity reads over the adapters' streams at the same time, at most.
constexpr std::ptrdiff_t kParallelIdentityReads = 16;

const std::uint8_t* QuestionBytes() { return reinterpret_cast<const std::uint8_t*>(lan::kQuestion.data()); }

// Asks on an open socket; runs `onAnswer` for every answer from the adapters' port.
// Returns how many there were.
template <typename OnAnswer>
int AskAndCollect(CUDPSocket& socket, OnAnswer onAnswer) {
  socket.SetReceiveTimeout(lan::kAnswerWaitMs);
  socket.SendSubnetBroadcast(lan::kDiscoveryPort, QuestionBytes(), lan::kQuestion.size());
  CAnswerReader reader(socket, lan::kLargestAnswerRead, lan::kAnswerWaitMs);
  ReceivedAnswer received;
  int answers = 0;
  while (reader.Next(&received)) {
    // Anything else keeps the round going but is no answer.
    if (received.data.empty() || received.sourcePort != lan::kDiscoveryPort) continue;
    ++answers;
    onAnswer(StoreLanAnswer(received.data.data(), received.data.size()));
  }
  return answers;
}

// The adapter's identity and configuration over the stream; an adapter that cannot be
// reached keeps zeros, never what the previous answer's adapter had.
void ReadAdapterIdentity(CDevice& device, const CPortInfo& port) {
  std::array<std::uint8_t, link::kConfigImageSize> config{};
  std::array<std::uint8_t, link::kBootIdentitySize> bootIdentity{};
  bool read = device.Link().Attach(port) && device.Link().ReadIdentity(config, bootIdentity);
  if (!read) {
    config.fill(0);
    bootIdentity.fill(0);
  }
  device.ConfigImage() = config;
  device.BootIdentity() = bootIdentity;
}

}  // namespace

void TakeLanAnswer(const LanAnswer& answer, CPortInfo port, CDevice& device) {
  port.ipAddress = AnswerIpAddress(answer);
  port.macAddress = AnswerHardwareAddress(answer);
  CDeviceRecord& record = device.Record();
  record.port = port;
  record.version = AnswerVersion(answer);
  record.name = AnswerListName(answer);
  record.kind = AnswerDeviceKind(answer);
  device.SetFirmwareKind(IsKnownKind(record.kind) ? record.kind : kKindUnknown);
  ReadAdapterIdentity(device, port);
}

int ProbeLanAdapters(CDevice& prober, IDeviceList& list) {
  const CPortInfo candidate = prober.Record().port;
  CUDPSocket socket;
  if (!socket.Open(candidate.noBind, SocketInterfaceIndex(candidate), lan::kDatagramPort)) return 0;
  // Each answer's identity is read over its adapter's stream while the next answers
  // arrive, a few at a time; the devices reach the list in the order of their answers.
  std::vector<std::unique_ptr<CDevice>> devices;
  std::vector<std::thread> reads;
  std::counting_semaphore<kParallelIdentityReads> slots(kParallelIdentityReads);
  const int answers = AskAndCollect(socket, [&](const LanAnswer& answer) {
    SharedLanAnswers().Add(answer);
    std::unique_ptr<CDevice> device = CreateDeviceOfKind(prober.GetKind());
    device->CopyFrom(prober);
    CDevice* reading = device.get();
    devices.push_back(std::move(device));
    reads.emplace_back([&slots, reading, answer, candidate] {
      slots.acquire();
      TakeLanAnswer(answer, candidate, *reading);
      slots.release();
    });
  });
  socket.Close();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    reads[i].join();
    list.AddDevice(*devices[i]);
  }
  return answers > 0 ? 1 : 0;
}

bool QueryLanAnswers(std::vector<LanAnswer>* answers) {
  answers->clear();
  CUDPSocket socket;
  if (!socket.Open(1, 0, lan::kDatagramPort)) return false;
  AskAndCollect(socket, [&](const LanAnswer& answer) { answers->push_back(answer); });
  socket.Close();
  return true;
}

}  // namespace tavix

namespace tavix {

int IdentifyLanAdapterAt(const Ipv4Address& address, IDeviceList& list) {
  CPortInfo port = LanCandidatePort();
  CEgretDevice device;
  std::vector<LanAnswer> answers;
  QueryLanAnswers(&answers);
  for (const LanAnswer& answer : answers) {
    if (AnswerIpAddress(answer) != address) continue;
    TakeLanAnswer(answer, port, device);
    list.AddDevice(device);
    return 1;
  }
  // No answer from there (another subnet, or answers that get lost): the stream alone.
  port.ipAddress = address;
  CDeviceRecord& record = device.Record();
  record.port = port;
  int version = 0;
  bool extended = false;
  if (!device.Link().Attach(port) || !device.Link().QueryVersion(&version, &extended)) return 0;
  record.version = static_cast<std::uint32_t>(version);
  record.kind = CDevice::KindFromHardwareType(device.Link().ReadHardwareType());
  device.SetFirmwareKind(IsKnownKind(record.kind) ? record.kind : kKindUnknown);
  ReadAdapterIdentity(device, port);
  list.AddDevice(device);
  return 1;
}

}  // namespace tavix
