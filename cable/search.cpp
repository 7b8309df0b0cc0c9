// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/search.h"

namespace tavix {
namespace {

void AppendCandidatesOf(std::int32_t portKind, CChannelList& candidates) {
  CPortInfo kindOnly;
  kindOnly.portKind = portKind;
  // A transport whose channel class is not built in has no candidates.
  std::unique_ptr<CChannel> enumerator = CreateChannel(kindOnly);
  if (!enumerator) return;
  CChannelList scratch;
  enumerator->Enumerate(scratch);
  for (const auto& channel : scratch) candidates.Add(channel);
}

}  // namespace

CChannelList BuildCandidateList(const SearchTransports& transports, const std::function<void()>& afterLan) {
  CChannelList candidates;
  if (transports.serial) AppendCandidatesOf(kPortCom, candidates);
  if (transports.usb) AppendCandidatesOf(kPortUsb, candidates);
  if (transports.lan) {
    AppendCandidatesOf(kPortLan, candidates);
    if (afterLan) afterLan();
  }
  return candidates;
}

CSearchRun::~CSearchRun() { Wait(); }

void CSearchRun::Start(const CChannelList& candidates, IDeviceList& list, Hooks hooks) {
  std::lock_guard lock(mutex_);
  for (const auto& candidate : candidates) {
    CPortInfo port = candidate->GetPortInfo();
    ++running_;
    threads_.emplace_back([this, port, &list, hooks] {
      if (hooks.step) hooks.step();
      IdentifyPort(port, kKindUnknown, list);
      if (hooks.step) hooks.step();
      const bool last = --running_ == 0;
      if (hooks.probeFinished) hooks.probeFinished();
      if (last && hooks.allFinished) hooks.allFinished();
    });
  }
}

// Must not be called from a hook, since hooks run on probe threads and a thread cannot join
// itself.
void CSearchRun::Wait() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) {
    if (t.joinable()) t.join();
  }
}

// The count falls before the last hooks run, so false here does not replace Wait.
bool CSearchRun::Running() const { return running_.load() > 0; }

}  // namespace tavix
