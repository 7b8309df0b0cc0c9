#include "lan/lan_discovery.h"

#include <algorithm>

#include "cable/link_protocol.h"
#include "lan/answer_reader.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_layout.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

[[maybe_unused]] const bool kInstalled = RegisterLanProbe(&ProbeLanAdapters);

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

int ProbeLanAdapters(CDevice& prober, IDeviceList& list) {
  CPortInfo working = prober.Record().port;
  CUDPSocket socket;
  if (!socket.Open(working.noBind, SocketInterfaceIndex(working), lan::kDatagramPort)) return 0;
  const int answers = AskAndCollect(socket, [&](const LanAnswer& answer) {
    TheApp().AddLanAnswer(answer);
    working.ipAddress = AnswerIpAddress(answer);
    working.macAddress = AnswerHardwareAddress(answer);
    CDeviceRecord& record = prober.Record();
    record.port = working;
    record.version = AnswerVersion(answer);
    record.name = AnswerListName(answer);
    record.kind = AnswerDeviceKind(answer);
    prober.Firmware().SetKind(record.kind >= 1 && record.kind <= 8 ? record.kind : 0);
    ReadAdapterIdentity(prober, working);
    list.AddDevice(prober);
  });
  socket.Close();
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
