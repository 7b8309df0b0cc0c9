// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/bus_parameter_table.h"

#include <initializer_list>

namespace tavix {
namespace {

// The values an entry does not share with every other entry.
struct SBusRow {
  std::uint16_t ttr;  // in units of 256 bit times
  std::uint16_t tslot;
  std::uint16_t word9;
  std::uint16_t word11;
  std::uint16_t word13;
  std::uint8_t tqui;
  std::uint8_t gap;
  std::uint8_t retry;
  std::uint8_t flags;
  std::uint8_t code;
  std::uint16_t tset;
  std::uint16_t minTsdr;
  std::uint16_t maxTsdr;
};

constexpr std::uint16_t kNone = net_area::kNoTtr;

// Rate indexes: 0 9,6k, 1 19,2k, 2 187,5k, 3 500k, 4 1,5M, 5 45.45k, 6 93.75k, 7 NC Error,
// 8 750k, 9 3M, 10 6M, 11 12M.
constexpr SBusRow kMpiSlow{39, 415, 60, 400, 20, 0, 20, 5, 0x81, 0xFF, 12, 20, 60};
// The ttr of 134 stands for 134 * 256 = 34304 bit times, against 39 * 256 = 9984 in the slow row.
constexpr SBusRow kMpi19k2{134, 100, 37, 60, 22, 0, 10, 1, 0x81, 0xFF, 12, 20, 60};
constexpr SBusRow kMpi500k{134, 415, 60, 400, 20, 0, 20, 5, 0x81, 0xFF, 12, 20, 60};
constexpr SBusRow kMpi1M5{134, 420, 60, 400, 20, 0, 5, 2, 0x81, 0xFF, 12, 20, 60};

// Serves both DP and Standard; the code goes into the payload and, from rate 7 on, also selects
// the row.
constexpr SBusRow DpRow(std::uint8_t code, int rate) {
  switch (rate) {
    case 0: case 1: case 2: case 6: return {kNone, 100, 37, 60, 11, 0, 10, 1, 0x83, code, 1, 12, 60};
    case 3: return {kNone, 200, 37, 100, 11, 0, 10, 1, 0x83, code, 1, 12, 100};
    case 4: return {kNone, 300, 37, 150, 11, 0, 10, 1, 0x83, code, 1, 12, 150};
    case 5: return {kNone, 640, 225, 400, 11, 0, 10, 1, 0x83, code, 95, 12, 400};
    default: break;
  }
  // NC Error, 750k and faster: DP and Standard differ here.
  if (code == 0x00) return {kNone, 415, 60, 400, 20, 0, 20, 1, 0x83, code, 12, 20, 60};
  // Standard keeps the timing of DP but has the smaller word13, gap and tset: 11, 10 and 1 instead
  // of 20, 20 and 12.
  return {kNone, 415, 60, 400, 11, 0, 10, 1, 0x83, code, 1, 12, 60};
}

constexpr SBusRow UniversalRow(int rate) {
  switch (rate) {
    case 0: return {kNone, 100, 55, 55, 11, 0, 2, 1, 0x83, 0x02, 10, 12, 55};
    case 1: return {kNone, 120, 65, 65, 15, 0, 4, 1, 0x83, 0x02, 15, 16, 65};
    case 2: return {kNone, 400, 195, 360, 80, 0, 20, 1, 0x83, 0x02, 80, 81, 360};
    case 3: return {kNone, 1000, 195, 360, 80, 0, 30, 1, 0x83, 0x02, 80, 81, 360};
    case 4: return {kNone, 3000, 515, 980, 150, 0, 50, 1, 0x83, 0x02, 240, 151, 980};
    // 45.45k carries the Standard code.
    case 5: return {kNone, 640, 225, 400, 11, 0, 10, 1, 0x83, 0x01, 95, 12, 400};
    case 6: return {kNone, 240, 125, 200, 45, 0, 20, 1, 0x83, 0x02, 45, 46, 200};
    // Rates 7 to 11 get the values DP has there, under the Universal code.
    default: return {kNone, 415, 60, 400, 20, 0, 20, 1, 0x83, 0x02, 12, 20, 60};
  }
}

// For MPI, the rates without a row of their own, such as 2 (187,5k) or 11 (12M), take the slow
// row. Profile 3 and numbers outside 0 to 3 end up as Universal.
SBusRow RowOf(int profile, int rate) {
  switch (profile) {
    case 0:
      if (rate == 1) return kMpi19k2;
      if (rate == 3) return kMpi500k;
      if (rate == 4) return kMpi1M5;
      return kMpiSlow;
    case 1: return DpRow(0x00, rate);
    case 2: return DpRow(0x01, rate);
    default: return UniversalRow(rate);
  }
}

// Writes the low byte first whatever the host's byte order: 415 = 0x019F becomes 9F 01.
void PutWord(NetPayload& payload, std::size_t offset, std::uint16_t value) {
  payload[offset] = static_cast<std::uint8_t>(value & 0xFF);
  payload[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

NetPayload BusParameterEntry(int profile, int rate) {
  const SBusRow row = RowOf(profile, rate);
  NetPayload payload{};
  PutWord(payload, net_area::kTtr, row.ttr);
  PutWord(payload, net_area::kTslot, row.tslot);
  PutWord(payload, 4, row.word9);
  PutWord(payload, 6, row.word11);
  PutWord(payload, 8, row.word13);
  payload[net_area::kTqui] = row.tqui;
  payload[net_area::kGap] = row.gap;
  payload[net_area::kRate] = static_cast<std::uint8_t>(rate);
  payload[net_area::kAddress] = 0;
  payload[net_area::kHighestAddress] = 126;
  payload[net_area::kRetryLimit] = row.retry;
  payload[16] = 0x01;
  payload[17] = 0x01;
  payload[18] = 0x03;
  // 0x81 and 0x83 both have bit 0 set, so no entry declares the PG/PC the only master.
  payload[net_area::kFlags] = row.flags;
  payload[net_area::kProfileCode] = row.code;
  payload[21] = 0x00;
  PutWord(payload, 22, 1);
  PutWord(payload, net_area::kTset, row.tset);
  PutWord(payload, net_area::kMinTsdr, row.minTsdr);
  PutWord(payload, net_area::kMaxTsdr, row.maxTsdr);
  PutWord(payload, 30, 0);
  return payload;
}

NetPayload NetSaveTemplate() {
  // These are the bytes of BusParameterEntry(0, 2), MPI at 187,5k, except for the highest address:
  // 15 here, 126 there.
  return {0x27, 0x00, 0x9F, 0x01, 0x3C, 0x00, 0x90, 0x01, 0x14, 0x00, 0x00, 0x14, 0x02, 0x00, 0x0F, 0x05,
          0x01, 0x01, 0x03, 0x81, 0xFF, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x14, 0x00, 0x3C, 0x00, 0x00, 0x00};
}

}  // namespace tavix
