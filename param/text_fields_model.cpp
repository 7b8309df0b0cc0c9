// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/text_fields_model.h"

#include <algorithm>

#include "param/field_checks.h"

namespace tavix {

CTextFieldsModel::CTextFieldsModel(std::span<const STextFieldSpec> specs, const SPageContext& context)
    : specs_(specs), context_(context), values_(specs.size()) {}

std::vector<SPageField> CTextFieldsModel::Fields() const {
  std::vector<SPageField> fields;
  fields.reserve(specs_.size());
  for (std::size_t i = 0; i < specs_.size(); ++i) fields.push_back({specs_[i].key, values_[i], specs_[i].secret});
  return fields;
}

std::optional<SFieldRefusal> CTextFieldsModel::SetField(std::string_view key, std::string_view text) {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    if (key != specs_[i].key) continue;
    // The check comes before the assignment, so a refused text leaves the old value in place.
    if (std::optional<SFieldRefusal> refusal = CheckText(text, specs_[i].limit, context_.languageOffset)) {
      return refusal;
    }
    values_[i] = std::string(text);
    return std::nullopt;
  }
  return UnknownField(key, Name(), context_.languageOffset);
}

const std::string& CTextFieldsModel::Value(std::string_view key) const {
  // Static because the function returns a reference, which must stay valid for an unknown key too.
  static const std::string kNone;
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    if (key == specs_[i].key) return values_[i];
  }
  return kNone;
}

std::string PayloadText(std::span<const std::uint8_t> payload, std::size_t offset, std::size_t width) {
  if (offset >= payload.size()) return {};
  const auto begin = payload.begin() + static_cast<std::ptrdiff_t>(offset);
  // The field ends at its width or at the payload's end, whichever comes first: width 16 at offset
  // 10 of a 20-byte payload reads at most 10 bytes.
  const auto end = begin + static_cast<std::ptrdiff_t>(std::min(width, payload.size() - offset));
  return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

void PutPayloadText(std::span<std::uint8_t> payload, std::size_t offset, std::size_t width, std::string_view text) {
  if (offset >= payload.size()) return;
  // The smallest of the three counts wins, so a long text never runs into the next field. Bytes
  // after the copied ones are not cleared.
  const std::size_t count = std::min({text.size(), width, payload.size() - offset});
  std::copy_n(text.begin(), count, payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace tavix
