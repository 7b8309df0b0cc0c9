// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frames of the loader protocol: code, 24-bit address (most significant byte
// first), 128 data bytes for the codes that carry data, 16-bit sum of everything
// before it (most significant byte first). No handshake, no escaping.
#include <cstdint>
#include <span>
#include <vector>

namespace tavix {

// Codes whose request frame carries 128 data bytes.
bool LoaderRequestCarriesData(std::uint8_t code);
// Codes whose reply frame carries 128 data bytes.
bool LoaderReplyCarriesData(std::uint8_t code);

// Sum of the bytes modulo 65536.
std::uint16_t LoaderSum(std::span<const std::uint8_t> bytes);

// The frame for code at the low 24 bits of address; data (128 bytes) is used only
// for the codes that carry data and must then be given. Empty when it is missing.
std::vector<std::uint8_t> BuildLoaderFrame(std::uint8_t code, std::uint32_t address, const std::uint8_t* data);

}  // namespace tavix
