// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/sim_lan_adapter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "sim/lan/local_interface.h"
#include "sim/lan/record_decoder.h"

namespace tavix::sim {
namespace {

using namespace lan_wire;

// Where the loader parameter block names the PC's address (4 bytes).
constexpr std::size_t kLoaderParamsPcAddress = 10;
// How long the adapter waits for its command processor or the program to take bytes.
constexpr int kWriteWaitMs = 2000;
constexpr std::size_t kChunk = 4096;

// Reads errno, so it must run before another system call can change it; BoundSocket builds its
// message before it closes the socket.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The length is tested first, so a datagram shorter than the head is never compared.
bool StartsWith(const std::uint8_t* data, std::size_t length, std::string_view head) {
  return length >= head.size() && std::equal(head.begin(), head.end(), data);
}

std::string AddressText(const Address& a) {
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  return text;
}

std::string HardwareText(const HardwareAddress& m) {
  char text[20];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return text;
}

// Setting -1 makes a second close harmless, and poll skips negative descriptors, so a closed one
// needs no special case in Run.
void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// A socket of the adapter, bound to any address of its namespace.
int BoundSocket(int type, std::uint16_t port, std::string* error) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = SystemError("socket");
    return -1;
  }
  int on = 1;
  // Lets the TCP port be bound again while connections of an earlier run are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (type == SOCK_DGRAM) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *error = SystemError("bind port " + std::to_string(port));
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes everything to a descriptor that may be non-blocking; false when it does not
// take the bytes within the wait or fails.
bool WriteAll(int fd, bool isSocket, const std::uint8_t* data, std::size_t length) {
  // Counts what has been taken so far, since one call may accept only part of the bytes.
  std::size_t done = 0;
  while (done < length) {
    // A program that has gone must give an error here, not end the simulator.
    const ssize_t n = isSocket ? ::send(fd, data + done, length - done, MSG_NOSIGNAL)
                               : ::write(fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full non-blocking descriptor reports EAGAIN. The wait begins anew after each partial
    // write, so kWriteWaitMs limits one pause and not the whole transfer. The server loop handles
    // nothing else meanwhile.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      if (::poll(&wait, 1, kWriteWaitMs) > 0) continue;
    }
    return false;
  }
  return true;
}

}  // namespace

// The sockets and the loop that serves them, on the adapter's own thread.
class CSimLanAdapter::CServer {
 public:
  // Keeps a reference to the adapter, which therefore has to outlive the server. The server owns
  // its descriptors and closes them when destroyed, also after an Open that failed halfway.
  explicit CServer(CSimLanAdapter& adapter) : adapter_(adapter), decoder_(kLargestRecord) {}
  ~CServer() { CloseAll(); }

  bool Open(const std::string& processorPath, std::string* error);
  void Run();
  // Called from the thread that stops the adapter. It touches only wake_, whose event makes poll
  // return and Run end.
  void RequestStop() {
    std::uint64_t one = 1;
    ssize_t written = ::write(wake_, &one, sizeof one);
    (void)written;  // an eventfd at its limit still wakes the loop
  }

 private:
  // Remembers where the latest command came from, because the processor's output carries no
  // sender. With kNone, output outside the loader case is read and dropped.
  enum class Route { kNone, kStream, kDatagram };

  void CloseAll() {
    // answerFrom_ is a descriptor of its own even when it shares the socket of service_, so none
    // is closed twice.
    for (int* fd : {&service_, &answerFrom_, &datagrams_, &emergency_, &listener_, &connection_, &line_, &wake_}) {
      CloseFd(fd);
    }
  }
  bool Broken() const { return adapter_.emergency_->InEmergency(); }
  void IgnoredWhileBroken() {
    Count([](LanAdapterStats& s) { ++s.ignoredWhileBroken; });
  }
  void OnEmergencyDatagram();
  void OnServiceDatagram();
  void OnCommandDatagram();
  void OnConnectionRequest();
  void OnStreamData();
  void OnProcessorOutput();
  void DropConnection(const char* why);
  void ToProcessor(const std::uint8_t* data, std::size_t length);
  void DiscardProcessorOutput();
  // Changes the counters under the adapter's lock, because Stats may read them from another
  // thread. Code that already holds the lock changes stats_ directly instead.
  template <typename Change>
  void Count(Change change) {
    std::lock_guard lock(adapter_.mutex_);
    change(adapter_.stats_);
  }

