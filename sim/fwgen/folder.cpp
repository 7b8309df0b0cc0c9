// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole firmware folder.
#include <filesystem>

#include "sim/fwgen/fwgen.h"
#include "sim/fwgen/pattern.h"

namespace tavix::fwgen {
namespace {

constexpr int kFirstKind = 0;
constexpr int kLastKind = 8;
constexpr int kFirstDeviceKind = 1;
constexpr char kEmergencyLoaderFile[] = "LOADER.UPD";

bool IsLanKind(int kind) { return kind == 5 || kind == 6; }

// The upper bound also takes care of the top digit: 0xA00 is above 0x999, while 0x1A2 passes the
// bound and fails on its middle digit.
bool IsPackedDecimal(std::uint32_t v) {
  return v <= 0x999 && (v & 0xF) <= 9 && ((v >> 4) & 0xF) <= 9;
}

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  return WriteBytes(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    error);
}

// An empty name means the kind has no such file and the step is skipped. The first failure ends
// the work, and files already written stay in the folder.
bool WriteKind(const std::filesystem::path& dir, const SKindVersion& entry, const SFolderOptions& options,
               std::string* error) {
  const int kind = entry.kind;
  if (std::string name = MainFileName(kind, entry.version); !name.empty()) {
    if (!WriteImageFile((dir / name).string(), MainImage(kind, entry.version, options.bootIdentity), options.masked,
                        error)) {
      return false;
    }
  }
  if (std::string name = BootLoaderFileName(kind); !name.empty()) {
    if (!WriteImageFile((dir / name).string(), BootLoaderImage(kind, options.bootIdentity), options.masked, error)) {
      return false;
    }
  }
  if (std::string name = RamLoaderFileName(kind); !name.empty()) {
    if (!WriteImageFile((dir / name).string(), RamLoaderImage(kind), options.masked, error)) return false;
  }
  if (std::string name = HistoryFileName(kind); !name.empty()) {
    // A history file may lie outside the folder, as kind 0's does one level above, so the path is
    // normalised before its parent is taken.
    std::filesystem::path path = (dir / name).lexically_normal();
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, WriteText fails to create
    // the file and gives the reason.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!WriteText(path.string(), HistoryText(kind, options.historyFrom, entry.version, options.crlf), error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteFirmwareFolder(const SFolderOptions& options, std::string* error) {
  if (options.outDir.empty()) {
    if (error) *error = "no output folder given";
    return false;
  }
  // A copy, because the options are const and an empty list is filled with the defaults here.
  std::vector<SKindVersion> kinds = options.kinds;
  if (kinds.empty()) {
    for (int kind = kFirstDeviceKind; kind <= kLastKind; ++kind) kinds.push_back({kind, kDefaultVersion});
  }
  // All entries are checked before anything is created, so a bad one leaves the disk untouched.
  for (const SKindVersion& entry : kinds) {
    if (entry.kind < kFirstKind || entry.kind > kLastKind) {
      if (error) *error = "kind " + std::to_string(entry.kind) + " is not 0 to 8";
      return false;
    }
    if (!IsPackedDecimal(entry.version)) {
      if (error) *error = "version of kind " + std::to_string(entry.kind) + " is not d.dd";
      return false;
    }
  }

  std::filesystem::path dir(options.outDir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The error code is tested and not the return value, which is also false when the folder already
  // exists.
  if (ec) {
    if (error) *error = "cannot create " + options.outDir + ": " + ec.message();
    return false;
  }
  bool lanAdapters = false;
  for (const SKindVersion& entry : kinds) {
    // A kind listed twice is written twice: main images of different versions both stay, while the
    // later entry replaces the history.
    if (!WriteKind(dir, entry, options, error)) return false;
    lanAdapters = lanAdapters || IsLanKind(entry.kind);
  }
  // Done after the loop, so the emergency loader is written once even when both LAN kinds are
  // present.
  if (lanAdapters) {
    std::vector<std::uint8_t> loader(kLoaderFileSize);
    FillPattern(kEmergencyLoaderFile, loader);
    if (!WriteImageFile((dir / kEmergencyLoaderFile).string(), loader, options.masked, error)) return false;
  }
  return true;
}

}  // namespace tavix::fwgen
