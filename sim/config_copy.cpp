// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/config_copy.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace tavix::sim {
namespace {

namespace off = config_offset;

constexpr std::uint16_t kChecksumStart = 0x8505;
constexpr std::uint16_t kLayoutMarkerValue = 0x5555;

void Fill(ConfigCopy& copy, std::size_t offset, std::size_t width, std::uint8_t value) {
  std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(offset), width, value);
}

void Put(ConfigCopy& copy, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A text padded with `pad` up to `width` bytes (cut when longer).
void PutText(ConfigCopy& copy, std::size_t offset, const std::string& text, std::size_t width, std::uint8_t pad) {
  // Padding goes in first so that a shorter text leaves no old bytes behind it. A text that fills
  // the width has no closing zero.
  Fill(copy, offset, width, pad);
  std::memcpy(copy.data() + offset, text.data(), std::min(text.size(), width));
}

// The cable's factory settings; fields written only by a firmware update stay blank.
ConfigCopy FactoryImage() {
  ConfigCopy copy;
  // Offsets that nothing below writes keep 0xFF, among them the device marker at 0x000.
  copy.fill(0xFF);
  PutText(copy, off::kAdapterName, "Adapter Name", off::kAdapterNameWidth, 0x00);
  PutText(copy, 0x010, "ADMIN  ", 8, 0x00);
  Fill(copy, 0x018, 136, 0x00);
  Put(copy, 0x0A0, {0x00, 3, 0x3C, 0x00, 0x3C, 0x00, 0x00, 0x00});
  PutText(copy, 0x0A8, "AT&FE0L1M1Q0V1&C1S0=1", 72, 0x00);
  PutText(copy, 0x0F0, "ATX3DT", 40, 0x00);
  // The literal is split because a hex escape takes in every hex digit after it, so the A of ATH
  // would become part of the last \xAB.
  PutText(copy, 0x118, "\xAB\xAB\xAB" "ATH", 20, 0x00);
  // The sixth byte lands on the baud index at 0x131 and leaves it at 0xFF until ApplyDeviceMarkers
  // sets it.
  Put(copy, 0x12C, {0x10, 0x27, 0x40, 0x1F, 0x02, 0xFF, 0x00, 0x01});
  Put(copy, 0x134, {0x88, 0x13, 0xA0, 0x0F});
  Put(copy, 0x138, {0x17, 0x00, 0x9F, 0x01, 0x3C, 0x00, 0x90, 0x01, 0x14, 0x00, 0x00,
                    0x14, 0xFF, 0x00, 0x7E, 0x05, 0x01, 0x01, 0x03, 0x81, 0xFF, 0x00,
                    0x01, 0x00, 0x0C, 0x00, 0x14, 0x00, 0x3C, 0x00, 0x00, 0x00});
  Fill(copy, 0x158, 2, 0x00);
  copy[off::kOptionByte] = 0xAA;
  // Twenty blanks cover the twelve stamp characters, a gap of four and the version digits at
  // 0x190.
  Fill(copy, off::kBuildStamp, 20, ' ');
  Fill(copy, off::kVersionDigits2, 4, ' ');
  WriteWord(copy, off::kLayoutMarker, kLayoutMarkerValue);
  copy[0x200] = 0x00;
  copy[off::kFactoryMarker] = 0xAA;
  PutText(copy, 0x20C, "0", 4, ' ');
  Put(copy, 0x214, {0x00, 0xFF, 0xFE, 0x00, 0xFF, 0x00, 0x02, 0x01, 0xFF, 0xFF, 0xFE, 0x00});
  for (std::size_t slot = 0; slot < 8; ++slot) Fill(copy, 0x220 + slot * 32 + 16, 16, ' ');
  Fill(copy, 0x400, 26, 0x00);
  PutText(copy, 0x460, "internet.apn.test", 64, 0x00);
  PutText(copy, 0x4A0, "guest", 16, 0x00);
  PutText(copy, 0x4B0, "guest", 16, 0x00);
  PutText(copy, 0x4C0, "pool.ntp.org", 64, 0x00);
  Put(copy, 0x500, {0x08, 0x00, 0x01});
  Fill(copy, 0x503, 18, 0x00);
  // 32 blanks in a field of 33 leave one closing zero per slot.
  for (std::size_t slot = 0; slot < 4; ++slot) PutText(copy, 0x515 + slot * 33, std::string(32, ' '), 33, 0x00);
  copy[0x5A3] = 80;
  for (std::size_t provider = 0; provider < 4; ++provider) {
    const std::size_t record = 0x5A5 + provider * 21;
    copy[record] = provider == 0 ? 0xFF : 0x00;
    Fill(copy, record + 1, 20, ' ');
  }
  Fill(copy, 0x5F9, 3, 0x00);
  std::size_t text = 0xE02;
  // The widths add up to 256, so the fields run from 0xE02 up to 0xF02, where the next block
  // starts.
  for (std::size_t width : {32, 32, 64, 64, 32, 32}) {
    // The length is given explicitly because a plain "\0" literal would convert to an empty string
    // and leave only blanks.
    PutText(copy, text, std::string(1, '\0'), width, ' ');
    text += width;
  }
  Put(copy, 0xF02, {0x0B, 0x00, 0x00, 0xF4, 0x00, 0x00, 0xA8, 0xC0, 0x38, 0x01, 0x35, 0x9E, 0xE2, 0xFC});
  Fill(copy, 0xF10, 16, ' ');
  Put(copy, 0xF20, {0xFF, 0xFF, 0x00, 0xFF});
  Fill(copy, 0xF24, 10, 0x00);
  Fill(copy, 0xF32, 8, ' ');
  copy[0xFC1] = 0x00;
  copy[0xFC5] = 0x00;
  return copy;
}

// Hardware types of the modem adapter and the TeleService device, whose copies carry
// the device marker and a serial line preset to 38400 baud.
bool HasModemLine(std::uint8_t hardwareType) { return hardwareType == 0xFE || hardwareType == 0xEF; }

// Reads the hardware type from the image itself, so that byte must be stored before this is
// called.
void ApplyDeviceMarkers(ConfigCopy& copy) {
  if (HasModemLine(copy[off::kHardwareType])) {
    copy[off::kDeviceMarker] = 0xAA;
    copy[off::kSerialBaudIndex] = 3;
  }
}

void PutVersionDigits(ConfigCopy& copy, std::size_t offset, unsigned version) {
  for (std::size_t i = 0; i < 4; ++i) {
    // Takes the nibbles from the top down: 0x105 becomes the characters 0105.
    copy[offset + i] = static_cast<std::uint8_t>('0' + ((version >> (12 - 4 * i)) & 0xF));
  }
}

}  // namespace

