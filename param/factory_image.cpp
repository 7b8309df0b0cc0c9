// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/factory_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "cable/cable_link.h"
#include "cable/link_protocol.h"

namespace tavix {
namespace {

using namespace config;

// The implementation's defaults for the internet access: an operator's access point
// and a public time server.
constexpr std::string_view kGprsHostDefault = "internet.apn.test";
constexpr std::string_view kGprsUserDefault = "guest";
constexpr std::string_view kGprsPasswordDefault = "guest";
constexpr std::string_view kNtpServerDefault = "pool.ntp.org";

constexpr int kLoaderReplyTimeoutMs = 1000;
constexpr std::uint8_t kWideSerialBaudIndex = 3;  // 38400 baud
constexpr std::uint8_t kFactoryMarkerSet = 0xAA;
constexpr std::size_t kKeptBuildFields = 20;      // 0x180..0x193
constexpr std::size_t kKeptDeviceBytes = 8;       // 0x1A0..0x1A7, of which 0x1A0 and 0x1A2 stay
constexpr std::size_t kForcedFF1A3Size = 5;

// Adapters of these hardware types use the wide serial baud rate and mark their copies.
bool IsMarkedHardware(std::uint8_t type) { return type == 0xFE || type == 0xEF; }

// A range that does not fit gives an empty field, and then nothing is filled.
void Fill(CConfigImage& image, std::size_t offset, std::size_t width, std::uint8_t value) {
  std::span<std::uint8_t> field = image.Field(offset, width);
  std::fill(field.begin(), field.end(), value);
}

// The range has to lie inside the copy: the number of bytes copied comes from the list, not from
// the field that Field returns.
void Put(CConfigImage& image, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
  std::span<std::uint8_t> field = image.Field(offset, bytes.size());
  std::copy(bytes.begin(), bytes.end(), field.begin());
}

// A text, the rest of the field filled with `pad`.
void Text(CConfigImage& image, std::size_t offset, std::size_t width, std::string_view text, std::uint8_t pad = 0) {
  // Padding first and text second leaves the pad only behind the text. A text as long as the field
  // fills it with no closing zero, and a longer one is cut.
  Fill(image, offset, width, pad);
  std::span<std::uint8_t> field = image.Field(offset, width);
  std::copy_n(text.begin(), std::min(text.size(), width), field.begin());
}

// The loader uses one address for reading a copy and another for writing it, so both travel with
// the copy number.
struct SCopyPlace {
  int copy;
  std::uint32_t read;
  std::uint32_t write;
};
constexpr std::array<SCopyPlace, 2> kCopies{{{1, kCopy1LoaderRead, kCopy1LoaderWrite},
                                             {2, kCopy2LoaderRead, kCopy2LoaderWrite}}};

bool Fail(SFactoryWriteFailure* failure, bool reading, int copy, std::uint32_t address) {
  if (failure) *failure = {reading, copy, address};
  return false;
}

}  // namespace

CConfigImage BuildFactoryImage() {
  CConfigImage image;  // 0xFF wherever the table below says nothing else
  Text(image, kAdapterName, kAdapterNameSize, "Adapter Name");
  Text(image, kAdministratorName, kAdministratorNameSize, "ADMIN  ");
  // 136 bytes from 0x018 end at 0x09F.
  Fill(image, 0x018, 136, 0x00);
  Put(image, kZero0A0, {0x00, 3, 0x3C, 0x00, 0x3C, 0x00, 0x00, 0x00});
  Text(image, kModemInit, kModemInitSize, "AT&FE0L1M1Q0V1&C1S0=1");
  Text(image, kDialPrefix, kDialPrefixSize, "ATX3DT");
  // The literal is split because A is a hexadecimal digit: written in one piece, the last escape
  // would run on into the A of ATH.
  Text(image, kHangUp, kHangUpSize, "\xAB\xAB\xAB" "ATH");
  Put(image, kSerialArea, {0x10, 0x27, 0x40, 0x1F, 0x02, 0xFF, 0x00, 0x01});
  Put(image, kUnusedWord134, {0x88, 0x13, 0xA0, 0x0F});
  Put(image, kNetworkArea, {0x17, 0x00, 0x9F, 0x01, 0x3C, 0x00, 0x90, 0x01, 0x14, 0x00, 0x00,
                            0x14, 0xFF, 0x00, 0x7E, 0x05, 0x01, 0x01, 0x03, 0x81, 0xFF, 0x00,
                            0x01, 0x00, 0x0C, 0x00, 0x14, 0x00, 0x3C, 0x00, 0x00, 0x00});
  Fill(image, kZeroWord158, 2, 0x00);
  image.SetByte(kDeviceOption, 0xAA);
  // Covers the build date and the first version digits. MergeFactoryImage replaces these blanks
  // with the device's own bytes.
  Fill(image, kBuildDate, kKeptBuildFields, ' ');
  Fill(image, kVersionDigits2, kVersionDigitsSize, ' ');
  image.SetWord(kLayoutMarker, kLayoutMarkerValue);
  image.SetByte(kZero200, 0x00);
  image.SetByte(kFactoryMarker, 0xAA);
  Text(image, kZeroText20C, 4, "0", ' ');
  Put(image, kDeviceSettings214, {0x00, 0xFF, 0xFE, 0x00, 0xFF, 0x00, 0x02, 0x01, 0xFF, 0xFF, 0xFE, 0x00});
  // Blanks go only into bytes 16 to 31 of each slot; this loop leaves the first 16 as they are.
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) Fill(image, kSlots220 + slot * kSlotSize + 16, 16, ' ');
  Fill(image, kZeros400, 26, 0x00);
  Text(image, kGprsHost, kGprsHostSize, kGprsHostDefault);
  Text(image, kGprsUser, kGprsUserSize, kGprsUserDefault);
  Text(image, kGprsPassword, kGprsPasswordSize, kGprsPasswordDefault);
  Text(image, kNtpServer, kNtpServerSize, kNtpServerDefault);
  Put(image, kFixed500, {0x08, 0x00, 0x01});
  Fill(image, kZeros503, 18, 0x00);
  for (std::size_t slot = 0; slot < kTextSlotCount; ++slot) {
    // Blanks fill all but the last byte of a slot, and that byte becomes the closing zero.
    Text(image, kTextSlots515 + slot * kTextSlotSize, kTextSlotSize - 1, "", ' ');
    image.SetByte(kTextSlots515 + slot * kTextSlotSize + kTextSlotSize - 1, 0x00);
  }
  // 0x599..0x5A2: PIN, ISDN type and protocol not set (0xFF).
  image.SetByte(0x5A3, 80);  // country index of "Germany(DE)"
  Text(image, 0x5A6, 20, "", ' ');
  // Runs for 0x5BA, 0x5CF and 0x5E4: a zero flags byte and 20 blanks each, so the last entry ends
  // at 0x5F8.
  for (std::size_t provider = 0x5BA; provider <= 0x5E4; provider += 21) {
    image.SetByte(provider, 0x00);
    Text(image, provider + 1, 20, "", ' ');
  }
  Fill(image, kZeros5F9, 3, 0x00);
  std::size_t text = kInternetArea;
  // The widths add up to 256 bytes. The zero is set after the blanks, since Text would overwrite
  // it, and makes each text empty for a reader that stops at the first zero.
  for (std::size_t width : {32, 32, 64, 64, 32, 32}) {
    Text(image, text, width, "", ' ');
    image.SetByte(text, 0x00);
    text += width;
  }
  Put(image, kDeviceSettingsF02, {0x0B, 0x00, 0x00, 0xF4, 0x00, 0x00, 0xA8, 0xC0, 0x38, 0x01, 0x35, 0x9E, 0xE2, 0xFC});
  Fill(image, kSpacesF10, 16, ' ');
  Put(image, kFixedF20, {0xFF, 0xFF, 0x00, 0xFF});
  Fill(image, kZerosF24, 10, 0x00);
  Fill(image, kSpacesF32, 8, ' ');
  image.SetByte(kZeroFC1, 0x00);
  image.SetByte(kZeroFC5, 0x00);
  return image;
}

