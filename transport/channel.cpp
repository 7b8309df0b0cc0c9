// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/channel.h"

#include "transport/exchange_trace.h"
#include "transport/port_name.h"
#include "transport/serial_line.h"
#include "transport/traced_channel.h"
#include "transport/traced_serial_line.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace tavix {

// Supplies the fallback behaviour of a channel without a transport, and the factories that turn a
// port descriptor into a channel or serial line. ReadByte and WriteByte are built on the virtual
// Read and Write, so a transport class overrides those two and gets the byte calls with them. The
// factories draw on two process-wide objects, the default environment and the map from port kind
// to maker, each behind its own mutex. A maker must be registered before its kind is requested,
// and an installed exchange trace wraps the finished object last.
CChannel::CChannel(std::int32_t portKind) { portInfo_.portKind = portKind; }
CChannel::~CChannel() = default;

int CChannel::SetTimeouts(int ms) {
  readTimeoutMs_ = std::max(ms, 0);
  return 0;  // the base class has no transport to wait on
}
bool CChannel::IsOpen() const { return false; }
int CChannel::Enumerate(CChannelList& list) {
  list.RemoveAll();
  return 1;
}
int CChannel::Purge() { return 0; }
ReadResult CChannel::Read(ReadDeadline) { return {}; }
int CChannel::ReadByte(std::uint8_t* byte) {
  if (byte == nullptr) return 0;
  // The time-out becomes one absolute deadline here, so a Read that waits in several rounds cannot
  // stretch it; with a time-out of 0 the deadline is already now.
  const ReadResult r = Read(std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs_));
  switch (r.status) {
    case ReadStatus::kByte: *byte = r.byte; return 1;
    case ReadStatus::kTimedOut: return 0;
    case ReadStatus::kGone: return kReadGone;
  }
  return 0;
}
bool CChannel::WriteByte(int b) {
  // Only the low eight bits go out: 0x141 is sent as 0x41, and -1 as 0xFF.
  std::uint8_t low = static_cast<std::uint8_t>(b & 0xFF);
  return Write(&low, 1);
}
bool CChannel::Write(const std::uint8_t*, std::size_t) { return false; }
int CChannel::Close() { return 0; }
void CChannel::HoldAcrossReopen(bool) {}
bool CChannel::Open() { return false; }
int CChannel::FillLoaderParams(LoaderParams block) {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  return 0;
}

namespace {

struct DefaultEnvironment {
  std::mutex mutex;
  PortEnvironment environment;
};

DefaultEnvironment& TheDefaultEnvironment() {
  static DefaultEnvironment instance;
  return instance;
}

struct Registry {
  std::mutex mutex;
  std::map<std::int32_t, ChannelMaker> makers;
};

// Built on first call, so a registration made during static initialization of another source file
// still finds a constructed map.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void SetDefaultPortEnvironment(PortEnvironment environment) {
  DefaultEnvironment& d = TheDefaultEnvironment();
  std::lock_guard lock(d.mutex);
  d.environment = std::move(environment);
}

PortEnvironment DefaultPortEnvironment() {
  DefaultEnvironment& d = TheDefaultEnvironment();
  std::lock_guard lock(d.mutex);
  return d.environment;
}

bool RegisterChannelClass(std::int32_t portKind, ChannelMaker maker) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // A second registration for the same kind replaces the first; channels already made are
  // unaffected.
  r.makers[portKind] = maker;
  return true;
}

std::unique_ptr<CChannel> CreateChannel(const CPortInfo& descriptor) {
  return CreateChannel(descriptor, DefaultPortEnvironment());
}

std::unique_ptr<CChannel> CreateChannel(const CPortInfo& descriptor, const PortEnvironment& environment) {
  ChannelMaker maker = nullptr;
  {
    // The lock covers only the lookup. The maker runs after it is released, so a maker that itself
    // registers or creates channels does not deadlock on this mutex.
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.makers.find(descriptor.portKind);
    if (it != r.makers.end()) maker = it->second;
  }
  if (!maker) return nullptr;
  std::unique_ptr<CChannel> channel = maker(environment);
  if (!channel) return nullptr;
  channel->SetPortInfo(descriptor);
  // Every exchange with a device goes through a channel made here: wrapping it is all
  // a trace needs, and without one nothing is wrapped.
  if (std::shared_ptr<CExchangeTrace> trace = InstalledExchangeTrace()) {
    channel = std::make_unique<CTracedChannel>(std::move(channel), std::move(trace), environment);
  }
  return channel;
}

std::unique_ptr<ISerialLine> CreateSerialLine(const CPortInfo& descriptor) {
  return CreateSerialLine(descriptor, DefaultPortEnvironment());
}

std::unique_ptr<ISerialLine> CreateSerialLine(const CPortInfo& descriptor, const PortEnvironment& environment) {
  if (descriptor.portKind != kPortCom) return nullptr;
  // The Portix product's port is never touched, so the product keeps it.
  const int guarded = environment.GuardedComIndex();
  // Index 0 is a real port, so only a negative guarded index means that nothing is guarded.
  if (guarded >= 0 && descriptor.comIndex == guarded) return nullptr;
  const std::string path = environment.DevicePath(descriptor.comIndex);
  if (path.empty()) return nullptr;
  std::unique_ptr<ISerialLine> line = MakeTtyLine(path);
  if (std::shared_ptr<CExchangeTrace> trace = InstalledExchangeTrace()) {
    line = std::make_unique<CTracedSerialLine>(std::move(line), std::move(trace), ShortPortName(descriptor), path);
  }
  return line;
}

}  // namespace tavix
