// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_cable.h"

#include <sys/prctl.h>

#include <cctype>

#include "sim/boot_loader_mode.h"
#include "sim/cable_profile.h"
#include "sim/firmware_mode.h"
#include "sim/firmware_version.h"
#include "sim/flash_loader_mode.h"
#include "sim/kind1_loader_mode.h"
#include "sim/loader_stub_mode.h"
#include "sim/parameter_areas.h"
#include "sim/power_modes.h"
#include "sim/ppi_boot_mode.h"
#include "sim/wren_mode.h"

namespace tavix::sim {
namespace {

// How often the cable looks at the time while no byte arrives (loader time-outs).
constexpr std::chrono::milliseconds kIdleTick{100};
constexpr std::size_t kMaxGreetingLength = 64;
constexpr unsigned kMaxBaud = 4000000;
constexpr std::chrono::milliseconds kMaxSectionBurnTime{600000};
// A greeting that starts with a digit is four characters long.
constexpr char kDefaultFlashLoaderGreeting[] = "1.00";

// The version holds one decimal digit in each four bits: 0x105 is 1.05. 0x1A5 is refused because
// its middle digit is 10, and anything above 0xFFF because it has a fourth digit.
bool VersionDigitsValid(unsigned version) {
  return version <= 0xFFF && (version >> 8) <= 9 && ((version >> 4) & 0xF) <= 9 && (version & 0xF) <= 9;
}

bool IsLanKind(int kind) { return kind == 5 || kind == 6; }

}  // namespace

CableConfig CableOf(int kind, unsigned version) {
  CableConfig config;
  config.kind = kind;
  config.version = version;
  return config;
}

// Stops at the first fault it finds. The constructor does not call this, so a cable can be built
// from a bad configuration and is refused only in Start.
bool ValidateCableConfig(const CableConfig& config, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  // Kinds 5 and 6 pass only with lanProcessor set, even when they have a profile.
  if (!ProfileOfKind(config.kind) || (IsLanKind(config.kind) && !config.lanProcessor)) {
    return fail("kind " + std::to_string(config.kind) + " is not a cable kind (1, 2, 3, 4, 7 or 8)");
  }
  if (!VersionDigitsValid(config.version)) return fail("the version must be three decimal digits, like 1.05");
  // isalpha is undefined for negative values, which a plain char can have, hence the cast.
  if (!std::isalpha(static_cast<unsigned char>(config.extendedMark))) return fail("the version mark must be a letter");
  // Both greetings are optional. One that is not set passes and gets its default in the
  // constructor; one that is set but empty is refused.
  for (const auto* greeting : {&config.greeting, &config.flashLoaderGreeting}) {
    if (*greeting && ((*greeting)->empty() || (*greeting)->size() > kMaxGreetingLength)) {
      return fail("a greeting must have 1 to 64 characters");
    }
  }
  if (config.sectionBurnTime.count() < 0 || config.sectionBurnTime > kMaxSectionBurnTime) {
    return fail("the section burn time must be 0 to 600000 ms");
  }
  // A rate of 0 passes here, unlike the flash loader's rate below.
  if (config.baud > kMaxBaud) return fail("the baud rate is too high");
  if (config.startMode == DeviceModeId::Wren && config.kind != 7) return fail("only a kind-7 cable has a Wren mode");
  // The loader and power modes are no starting points; a running cable gets there through Switch.
  if (config.startMode != DeviceModeId::Firmware && config.startMode != DeviceModeId::Wren &&
      config.startMode != DeviceModeId::PpiBoot) {
    return fail("a cable starts in its firmware, its Wren mode or its PPI mode");
  }
  if (config.flashLoaderBaud == 0 || config.flashLoaderBaud > kMaxBaud) {
    return fail("the flash loader's baud rate must be 1 to 4000000");
  }
  return true;
}

// Kind 7 gives "SIMBOOT7BL71". A kind outside 0 to 9 uses the digit 0, text too long for the
// identity is cut, and bytes it does not fill stay zero.
BootIdentity DefaultBootIdentity(int kind) {
  const char digit = static_cast<char>('0' + (kind >= 0 && kind <= 9 ? kind : 0));
  const std::string text = std::string("SIMBOOT") + digit + "BL" + digit + "1";
  BootIdentity identity{};
  for (std::size_t i = 0; i < text.size() && i < identity.size(); ++i) {
    identity[i] = static_cast<std::uint8_t>(text[i]);
  }
  return identity;
}

// Fills the whole device state before the cable's thread exists, so no lock is needed. A value set
// in the configuration goes before the one from the kind's profile. An unknown kind gets an empty
// profile here, and Start refuses it later.
CSimCable::CSimCable(CableConfig config) : config_(std::move(config)) {
  const CableProfile profile = ProfileOfKind(config_.kind).value_or(CableProfile{});
  identity_.kind = config_.kind;
  identity_.version = config_.version;
  identity_.extendedVersion = config_.extendedVersion.value_or(profile.extendedVersion);
  identity_.extendedMark = config_.extendedMark;
  identity_.greeting = config_.greeting.value_or(profile.greeting);
  identity_.flashLoaderGreeting = config_.flashLoaderGreeting.value_or(kDefaultFlashLoaderGreeting);
  identity_.sectionBurnTime = config_.sectionBurnTime;
  identity_.ppiAnswer = config_.ppiAnswer;
  identity_.onUsb = config_.onUsb;

  ConfigIdentity facts;
  facts.hardwareType = config_.hardwareType.value_or(profile.hardwareType);
  facts.version = config_.version;
  facts.buildStamp = config_.buildStamp;
  facts.adapterName = config_.adapterName;
  // Both copies are built from the same facts, so a new cable starts with two that belong
  // together.
  state_.memory.SetConfigCopy(1, BuildConfigCopy(facts, 1));
  state_.memory.SetConfigCopy(2, BuildConfigCopy(facts, 2));
  state_.memory.SetBootIdentity(config_.bootIdentity.value_or(DefaultBootIdentity(config_.kind)));
  state_.modem = CModemModel(config_.modem.value_or(profile.modem));
  // Must follow the line above, which replaces the whole modem model and would drop a state set
  // earlier.
  if (config_.modemState) state_.modem.State() = *config_.modemState;
  state_.firmwareVersion = config_.version;
  // The defaults replace the whole record, so they come first and the configured parts are laid
  // over them.
  state_.service = DefaultServiceRecords(config_.kind);
  if (config_.errorReport) state_.service.errorReport = *config_.errorReport;
  if (config_.busSettings) state_.service.bus = *config_.busSettings;
  state_.service.knowsBusSettings = config_.knowsBusSettings;
  if (config_.functionParameters) state_.service.functions = *config_.functionParameters;
  state_.areas.status = config_.areaStatus;
  for (std::uint8_t code : config_.silentAreas) state_.areas.unanswered[code] = true;
  state_.replyRepeats = config_.replyRepeats;
  faults_.Apply(config_.faults);
  // The line keeps a pointer to this cable's own fault plan, so faults applied later, as in
  // Switch, reach it without another call.
  line_.SetFaults(&faults_);
  line_.SetBaud(config_.baud);
  line_.SetFlashLoaderBaud(config_.flashLoaderBaud);
}

// A std::thread destroyed while still joinable ends the program, so the thread is always joined
// first.
CSimCable::~CSimCable() { Stop(); }

// The pseudo-terminal is open before the thread starts, so the thread never sees a closed endpoint
// and the caller can use the path as soon as this returns true. A failure leaves no thread behind.
bool CSimCable::Start(std::string* error) {
  if (IsRunning()) return true;
  if (!ValidateCableConfig(config_, error)) return false;
  if (!endpoint_.Open(error)) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The order matters: the request wakes a waiting read, join waits until the loop has ended, and
// only then are the descriptors closed. Closing first would take them from under the running
// thread. A second call finds nothing to join and returns.
void CSimCable::Stop() {
  if (!thread_.joinable()) return;
  endpoint_.RequestStop();
  thread_.join();
  endpoint_.Close();
}

// Each call makes a new object, so a mode's counters and timers start afresh every time it is
// entered.
std::unique_ptr<CDeviceMode> CSimCable::MakeMode(DeviceModeId mode) const {
  switch (mode) {
    case DeviceModeId::BootLoader: return std::make_unique<CBootLoaderMode>();
    case DeviceModeId::BootLoaderHeld:
      // Kind 1 has a loader mode of its own for the held state.
      if (identity_.kind == 1) return std::make_unique<CKind1LoaderMode>();
      return std::make_unique<CBootLoaderHeldMode>();
    case DeviceModeId::LoaderStub: return std::make_unique<CLoaderStubMode>();
    case DeviceModeId::FlashLoader: return std::make_unique<CFlashLoaderMode>();
    case DeviceModeId::PoweredOff: return std::make_unique<CPoweredOffMode>();
    case DeviceModeId::Unresponsive: return std::make_unique<CUnresponsiveMode>();
    case DeviceModeId::Wren: return std::make_unique<CWrenMode>();
    case DeviceModeId::PpiBoot: return std::make_unique<CPpiBootMode>();
    case DeviceModeId::Firmware: break;
  }
  return std::make_unique<CFirmwareMode>();
}

// Runs on the cable's thread. The new mode's line speed, state and armed faults are all in place
// before its OnEnter runs.
void CSimCable::Switch(DeviceModeId next, CDeviceCore& core, std::unique_ptr<CDeviceMode>& mode) {
  // This destroys the old mode, so it must not happen inside one of that mode's own methods. Modes
  // therefore only ask through RequestMode, and Run switches after they have returned.
  mode = MakeMode(next);
  // The RAM loader runs the line at its own speed; every other program at the port's.
  line_.SetFlashLoaderSpeed(next == DeviceModeId::FlashLoader);
  std::optional<FaultPlan> armed;
  {
    std::lock_guard lock(stateMutex_);
    state_.mode = next;
    // An armed plan is used once: it is moved out under the lock, and the next entry into the same
    // mode finds none.
    if (armedFaults_ && armedFaults_->first == next) {
      armed = std::move(armedFaults_->second);
      armedFaults_.reset();
    }
    // A firmware that starts after a burn is the one in flash now.
    if (next == DeviceModeId::Firmware && state_.burn.TakeChanged()) {
      // If no version can be read from the flash, the one known so far stays.
      state_.firmwareVersion = VersionInFlash(state_.memory, identity_.kind).value_or(state_.firmwareVersion);
    }
  }
  // Applied after the lock is released, so the fault plan is never changed while stateMutex_ is
  // held.
  if (armed) faults_.Apply(*armed);
  modeChanged_.notify_all();
  core.Trace(std::string("now running: ") + ModeName(next));
  mode->OnEnter(core);
}

void CSimCable::Run() {
  // The line is paced by sleeping until each character has crossed it. With the
  // default timer slack every such sleep ends up to 50 us late, so a paced answer
  // came about 0.1 ms after its time and the line was slower than its rate; the
  // cable's thread sleeps exactly instead.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  CDeviceCore core(identity_, line_, faults_, stateMutex_, state_);
  core.SetTrace(trace_);
  std::unique_ptr<CDeviceMode> mode = MakeMode(DeviceModeId::Firmware);
  // The firmware start does not go through Switch, so it calls no OnEnter and sets off no faults
  // armed for the firmware. Any other start mode goes through Switch in the next line.
  core.WithState([](DeviceState& state) { state.mode = DeviceModeId::Firmware; });
  if (config_.startMode != DeviceModeId::Firmware) Switch(config_.startMode, core, mode);
  while (!line_.StopRequested()) {
    std::uint8_t byte = 0;
    CSimLine::Result result = line_.ReadByte(&byte, kIdleTick);
    if (result == CSimLine::Result::Stopped) break;
    if (result == CSimLine::Result::Timeout) {
      // Only a tick without a byte gets here, so a time limit kept in a mode's OnIdle is noticed
      // up to about 100 ms late, and later still while bytes keep coming.
      mode->OnIdle(core);
    } else if (!faults_.Silent()) {
      // While the cable is silent its bytes are still read from the line but dropped here; OnIdle
      // goes on running.
      mode->OnByte(byte, core);
    }
    // exchange reads and clears the flag in one step, so a request set by another thread is
    // neither lost nor carried out twice.
    if (powerCycle_.exchange(false)) core.RequestMode(DeviceModeId::PoweredOff);
    // Requests are taken in a loop because the OnEnter of a new mode may ask for yet another one;
    // that switch too is done before the next byte is read.
    DeviceModeId next;
    while (core.TakeModeRequest(&next)) Switch(next, core, mode);
  }
}

// Replaces a plan armed before, whatever its mode. It waits for the next switch into the mode;
// being in that mode already does not set it off.
void CSimCable::ArmFaultsOn(DeviceModeId mode, FaultPlan plan) {
  std::lock_guard lock(stateMutex_);
  armedFaults_.emplace(mode, std::move(plan));
}

DeviceModeId CSimCable::Mode() const {
  std::lock_guard lock(stateMutex_);
  return state_.mode;
}

// Returns at once if the cable is already in the mode, and false when the time runs out. Only the
// mode at the moment of looking counts, so one the cable passes through quickly can be missed.
bool CSimCable::WaitForMode(DeviceModeId mode, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(stateMutex_);
  return modeChanged_.wait_for(lock, timeout, [&] { return state_.mode == mode; });
}

CableStats CSimCable::Stats() const {
  std::lock_guard lock(stateMutex_);
  return state_.stats;
}

unsigned CSimCable::FirmwareVersion() const {
  std::lock_guard lock(stateMutex_);
  return state_.firmwareVersion;
}

// Returns a copy made under the lock, so the caller can go through it while the cable keeps
// writing its flash.
std::vector<std::uint8_t> CSimCable::Flash() const {
  std::lock_guard lock(stateMutex_);
  return state_.memory.Flash();
}

BurnLog CSimCable::Burn() const {
  std::lock_guard lock(stateMutex_);
  return state_.burn.Log();
}

void CSimCable::ClearBurnLog() {
  std::lock_guard lock(stateMutex_);
  state_.burn.ClearLog();
}

bool CSimCable::FirmwareWhole() const {
  std::lock_guard lock(stateMutex_);
  return state_.burn.FirmwareWhole();
}

MemoryBlock CSimCable::ReadMemory(std::uint32_t address) const {
  std::lock_guard lock(stateMutex_);
  return state_.memory.ReadBlock(address);
}

ConfigCopy CSimCable::GetConfigCopy(int copyNumber) const {
  std::lock_guard lock(stateMutex_);
  return state_.memory.GetConfigCopy(copyNumber);
}

void CSimCable::SetConfigCopy(int copyNumber, const ConfigCopy& copy) {
  std::lock_guard lock(stateMutex_);
  state_.memory.SetConfigCopy(copyNumber, copy);
}

BootIdentity CSimCable::GetBootIdentity() const {
  std::lock_guard lock(stateMutex_);
  return state_.memory.GetBootIdentity();
}

void CSimCable::SetModemState(const ModemState& modemState) {
  std::lock_guard lock(stateMutex_);
  state_.modem.State() = modemState;
}

ServiceRecords CSimCable::Service() const {
  std::lock_guard lock(stateMutex_);
  return state_.service;
}

// Replaces the whole record, the write counters included. Between a Service and a SetService the
// lock is free, so a write the cable takes in between is overwritten.
void CSimCable::SetService(const ServiceRecords& service) {
  std::lock_guard lock(stateMutex_);
  state_.service = service;
}

AreaRecords CSimCable::Areas() const {
  std::lock_guard lock(stateMutex_);
  return state_.areas;
}

// Replaces all area records at once, with the same gap after Areas as between Service and
// SetService.
void CSimCable::SetAreas(const AreaRecords& areas) {
  std::lock_guard lock(stateMutex_);
  state_.areas = areas;
}

std::vector<std::uint8_t> CSimCable::AreaPayload(std::uint8_t queryCode) const {
  std::lock_guard lock(stateMutex_);
  // The sim:: is needed: inside the class the bare name finds this method and hides the free
  // function.
  return sim::AreaPayload(queryCode, state_);
}

}  // namespace tavix::sim
