// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading one firmware image file: the image bytes followed by a 4-byte check value,
// least significant byte first. The check value is the image length plus the sum of
// the image bytes (mod 2^32), stored either plain or XORed with the shared trailer mask.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavix {

enum class EImageRead {
  kOk,
  kCannotOpen,  // missing, no access, or no regular file
  kTooShort,    // shorter than its trailer
  kTooLarge,    // larger than any device's flash could hold
  kReadFailed,  // the file ended early or a read failed
  kNoMemory,
  kBadTrailer,  // the check value matches neither form
};

// n + the sum of the n bytes, each taken unsigned, modulo 2^32.
std::uint32_t ImageCheckValue(std::span<const std::uint8_t> image);

// The trailer equals the check value or the check value XORed with the mask.
bool TrailerAccepted(std::uint32_t trailer, std::uint32_t checkValue);

// The buffer that holds an image of this many bytes: the length with its low seven bits
// cleared plus 128, and at least 512 KiB.
std::size_t ImageBufferSize(std::size_t imageLength);

// Reads the file at path into *buffer (sized by ImageBufferSize, filled with `fill`
// where the image does not reach) and checks its trailer. On any failure *buffer is
// left empty: a file is loaded whole or not at all.
EImageRead ReadImageFile(const std::string& path, std::uint8_t fill, std::vector<std::uint8_t>* buffer);

// The same for a file's bytes already in memory (kCannotOpen and kReadFailed do not
// occur); the buffer's memory is used again when it is large enough.
EImageRead ParseImageFile(std::span<const std::uint8_t> file, std::uint8_t fill, std::vector<std::uint8_t>* buffer);

}  // namespace tavix
