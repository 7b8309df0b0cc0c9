// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/service_records.h"

namespace tavix::sim {

ServiceRecords DefaultServiceRecords(int kind) {
  ServiceRecords records;
  // Modem ready, no error, no detail, no entries.
  records.errorReport = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // Bus configuration not from the PC, automatic rate, highest address 126, not the
  // only master, MPI, station 0, automatic protocol and boot.
  records.bus = {0xAA, 0xAA, 126, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};
  // TeleService on for the modem adapters; no delay, HMI and A20 off, automatic boot,
  // German display, error codes not shown.
  const std::uint8_t teleService = kind == 3 || kind == 4 ? 0xAA : 0xFF;
  records.functions = {teleService, 0x07, 0x00, 0x00, 0x55, 0x55, 0xFF, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x04, 0xFF};
  return records;
}

}  // namespace tavix::sim
