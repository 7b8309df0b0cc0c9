// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/mail_page_model.h"

#include <array>

namespace tavix {
namespace {

// A field may fill its whole width: it is then saved without a terminator.
constexpr std::array<STextFieldSpec, 6> kFields{{
    {"ppp_user", 0, 32, 32, false},
    {"ppp_password", 32, 32, 32, true},
    {"smtp_server", 64, 64, 64, false},
    {"mail_from", 128, 64, 64, false},
    {"smtp_user", 192, 32, 32, false},
    {"smtp_password", 224, 32, 32, true},
}};

// Erased memory: a field whose first byte is 0xFF was never written.
constexpr std::uint8_t kErased = 0xFF;

}  // namespace

CMailPageModel::CMailPageModel(const SPageContext& context) : CTextFieldsModel(kFields, context) {}

void CMailPageModel::Load(std::span<const std::uint8_t> payload) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const STextFieldSpec& field = kFields[i];
    const bool erased = field.offset >= payload.size() || payload[field.offset] == kErased;
    // A field that fills its width has no terminator; it is read whole, so that a
    // value of the full width comes back as it was saved rather than empty (and then
    // lost at the next save).
    ValueAt(i) = erased ? std::string() : PayloadText(payload, field.offset, field.width);
  }
}

std::vector<std::uint8_t> CMailPageModel::SavePayload() const {
  std::vector<std::uint8_t> payload(AreaInfo(Area()).payloadSize, 0x00);
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    PutPayloadText(payload, kFields[i].offset, kFields[i].width, ValueAt(i));
  }
  return payload;
}

}  // namespace tavix
