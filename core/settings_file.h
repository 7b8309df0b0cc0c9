// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small INI file: sections of key=value lines. Section and key names match
// without regard to case, as profile files always did. Lines the program does not
// know (comments, other sections) survive a read-modify-write.
#include <optional>
#include <string>
#include <vector>

namespace tavix {

class CSettingsFile {
 public:
  CSettingsFile() = default;
  explicit CSettingsFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // Reads the file. A missing file is an empty file (true); an unreadable one is false.
  bool Load();
  // Writes the file whole through a temporary file and a rename, so a full disk or
  // a crash never leaves half a file behind. Creates the folder when needed.
  bool Save(std::string* error = nullptr) const;

  std::optional<std::string> GetString(const std::string& section, const std::string& key) const;
  // Integer value as the profile functions read it: leading decimal digits (with an
  // optional sign); a missing key or a value without digits gives the default.
  int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
  void SetString(const std::string& section, const std::string& key, const std::string& value);
  void SetInt(const std::string& section, const std::string& key, int value);
  // Keys of a section in file order.
  std::vector<std::string> Keys(const std::string& section) const;

  // The whole text as it would be written.
  std::string Text() const;
  void SetText(const std::string& text);

 private:
  struct Line {
    std::string raw;      // the line as read, used when it is not a key line
    std::string section;  // section the line belongs to
    std::string key;      // empty for non-key lines
    std::string value;
    bool isSectionHeader = false;
  };
  static bool IsBlank(const Line& line);
  int FindKey(const std::string& section, const std::string& key) const;
  int FindSectionEnd(const std::string& section) const;

  std::string path_;
  std::vector<Line> lines_;
  // An editor that writes UTF-8 may start the file with a byte-order mark; it is kept
  // for the next save and is no part of the first line.
  bool byteOrderMark_ = false;
};

// The environment variable that names another settings file.
inline constexpr char kSettingsFileVariable[] = "TAVIX_CONFIG";

// The file $TAVIX_CONFIG names; none when it is unset or empty.
std::optional<std::string> SettingsPathFromEnvironment();

// Where the program keeps its settings: $TAVIX_CONFIG if set, else
// $XDG_CONFIG_HOME/tavix/TAVIX.INI, else ~/.config/tavix/TAVIX.INI.
std::string DefaultSettingsPath();

}  // namespace tavix