// Starts from the factory image and copies the kept fields over it, so a field not named here gets
// its factory value. The copy as read is not changed.
CConfigImage MergeFactoryImage(const CConfigImage& factory, const CConfigImage& read) {
  CConfigImage merged = factory;
  merged.SetByte(kFactoryMarker, kFactoryMarkerSet);
  std::span<const std::uint8_t> build = read.Field(kBuildDate, kKeptBuildFields);
  std::copy(build.begin(), build.end(), merged.Field(kBuildDate, kKeptBuildFields).begin());
  std::span<const std::uint8_t> device = read.Field(kUpdateMarker, kKeptDeviceBytes);
  std::copy(device.begin(), device.end(), merged.Field(kUpdateMarker, kKeptDeviceBytes).begin());
  // The eight bytes were copied as one run; setting the others back to 0xFF leaves just the update
  // marker and the hardware type from the device.
  merged.SetByte(kForcedFF1A1, 0xFF);
  Fill(merged, kForcedFF1A3, kForcedFF1A3Size, 0xFF);
  // The marker byte lies in the range of checksum A, so it has to be set before the checksums are
  // updated.
  if (IsMarkedHardware(read.HardwareType())) {
    merged.SetByte(kDeviceMarker, kDeviceMarkerSet);
    merged.SetByte(kSerialBaudIndex, kWideSerialBaudIndex);
  }
  std::span<const std::uint8_t> options = read.Field(kDeviceOptions, kDeviceOptionsKeptSize);
  std::copy(options.begin(), options.end(), merged.Field(kDeviceOptions, kDeviceOptionsKeptSize).begin());
  merged.SetByte(kDeviceOption, read.Byte(kDeviceOption));
  merged.SetWord(kLayoutMarker, kLayoutMarkerValue);
  // Keeping each copy's own counter means SelectCurrentCopy picks the same copy after the reset as
  // before it.
  merged.SetWord(kCopyCounter, read.CopyCounter());
  // Has to follow the last change inside the guarded ranges, such as the option byte at 0x15D and
  // the layout marker at 0x1F0.
  merged.UpdateChecksums();
  return merged;
}

