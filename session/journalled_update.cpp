// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/journalled_update.h"

#include <mutex>

#include "cable/device.h"
#include "cable/identify_cable.h"
#include "core/tavix_app.h"
#include "transport/port_name.h"

namespace tavix {
namespace {

std::mutex gFolderLock;
std::string gFolder;

std::string PathBehind(const CPortInfo& port) {
  if (port.portKind != kPortCom) return {};
  if (auto table = TheApp().SerialPorts()) return table->DevicePath(port.comIndex);
  return {};
}

// The entry of a port whose update stopped with its device in a loader.
std::optional<UpdateJournalEntry> InterruptedEntryOf(const CPortInfo& port) {
  const CUpdateJournal journal(UpdateJournalFolder());
  std::string error;
  std::optional<UpdateJournalEntry> entry = journal.Find(ShortPortName(port), &error);
  if (!entry || !entry->Interrupted()) return std::nullopt;
  // The COM number now names another device: the entry is not about this one.
  if (!entry->path.empty() && entry->path != PathBehind(port)) return std::nullopt;
  return entry;
}

LoaderState LoaderAt(const UpdateJournalEntry& entry) {
  switch (entry.phase) {
    case UpdatePhase::kStubStarted: return LoaderState::kLoaderStub;
    case UpdatePhase::kRamLoaderRunning: return LoaderState::kRamLoader;
    case UpdatePhase::kBurning: return entry.kind == kKindFinch ? LoaderState::kBlockLoader : LoaderState::kRamLoader;
    default: return entry.kind == kKindFinch ? LoaderState::kBlockLoader : LoaderState::kBootLoader;
  }
}

std::optional<SLeftInLoader> LeftInLoaderOn(const CPortInfo& port) {
  const std::optional<UpdateJournalEntry> entry = InterruptedEntryOf(port);
  if (!entry) return std::nullopt;
  SLeftInLoader left;
  left.kind = entry->kind;
  left.loader = LoaderAt(*entry);
  left.phase = UpdatePhaseName(entry->phase);
  left.since = entry->changed;
  return left;
}

}  // namespace

void SetUpdateJournalFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  gFolder = folder;
}

std::string UpdateJournalFolder() {
  std::lock_guard<std::mutex> lock(gFolderLock);
  return gFolder;
}

std::optional<UpdateJournalEntry> JournalEntryOf(const CDevice& device) {
  const CUpdateJournal journal(UpdateJournalFolder());
  std::string error;
  return journal.Find(ShortPortName(device.Record().port), &error);
}

std::optional<SUpdateStart> StartOfUpdate(const CDevice& device) {
  if (device.Record().loader == LoaderState::kNone) return SUpdateStart{};
  const std::optional<UpdateJournalEntry> entry = InterruptedEntryOf(device.Record().port);
  if (!entry || entry->phase == UpdatePhase::kRestartSent) return std::nullopt;
  SUpdateStart start;
  start.from = SUpdateStart::From::kPhase;
  start.phase = entry->phase;
  start.section = entry->section;
  return start;
}

CJournalledPhases::CJournalledPhases(const CDevice& device, int mode, const std::string& from, const std::string& to)
    : journal_(UpdateJournalFolder()) {
  const CPortInfo& port = device.Record().port;
  entry_.port = ShortPortName(port);
  entry_.path = PathBehind(port);
  entry_.serial = device.GetSerialText();
  entry_.kind = device.GetKind();
  entry_.mode = mode;
  entry_.from = from;
  entry_.to = to;
}

void CJournalledPhases::Reached(UpdatePhase phase, int detail) {
  if (phase == UpdatePhase::kRamLoaderRunning) entry_.ramLoaderBaud = detail;
  entry_.outcome.clear();
  std::string error;
  bool written = false;
  if (phase == UpdatePhase::kBurning) {
    entry_.phase = phase;
    entry_.section = detail;
    written = journal_.Record(entry_, &error);
  } else {
    written = journal_.Reach(entry_, phase, &error);
  }
  recorded_ = true;
  if (!written && problem_.empty()) problem_ = error;
}

void CJournalledPhases::Ended(const UpdateOutcome& outcome, const SUpdateStart& start) {
  std::string error;
  bool written = false;
  if (!outcome.Succeeded() && start.from == SUpdateStart::From::kPhase) {
    entry_.outcome = "failed";
    written = journal_.Reach(entry_, UpdatePhase::kRestartSent, &error);
  } else if (!recorded_) {
    // Refused before anything went out: the device is where it was.
    return;
  } else if (outcome.Succeeded()) {
    written = journal_.End(entry_, "ok", &error);
  } else {
    entry_.outcome = "failed";
    written = journal_.Record(entry_, &error);
  }
  if (!written && problem_.empty()) problem_ = error;
}

SUpdateStart PowerCycleStart() {
  SUpdateStart start;
  start.from = SUpdateStart::From::kPowerCycle;
  start.greetingWaitMs = kPowerCycleWaitSeconds * 1000;
  return start;
}

void InstallJournalLookUp() { RegisterLeftInLoaderLookup(&LeftInLoaderOn); }

}  // namespace tavix
