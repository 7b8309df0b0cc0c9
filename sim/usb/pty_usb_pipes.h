// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The USB pipes of a simulated cable that runs on a pseudo-terminal: OUT transfers
// are written to the terminal as a program's writes would be, and what the cable
// sends is read from it in pieces of at most one packet's payload. So the very cable
// models of the serial simulator answer over USB.
#include <string>

#include "sim/usb/usb_pipes.h"

namespace tavix::sim {

class CPtyUsbPipes : public IUsbPipes {
 public:
  CPtyUsbPipes() = default;
  ~CPtyUsbPipes() override;
  CPtyUsbPipes(const CPtyUsbPipes&) = delete;
  CPtyUsbPipes& operator=(const CPtyUsbPipes&) = delete;

  // Opens the program's end of the cable's pseudo-terminal, raw.
  bool Open(const std::string& path, std::string* error);
  void Close();

  bool TakeInPayload(std::vector<std::uint8_t>* payload, std::size_t room) override;
  void PutOut(const std::uint8_t* data, std::size_t length) override;

 private:
  int fd_ = -1;
};

}  // namespace tavix::sim
