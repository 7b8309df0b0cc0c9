// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavix-fwgen: writes a complete firmware folder ("BS") for chosen device kinds and
// versions, for the tests, the benchmarks and the demo. It is written from the firmware
// file format alone and shares nothing with the program's catalogue but the header of
// shared values, so a fault in one cannot hide a fault in the other.
//
// What a folder holds for a kind K at version d.dd (file names as the catalogue expects):
// - the main image "MPIVddd.<ext>" (kind 1: UPD, 2: UP2, 3: UPM, 4: UPT, 5: UPL, 6: UPS,
//   7: UP5, 8: UP7), as large as the kind's flash (kind 1 128 KiB, kinds 2, 3, 7 256 KiB,
//   kinds 4, 5, 6, 8 512 KiB). Kinds 2 to 8: bytes 0x0000..0x2FFF are the boot loader
//   (boot identity at 0x2FF8), 0x3000..0x3FFF and 0x7000..0x7FFF are erased (0xFF; the
//   catalogue builds the configuration blocks there), 0x9000..0x9FFF hold the default
//   configuration block scrambled with the shared key. Kind 1: the blocks the kind-1
//   update skips (0x1000..0x1FFF, 0x7000..0x7FFF, 0xF000..0xFFFF) are erased. Every main
//   image carries the 16-byte tag "FW<K> V<d.dd>" padded with blanks at flash end - 16
//   (for kinds 2 to 8 that is also 0x3FFF0, the bytes the update sends with every section).
//   The other bytes are a fixed pseudo-random pattern of kind and version.
// - kinds 2 to 8: the boot loader "ruvizi.<ext>" (0x3000 bytes: "BOOTLDR-" at 0x2FF0, the
//   boot identity at 0x2FF8) and the RAM loader "NEWLOAD.<ext>" (0x3000 bytes, "RAMLOADER"
//   at 0x200, zeros where the program puts the loader parameters, 0x2FD8..0x2FED); kinds
//   2 and 7 share "ruvizi.up2" and "NEWLOAD.up2".
// - the version history of the kind (none for kind 8), with one section for each version
//   from the history start up to the kind's version, newest first.
// - kind 0 stands for the program's own history "Version.txt", one folder above the
//   firmware folder; it is written only when kind 0 is asked for.
// - "LOADER.UPD" when kind 5 or 6 is written (the LAN adapters' emergency loader needs it).
// Every image file ends with its check value (plain, or masked with the shared mask).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::fwgen {

using BootIdentity = std::array<std::uint8_t, 4>;

inline constexpr std::uint32_t kDefaultVersion = 0x112;
inline constexpr std::uint32_t kDefaultHistoryFrom = 0x100;
inline constexpr BootIdentity kDefaultBootIdentity{0x52, 0x56, 0x30, 0x31};  // "RV01"
inline constexpr std::size_t kConfigBlockSize = 0x1000;
inline constexpr std::size_t kLoaderFileSize = 0x3000;

struct SKindVersion {
  int kind = 0;
  std::uint32_t version = kDefaultVersion;  // packed decimal digits, 0x112 = 1.12
};

struct SFolderOptions {
  std::string outDir;               // the firmware folder to write (created if missing)
  std::vector<SKindVersion> kinds;  // empty: kinds 1 to 8 at kDefaultVersion
  bool masked = false;              // trailers XORed with the shared mask
  std::uint32_t historyFrom = kDefaultHistoryFrom;
  BootIdentity bootIdentity = kDefaultBootIdentity;
  bool crlf = false;                // history files with CR LF line ends
};

// Writes the folder; false with a reason in *error when a file cannot be written or an
// option is out of range.
bool WriteFirmwareFolder(const SFolderOptions& options, std::string* error);

// ---- The pieces, for tests that build odd folders ----

std::string MainFileName(int kind, std::uint32_t version);  // "MPIV112.UP2"; empty for kind 0
std::string BootLoaderFileName(int kind);                   // empty for kinds 0 and 1
std::string RamLoaderFileName(int kind);                    // empty for kinds 0 and 1
std::string HistoryFileName(int kind);                      // relative to the folder; empty for kind 8
std::size_t FlashSize(int kind);                            // 0 for kind 0

// Image bytes without trailer.
std::vector<std::uint8_t> MainImage(int kind, std::uint32_t version, const BootIdentity& bootIdentity);
std::vector<std::uint8_t> BootLoaderImage(int kind, const BootIdentity& bootIdentity);
std::vector<std::uint8_t> RamLoaderImage(int kind);
// The default configuration block as the firmware means it (not scrambled).
std::array<std::uint8_t, kConfigBlockSize> DefaultConfigBlock();
// The history file's text for versions from..to (both included, packed decimal only).
std::string HistoryText(int kind, std::uint32_t from, std::uint32_t to, bool crlf);

// Length plus the sum of the bytes, mod 2^32.
std::uint32_t CheckValue(std::span<const std::uint8_t> image);
// The image followed by its 4-byte check value, least significant byte first.
std::vector<std::uint8_t> WithTrailer(std::span<const std::uint8_t> image, bool masked);
bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error);
bool WriteImageFile(const std::string& path, std::span<const std::uint8_t> image, bool masked, std::string* error);

// ---- Command line ----

// "1.12" or "112" (three decimal digits) -> 0x112.
bool ParseVersion(std::string_view text, std::uint32_t* version);
// Parses the arguments after the program name. *help is set for --help.
bool ParseArguments(const std::vector<std::string>& args, SFolderOptions* options, bool* help, std::string* error);
std::string UsageText();

}  // namespace tavix::fwgen