  CSimLanAdapter& adapter_;
  int service_ = -1;     // UDP 40501
  int answerFrom_ = -1;  // the socket answers leave from (service_ unless another port is asked for)
  int datagrams_ = -1;   // UDP 292
  int emergency_ = -1;   // UDP 291
  int listener_ = -1;    // TCP 64738, none when the stream is refused
  // The program's current connection, or -1 when there is none.
  int connection_ = -1;
  int line_ = -1;        // the command processor's line
  // The eventfd that ends the loop.
  int wake_ = -1;
  // Keeps a partly received record between two reads; replaced for each new connection.
  CRecordDecoder decoder_;
  Route route_ = Route::kNone;
  // Meaningful only while route_ is kDatagram.
  sockaddr_in datagramPeer_{};
};

// Stops at the first step that fails and leaves what it has opened to the destructor. The
// processor must already run, since its line is opened here.
bool CSimLanAdapter::CServer::Open(const std::string& processorPath, std::string* error) {
  const LanAdapterConfig& config = adapter_.config_;
  service_ = BoundSocket(SOCK_DGRAM, kServicePort, error);
  if (service_ < 0) return false;
  if (config.answerPort == kServicePort) {
    // A second UDP socket on the same port could receive questions meant for service_. A duplicate
    // shares the one socket and can still be closed separately.
    answerFrom_ = ::dup(service_);
  } else {
    answerFrom_ = BoundSocket(SOCK_DGRAM, config.answerPort, error);
  }
  if (answerFrom_ < 0) return false;
  datagrams_ = BoundSocket(SOCK_DGRAM, kDatagramPort, error);
  if (datagrams_ < 0) return false;
  emergency_ = BoundSocket(SOCK_DGRAM, kEmergencyPort, error);
  if (emergency_ < 0) return false;
  // When the stream is refused, listener_ stays -1: the kernel turns connections away and poll
  // passes over the entry.
  if (!config.refuseStream) {
    listener_ = BoundSocket(SOCK_STREAM, kCommandPort, error);
    if (listener_ < 0) return false;
    if (::listen(listener_, 4) != 0) {
      *error = SystemError("listen");
      return false;
    }
  }
  // O_NOCTTY keeps the line from becoming the simulator's controlling terminal. O_NONBLOCK is
  // needed by DiscardProcessorOutput, which reads until nothing is left, and by the time limit in
  // WriteAll.
  line_ = ::open(processorPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line_ < 0) {
    *error = SystemError("open " + processorPath);
    return false;
  }
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    *error = SystemError("eventfd");
    return false;
  }
  return true;
}

// Serves one event per ready descriptor and round, all on this thread, so the route, the peer and
// the decoder need no lock.
void CSimLanAdapter::CServer::Run() {
  // The order must match the initialiser of fds below.
  enum { kWake, kService, kDatagrams, kProcessor, kListener, kConnection, kEmergency, kCount };
  for (;;) {
    // Built anew each round, because connection_ changes as connections come and go.
    pollfd fds[kCount] = {{wake_, POLLIN, 0},      {service_, POLLIN, 0},  {datagrams_, POLLIN, 0},
                          {line_, POLLIN, 0},      {listener_, POLLIN, 0}, {connection_, POLLIN, 0},
                          {emergency_, POLLIN, 0}};
    const int ready = ::poll(fds, kCount, -1);
    if (ready < 0) {
      // A signal is no reason to stop; other errors end the loop.
      if (errno == EINTR) continue;
      return;
    }
    // Checked first, so a stop request is not held up by waiting traffic.
    if (fds[kWake].revents) return;
    if (fds[kEmergency].revents) OnEmergencyDatagram();
    if (fds[kService].revents) OnServiceDatagram();
    if (fds[kDatagrams].revents) OnCommandDatagram();
    // The stream before new connections: a closed connection is seen closed before
    // the program's next one is taken.
    if (fds[kConnection].revents && connection_ >= 0) OnStreamData();
    // Must stay before the processor's output: a new connection first throws away what was meant
    // for the last one.
    if (fds[kListener].revents) OnConnectionRequest();
    // The line may have been emptied since poll returned; the non-blocking read then fails and the
    // handler simply returns.
    if (fds[kProcessor].revents) OnProcessorOutput();
  }
}

