// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/parameter_areas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace tavix::sim {
namespace {

// Set in the code byte of a reply: query 0x02 is answered as 0x82, save 0x03 as 0x83.
constexpr std::uint8_t kReplyMark = 0x80;
constexpr std::size_t kPayloadOffset = 5;  // 0x03, code, two length bytes, 0x00
constexpr std::uint8_t kEscapeMarker = 0xAB;

struct AreaShape {
  std::uint8_t queryCode;
  std::size_t payloadSize;
};

// StoreAreaPayload takes exactly these sizes, and the offsets below are used without a bounds
// check, so each stretch has to end inside its payload: the last modem one is 68 + 12 = 80.
constexpr AreaShape kAreas[] = {
    {area_code::kModem, 80},   {area_code::kSerial, 8},          {area_code::kNetwork, 32},
    {area_code::kAccess, 147}, {area_code::kInternetMail, 256}, {area_code::kGsm, 296},
};

const AreaShape* FindArea(std::uint8_t queryCode) {
  for (const AreaShape& area : kAreas) {
    if (area.queryCode == queryCode) return &area;
  }
  return nullptr;
}

// A stretch of a payload that lies as it is in a configuration copy.
struct Mirror {
  std::size_t payload;
  std::size_t copy;
  std::size_t width;
};

// A stretch kept as text: zero-terminated in the copy, padded with `pad` in the payload.
struct TextMirror {
  std::size_t payload;
  std::size_t payloadWidth;
  std::size_t copy;
  std::size_t copyWidth;
  std::uint8_t pad;
};

constexpr Mirror kSerialMirror[] = {{0, 0x12C, 8}};
constexpr Mirror kNetworkMirror[] = {{0, 0x138, 32}};
constexpr Mirror kMailMirror[] = {{0, 0xE02, 256}};
// The payload is three bytes longer than this stretch, so bytes 144 to 146 live only in the side
// store.
constexpr Mirror kAccessMirror[] = {{0, 0x010, 144}};
constexpr Mirror kGsmMirror[] = {{0, 0x599, 96}};
// Modem bytes 0 and 4 to 7 are in no table here and come from the side store alone.
constexpr Mirror kModemMirror[] = {{1, 0x0A1, 1}, {2, 0x0A2, 2}, {68, 0x118, 12}};
constexpr TextMirror kModemText[] = {{8, 40, 0x0A8, 72, 0x00}};
constexpr TextMirror kGsmText[] = {
    {134, 64, 0x460, 64, ' '}, {198, 16, 0x4A0, 16, ' '}, {214, 16, 0x4B0, 16, ' '}, {230, 64, 0x4C0, 64, ' '}};
// The modem area's dial command (6 bytes) and outside-line prefix (14 bytes) are one
// text in the copy: the part of the dial string before the number.
constexpr std::size_t kDialCommand = 48;
constexpr std::size_t kDialCommandWidth = 6;
constexpr std::size_t kLinePrefix = 54;
constexpr std::size_t kLinePrefixWidth = 14;
constexpr std::size_t kCopyDialString = 0x0F0;
constexpr std::size_t kCopyDialStringWidth = 40;

struct AreaHome {
  std::uint8_t queryCode;
  std::span<const Mirror> mirrors;
  std::span<const TextMirror> texts;
};

// Needs an entry for every code in kAreas: HomeOf falls back to the modem entry, whose offsets do
// not fit a shorter payload.
const AreaHome kHomes[] = {
    {area_code::kModem, kModemMirror, kModemText}, {area_code::kSerial, kSerialMirror, {}},
    {area_code::kNetwork, kNetworkMirror, {}},     {area_code::kAccess, kAccessMirror, {}},
    {area_code::kInternetMail, kMailMirror, {}},   {area_code::kGsm, kGsmMirror, kGsmText},
};

const AreaHome& HomeOf(std::uint8_t queryCode) {
  for (const AreaHome& home : kHomes) {
    if (home.queryCode == queryCode) return home;
  }
  return kHomes[0];
}

// The copy the firmware works from: the newer one by its counter, copy 1 on a tie.
int CurrentCopy(const CMemoryModel& memory) {
  // The counters are 16 bits wide and wrap, so a plain comparison is not enough. With c1 = 0 and
  // c2 = 0xFFFF the cast makes c2 + 1 equal 0, and copy 1 is the newer; with c1 = 0xFFFF and c2 =
  // 0 the last line picks copy 2.
  const std::uint16_t c1 = ReadWord(memory.GetConfigCopy(1), config_offset::kCopyCounter);
  const std::uint16_t c2 = ReadWord(memory.GetConfigCopy(2), config_offset::kCopyCounter);
  if (c1 == c2 || c1 == static_cast<std::uint16_t>(c2 + 1)) return 1;
  if (c1 < c2) return 2;
  return (c1 == 0xFFFF || c2 == 0) ? 2 : 1;
}

// What the side store holds before the first save: the factory state of the bytes
// that have no home in the copies.
std::vector<std::uint8_t> FactorySide(const AreaShape& area) {
  std::vector<std::uint8_t> payload(area.payloadSize, 0x00);
  if (area.queryCode == area_code::kModem) {
    std::memcpy(payload.data() + kDialCommand, "ATX3DT", kDialCommandWidth);
  } else if (area.queryCode == area_code::kGsm) {
    payload[96] = 2;  // CPU bus address
    payload[97] = 1;  // TS bus address
    std::fill(payload.begin() + 103, payload.begin() + 128, ' ');  // EAZ/MSN: empty
    payload[128] = 0xF9;                                            // Germany's code - 4
    std::fill(payload.begin() + 130, payload.begin() + 134, 0xFF);  // no operator
  }
  return payload;
}

void ReadText(const ConfigCopy& copy, const TextMirror& text, std::vector<std::uint8_t>& payload) {
  std::size_t n = 0;
  // The width limits matter as much as the zero: a GSM text that fills all 64 bytes has no
  // terminator in the copy.
  while (n < text.payloadWidth && n < text.copyWidth && copy[text.copy + n] != 0) {
    payload[text.payload + n] = copy[text.copy + n];
    ++n;
  }
  // Overwrites the tail that the side store supplied, so a shorter text in the copy leaves no old
  // characters behind.
  std::fill(payload.begin() + static_cast<std::ptrdiff_t>(text.payload + n),
            payload.begin() + static_cast<std::ptrdiff_t>(text.payload + text.payloadWidth), text.pad);
}

void WriteText(ConfigCopy& copy, const TextMirror& text, const std::vector<std::uint8_t>& payload) {
  // Finds the text's length by dropping trailing padding and then cutting at the first zero. A
  // 16-byte field with "1234" and 12 spaces gives 4, and ReadText puts the spaces back. Spaces
  // inside the text stay.
  std::size_t end = text.payloadWidth;
  while (end > 0 && (payload[text.payload + end - 1] == text.pad || payload[text.payload + end - 1] == 0)) --end;
  for (std::size_t n = 0; n < end; ++n) {
    if (payload[text.payload + n] == 0) { end = n; break; }
  }
  // Clearing the full width first supplies the terminator and removes the rest of a longer earlier
  // text.
  std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(text.copy), text.copyWidth, 0x00);
  std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(text.payload), std::min(end, text.copyWidth),
              copy.begin() + static_cast<std::ptrdiff_t>(text.copy));
}

