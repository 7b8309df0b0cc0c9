// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One simulated cable on a pseudo-terminal, usable in-process:
//
//   tavix::sim::CableConfig config;
//   config.kind = 2;
//   config.version = 0x105;
//   tavix::sim::CSimCable cable(config);
//   std::string error;
//   if (!cable.Start(&error)) ...;
//   open(cable.DevicePath()) and talk to it;
//   cable.Faults().NakNextHandshakes(3);
//   ... a firmware update through the loaders ...
//   cable.Flash(), cable.Burn().written, cable.FirmwareVersion();
//   cable.Stop();   // or let the destructor do it
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/device_core.h"
#include "sim/fault_injector.h"
#include "sim/line_pacing.h"
#include "sim/pty_endpoint.h"
#include "sim/service_records.h"

namespace tavix::sim {

struct CableConfig {
  int kind = 2;                                  // 1, 2, 3, 4, 7 or 8
  unsigned version = 0x100;                      // packed digits, 0x105 is 1.05
  std::optional<bool> extendedVersion;           // default: all kinds but 1
  char extendedMark = 'H';                       // 'H' or 'h'
  std::optional<std::uint8_t> hardwareType;      // default: the kind's
  std::optional<BootIdentity> bootIdentity;      // plain; default: DefaultBootIdentity(kind)
  std::optional<std::string> greeting;           // default: the kind's; sent byte for byte
  std::optional<std::string> flashLoaderGreeting;  // the RAM loader's; default "1.00"
  std::chrono::milliseconds sectionBurnTime{100};  // before the answer to a section's last block
  std::optional<ModemType> modem;                // default: the kind's
  std::optional<ModemState> modemState;          // what the modem answers; default ModemState{}
  std::string adapterName;                       // empty: the factory name
  std::string buildStamp = "150320241200";       // DDMMYYYYhhmm in the configuration
  unsigned baud = 0;                             // line pacing; 0 = as fast as possible
  unsigned flashLoaderBaud = kFlashLoaderBaud;   // the RAM loader's pacing while `baud` is not 0
  bool lanProcessor = false;                     // behind a LAN adapter: kinds 5 and 6 allowed
  FaultPlan faults;
  // Service records; default: DefaultServiceRecords(kind).
  std::optional<std::vector<std::uint8_t>> errorReport;  // from reply byte 3 on
  std::optional<BusRecord> busSettings;
  bool knowsBusSettings = true;                   // false: a firmware older than 'G'
  std::optional<FunctionRecord> functionParameters;
  // Parameter areas by query code: a status byte other than 0 (a protected area), or
  // no answer at all.
  std::map<std::uint8_t, std::uint8_t> areaStatus;
  std::set<std::uint8_t> silentAreas;
  // How often a reply the program refused is sent again.
  int replyRepeats = 0;
  // The program it starts in: Firmware, Wren (kind 7 only) or PpiBoot.
  DeviceModeId startMode = DeviceModeId::Firmware;
  PpiAnswer ppiAnswer = PpiAnswer::Wake;
  bool onUsb = false;  // reached through the USB cable's pipes (set by CUsbSimCable)
};

// A cable of the kind running the version; everything else as the kind has it.
CableConfig CableOf(int kind, unsigned version);

// False with a reason when the configuration cannot be played.
bool ValidateCableConfig(const CableConfig& config, std::string* error);

// The boot identity of a cable nobody gave one: "SIMBOOT" and the kind digit, then the
// boot loader identity 'B' 'L' kind '1' (bytes 8 to 11), then four zero bytes.
BootIdentity DefaultBootIdentity(int kind);

class CSimCable {
 public:
  explicit CSimCable(CableConfig config);
  ~CSimCable();
  CSimCable(const CSimCable&) = delete;
  CSimCable& operator=(const CSimCable&) = delete;

  // Creates the pseudo-terminal and starts answering. False (with a reason) when the
  // configuration is invalid or the system refuses a pseudo-terminal.
  bool Start(std::string* error = nullptr);
  // Stops answering and removes the pseudo-terminal. Safe to call twice. Its number is
  // free at once and goes to the next pseudo-terminal any program makes, so its old
  // path must not be opened again: that would be talking to someone else's device.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

  // The path a program opens (/dev/pts/N); empty before Start.
  const std::string& DevicePath() const { return endpoint_.SlavePath(); }
  const CableConfig& Config() const { return config_; }
  const CableIdentity& Identity() const { return identity_; }

  // Faults and pacing may be changed at any time, from any thread.
  CFaultInjector& Faults() { return faults_; }
  void SetBaud(unsigned baud) { line_.SetBaud(baud); }

  DeviceModeId Mode() const;
  // Waits until the cable runs `mode`; false after `timeout`. A mode the cable leaves
  // again at once may be missed: a test that must act inside one arms faults instead.
  bool WaitForMode(DeviceModeId mode, std::chrono::milliseconds timeout) const;
  // Applies `plan` on the cable's own thread the next time it starts running `mode`,
  // before that program sees a byte: faults meant for a short-lived program land in the
  // same place however late a test's thread would have looked.
  void ArmFaultsOn(DeviceModeId mode, FaultPlan plan);
  CableStats Stats() const;
  // What 'V' reports now: the configured version until a new firmware was burnt and
  // started, then the version that firmware carries.
  unsigned FirmwareVersion() const;

  // The flash as it is now (512 KiB, by offset; the configuration copies plain).
  std::vector<std::uint8_t> Flash() const;
  // What the loaders did: stub, RAM loader, sections, the flash ranges written.
  BurnLog Burn() const;
  void ClearBurnLog();
  // False while a burn has left erased or unfinished parts: the boot loader then does
  // not start the firmware.
  bool FirmwareWhole() const;
  // Switches the power off and on: the boot loader comes up as after a restart.
  void PowerCycle() { powerCycle_.store(true); }

  MemoryBlock ReadMemory(std::uint32_t address) const;
  ConfigCopy GetConfigCopy(int copyNumber) const;
  void SetConfigCopy(int copyNumber, const ConfigCopy& copy);
  BootIdentity GetBootIdentity() const;
  void SetModemState(const ModemState& modemState);
  ServiceRecords Service() const;
  void SetService(const ServiceRecords& service);
  AreaRecords Areas() const;
  void SetAreas(const AreaRecords& areas);
  // A parameter area's payload as a query would answer it now (query code).
  std::vector<std::uint8_t> AreaPayload(std::uint8_t queryCode) const;

  // Told of every byte that crosses the line in either direction; set before Start.
  void SetWireTap(CPtyEndpoint::WireTap tap) { endpoint_.SetWireTap(std::move(tap)); }

  // Receives one line per event of the device side; set before Start.
  void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

 private:
  void Run();
  std::unique_ptr<CDeviceMode> MakeMode(DeviceModeId mode) const;
  void Switch(DeviceModeId next, CDeviceCore& core, std::unique_ptr<CDeviceMode>& mode);

  CableConfig config_;
  CableIdentity identity_;
  CPtyEndpoint endpoint_;
  CSimLine line_{endpoint_};
  CFaultInjector faults_;
  mutable std::mutex stateMutex_;
  mutable std::condition_variable modeChanged_;
  DeviceState state_;
  // Faults waiting for the program they are meant for (under stateMutex_).
  std::optional<std::pair<DeviceModeId, FaultPlan>> armedFaults_;
  std::function<void(const std::string&)> trace_;
  std::atomic<bool> powerCycle_{false};
  std::thread thread_;
};

}  // namespace tavix::sim
