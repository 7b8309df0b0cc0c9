// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/shared_datagram_port.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

namespace tavix {
namespace {

// A member that stops reading does not make the program's memory grow: beyond this
// the datagrams are dropped, as a full socket buffer drops them.
constexpr std::size_t kLargestQueue = 1024;

bool IsOpenPeer(const Ipv4Address& peer) { return peer == kNoAddress || peer == kAnyAddress; }

}  // namespace

using Clock = std::chrono::steady_clock;

// The bound socket and its members. It has no thread of its own: a member that waits
// for a datagram while nobody else receives takes the socket's datagrams itself and
// hands each to the member it is for; once it has one of its own (or its time is up)
// the next member that waits takes over. So a datagram costs no more thread switches
// than on a socket of the member's own.
class CSharedDatagramPort {
 public:
  // Takes over the socket opener has just bound.
  explicit CSharedDatagramPort(CUDPSocket& opener) { socket_.TakeOver(opener); }
  ~CSharedDatagramPort() { socket_.Close(); }
  CSharedDatagramPort(const CSharedDatagramPort&) = delete;
  CSharedDatagramPort& operator=(const CSharedDatagramPort&) = delete;

  // With mutex_ held by lock: until member has a datagram queued (true) or the deadline
  // has passed (false; none: no limit).
  bool AwaitDatagram(CDatagramPortMember& member, std::unique_lock<std::mutex>& lock,
                     std::optional<Clock::time_point> deadline);

  std::mutex mutex_;
  std::vector<CDatagramPortMember*> members_;  // guarded by mutex_
  CDatagramPortMember* open_ = nullptr;        // guarded by mutex_
  std::condition_variable openFreed_;
  std::mutex sendMutex_;
  // Sends under sendMutex_; one member at a time receives on its handle; the members'
  // threads record what they read in its trace.
  CUDPSocket socket_;

 private:
  // Without the lock, by the one receiving member: the next datagram, none when the
  // deadline passed first or the socket failed.
  std::optional<CDatagramPortMember::Datagram> ReceiveOne(std::optional<Clock::time_point> deadline);
  // With mutex_ held.
  void Deliver(CDatagramPortMember::Datagram datagram);
  void HandOver(const CDatagramPortMember* from);

  bool receiving_ = false;  // guarded by mutex_
  std::vector<std::uint8_t> received_ = std::vector<std::uint8_t>(CUDPSocket::kBufferSize);  // the receiver's
};

bool CSharedDatagramPort::AwaitDatagram(CDatagramPortMember& member, std::unique_lock<std::mutex>& lock,
                                        std::optional<Clock::time_point> deadline) {
  for (;;) {
    if (!member.queue_.empty()) return true;
    if (deadline && Clock::now() >= *deadline) return false;
    if (!receiving_) {
      receiving_ = true;
      lock.unlock();
      std::optional<CDatagramPortMember::Datagram> datagram = ReceiveOne(deadline);
      lock.lock();
      receiving_ = false;
      const bool got = datagram.has_value();
      if (got) Deliver(std::move(*datagram));
      // Leaving the socket to the others: someone may be waiting for theirs.
      if (!got || !member.queue_.empty()) {
        HandOver(&member);
        return !member.queue_.empty();
      }
      continue;
    }
    member.waiting_ = true;
    if (deadline) {
      member.arrived_.wait_until(lock, *deadline);
    } else {
      member.arrived_.wait(lock);
    }
    member.waiting_ = false;
  }
}

void CSharedDatagramPort::HandOver(const CDatagramPortMember* from) {
  for (CDatagramPortMember* member : members_) {
    if (member != from && member->waiting_ && member->queue_.empty()) {
      member->arrived_.notify_one();
      return;
    }
  }
}

std::optional<CDatagramPortMember::Datagram> CSharedDatagramPort::ReceiveOne(
    std::optional<Clock::time_point> deadline) {
  for (;;) {
    int waitMs = -1;
    if (deadline) {
      waitMs = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count()));
    }
    pollfd ready{socket_.Handle(), POLLIN, 0};
    const int polled = ::poll(&ready, 1, waitMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC gives the datagram's real length, so one that did not fit is known.
    const ssize_t received = ::recvfrom(socket_.Handle(), received_.data(), received_.size(), MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return std::nullopt;
    }
    CDatagramPortMember::Datagram datagram;
    datagram.sender = FromInAddr(from.sin_addr);
    datagram.senderPort = ntohs(from.sin_port);
    datagram.tooLong = static_cast<std::size_t>(received) > received_.size();
    if (!datagram.tooLong) datagram.bytes.assign(received_.begin(), received_.begin() + received);
    return datagram;
  }
}

