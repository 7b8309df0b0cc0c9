// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_discovery.h"

#include <algorithm>
#include <memory>
#include <semaphore>
#include <thread>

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
constexpr std::ptrdiff_t kParallelIdentityReads = 64;

const std::uint8_t* QuestionBytes() { return reinterpret_cast<const std::uint8_t*>(lan::kQuestion.data()); }

// Asks on the discovery's share of port 292; runs `onAnswer` for every answer (all of
// them come from the adapters' port). Returns how many there were.
template <typename OnAnswer>
int AskAndCollect(CDatagramPortMember& port, OnAnswer onAnswer) {
  port.SetReceiveTimeout(lan::kAnswerWaitMs);
  port.SendSubnetBroadcast(lan::kDiscoveryPort, QuestionBytes(), lan::kQuestion.size());
  CAnswerReader reader(port, lan::kLargestAnswerRead, lan::kAnswerWaitMs);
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

// The discovery hears port 292 beside the adapters' channels in their datagram stage:
// the answers come from the adapters' service port, the loaders' datagrams from 292.
std::unique_ptr<CDatagramPortMember> JoinForAnswers(CUDPSocket& opener, int noBind, int ifIndex) {
  return JoinDatagramPortForSourcePort(opener, noBind, ifIndex, lan::kDatagramPort, lan::kDiscoveryPort);
}

// The adapter's identity and configuration over the stream; an adapter that cannot be
// reached keeps zeros, never what the previous answer's adapter had.
void ReadAdapterIdentity(CCableLink& link, SDeviceIdentity& found) {
  std::array<std::uint8_t, link::kConfigImageSize> config{};
  std::array<std::uint8_t, link::kBootIdentitySize> bootIdentity{};
  bool read = link.Attach(found.record.port) && link.ReadIdentity(config, bootIdentity);
  if (!read) {
    config.fill(0);
    bootIdentity.fill(0);
  }
  found.configImage = config;
  found.bootIdentity = bootIdentity;
}

}  // namespace

SDeviceIdentity TakeLanAnswer(const LanAnswer& answer, CPortInfo port) {
  port.ipAddress = AnswerIpAddress(answer);
  port.macAddress = AnswerHardwareAddress(answer);
  SDeviceIdentity found;
  CDeviceRecord& record = found.record;
  record.port = port;
  record.version = AnswerVersion(answer);
  record.name = AnswerListName(answer);
  record.kind = AnswerDeviceKind(answer);
  found.firmwareKind = FirmwareKindOf(record.kind);
  CCableLink link;
  ReadAdapterIdentity(link, found);
  return found;
}

int ProbeLanAdapters(const CPortInfo& candidate, IDeviceList& list) {
  CUDPSocket opener;
  std::unique_ptr<CDatagramPortMember> port = JoinForAnswers(opener, candidate.noBind, SocketInterfaceIndex(candidate));
  if (!port) return 0;
  // Each answer's identity is read over its adapter's stream while the next answers
  // arrive, a few at a time; the devices reach the list in the order of their answers.
  std::vector<std::unique_ptr<SDeviceIdentity>> found;
  std::vector<std::thread> reads;
  std::counting_semaphore<kParallelIdentityReads> slots(kParallelIdentityReads);
  const int answers = AskAndCollect(*port, [&](const LanAnswer& answer) {
    SharedLanAnswers().Add(answer);
    SDeviceIdentity* reading = found.emplace_back(std::make_unique<SDeviceIdentity>()).get();
    reads.emplace_back([&slots, reading, answer, candidate] {
      slots.acquire();
      *reading = TakeLanAnswer(answer, candidate);
      slots.release();
    });
  });
  port.reset();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    reads[i].join();
    list.AddDevice(*found[i]);
  }
  return answers > 0 ? 1 : 0;
}

bool QueryLanAnswers(std::vector<LanAnswer>* answers) {
  answers->clear();
  CUDPSocket opener;
  std::unique_ptr<CDatagramPortMember> port = JoinForAnswers(opener, 1, 0);
  if (!port) return false;
  AskAndCollect(*port, [&](const LanAnswer& answer) { answers->push_back(answer); });
  return true;
}

}  // namespace tavix

namespace tavix {

int IdentifyLanAdapterAt(const Ipv4Address& address, IDeviceList& list, std::vector<LanAnswer>* answered) {
  CPortInfo port = LanCandidatePort();
  std::vector<LanAnswer> answers;
  QueryLanAnswers(&answers);
  if (answered) *answered = answers;
  for (const LanAnswer& answer : answers) {
    if (AnswerIpAddress(answer) != address) continue;
    list.AddDevice(TakeLanAnswer(answer, port));
    return 1;
  }
  // No answer from there (another subnet, or answers that get lost): the stream alone.
  port.ipAddress = address;
  SDeviceIdentity found;
  CDeviceRecord& record = found.record;
  record.port = port;
  CCableLink link;
  int version = 0;
  bool extended = false;
  if (!link.Attach(port) || !link.QueryVersion(&version, &extended)) return 0;
  record.version = static_cast<std::uint32_t>(version);
  record.kind = KindOfHardwareType(link.ReadHardwareType());
  found.firmwareKind = FirmwareKindOf(record.kind);
  ReadAdapterIdentity(link, found);
  list.AddDevice(found);
  return 1;
}

}  // namespace tavix
