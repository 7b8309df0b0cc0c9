// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of a cable in its running firmware: command frames (STX handshake, DLE
// doubling, DLE ETX, block check) and what the program reads out of them.
//
// Input: byte 0 chooses the exchange, byte 1 is the byte that stands for a silence on
// the line (see fuzz_line.h), the rest is what the cable sends.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "cable/cable_link.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "cable/version_text.h"
#include "core/texts.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "session/configured_bus_rate.h"
#include "param/config_image.h"
#include "param/page_models.h"
#include "param/parameter_area.h"
#include "session/program_parts.h"

namespace tavix::fuzz {
namespace {

constexpr std::array kAreas = {ParameterArea::kModem,   ParameterArea::kSerial,       ParameterArea::kNetwork,
                               ParameterArea::kAccess,  ParameterArea::kInternetMail, ParameterArea::kGsm};

// The line the identification's channel plays; set for the time of one input.
std::span<const std::uint8_t> g_identifyLine;
std::uint8_t g_identifySilence = 0;

std::unique_ptr<CChannel> MakeFuzzLine(const PortEnvironment&) {
  return std::make_unique<CFuzzLine>(g_identifyLine, g_identifySilence);
}

// Everything that is read from a reply ends up in values a caller uses; touching them
// lets the sanitizers see every byte that was read.
void ReceiveInto(CCableLink& link, std::size_t capacity) {
  std::vector<std::uint8_t> buffer(capacity);
  const int stored = link.ReceiveFrame(buffer);
  if (stored > 0) Use(buffer[static_cast<std::size_t>(stored) - 1]);
}

void QueryAndReadArea(CCableLink& link, ParameterArea area) {
  std::array<std::uint8_t, area_frame::kReplyBufferSize> buffer{};
  const int stored = QueryArea(link, area, buffer);
  if (stored <= 0) return;
  CAreaReply reply(area, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(stored)));
  Use(reply.Code());
  Use(reply.Status());
  Use(reply.Accepted());
  for (std::uint8_t b : reply.Payload()) Use(b);
  // What the page makes of it, shown and saved again.
  std::unique_ptr<IPageModel> model = MakePageModel(area, SPageContext{});
  if (!reply.Accepted() || !model) return;
  model->Load(reply.Payload());
  for (const SPageField& field : model->Fields()) Use(field.value.size());
  for (std::uint8_t b : model->SavePayload()) Use(b);
}

// The whole identification of a device on a serial port, as a search runs it.
class CKeptDevices : public IDeviceList {
 public:
  int AddDevice(const SDeviceIdentity& found) override {
    const CDevice device(found);
    Use(device.GetKindName().size());
    Use(device.GetVersionText().size());
    Use(device.ConfigImage()[config::kHardwareType]);
    return 1;
  }
};

void Identify(std::span<const std::uint8_t> line, std::uint8_t silence) {
  g_identifyLine = line;
  g_identifySilence = silence;
  CDevice device;
  device.Record().port.portKind = kPortCom;
  CKeptDevices list;
  device.Identify(list);
}

enum EExchange : std::uint8_t {
  kReceiveReply,      // a reply as large as 'V' and 'R' take
  kReceiveSmall,      // a reply into the 100 bytes of 'G': too long ones must fail
  kVersion,
  kHardwareType,
  kConfigBlock,
  kIdentity,
  kModemAnswer,
  kArea,              // one of the parameter areas, by the next choice byte
  kBusRate,
  kIdentify,
  kExchangeCount,
};

}  // namespace
}  // namespace tavix::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  using namespace tavix;
  fuzz::QuietTheApplication();
  RegisterChannelClass(kPortCom, &fuzz::MakeFuzzLine);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  CInputHead head(std::span<const std::uint8_t>(data, size));
  const auto exchange = static_cast<EExchange>(head.Next() % kExchangeCount);
  const std::uint8_t silence = head.Next();
  const std::uint8_t areaChoice = exchange == kArea ? head.Next() : 0;
  const std::span<const std::uint8_t> line = head.Rest();

  if (exchange == kIdentify) {
    Identify(line, silence);
    return 0;
  }
  CCableLink link;
  link.SetPauseFunction([](int) {});
  link.Attach(std::make_unique<CFuzzLine>(line, silence));
  link.Open();
  switch (exchange) {
    case kReceiveReply: ReceiveInto(link, link::kReplyBufferSize); break;
    case kReceiveSmall: ReceiveInto(link, 100); break;
    case kVersion: {
      int version = 0;
      bool extended = false;
      if (link.QueryVersion(&version, &extended)) Use(FormatFirmwareVersion(static_cast<std::uint32_t>(version)).size());
      break;
    }
    case kHardwareType: Use(KindOfHardwareType(link.ReadHardwareType())); break;
    case kConfigBlock: {
      std::array<std::uint8_t, link::kConfigBlockSize> block{};
      if (link.ReadConfigBlock(link::kConfigImageAddress, block)) Use(block.back());
      break;
    }
    case kIdentity: {
      std::array<std::uint8_t, link::kConfigImageSize> image{};
      std::array<std::uint8_t, link::kBootIdentitySize> boot{};
      if (link.ReadIdentity(image, boot)) {
        CConfigImage copy(image);
        Use(copy.ChecksumsValid());
        Use(copy.BusRateIndex());
      }
      break;
    }
    case kModemAnswer: {
      std::array<std::uint8_t, area_frame::kReplyBufferSize> reply{};
      if (link.SendModemCommand("AT+CSQ", reply)) Use(reply[link::kModemAnswerOffset]);
      break;
    }
    case kArea: QueryAndReadArea(link, kAreas[areaChoice % kAreas.size()]); break;
    case kBusRate: Use(ReadConfiguredBusRate(link)); break;
    case kIdentify:
    case kExchangeCount: break;
  }
  return 0;
}