namespace {

// The link counts a loader command that was only ever answered with '!' as done (the
// firmware burns rely on that). Here it is not: a refused read brought no data, so the
// merge would take 0xFF for the device's own fields and its copy counter, and a refused
// write left the block as it was while "Werkseinstellung ok" would follow.
bool BlockTaken(CCableLink& link, std::uint8_t code, std::uint32_t address, std::uint8_t* block) {
  return link.LoaderTransact(code, address, block, kLoaderReplyTimeoutMs) && !link.LoaderRefused();
}

}  // namespace

bool WriteFactoryImage(CCableLink& link, SFactoryWriteFailure* failure) {
  const CConfigImage factory = BuildFactoryImage();
  std::array<CConfigImage, 2> copies;  // 0xFF until read
  for (const SCopyPlace& place : kCopies) {
    CConfigImage& copy = copies[static_cast<std::size_t>(place.copy - 1)];
    for (std::size_t offset = 0; offset < CConfigImage::kSize; offset += CConfigImage::kBlockSize) {
      const std::uint32_t address = place.read + static_cast<std::uint32_t>(offset);
      if (!BlockTaken(link, link::kLoaderRead, address, copy.BlockAt(offset).data())) {
        return Fail(failure, true, place.copy, address);
      }
    }
  }
  for (const SCopyPlace& place : kCopies) {
    const CConfigImage merged = MergeFactoryImage(factory, copies[static_cast<std::size_t>(place.copy - 1)]);
    for (std::size_t offset = 0; offset < CConfigImage::kSize; offset += CConfigImage::kBlockSize) {
      const std::uint32_t address = place.write + static_cast<std::uint32_t>(offset);
      CConfigImage::Block block = merged.ScrambledBlock(offset);
      if (!BlockTaken(link, link::kLoaderWriteMemory, address, block.data())) {
        return Fail(failure, false, place.copy, address);
      }
    }
  }
  return true;
}

}  // namespace tavix
