// SPDX-License-Identifier: GPL-3.0-or-later
// File names and flash sizes of the device kinds.
#include <array>
#include <cstdio>

#include "sim/fwgen/fwgen.h"

namespace tavix::fwgen {
namespace {

// An empty string or a size of 0 means that the kind has no such file or image; the functions
// below pass this on as an empty result.
struct SKindFiles {
  const char* mainExtension;
  const char* loaderExtension;  // of "ruvizi" and "NEWLOAD"
  const char* history;
  std::size_t flashSize;
};

// The position is the kind number, so rows can't be reordered. Row 0 has a history file alone, and
// row 1 has no loaders.
constexpr std::array<SKindFiles, 9> kKinds{{
    {"", "", "../Version.txt", 0},
    {"UPD", "", "Versmpi.txt", 0x20000},
    {"UP2", "up2", "Versheron.txt", 0x40000},
    {"UPM", "upm", "versmod.txt", 0x40000},
    {"UPT", "upt", "versts.txt", 0x80000},
    {"UPL", "upl", "verslan.txt", 0x80000},
    {"UPS", "ups", "versegret.txt", 0x80000},
    {"UP5", "up2", "verswren.txt", 0x40000},  // Wren shares Heron's loaders
    {"UP7", "up7", "", 0x80000},
}};

// Null for a number outside the table. The sign is tested before the cast, which would turn -1
// into a huge index.
const SKindFiles* Files(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kKinds.size())) return nullptr;
  return &kKinds[static_cast<std::size_t>(kind)];
}

std::string LoaderName(int kind, const char* stem) {
  const SKindFiles* files = Files(kind);
  if (!files || files->loaderExtension[0] == '\0') return {};
  return std::string(stem) + "." + files->loaderExtension;
}

}  // namespace

std::string MainFileName(int kind, std::uint32_t version) {
  const SKindFiles* files = Files(kind);
  if (!files || files->mainExtension[0] == '\0') return {};
  char digits[8];
  // The mask keeps the name at three digits: kind 5 with version 0x172 gives "MPIV172.UPL".
  std::snprintf(digits, sizeof digits, "%03X", static_cast<unsigned>(version & 0xFFF));
  return std::string("MPIV") + digits + "." + files->mainExtension;
}

std::string BootLoaderFileName(int kind) { return LoaderName(kind, "ruvizi"); }
std::string RamLoaderFileName(int kind) { return LoaderName(kind, "NEWLOAD"); }

std::string HistoryFileName(int kind) {
  const SKindFiles* files = Files(kind);
  // Empty both for an unknown kind and for one without a history file.
  return files ? files->history : std::string();
}

std::size_t FlashSize(int kind) {
  const SKindFiles* files = Files(kind);
  return files ? files->flashSize : 0;
}

}  // namespace tavix::fwgen
