#include "sim/sim_cable.h"

#include <cctype>

#include "sim/boot_loader_mode.h"
#include "sim/cable_profile.h"
#include "sim/firmware_mode.h"

namespace tavix::sim {
namespace {

// How often the cable looks at the time while no byte arrives (loader time-outs).
constexpr std::chrono::milliseconds kIdleTick{100};
constexpr std::size_t kMaxGreetingLength = 64;
constexpr unsigned kMaxBaud = 4000000;

bool VersionDigitsValid(unsigned version) {
  return version <= 0xFFF && (version >> 8) <= 9 && ((version >> 4) & 0xF) <= 9 && (version & 0xF) <= 9;
}

}  // namespace

bool ValidateCableConfig(const CableConfig& config, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  if (!ProfileOfKind(config.kind)) {
    return fail("kind " + std::to_string(config.kind) + " is not a cable kind (1, 2, 3, 4, 7 or 8)");
  }
  if (!VersionDigitsValid(config.version)) return fail("the version must be three decimal digits, like 1.05");
  if (!std::isalpha(static_cast<unsigned char>(config.extendedMark))) return fail("the version mark must be a letter");
  if (config.greeting && (config.greeting->empty() || config.greeting->size() > kMaxGreetingLength)) {
    return fail("the greeting must have 1 to 64 characters");
  }
  if (config.baud > kMaxBaud) return fail("the baud rate is too high");
  return true;
}

BootIdentity DefaultBootIdentity(int kind) {
  const char digit = static_cast<char>('0' + (kind >= 0 && kind <= 9 ? kind : 0));
  const std::string text = std::string("SIMBOOT") + digit + "BL" + digit + "1";
  BootIdentity identity{};
  for (std::size_t i = 0; i < text.size() && i < identity.size(); ++i) {
    identity[i] = static_cast<std::uint8_t>(text[i]);
  }
  return identity;
}

CSimCable::CSimCable(CableConfig config) : config_(std::move(config)) {
  const CableProfile profile = ProfileOfKind(config_.kind).value_or(CableProfile{});
  identity_.kind = config_.kind;
  identity_.version = config_.version;
  identity_.extendedVersion = config_.extendedVersion.value_or(profile.extendedVersion);
  identity_.extendedMark = config_.extendedMark;
  identity_.greeting = config_.greeting.value_or(profile.greeting);

  DeviceFacts facts;
  facts.hardwareType = config_.hardwareType.value_or(profile.hardwareType);
  facts.version = config_.version;
  facts.buildStamp = config_.buildStamp;
  facts.adapterName = config_.adapterName;
  state_.memory.SetConfigCopy(1, BuildConfigCopy(facts, 1));
  state_.memory.SetConfigCopy(2, BuildConfigCopy(facts, 2));
  state_.memory.SetBootIdentity(config_.bootIdentity.value_or(DefaultBootIdentity(config_.kind)));
  state_.modem = CModemModel(config_.modem.value_or(profile.modem));
  faults_.Apply(config_.faults);
  line_.SetBaud(config_.baud);
}

CSimCable::~CSimCable() { Stop(); }

bool CSimCable::Start(std::string* error) {
  if (IsRunning()) return true;
  if (!ValidateCableConfig(config_, error)) return false;
  if (!endpoint_.Open(error)) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void CSimCable::Stop() {
  if (!thread_.joinable()) return;
  endpoint_.RequestStop();
  thread_.join();
  endpoint_.Close();
}

std::unique_ptr<CDeviceMode> CSimCable::MakeMode(DeviceModeId mode) {
  switch (mode) {
    case DeviceModeId::BootLoader: return std::make_unique<CBootLoaderMode>();
    case DeviceModeId::BootLoaderHeld: return std::make_unique<CBootLoaderHeldMode>();
    case DeviceModeId::Firmware: break;
  }
  return std::make_unique<CFirmwareMode>();
}

void CSimCable::Run() {
  CDeviceCore core(identity_, line_, faults_, stateMutex_, state_);
  core.SetTrace(trace_);
  std::unique_ptr<CDeviceMode> mode = MakeMode(DeviceModeId::Firmware);
  core.WithState([](DeviceState& state) { state.mode = DeviceModeId::Firmware; });
  while (!line_.StopRequested()) {
    std::uint8_t byte = 0;
    CSimLine::Result result = line_.ReadByte(&byte, kIdleTick);
    if (result == CSimLine::Result::Stopped) break;
    if (result == CSimLine::Result::Timeout) {
      mode->OnIdle(core);
    } else if (!faults_.Silent()) {
      mode->OnByte(byte, core);
    }
    DeviceModeId next;
    while (core.TakeModeRequest(&next)) {
      mode = MakeMode(next);
      {
        std::lock_guard lock(stateMutex_);
        state_.mode = next;
      }
      modeChanged_.notify_all();
      core.Trace(std::string("now running: ") + ModeName(next));
      mode->OnEnter(core);
    }
  }
}

DeviceModeId CSimCable::Mode() const {
  std::lock_guard lock(stateMutex_);
  return state_.mode;
}

bool CSimCable::WaitForMode(DeviceModeId mode, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(stateMutex_);
  return modeChanged_.wait_for(lock, timeout, [&] { return state_.mode == mode; });
}

CableStats CSimCable::Stats() const {
  std::lock_guard lock(stateMutex_);
  return state_.stats;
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

}  // namespace tavix::sim
