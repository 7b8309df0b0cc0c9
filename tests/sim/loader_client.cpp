// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader_client.h"

#include <cstdio>

#include "core/shared_values.h"
#include "sim/fwgen/fwgen.h"

namespace tavix::simtest {
namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", value);
  return text;
}

}  // namespace

const Bytes kStubBlock = {
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xEC, 0xF0, 0xEC, 0xF1, 0xEC, 0xF2, 0xEC, 0xF3,
    0xE6, 0xF0, 0x00, 0xF7, 0xE6, 0xF1, 0xAA, 0x2A, 0x50, 0x22, 0xA8, 0x30, 0x40, 0x31, 0x3D, 0x01,
    0xB8, 0x20, 0x08, 0x02, 0x46, 0xF0, 0x00, 0xFA, 0x3D, 0xF8, 0xFC, 0xF3, 0xFC, 0xF2, 0xFC, 0xF1,
    0xFC, 0xF0, 0xCB, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
};

Bytes LoaderFrameLine(std::uint8_t code, std::uint32_t address, const Bytes& data) {
  Bytes line;
  line.reserve(4 + data.size() + 2);
  line.push_back(code);
  // The address goes out high byte first, so 0x00F61C is sent as 00 F6 1C.
  for (int shift = 16; shift >= 0; shift -= 8) line.push_back(static_cast<std::uint8_t>(address >> shift));
  for (std::uint8_t byte : data) line.push_back(byte);
  // The sum takes in the code and address as well as the data: a start frame for 0x000200 is 04 00
  // 02 00, followed by 00 06.
  unsigned sum = 0;
  for (std::uint8_t byte : line) sum += byte;
  line.push_back(static_cast<std::uint8_t>(sum >> 8));
  line.push_back(static_cast<std::uint8_t>(sum));
  return line;
}

std::optional<std::uint8_t> Transact(CTestPort& port, std::uint8_t code, std::uint32_t address, const Bytes& data,
                                     milliseconds timeout) {
  // The next byte to arrive counts as the answer, whatever it belongs to, so earlier answers must
  // have been read before this call.
  port.Write(LoaderFrameLine(code, address, data));
  return port.ReadByte(timeout);
}

// The caller must keep `offset` + kBlock within the image; nothing here checks it.
Bytes BlockOf(const Bytes& image, std::uint32_t offset) {
  return Bytes(image.begin() + offset, image.begin() + offset + kBlock);
}

// Section 0x4000 of length 0x3000 starts 00 40 00 00 00 30 00 00. The 16 bytes that follow come
// from 0x3FFF0 whatever the section, so the image must be at least 0x40000 bytes long.
Bytes SectionDescriptor(std::uint32_t address, std::uint32_t length, const Bytes& image) {
  Bytes descriptor(kBlock, 0);
  for (int i = 0; i < 4; ++i) {
    descriptor[i] = static_cast<std::uint8_t>(address >> (8 * i));
    descriptor[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  for (std::size_t i = 0; i < 16; ++i) descriptor[8 + i] = image[0x3FFF0 + i];
  return descriptor;
}

std::uint32_t RamLoaderWindow(int kind) { return kind == 4 ? 0xF00000 : 0xF80000; }

Bytes PreparedRamLoader(int kind, std::uint16_t baudSetting) {
  Bytes loader = fwgen::RamLoaderImage(kind);
  // The setting goes in before the XOR pass so that its two bytes are scrambled with the rest; 29
  // is stored as 1D 00 until then.
  loader[0x2FD8 + 20] = static_cast<std::uint8_t>(baudSetting);
  loader[0x2FD8 + 21] = static_cast<std::uint8_t>(baudSetting >> 8);
  for (std::uint8_t& byte : loader) byte = static_cast<std::uint8_t>(byte ^ shared::kScramblingKey);
  return loader;
}

std::string EnterHeldLoader(CTestPort& port, std::size_t greetingLength) {
  // Offer is used without Receive because a plain greeting follows the restart frame, not an
  // STX-framed reply.
  if (!Offer(port, {0x01, 0x55, 0x21, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03})) return "restart frame not taken";
  if (port.ReadBytes(greetingLength, kAnswerDue).size() != greetingLength) return "no greeting";
  port.WriteByte('b');
  return {};
}

std::string StartFlashLoader(CTestPort& port, int kind, const Bytes& preparedRamLoader, const std::string& greeting) {
  if (Transact(port, kWrite, kStubAddress, kStubBlock) != ACK) return "stub not taken";
  // A started program does not answer.
  if (Transact(port, kStart, kStubAddress, {}, milliseconds(300))) return "the stub start was answered";
  const std::uint32_t window = RamLoaderWindow(kind);
  // The first 0x200 bytes are left out; the other 0x2E00 make 92 blocks, which for kind 4 run from
  // 0xF00200 to 0xF02F80.
  for (std::uint32_t offset = 0x200; offset < 0x3000; offset += kBlock) {
    if (Transact(port, kWrite, window + offset, BlockOf(preparedRamLoader, offset)) != ACK) {
      return "RAM loader block " + Hex(window + offset) + " not taken";
    }
  }
  // The stubs of kinds 5, 6 and 8 start the RAM loader without a word: the next bytes
  // are its greeting.
  port.Write(LoaderFrameLine(kStart, 0x000200));
  // Waiting for an ACK from those three kinds would swallow the first greeting character and make
  // the comparison below fail.
  const bool answers = kind != 5 && kind != 6 && kind != 8;
  if (answers && port.ReadByte(kAnswerDue) != ACK) return "RAM loader start not acknowledged";
  if (Text(port.ReadBytes(greeting.size(), kAnswerDue)) != greeting) return "no flash loader greeting";
  port.WriteByte('n');
  return {};
}

std::string BurnSection(CTestPort& port, std::uint32_t address, std::uint32_t length, const Bytes& image) {
  if (Transact(port, kSection, kDescriptorAddress, SectionDescriptor(address, length, image)) != ACK) {
    return "section " + Hex(address) + " not begun";
  }
  // Blocks go in ascending order, each sent only after the previous ACK: 0x3000 bytes from 0x4000
  // take 96 blocks, the last at 0x6F80. A length that is not a multiple of kBlock makes the last
  // block run past the section's end.
  for (std::uint32_t a = address; a < address + length; a += kBlock) {
    if (Transact(port, kProgram, a, BlockOf(image, a)) != ACK) {
      return "block " + Hex(a) + " not programmed";
    }
  }
  return {};
}

Bytes Kind1Block(std::uint32_t address, const Bytes& image) {
  Bytes block = {static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address)};
  // Unlike in LoaderFrameLine, the address stays out of the sum. It cannot overflow 16 bits: 128
  // bytes of 0xFF add up to 0x7F80, sent as 7F 80.
  unsigned sum = 0;
  for (std::uint32_t i = 0; i < kBlock; ++i) {
    block.push_back(image[address + i]);
    sum += image[address + i];
  }
  block.push_back(static_cast<std::uint8_t>(sum >> 8));
  block.push_back(static_cast<std::uint8_t>(sum));
  return block;
}

}  // namespace tavix::simtest
