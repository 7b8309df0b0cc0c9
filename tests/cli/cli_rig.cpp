// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/cli_rig.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdio>

#include "sim/fwgen/fwgen.h"

namespace tavix::testing {

// Builds what a test's program runs on: a generated firmware folder and a settings file in one
// temporary folder, plus the running cables. AddCable only fills comPorts_, so a test calls
// WriteSettings afterwards to bring the numbers into the file; the constructor writes it once so
// that tests without COM numbers have one too. dir_ is declared first because both paths are made
// from it.
CCliRig::CCliRig() : firmwareDir_(dir_.File("BS")), settingsPath_(dir_.File("TAVIX.INI")) {
  fwgen::SFolderOptions options;
  options.outDir = firmwareDir_;
  options.kinds = {{1, 0x206}, {2, 0x110}, {3, 0x105}, {4, 0x120}, {7, 0x110}, {8, 0x120}};
  std::string error;
  EXPECT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
  WriteSettings();
}

sim::CSimCable& CCliRig::AddCable(sim::CableConfig config, int comNumber,
                                  std::function<void(const std::string&)> trace) {
  cables_.push_back(std::make_unique<sim::CSimCable>(config));
  if (trace) cables_.back()->SetTrace(std::move(trace));
  std::string error;
  EXPECT_TRUE(cables_.back()->Start(&error)) << error;
  if (comNumber > 0) comPorts_[comNumber] = cables_.back()->DevicePath();
  return *cables_.back();
}

void CCliRig::WriteSettings() {
  std::string text = "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=1\n[Settings]\nLANGUAGE=2000\n";
  // These lines belong to [Settings], so they must come before the next section header.
  for (const std::string& line : extraSettings_) text += line + "\n";
  text += "[SerialPorts]\n";
  // The map is ordered by number: COM3 is written before COM7 whichever cable was added first.
  for (const auto& [number, path] : comPorts_) text += "COM" + std::to_string(number) + "=" + path + "\n";
  dir_.Write("TAVIX.INI", text);
}

std::vector<std::string> CCliRig::Args(const std::vector<std::string>& args) const {
  // A test that names its own settings file or firmware folder gets it instead: the
  // program refuses an option given twice.
  auto names = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  std::vector<std::string> all;
  if (!names("--config")) all.insert(all.end(), {"--config", settingsPath_});
  if (!names("--firmware-dir")) all.insert(all.end(), {"--firmware-dir", firmwareDir_});
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::string HexOf(const sim::BootIdentity& identity) {
  std::string hex;
  // Two digits and the terminating zero.
  char two[3];
  for (std::uint8_t b : identity) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

}  // namespace tavix::testing