void CSimLanAdapter::CServer::OnEmergencyDatagram() {
  std::uint8_t data[kLargestDatagram];
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // With MSG_TRUNC the result is the datagram's full length, even if it did not fit, so an
  // oversized one is noticed and not handled as a cut-off one.
  const ssize_t n = ::recvfrom(emergency_, data, sizeof data, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0 || static_cast<std::size_t>(n) > sizeof data) return;
  // The boot code answers the sender, one datagram per reply.
  for (const std::vector<std::uint8_t>& reply : adapter_.emergency_->OnDatagram(data, static_cast<std::size_t>(n))) {
    ::sendto(emergency_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  }
}

// Sorts what arrives on the service port into update preparation, question and request, in this
// order. Only requests can change the adapter's settings.
void CSimLanAdapter::CServer::OnServiceDatagram() {
  std::uint8_t data[kLargestDatagram];
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  const ssize_t n = ::recvfrom(service_, data, sizeof data, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return;
  // Asked after the datagram was received: left in the socket, it would make poll return again at
  // once.
  if (Broken()) {
    IgnoredWhileBroken();
    return;
  }
  const std::size_t length = static_cast<std::size_t>(n);
  if (length > sizeof data) {
    Count([](LanAdapterStats& s) { ++s.strayDatagrams; });
    adapter_.Trace("service datagram too long, ignored");
    return;
  }
  // The preparation must match in full, while a question only has to begin with its head.
  if (length == kUpdatePreparation.size() && StartsWith(data, length, kUpdatePreparation)) {
    Count([](LanAdapterStats& s) { ++s.preparations; });
    adapter_.Trace("update preparation heard");
    return;
  }
  if (StartsWith(data, length, kQuestion)) {
    Count([](LanAdapterStats& s) { ++s.questions; });
    // Built once, so that the copies are identical even if the settings change in between.
    const std::vector<std::uint8_t> answer = adapter_.CurrentAnswer();
    // An adapter whose address lies outside the asker's subnet still reaches it by broadcast.
    sockaddr_in to = from;
    if (adapter_.config_.broadcastAnswers) to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // Zero copies are allowed: the question is counted, but no answer goes out.
    for (int i = 0; i < adapter_.config_.answerCopies; ++i) {
      // Only an answer that left in full is counted.
      if (::sendto(answerFrom_, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) == static_cast<ssize_t>(answer.size())) {
        Count([](LanAdapterStats& s) { ++s.answersSent; });
      }
    }
    Address sender{};
    std::memcpy(sender.data(), &from.sin_addr, sender.size());
    adapter_.Trace("question from " + AddressText(sender) + ", answered");
    return;
  }
  RequestEffect effect;
  {
    // The lock covers reading, deciding and storing, so Settings sees either the old state or the
    // new one.
    std::lock_guard lock(adapter_.mutex_);
    // TakeRequest works on a copy, which is simply dropped when the request is not to take effect.
    AdapterNetState changed = adapter_.state_;
    effect = TakeRequest(data, length, adapter_.facts_, &changed);
    const bool settings = effect == RequestEffect::kSettingsTaken;
    // takeSettings holds back settings requests only; a factory reset still goes through.
    if (settings && !adapter_.config_.takeSettings) {
      ++adapter_.stats_.requestsIgnored;
    } else if (settings || effect == RequestEffect::kFactoryReset) {
      // Puts the old name back into the new state; a factory reset is not affected by keepName.
      if (settings && adapter_.config_.keepName) changed.name = adapter_.state_.name;
      adapter_.state_ = changed;
      ++(settings ? adapter_.stats_.settingsTaken : adapter_.stats_.factoryResets);
    } else if (effect == RequestEffect::kNotARequest) {
      ++adapter_.stats_.strayDatagrams;
    } else {
      ++adapter_.stats_.requestsIgnored;
    }
  }
  // Traced outside the lock, so a trace callback may itself ask for Settings or Stats.
  adapter_.Trace(std::string("service datagram: ") + EffectName(effect));
}

void CSimLanAdapter::CServer::OnCommandDatagram() {
  std::uint8_t data[kLargestDatagram];
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  const ssize_t n = ::recvfrom(datagrams_, data, sizeof data, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return;
  // Like on the service port, the datagram is received first and then ignored, which empties the
  // socket.
  if (Broken()) {
    IgnoredWhileBroken();
    return;
  }
  const std::size_t length = static_cast<std::size_t>(n);
  if (length > sizeof data || !StartsWith(data, length, kDatagramHead)) {
    Count([](LanAdapterStats& s) { ++s.strayDatagrams; });
    return;
  }
  // The processor gets only the bytes after the head.
  const std::uint8_t* payload = data + kDatagramHead.size();
  const std::size_t payloadLength = length - kDatagramHead.size();
  if (StartsWith(payload, payloadLength, kSetIpCommand)) {
    // The emergency state's address assignment; a running adapter ignores it.
    Count([](LanAdapterStats& s) { ++s.setipDatagrams; });
    adapter_.Trace("setip datagram, ignored");
    return;
  }
  Count([](LanAdapterStats& s) { ++s.commandDatagrams; });
  // The route and the peer are set before the bytes are passed on, so the output they cause goes
  // back to this sender. They replace an earlier stream route, even while that connection stays
  // open.
  route_ = Route::kDatagram;
  datagramPeer_ = from;
  ToProcessor(payload, payloadLength);
}

void CSimLanAdapter::CServer::OnConnectionRequest() {
  // Accepted even when broken, to take it off the queue; it is then closed at once.
  const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (accepted < 0) return;
  if (Broken()) {
    ::close(accepted);
    IgnoredWhileBroken();
    return;
  }
  // One connection at a time: the program's newest one is the one it talks on.
  if (connection_ >= 0) DropConnection("replaced by a new connection");
  connection_ = accepted;
  // Sends short answers at once and does not hold them back to be joined with later ones.
  int on = 1;
  setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // A record cut off by the last connection, or its broken state, must not carry over to this one.
  decoder_ = CRecordDecoder(kLargestRecord);
  // What the processor still said to the last connection is not for this one.
  DiscardProcessorOutput();
  route_ = Route::kStream;
  Count([](LanAdapterStats& s) { ++s.streamConnections; });
  adapter_.Trace("stream connection taken");
}

void CSimLanAdapter::CServer::OnStreamData() {
  std::uint8_t data[kChunk];
  const ssize_t n = ::recv(connection_, data, sizeof data, 0);
  // Zero means the program closed its side. EINTR and EAGAIN leave the connection open, and the
  // next round tries again.
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    DropConnection("stream closed by the program");
    return;
  }
  if (n < 0) return;
  // One read may hold several records or just part of one; the decoder keeps the part until more
  // bytes come.
  for (ssize_t i = 0; i < n; ++i) {
    switch (decoder_.Feed(data[i])) {
      case CRecordDecoder::Step::kNeedMore: break;
      case CRecordDecoder::Step::kRecord:
        Count([](LanAdapterStats& s) { ++s.streamRecords; });
        // Set for each record, because a command datagram may have moved the route since the last
        // one.
        route_ = Route::kStream;
        ToProcessor(decoder_.Data().data(), decoder_.Data().size());
        break;
      case CRecordDecoder::Step::kBroken:
        Count([](LanAdapterStats& s) { ++s.brokenStreams; });
        DropConnection("record longer than the adapter takes: connection dropped");
        // The remaining bytes belong to the closed connection and must not be decoded.
        return;
    }
  }
}

void CSimLanAdapter::CServer::OnProcessorOutput() {
  std::uint8_t data[kChunk];
  const ssize_t n = ::read(line_, data, sizeof data);
  // Nothing to read, or an error on the line; no output is passed on.
  if (n <= 0) return;
  const std::size_t length = static_cast<std::size_t>(n);
  // The RAM loader restarts the adapter's network side: it answers over datagrams to the
  // PC its parameter block names, until the PC's own datagrams show where it is.
  if (route_ != Route::kDatagram && adapter_.processor_->Mode() == DeviceModeId::FlashLoader) {
    // Works on a local copy of the burn log for the address below.
    const BurnLog burn = adapter_.processor_->Burn();
    sockaddr_in pc{};
    pc.sin_family = AF_INET;
    pc.sin_port = htons(kDatagramPort);
    // Bytes 10 to 13 go over unchanged, already in network order: the first is the A of A.B.C.D.
    std::memcpy(&pc.sin_addr, burn.loaderParams.data() + kLoaderParamsPcAddress, 4);
    ::sendto(datagrams_, data, length, 0, reinterpret_cast<const sockaddr*>(&pc), sizeof pc);
    Count([](LanAdapterStats& s) { ++s.loaderDatagrams; });
    return;
  }
  // Output goes where the latest command came from. For a stream whose connection has gone it is
  // dropped, and each read for a datagram peer becomes one datagram.
  switch (route_) {
    case Route::kStream:
      if (connection_ >= 0 && !WriteAll(connection_, true, data, length)) DropConnection("stream send failed");
      break;
    case Route::kDatagram:
      if (::sendto(datagrams_, data, length, 0, reinterpret_cast<const sockaddr*>(&datagramPeer_),
                   sizeof datagramPeer_) == static_cast<ssize_t>(length)) {
        Count([](LanAdapterStats& s) { ++s.answerDatagrams; });
      }
      break;
    case Route::kNone: break;
  }
}

// route_ is left alone: until another command or connection arrives, output for the stream finds
// connection_ at -1 and is dropped.
void CSimLanAdapter::CServer::DropConnection(const char* why) {
  CloseFd(&connection_);
  adapter_.Trace(why);
}

void CSimLanAdapter::CServer::ToProcessor(const std::uint8_t* data, std::size_t length) {
  // An empty record or payload has nothing to write. A failed write is only traced, and the
  // connection stays open.
  if (length > 0 && !WriteAll(line_, false, data, length)) adapter_.Trace("command processor did not take the bytes");
}

void CSimLanAdapter::CServer::DiscardProcessorOutput() {
  std::uint8_t data[kChunk];
  // Ends when the non-blocking line has no more bytes.
  while (::read(line_, data, sizeof data) > 0) {
  }
}

CSimLanAdapter::CSimLanAdapter(LanAdapterConfig config) : config_(std::move(config)) {}

// The thread uses the adapter's members, so it has to be joined before they are destroyed.
CSimLanAdapter::~CSimLanAdapter() { Stop(); }

// Called by Start with mutex_ held, as it fills state_. Values from the configuration win one by
// one; an interface is needed only if at least one of the three is missing, and then its absence
// is an error.
bool CSimLanAdapter::ResolveNetwork(std::string* error) {
  std::optional<LocalInterface> local;
  if (!config_.address || !config_.mask || !config_.hardwareAddress) {
    local = FindLocalInterface(config_.interfaceName);
    if (!local) {
      if (error) {
        *error = config_.interfaceName.empty() ? std::string("no interface with an IPv4 address is up here")
                                               : "no interface " + config_.interfaceName + " with an IPv4 address";
      }
      return false;
    }
  }
  state_.address = config_.address.value_or(local ? local->address : Address{});
  state_.mask = config_.mask.value_or(local ? local->mask : Address{});
  facts_.hardwareAddress = config_.hardwareAddress.value_or(local ? local->hardwareAddress : HardwareAddress{});
  return true;
}

// Brings the parts up in the order they depend on each other: settings, emergency state, command
// processor, server, and the thread last. On a failure, what was already started is taken down
// again.
bool CSimLanAdapter::Start(std::string* error) {
  if (IsRunning()) return true;
  if (!ValidateLanAdapterConfig(config_, error)) return false;
  facts_.version = config_.version;
  facts_.hardwareType = config_.hardwareType.value_or(HardwareTypeOfLanKind(config_.kind));
  {
    std::lock_guard lock(mutex_);
    // A restart begins from the configuration, without settings taken or counts made in an earlier
    // run.
    state_ = AdapterNetState{};
    stats_ = LanAdapterStats{};
    if (!ResolveNetwork(error)) return false;
    state_.gateway = config_.gateway;
    state_.dhcp = config_.dhcp;
    const std::string name = config_.name.empty() ? FactoryNameOfKind(config_.kind) : config_.name;
    state_.name = MakeNameField(name, config_.nameFill);
  }

  // The command processor speaks the cable protocol with the LAN kind's flash and
  // loaders; its memory holds the kind's hardware type, so the program identifies it
  // as the adapter.
  emergency_ = std::make_unique<CEmergencyState>(config_.emergency, facts_.hardwareType, config_.emergencyFaults);
  CableConfig processor;
  processor.kind = config_.kind;
  processor.lanProcessor = true;
  processor.version = config_.version;
  processor.hardwareType = facts_.hardwareType;
  processor.bootIdentity = DefaultBootIdentity(config_.kind);
  processor.greeting = "hBOOT" + std::to_string(config_.kind);
  processor.modem = ModemType::None;
  processor.adapterName = config_.name.empty() ? FactoryNameOfKind(config_.kind) : config_.name;
  processor.baud = config_.baud;
  processor.faults = config_.faults;
  processor_ = std::make_unique<CSimCable>(processor);
  // Handed on only if a trace is set by now, so SetTrace has to come before Start for the
  // processor's lines to appear.
  if (trace_) processor_->SetTrace([this](const std::string& line) { Trace("processor: " + line); });
  if (!processor_->Start(error)) return false;

  server_ = std::make_unique<CServer>(*this);
  // Open writes its error without testing the pointer, while the caller of Start may pass null, so
  // a local string stands between them.
  std::string reason;
  if (!server_->Open(processor_->DevicePath(), &reason)) {
    if (error) *error = reason;
    server_.reset();
    processor_->Stop();
    return false;
  }
  // Started last, when everything Run touches is in place.
  thread_ = std::thread([this] { server_->Run(); });
  return true;
}

void CSimLanAdapter::Stop() {
  // Makes Stop harmless before a Start and when repeated, as when the destructor follows an
  // explicit Stop.
  if (!thread_.joinable()) return;
  server_->RequestStop();
  // The join has to come before the server is destroyed, because the loop still uses its
  // descriptors until then. The processor and the emergency state objects remain, so the version
  // can still be asked for afterwards.
  thread_.join();
  server_.reset();
  processor_->Stop();
}

AdapterNetState CSimLanAdapter::Settings() const {
  std::lock_guard lock(mutex_);
  return state_;
}

LanAdapterStats CSimLanAdapter::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

// An image started after an emergency transfer decides first, then the processor's firmware;
// before the first Start only the version in facts_ is left.
unsigned CSimLanAdapter::CurrentVersion() const {
  if (emergency_) {
    if (std::optional<unsigned> image = emergency_->StartedImageVersion()) return *image;
  }
  return processor_ ? processor_->FirmwareVersion() : facts_.version;
}

std::vector<std::uint8_t> CSimLanAdapter::CurrentAnswer() const {
  AdapterFacts facts = facts_;
  // Found before mutex_ is taken, so the emergency state's own lock is not taken while this one is
  // held.
  facts.version = CurrentVersion();
  std::lock_guard lock(mutex_);
  return BuildAnswer(facts, state_, config_.answerLength);
}

// Describes the adapter as configured: the version and the broken or stuck mark do not follow
// later changes, while name and address come from the current settings.
std::string CSimLanAdapter::Describe() const {
  const AdapterNetState state = Settings();
  char version[8];
  // The packed digits 0x105 print as 1.05.
  std::snprintf(version, sizeof version, "%u.%u%u", (facts_.version >> 8) & 0xF, (facts_.version >> 4) & 0xF,
                facts_.version & 0xF);
  const char* condition = config_.emergency == EmergencyCondition::kErased  ? " broken"
                          : config_.emergency == EmergencyCondition::kStuck ? " stuck"
                                                                            : "";
  return "kind " + std::to_string(config_.kind) + " " + NameOf(state.name) + " " + version + " " +
         AddressText(state.address) + " " + HardwareText(facts_.hardwareAddress) + condition;
}

void CSimLanAdapter::Trace(const std::string& text) const {
  // Without a callback the line is dropped. The server's thread calls this too, so the callback
  // must not rely on running on the thread that set it.
  if (trace_) trace_(text);
}

}  // namespace tavix::sim
