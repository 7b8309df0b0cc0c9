/*
 * Supplies the inert defaults of a channel and turns a port kind into a concrete, closed channel.
 * Channel classes put a maker into the registry under their kind; CreateChannel looks it up, calls
 * it with the environment, stores the descriptor and wraps the result when a trace is installed.
 * The registry and the default environment each have their own mutex, and the two are never held
 * together.
 */
#include "transport/channel.h"

#include "transport/exchange_trace.h"
#include "transport/traced_channel.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace tavix {

CChannel::CChannel(std::int32_t portKind) { portInfo_.portKind = portKind; }
CChannel::~CChannel() = default;

int CChannel::SetTimeouts(int) { return 0; }
bool CChannel::IsOpen() const { return false; }
int CChannel::Enumerate(CChannelList& list) {
  list.RemoveAll();
  return 1;
}
int CChannel::Purge() { return 0; }
int CChannel::ReadByte(std::uint8_t*) { return 0; }
bool CChannel::WriteByte(int b) {
  // Only the low eight bits survive: 0x1FF and -1 both send 0xFF.
  std::uint8_t low = static_cast<std::uint8_t>(b & 0xFF);
  return Write(&low, 1);
}
bool CChannel::Write(const std::uint8_t*, std::size_t) { return false; }
int CChannel::Close() { return 0; }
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

// Built on first use, because channel classes register from static initialisers in other files,
// which may run before a plain global here would exist.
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
  // A second registration for the same kind replaces the first.
  r.makers[portKind] = maker;
  return true;
}

std::unique_ptr<CChannel> CreateChannel(const CPortInfo& descriptor) {
  return CreateChannel(descriptor, DefaultPortEnvironment());
}

std::unique_ptr<CChannel> CreateChannel(const CPortInfo& descriptor, const PortEnvironment& environment) {
  // The maker is copied out and called after the lock is released, so a maker may itself use the
  // registry without deadlocking on this non-recursive mutex.
  ChannelMaker maker = nullptr;
  {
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

}  // namespace tavix
