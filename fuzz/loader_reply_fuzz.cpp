// SPDX-License-Identifier: GPL-3.0-or-later
// The answers of a device in its boot loader or RAM loader: the greeting after a
// restart, the single answer bytes and the read reply frames (code, 24-bit address, 128
// data bytes, 16-bit sum) of the loader protocol, and the burns that run on them.
//
// Input: byte 0 chooses the exchange, byte 1 is the byte that stands for a silence on
// the line (see fuzz_line.h), byte 2 is the loader code or the burn's mode and boot
// loader choice, the rest is what the device sends.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "cable/cable_link.h"
#include "firmware/burn.h"
#include "firmware/firmware_image.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "session/program_parts.h"

namespace tavix::fuzz {
namespace {

// Every code the loader understands, and one it does not.
constexpr std::array<std::uint8_t, 9> kCodes = {link::kLoaderProgramFlash, link::kLoaderBeginSection,
                                                link::kLoaderStart,        link::kLoaderCode08,
                                                link::kLoaderCode10,       link::kLoaderCode20,
                                                link::kLoaderRead,         link::kLoaderWriteMemory,
                                                0x33};

constexpr std::size_t kImageBufferSize = 0x80000;
constexpr std::size_t kRamLoaderPrepared = 0x3000;  // the part of the RAM loader a burn changes

// Images as the catalogue loads them; their contents do not matter to the device side.
CFirmwareImage MakeImage(int kind) {
  CFirmwareImage image(kind);
  image.SetVersion(0x112);
  for (std::vector<std::uint8_t>* buffer : {&image.MainImage(), &image.BootLoaderImage(), &image.LoaderImage()}) {
    buffer->resize(kImageBufferSize);
    for (std::size_t i = 0; i < buffer->size(); ++i) (*buffer)[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return image;
}

CFirmwareImage& Kind2Image() {
  static CFirmwareImage image = MakeImage(2);
  return image;
}

const std::vector<std::uint8_t>& PristineRamLoader() {
  static const std::vector<std::uint8_t> loader = Kind2Image().LoaderImage();
  return loader;
}

const CFirmwareImage& Kind1Image() {
  static const CFirmwareImage image = MakeImage(1);
  return image;
}

void ReportOutcome(const UpdateOutcome& outcome) {
  Use(static_cast<int>(outcome.step));
  Use(static_cast<int>(outcome.cause));
  Use(outcome.address.value_or(0));
}

enum EExchange : std::uint8_t {
  kTransact,     // one loader frame and its answer, by the code of the choice byte
  kSend,         // one loader frame whose answer byte is awaited and dropped
  kGreeting,     // the greeting after a restart
  kAnyByte,
  kFinish,       // the start of the new firmware
  kEnterLoader,  // restart, greeting, boot request: the start of every update
  kBurn,         // kinds 2 to 8: stub, RAM loader, sections
  kBurnKind1,    // kind 1: the whole image in blocks
  kExchangeCount,
};

}  // namespace
}  // namespace tavix::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  tavix::fuzz::QuietTheApplication();
  tavix::fuzz::PristineRamLoader();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  CInputHead head(std::span<const std::uint8_t>(data, size));
  const auto exchange = static_cast<EExchange>(head.Next() % kExchangeCount);
  const std::uint8_t silence = head.Next();
  const std::uint8_t choice = head.Next();
  const std::span<const std::uint8_t> line = head.Rest();

  CCableLink link;
  link.SetPauseFunction([](int) {});
  link.Attach(std::make_unique<CFuzzLine>(line, silence));
  link.Open();
  std::array<std::uint8_t, link::kLoaderDataSize> block{};
  block.fill(0x5A);
  const std::uint8_t code = kCodes[choice % kCodes.size()];
  switch (exchange) {
    case kTransact:
      Use(link.LoaderTransact(code, 0x012345, block.data(), 2000));
      Use(link.LoaderRefused());
      Use(block[0]);
      break;
    case kSend: Use(link.LoaderSend(code, 0x012345, block.data(), choice % 9)); break;
    case kGreeting: Use(link.WaitForGreeting()); break;
    case kAnyByte: Use(link.WaitForAnyByte(1, 3)); break;
    case kFinish: Use(link.Finish(true)); break;
    case kEnterLoader:
      if (link.Restart() && link.WaitForGreeting()) Use(link.SendBootRequest());
      break;
    case kBurn: {
      CFirmwareImage& image = Kind2Image();
      std::copy_n(PristineRamLoader().begin(), kRamLoaderPrepared, image.LoaderImage().begin());
      const auto mode = static_cast<UpdateMode>(kUpdatePlain + choice % 3);
      ReportOutcome(BurnFirmware(link, image, mode, (choice & 0x80) != 0));
      break;
    }
    case kBurnKind1: ReportOutcome(BurnKind1Firmware(link, Kind1Image())); break;
    case kExchangeCount: break;
  }
  return 0;
}
