// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace tavix {
namespace {

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Sizes are compared first so that "Port" does not match "Port1": strncasecmp looks at a.size()
// characters at most.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

void CSettingsFile::SetText(const std::string& text) {
  lines_.clear();
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  byteOrderMark_ = text.starts_with(kByteOrderMark);
  std::istringstream in(byteOrderMark_ ? text.substr(kByteOrderMark.size()) : text);
  std::string raw, section;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line;
    line.raw = raw;
    std::string t = Trim(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      section = Trim(t.substr(1, t.size() - 2));
      line.isSectionHeader = true;
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
      std::size_t eq = t.find('=');
      if (eq != std::string::npos && eq > 0) {
        line.key = Trim(t.substr(0, eq));
        line.value = Trim(t.substr(eq + 1));
      }
    }
    line.section = section;
    lines_.push_back(std::move(line));
  }
}

std::string CSettingsFile::Text() const {
  std::string out = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
  for (const Line& line : lines_) {
    out += line.key.empty() ? line.raw : line.key + "=" + line.value;
    out += '\n';
  }
  return out;
}

bool CSettingsFile::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    lines_.clear();
    byteOrderMark_ = false;
    return errno == ENOENT || !std::filesystem::exists(path_);
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  SetText(buffer.str());
  return true;
}

bool CSettingsFile::Save(std::string* error) const {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::filesystem::path target(path_);
  std::error_code ec;
  // ec is not examined: if the folder cannot be made, the open below fails and reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // In the target's own folder, so that the rename stays within one file system and replaces the
  // file in one step.
  std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + tmp);
  std::string text = Text();
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close and unlink may overwrite errno, which fail turns into the message.
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write " + tmp);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot write " + tmp);
  }
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot replace " + path_);
  }
  return true;
}

bool CSettingsFile::IsBlank(const Line& line) {
  return !line.isSectionHeader && line.key.empty() && Trim(line.raw).empty();
}

// The first match wins: when a key appears twice in a section, GetString and SetString do not
// touch the later line.
int CSettingsFile::FindKey(const std::string& section, const std::string& key) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!lines_[i].key.empty() && SameName(lines_[i].section, section) && SameName(lines_[i].key, key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Index of the section's last line that is not blank, or -1 when there is none. With "[A]", "x=1",
// "", "[B]" the loop gives 2 for "A", the blank line moves it back to 1, and SetString inserts at
// 2.
int CSettingsFile::FindSectionEnd(const std::string& section) const {
  int end = -1;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (SameName(lines_[i].section, section)) end = static_cast<int>(i);
  }
  // Keep new keys above the blank lines that close a section.
  while (end >= 0 && IsBlank(lines_[static_cast<std::size_t>(end)])) {
    --end;
  }
  return end;
}

std::optional<std::string> CSettingsFile::GetString(const std::string& section, const std::string& key) const {
  int i = FindKey(section, key);
  if (i < 0) return std::nullopt;
  return lines_[static_cast<std::size_t>(i)].value;
}

int CSettingsFile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
  auto text = GetString(section, key);
  if (!text) return defaultValue;
  const char* s = text->c_str();
  char* end = nullptr;
  // strtol sets errno only on failure, so an ERANGE left from before would reject a good value.
  errno = 0;
  long value = std::strtol(s, &end, 10);
  // "12abc" gives 12. "abc" leaves end at s and gives the default, as does 3000000000, which is
  // above INT32_MAX.
  if (end == s || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return defaultValue;
  return static_cast<int>(value);
}

void CSettingsFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
  int i = FindKey(section, key);
  if (i >= 0) {
    lines_[static_cast<std::size_t>(i)].value = value;
    return;
  }
  Line line;
  line.section = section;
  line.key = key;
  line.value = value;
  int end = FindSectionEnd(section);
  if (end < 0) {
    if (!lines_.empty() && !IsBlank(lines_.back())) {
      Line blank;
      // The separator belongs to the section before it, just as SetText would tag it on reading
      // the file back.
      blank.section = lines_.back().section;
      lines_.push_back(blank);
    }
    Line header;
    header.raw = "[" + section + "]";
    header.section = section;
    header.isSectionHeader = true;
    lines_.push_back(header);
    lines_.push_back(line);
  } else {
    lines_.insert(lines_.begin() + end + 1, line);
  }
}

void CSettingsFile::SetInt(const std::string& section, const std::string& key, int value) {
  SetString(section, key, std::to_string(value));
}

std::vector<std::string> CSettingsFile::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  for (const Line& line : lines_) {
    if (!line.key.empty() && SameName(line.section, section)) keys.push_back(line.key);
  }
  return keys;
}

std::optional<std::string> SettingsPathFromEnvironment() {
  if (const char* named = std::getenv(kSettingsFileVariable); named && *named) return std::string(named);
  return std::nullopt;
}

std::string DefaultSettingsPath() {
  if (std::optional<std::string> named = SettingsPathFromEnvironment()) return *named;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    // With neither variable set, the settings go below the working directory.
    base = ".";
  }
  return base + "/tavix/TAVIX.INI";
}

}  // namespace tavix