void ReadDialString(const ConfigCopy& copy, std::vector<std::uint8_t>& payload) {
  for (std::size_t n = 0; n < kDialCommandWidth + kLinePrefixWidth - 1; ++n) {
    const std::uint8_t byte = copy[kCopyDialString + n];
    // The bytes after the end keep what the side store or factory state put there, so an empty
    // dial string leaves the command "ATX3DT" in place.
    if (byte == 0) break;
    payload[kDialCommand + n] = byte;
  }
}

void WriteDialString(ConfigCopy& copy, const std::vector<std::uint8_t>& payload) {
  std::fill_n(copy.begin() + kCopyDialString, kCopyDialStringWidth, 0x00);
  std::size_t at = kCopyDialString;
  // Joins the two fields without a gap: "ATX3DT" and "0," become "ATX3DT0,". At most 6 + 14 = 20
  // bytes go into the 40 cleared above, so a zero always follows.
  for (std::size_t n = 0; n < kDialCommandWidth && payload[kDialCommand + n] != 0; ++n) {
    copy[at++] = payload[kDialCommand + n];
  }
  for (std::size_t n = 0; n < kLinePrefixWidth && payload[kLinePrefix + n] != 0; ++n) {
    copy[at++] = payload[kLinePrefix + n];
  }
}

std::vector<std::uint8_t> Reply(std::uint8_t code, std::uint8_t status) {
  return {kServiceParameterArea, static_cast<std::uint8_t>(code | kReplyMark), status, 0x00, 0x00};
}

}  // namespace

bool IsParameterAreaFrame(const std::vector<std::uint8_t>& frame) {
  return frame.size() >= 2 && frame[0] == kServiceParameterArea;
}

