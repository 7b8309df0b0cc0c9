// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file (TAVIX.INI), as the program reads it at start and writes it back at
// exit: its own keys (the password keys are only read), the serial port table and the Portix product's value in the same
// format. A file the program wrote must read back with the values it wrote.
//
// Input: the file, whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/password_keys.h"
#include "core/portix_guard.h"
#include "core/program_settings.h"
#include "core/serial_port_table.h"
#include "core/settings_file.h"
#include "fuzz/fuzz_input.h"

namespace {

bool SameSettings(const tavix::ProgramSettings& a, const tavix::ProgramSettings& b) {
  return a.lan == b.lan && a.usb == b.usb && a.serial == b.serial && a.languageOffset == b.languageOffset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using fuzz::Use;
  CSettingsFile file;
  file.SetText(std::string(reinterpret_cast<const char*>(data), size));

  const ProgramSettings read = ReadProgramSettings(file);
  const SPasswordKeys keys = ReadPasswordKeys(file);
  // The table looks each COM number up on its own; without a port in the file it is the
  // system's devices alone, and building it would only slow the run down.
  if (!file.Keys(settings_keys::kSerialPortsSection).empty()) {
    const CSerialPortTable ports = CSerialPortTable::FromSettings(file, {"/dev/ttyS0", "/dev/ttyUSB0"});
    Use(ports.DevicePath(0).size());
    Use(ports.ComIndexOf("/dev/ttyUSB0"));
  }
  Use(CPortixGuard::DecodeMode(file.GetString("Settings", "Defaults").value_or("")));
  Use(CPortixGuard::DecodeComIndex(file.GetString("Settings", "PortName")));

  // The exit writes the values back into the same file; the next start reads them.
  WriteProgramSettings(file, read);
  CSettingsFile again;
  again.SetText(file.Text());
  if (!SameSettings(ReadProgramSettings(again), read)) std::abort();
  // The password keys are read, never written: the write-back leaves them as they were.
  if (!(ReadPasswordKeys(again) == keys)) std::abort();
  return 0;
}
