// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/access_page_model.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/fixed_texts.h"
#include "param/password_scrambling.h"

namespace tavix {
namespace {

using namespace access_page;

// One byte more than kNameLimit, as the callback width is one more than its limit. The widths also
// fix the offsets below: user1_name at 49 plus 9 gives 58 for user1_password.
constexpr std::size_t kNameWidth = 9;
constexpr std::size_t kCallbackWidth = 32;

// In the page's order; offsets in the area's payload.
constexpr std::array<STextFieldSpec, 8> kFields{{
    {"admin_password", 9, kScrambledPasswordSize, kPasswordLimit, true},
    {"admin_callback", 17, kCallbackWidth, kCallbackLimit, false},
    {"user1_name", 49, kNameWidth, kNameLimit, false},
    {"user1_password", 58, kScrambledPasswordSize, kPasswordLimit, true},
    {"user1_callback", 66, kCallbackWidth, kCallbackLimit, false},
    {"user2_name", 98, kNameWidth, kNameLimit, false},
    {"user2_password", 107, kScrambledPasswordSize, kPasswordLimit, true},
    {"user2_callback", 115, kCallbackWidth, kCallbackLimit, false},
}};

constexpr std::string_view kAdminName = fixed::kAccessAdminName;

// A payload too short for the whole field yields zero bytes instead of a partial password; Load
// unscrambles them like others.
ScrambledPassword PasswordBytes(std::span<const std::uint8_t> payload, std::size_t offset) {
  ScrambledPassword bytes{};
  if (offset + bytes.size() <= payload.size()) {
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
  }
  return bytes;
}

}  // namespace

CAccessPageModel::CAccessPageModel(const SPageContext& context)
    : CAccessPageModel(context, context.passwordKeys) {}

CAccessPageModel::CAccessPageModel(const SPageContext& context, const SPasswordKeys& keys)
    : CTextFieldsModel(kFields, context), keys_(keys) {}

void CAccessPageModel::Load(std::span<const std::uint8_t> payload) {
  stored_.assign(kFields.size(), {});
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const STextFieldSpec& field = kFields[i];
    std::string value = field.secret
                            ? UnscramblePassword(PasswordBytes(payload, field.offset), Context().tsSoftware, keys_)
                            : PayloadText(payload, field.offset, field.width);
    // What the edits could not hold is cut as they would cut it.
    if (value.size() > field.limit) value.resize(field.limit);
    if (field.offset + field.width <= payload.size()) {
      const auto begin = payload.begin() + static_cast<std::ptrdiff_t>(field.offset);
      stored_[i] = {value, std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(field.width))};
    }
    ValueAt(i) = std::move(value);
  }
}

std::vector<std::uint8_t> CAccessPageModel::SavePayload() const {
  std::vector<std::uint8_t> payload(AreaInfo(Area()).payloadSize, 0x00);
  PutPayloadText(payload, 0, kNameWidth, kAdminName);
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const STextFieldSpec& field = kFields[i];
    if (i < stored_.size() && !stored_[i].bytes.empty() && ValueAt(i) == stored_[i].shown) {
      std::copy(stored_[i].bytes.begin(), stored_[i].bytes.end(),
                payload.begin() + static_cast<std::ptrdiff_t>(field.offset));
    } else if (field.secret) {
      const ScrambledPassword bytes = ScramblePassword(ValueAt(i), Context().tsSoftware, keys_);
      std::copy(bytes.begin(), bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(field.offset));
    } else {
      PutPayloadText(payload, field.offset, field.width, ValueAt(i));
    }
  }
  return payload;
}

}  // namespace tavix