void CSharedDatagramPort::Deliver(CDatagramPortMember::Datagram datagram) {
  CDatagramPortMember* to = nullptr;
  for (CDatagramPortMember* member : members_) {
    if (member->sourcePort_ != 0 && member->sourcePort_ == datagram.senderPort) to = member;
  }
  for (CDatagramPortMember* member : members_) {
    if (to) break;
    if (member->sourcePort_ == 0 && member->peer_ == datagram.sender) to = member;
  }
  if (!to) to = open_;
  for (CDatagramPortMember* member : members_) {
    if (to) break;
    if (member->sourcePort_ != 0) to = member;
  }
  if (!to || to->queue_.size() >= kLargestQueue) return;
  to->queue_.push_back(std::move(datagram));
  ++to->heard_;
  to->arrived_.notify_one();
}

namespace {

struct PortKey {
  int noBind;
  int ifIndex;
  std::uint16_t port;
  bool operator<(const PortKey& other) const {
    return std::tie(noBind, ifIndex, port) < std::tie(other.noBind, other.ifIndex, other.port);
  }
};

// Joining and leaving go through this lock, so a port is closed before anybody can try
// to bind it anew.
struct SRegistry {
  std::mutex mutex;
  std::map<PortKey, std::unique_ptr<CSharedDatagramPort>> ports;
};

SRegistry& Registry() {
  static SRegistry* registry = new SRegistry;  // members may still leave while the program ends
  return *registry;
}

}  // namespace

std::unique_ptr<CDatagramPortMember> JoinPort(CUDPSocket& opener, int noBind, int ifIndex, std::uint16_t port,
                                              const Ipv4Address& peer, std::uint16_t sourcePort) {
  SRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const PortKey key{noBind != 0 ? 1 : 0, ifIndex, port};
  auto it = registry.ports.find(key);
  if (it == registry.ports.end()) {
    if (!opener.Open(noBind, ifIndex, port)) return nullptr;
    it = registry.ports.emplace(key, std::make_unique<CSharedDatagramPort>(opener)).first;
  }
  CSharedDatagramPort& shared = *it->second;
  std::unique_ptr<CDatagramPortMember> member;
  {
    std::lock_guard portLock(shared.mutex_);
    const bool open = sourcePort == 0 && IsOpenPeer(peer);
    const auto sameClaim = [&](const CDatagramPortMember* m) {
      return sourcePort != 0 ? m->sourcePort_ == sourcePort : m->sourcePort_ == 0 && m->peer_ == peer;
    };
    const bool taken = open ? shared.open_ != nullptr
                            : std::any_of(shared.members_.begin(), shared.members_.end(), sameClaim);
    if (!taken) {
      member.reset(new CDatagramPortMember(shared, open ? kNoAddress : peer, sourcePort));
      shared.members_.push_back(member.get());
      if (open) shared.open_ = member.get();
    }
  }
  if (!member && shared.members_.empty()) registry.ports.erase(it);  // made for nothing
  return member;
}

std::unique_ptr<CDatagramPortMember> JoinDatagramPort(CUDPSocket& opener, int noBind, int ifIndex,
                                                      std::uint16_t port, const Ipv4Address& peer) {
  return JoinPort(opener, noBind, ifIndex, port, peer, 0);
}