// The sum wraps at 16 bits, and a count of zero returns the start value. The bytes 0xFF and 0x01
// give 0x8605.
std::uint16_t ConfigChecksum(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t sum = kChecksumStart;
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
  return sum;
}

std::uint16_t ReadWord(const ConfigCopy& copy, std::size_t offset) {
  return static_cast<std::uint16_t>(copy[offset] | (copy[offset + 1] << 8));
}

void WriteWord(ConfigCopy& copy, std::size_t offset, std::uint16_t value) {
  copy[offset] = static_cast<std::uint8_t>(value & 0xFF);
  copy[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The first sum covers 0x000 to 0x17D and the second 0x180 to 0x1FD, so neither includes its own
// stored word. The copy counter at 0xFFE lies outside both.
void UpdateChecksums(ConfigCopy& copy) {
  WriteWord(copy, off::kChecksumA, ConfigChecksum(copy.data(), off::kChecksumA));
  WriteWord(copy, off::kChecksumB,
            ConfigChecksum(copy.data() + off::kBuildStamp, off::kChecksumB - off::kBuildStamp));
}

ConfigCopy BuildConfigCopy(const ConfigIdentity& facts, int copyNumber) {
  ConfigCopy copy = FactoryImage();
  if (!facts.adapterName.empty()) {
    PutText(copy, off::kAdapterName, facts.adapterName, off::kAdapterNameWidth, 0x00);
  }
  PutText(copy, off::kBuildStamp, facts.buildStamp, 12, '0');
  PutVersionDigits(copy, off::kVersionDigits, facts.version);
  PutVersionDigits(copy, off::kVersionDigits2, facts.version);
  copy[off::kUpdateMarker] = 0xEE;
  copy[off::kHardwareType] = facts.hardwareType;
  ApplyDeviceMarkers(copy);
  WriteWord(copy, off::kCopyCounter, static_cast<std::uint16_t>(copyNumber));
  UpdateChecksums(copy);
  return copy;
}

void ResetToFactory(ConfigCopy& copy) {
  // The old content must be saved first, because the next line overwrites all of it.
  const ConfigCopy old = copy;
  copy = FactoryImage();
  copy[off::kOptionByte] = old[off::kOptionByte];
  std::copy_n(old.begin() + off::kOptionBytes, 3, copy.begin() + off::kOptionBytes);
  // Twenty bytes take in the version digits at 0x190 along with the stamp.
  std::copy_n(old.begin() + off::kBuildStamp, 20, copy.begin() + off::kBuildStamp);
  copy[off::kUpdateMarker] = old[off::kUpdateMarker];
  copy[off::kHardwareType] = old[off::kHardwareType];
  ApplyDeviceMarkers(copy);
  WriteWord(copy, off::kCopyCounter, ReadWord(old, off::kCopyCounter));
  UpdateChecksums(copy);
}

}  // namespace tavix::sim
