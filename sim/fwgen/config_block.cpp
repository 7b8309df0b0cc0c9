// SPDX-License-Identifier: GPL-3.0-or-later
// The default configuration block the generated main images carry: the adapters'
// factory settings, with valid checksums.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "sim/fwgen/fwgen.h"

namespace tavix::fwgen {
namespace {

using Block = std::array<std::uint8_t, kConfigBlockSize>;

// Both checksums start from this value instead of zero.
constexpr std::uint16_t kChecksumStart = 0x8505;

void Put(Block& block, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
}

void Fill(Block& block, std::size_t at, std::size_t count, std::uint8_t value) {
  std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at), count, value);
}

// A text followed by zero bytes up to the field's width.
void Text(Block& block, std::size_t at, std::size_t width, const char* text) {
  // Zeros go in first, so a shorter text is closed by them; a text as long as the field has no
  // zero after it, and a longer one is cut.
  Fill(block, at, width, 0);
  std::memcpy(block.data() + at, text, std::min(width, std::strlen(text)));
}

void Word(Block& block, std::size_t at, std::uint16_t value) {
  block[at] = static_cast<std::uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Adds the bytes from `from` up to but not including `to`, mod 2^16. Two bytes 0xFF give 0x8505 +
// 0x1FE = 0x8703.
std::uint16_t Sum(const Block& block, std::size_t from, std::size_t to) {
  std::uint16_t sum = kChecksumStart;
  for (std::size_t i = from; i < to; ++i) sum = static_cast<std::uint16_t>(sum + block[i]);
  return sum;
}

}  // namespace

Block DefaultConfigBlock() {
  Block block;
  // Has to come first: every offset not set below keeps 0xFF, the value of erased flash.
  block.fill(0xFF);
  Text(block, 0x002, 14, "Adapter Name");
  // Seven characters in a field of eight, so one zero byte follows the two blanks.
  Text(block, 0x010, 8, "ADMIN  ");
  Fill(block, 0x018, 136, 0x00);
  Put(block, 0x0A0, {0x00, 0x03, 0x3C, 0x00, 0x3C, 0x00, 0x00, 0x00});
  Text(block, 0x0A8, 72, "AT&FE0L1M1Q0V1&C1S0=1");
  Text(block, 0x0F0, 40, "ATX3DT");
  // The literal is split because a hexadecimal escape takes in all hex digits that follow: the 'A'
  // of "ATH" would become part of the last \xAB.
  Text(block, 0x118, 20, "\xAB\xAB\xAB" "ATH");
  Put(block, 0x12C, {0x10, 0x27, 0x40, 0x1F, 0x02, 0xFF, 0x00, 0x01});
  Put(block, 0x134, {0x88, 0x13, 0xA0, 0x0F});
  Put(block, 0x138, {0x17, 0x00, 0x9F, 0x01, 0x3C, 0x00, 0x90, 0x01, 0x14, 0x00, 0x00, 0x14, 0xFF, 0x00, 0x7E, 0x05,
                     0x01, 0x01, 0x03, 0x81, 0xFF, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x14, 0x00, 0x3C, 0x00, 0x00, 0x00});
  Fill(block, 0x158, 2, 0x00);
  block[0x15D] = 0xAA;
  Fill(block, 0x180, 20, ' ');
  Fill(block, 0x1A8, 4, ' ');
  Word(block, 0x1F0, 0x5555);
  block[0x200] = 0x00;
  block[0x20A] = 0xAA;
  Put(block, 0x20C, {'0', ' ', ' ', ' '});
  Put(block, 0x214, {0x00, 0xFF, 0xFE, 0x00, 0xFF, 0x00, 0x02, 0x01, 0xFF, 0xFF, 0xFE, 0x00});
  // Eight slots of 32 bytes; only the upper half of each is blanked, 0x230 to 0x23F for the first,
  // and the lower half stays 0xFF.
  for (std::size_t slot = 0; slot < 8; ++slot) Fill(block, 0x220 + slot * 32 + 16, 16, ' ');
  Fill(block, 0x400, 26, 0x00);
  Text(block, 0x460, 64, "web.provider.test");
  Text(block, 0x4A0, 16, "guest");
  Text(block, 0x4B0, 16, "guest");
  Text(block, 0x4C0, 64, "ntp.test.lan");
  Put(block, 0x500, {0x08, 0x00, 0x01});
  Fill(block, 0x503, 18, 0x00);
  // Four slots of 33 bytes, 32 blanks and a closing zero; the last one ends at 0x598.
  for (std::size_t slot = 0; slot < 4; ++slot) {
    Fill(block, 0x515 + slot * 33, 32, ' ');
    block[0x515 + slot * 33 + 32] = 0x00;
  }
  block[0x5A3] = 80;
  Fill(block, 0x5A6, 20, ' ');
  // Here the zero comes before the 20 blanks, and the fields lie 21 bytes apart.
  for (std::size_t at : {0x5BA, 0x5CF, 0x5E4}) {
    block[at] = 0x00;
    Fill(block, at + 1, 20, ' ');
  }
  Fill(block, 0x5F9, 3, 0x00);
  std::size_t field = 0xE02;
  // The widths add up to 0x100, so the fields run from 0xE02 up to 0xF02, where the next group
  // starts. Changing one width moves all the fields after it.
  for (std::size_t width : {32, 32, 64, 64, 32, 32}) {
    block[field] = 0x00;
    Fill(block, field + 1, width - 1, ' ');
    field += width;
  }
  Put(block, 0xF02, {0x0B, 0x00, 0x00, 0xF4, 0x00, 0x00, 0xA8, 0xC0, 0x38, 0x01, 0x35, 0x9E, 0xE2, 0xFC});
  Fill(block, 0xF10, 16, ' ');
  Put(block, 0xF20, {0xFF, 0xFF, 0x00, 0xFF});
  Fill(block, 0xF24, 10, 0x00);
  Fill(block, 0xF32, 8, ' ');
  block[0xFC1] = 0x00;
  block[0xFC5] = 0x00;

  // The sums come last because they cover bytes set above. Each is stored low byte first, directly
  // behind its range: 0x000 to 0x17D, then 0x180 to 0x1FD. Bytes from 0x200 on are in neither.
  Word(block, 0x17E, Sum(block, 0x000, 0x17E));
  Word(block, 0x1FE, Sum(block, 0x180, 0x1FE));
  return block;
}

}  // namespace tavix::fwgen