std::unique_ptr<CDatagramPortMember> JoinDatagramPortForSourcePort(CUDPSocket& opener, int noBind, int ifIndex,
                                                                   std::uint16_t port, std::uint16_t sourcePort) {
  if (sourcePort == 0) return nullptr;
  return JoinPort(opener, noBind, ifIndex, port, kAnyAddress, sourcePort);
}

CDatagramPortMember::~CDatagramPortMember() {
  SRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  bool last = false;
  {
    std::lock_guard portLock(port_.mutex_);
    std::erase(port_.members_, this);
    if (port_.open_ == this) {
      port_.open_ = nullptr;
      port_.openFreed_.notify_all();
    }
    last = port_.members_.empty();
  }
  if (!last) return;
  for (auto it = registry.ports.begin(); it != registry.ports.end(); ++it) {
    if (it->second.get() == &port_) {
      registry.ports.erase(it);
      break;
    }
  }
}

bool CDatagramPortMember::SendTo(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* data,
                                 std::size_t length) {
  std::lock_guard lock(port_.sendMutex_);
  return port_.socket_.SendTo(&address, port, data, length);
}

bool CDatagramPortMember::SendSubnetBroadcast(std::uint16_t port, const std::uint8_t* data, std::size_t length) {
  std::lock_guard lock(port_.sendMutex_);
  return port_.socket_.SendSubnetBroadcast(port, data, length);
}

int CDatagramPortMember::Read(std::uint8_t* buffer, std::size_t n) {
  if (!buffer) n = 0;
  if (bufferedAt_ >= buffer_.size()) {
    Datagram datagram;
    {
      std::unique_lock lock(port_.mutex_);
      std::optional<Clock::time_point> deadline;
      if (receiveTimeout_ > 0) deadline = Clock::now() + std::chrono::milliseconds(receiveTimeout_);
      if (!port_.AwaitDatagram(*this, lock, deadline)) {
        lock.unlock();
        port_.socket_.TraceReceiveTimeout(receiveTimeout_);
        return 0;
      }
      datagram = std::move(queue_.front());
      queue_.pop_front();
    }
    senderAddress_ = datagram.sender;
    senderPort_ = datagram.senderPort;
    port_.socket_.TraceReceived(senderAddress_, senderPort_, datagram.bytes.data(), datagram.bytes.size());
    buffer_ = std::move(datagram.bytes);
    bufferedAt_ = 0;
    if (datagram.tooLong) return 0;
  }
  const std::size_t delivered = std::min(n, buffer_.size() - bufferedAt_);
  if (delivered > 0) std::memcpy(buffer, buffer_.data() + bufferedAt_, delivered);
  bufferedAt_ += delivered;
  return static_cast<int>(delivered);
}

int CDatagramPortMember::Purge() {
  buffer_.clear();
  bufferedAt_ = 0;
  return 1;
}

int CDatagramPortMember::SetReceiveTimeout(int ms) {
  const int previous = receiveTimeout_;
  receiveTimeout_ = ms;
  return previous;
}

bool CDatagramPortMember::WaitForDatagram(int waitMs) {
  if (bufferedAt_ < buffer_.size()) return true;
  std::unique_lock lock(port_.mutex_);
  return port_.AwaitDatagram(*this, lock, Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0)));
}

bool CDatagramPortMember::OpenToAnySender(int waitMs) {
  std::unique_lock lock(port_.mutex_);
  if (port_.open_ == this) return true;
  if (!port_.openFreed_.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)),
                                 [this] { return port_.open_ == nullptr; })) {
    return false;
  }
  port_.open_ = this;
  return true;
}

bool CDatagramPortMember::IsOpenToAnySender() const {
  std::lock_guard lock(port_.mutex_);
  return port_.open_ == this;
}

std::size_t CDatagramPortMember::Heard() const {
  std::lock_guard lock(port_.mutex_);
  return heard_;
}

}  // namespace tavix