std::vector<std::uint8_t> AreaPayload(std::uint8_t queryCode, const DeviceState& state) {
  const AreaShape* area = FindArea(queryCode);
  if (!area) return {};
  auto side = state.areas.sideStore.find(queryCode);
  std::vector<std::uint8_t> payload = side != state.areas.sideStore.end() ? side->second : FactorySide(*area);
  const ConfigCopy copy = state.memory.GetConfigCopy(CurrentCopy(state.memory));
  const AreaHome& home = HomeOf(queryCode);
  // These offsets index the payload directly, which relies on the side store holding payloads of
  // the area's full size.
  for (const Mirror& mirror : home.mirrors) {
    std::copy_n(copy.begin() + static_cast<std::ptrdiff_t>(mirror.copy), mirror.width,
                payload.begin() + static_cast<std::ptrdiff_t>(mirror.payload));
  }
  for (const TextMirror& text : home.texts) ReadText(copy, text, payload);
  if (queryCode == area_code::kModem) ReadDialString(copy, payload);
  return payload;
}

bool StoreAreaPayload(std::uint8_t queryCode, const std::vector<std::uint8_t>& payload, DeviceState& state) {
  const AreaShape* area = FindArea(queryCode);
  // Checked before anything is changed, so a refused payload leaves the side store and both copies
  // as they were.
  if (!area || payload.size() != area->payloadSize) return false;
  state.areas.sideStore[queryCode] = payload;
  const AreaHome& home = HomeOf(queryCode);
  // Each copy is read, patched and put back on its own, so bytes outside this area keep their
  // values even where the two copies differ.
  for (int copyNumber : {1, 2}) {
    ConfigCopy copy = state.memory.GetConfigCopy(copyNumber);
    for (const Mirror& mirror : home.mirrors) {
      std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(mirror.payload), mirror.width,
                  copy.begin() + static_cast<std::ptrdiff_t>(mirror.copy));
    }
    for (const TextMirror& text : home.texts) WriteText(copy, text, payload);
    if (queryCode == area_code::kModem) WriteDialString(copy, payload);
    // Has to follow the last change to the copy and precede SetConfigCopy, or the stored checksums
    // would not match the bytes.
    UpdateChecksums(copy);
    state.memory.SetConfigCopy(copyNumber, copy);
  }
  return true;
}

bool IsParameterAreaSave(const std::vector<std::uint8_t>& frame) {
  return IsParameterAreaFrame(frame) && (frame[1] & 0x01) != 0 && FindArea(frame[1] & 0xFE) != nullptr;
}

CommandOutcome ForgottenAreaSave(const std::vector<std::uint8_t>& frame) {
  char text[64];
  std::snprintf(text, sizeof text, "area save %02X answered as stored, not kept (fault)", frame[1]);
  return {true, Reply(frame[1], 0x00), DeviceAction::None, text};
}

CommandOutcome ParameterAreaCommand(const std::vector<std::uint8_t>& frame, DeviceState& state) {
  // Reads the second byte unchecked, so the caller must have passed the frame through
  // IsParameterAreaFrame.
  const std::uint8_t code = frame[1];
  // Clearing the lowest bit maps a save to its area: 0x03 becomes 0x02, 0x7F becomes 0x7E.
  const std::uint8_t queryCode = code & 0xFE;
  char text[64];
  if (!FindArea(queryCode) || state.areas.unanswered[queryCode]) {
    std::snprintf(text, sizeof text, "area code %02X not answered", code);
    return {false, {}, DeviceAction::None, text};
  }
  auto status = state.areas.status.find(queryCode);
  const std::uint8_t statusByte = status != state.areas.status.end() ? status->second : 0x00;
  if (code == queryCode) {
    CommandOutcome outcome{true, Reply(code, statusByte), DeviceAction::None, {}};
    // With a nonzero status the reply is the five header bytes alone.
    if (statusByte == 0) {
      const std::vector<std::uint8_t> payload = AreaPayload(queryCode, state);
      outcome.reply.insert(outcome.reply.end(), payload.begin(), payload.end());
    }
    std::snprintf(text, sizeof text, "area query %02X, status %02X", code, statusByte);
    outcome.summary = text;
    return outcome;
  }
  // A save: the payload after the five header bytes. A protected area keeps its bytes.
  std::vector<std::uint8_t> payload;
  if (frame.size() > kPayloadOffset) payload.assign(frame.begin() + kPayloadOffset, frame.end());
  // The status is tested first so that a protected area is not written. That case and a payload of
  // the wrong size both answer 0x01, not the area's own status byte.
  const bool stored = statusByte == 0 && StoreAreaPayload(queryCode, payload, state);
  if (stored) ++state.areas.saves[queryCode];
  std::snprintf(text, sizeof text, "area save %02X, %zu payload bytes, %s", code, payload.size(),
                stored ? "stored" : "not stored");
  return {true, Reply(code, stored ? 0x00 : 0x01), DeviceAction::None, text};
}

}  // namespace tavix::sim
