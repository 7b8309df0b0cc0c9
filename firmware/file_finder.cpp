// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/file_finder.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "cable/device_record.h"
#include "firmware/firmware_layout.h"

namespace tavix {
namespace {

using KindPatterns = std::array<std::string_view, fwlayout::kFileIndexCount>;

// Main image, boot loader, RAM loader, version history. Kinds 2 and 7 share their
// loaders. Kind 0's history is the program's own, one folder above the firmware folder.
constexpr std::array<KindPatterns, kKindCount> kPatterns{{
    {"", "", "", "../Version.txt"},
    {"MPIV*.UPD", "", "", "Versmpi.txt"},
    {"MPIV*.UP2", "ruvizi.up2", "NEWLOAD.up2", "Versheron.txt"},
    {"MPIV*.UPM", "ruvizi.upm", "NEWLOAD.upm", "versmod.txt"},
    {"MPIV*.UPT", "ruvizi.upt", "NEWLOAD.upt", "versts.txt"},
    {"MPIV*.UPL", "ruvizi.upl", "NEWLOAD.upl", "verslan.txt"},
    {"MPIV*.UPS", "ruvizi.ups", "NEWLOAD.ups", "versegret.txt"},
    {"MPIV*.UP5", "ruvizi.up2", "NEWLOAD.up2", "verswren.txt"},
    {"MPIV*.UP7", "ruvizi.up7", "NEWLOAD.up7", ""},
}};

constexpr std::size_t kCompared = 3;  // the last three characters of a name carry the version

std::string Stem(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The last three characters of a stem, lower case; shorter stems give what they have.
std::string Tail(const std::string& stem) {
  std::string tail = stem.size() >= kCompared ? stem.substr(stem.size() - kCompared) : stem;
  std::transform(tail.begin(), tail.end(), tail.begin(), Lower);
  return tail;
}

bool CanCarryVersion(const std::string& stem) {
  return stem.size() >= kCompared && IsDigit(stem[stem.size() - kCompared]);
}

// Names in `dir` that match `pattern` without regard to case, in name order. Folders
// are left out: only files can be firmware.
std::vector<std::string> MatchingNames(const std::filesystem::path& dir, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return names;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::uint32_t VersionFromStem(const std::string& stem) {
  static constexpr std::array<std::uint32_t, kCompared> kWeights{256, 16, 1};
  std::string tail = stem.size() >= kCompared ? stem.substr(stem.size() - kCompared) : std::string();
  std::uint32_t version = 0;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (IsDigit(tail[i])) version += static_cast<std::uint32_t>(tail[i] - '0') * kWeights[i];
  }
  return version;
}

}  // namespace

std::string_view FirmwareFilePattern(int kind, int index) {
  if (kind < 0 || kind >= kKindCount || index < 0 || index >= fwlayout::kFileIndexCount) return {};
  return kPatterns[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)];
}

std::string FindFirmwareFile(const std::string& folder, int kind, int index, std::uint32_t* version) {
  std::string pattern(FirmwareFilePattern(kind, index));
  if (pattern.empty()) return {};
  std::size_t cut = pattern.find_last_of('/');
  std::string subfolder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  std::string dir = folder + subfolder;

  std::vector<std::string> matches = MatchingNames(dir, namePattern);
  if (matches.empty()) return {};

  // The main image search starts from a name that stands for version 0.00. A file named
  // without wildcards starts as itself: the first match is that name in its disk case.
  std::string chosen = index == fwlayout::kMainFile ? fwlayout::kNoMainFileStem : matches.front();
  for (const std::string& match : matches) {
    std::string stem = Stem(match);
    if (CanCarryVersion(stem) && Tail(stem) > Tail(Stem(chosen))) chosen = match;
  }

  if (index == fwlayout::kMainFile && version != nullptr) {
    std::uint32_t found = VersionFromStem(Stem(chosen));
    if (found > 0) *version = found;
  }
  return dir + chosen;
}

std::vector<std::string> MainFileCandidates(const std::string& folder, int kind) {
  const std::string pattern(FirmwareFilePattern(kind, fwlayout::kMainFile));
  if (pattern.empty()) return {};
  std::vector<std::string> candidates;
  const std::string start = Tail(fwlayout::kNoMainFileStem);
  for (const std::string& match : MatchingNames(folder, pattern)) {
    const std::string stem = Stem(match);
    if (CanCarryVersion(stem) && Tail(stem) > start) candidates.push_back(match);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const std::string& a, const std::string& b) { return Tail(Stem(a)) > Tail(Stem(b)); });
  for (std::string& name : candidates) name = folder + name;
  return candidates;
}

std::uint32_t MainFileVersion(const std::string& path) {
  return VersionFromStem(Stem(std::filesystem::path(path).filename().string()));
}

std::string FindNewestFile(const std::string& folder, const std::string& pattern, std::string_view startStem) {
  const std::vector<std::string> matches = MatchingNames(folder, pattern);
  if (matches.empty()) return {};
  std::string chosen(startStem);
  for (const std::string& match : matches) {
    const std::string stem = Stem(match);
    if (CanCarryVersion(stem) && Tail(stem) > Tail(Stem(chosen))) chosen = match;
  }
  return folder + chosen;
}

}  // namespace tavix
