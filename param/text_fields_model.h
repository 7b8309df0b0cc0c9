// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part the access-protection and internet/mail pages share: every value is a text
// with a length limit in bytes (what the area has room for), some of them passwords.
// A value that does not fit is refused, as the page's edit would refuse it; nothing
// is ever cut short silently.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "param/page_model.h"

namespace tavix {

struct STextFieldSpec {
  const char* key;
  std::size_t offset;  // in the area's payload
  std::size_t width;   // bytes the payload gives the field
  std::size_t limit;   // longest value, in bytes
  bool secret;
};

class CTextFieldsModel : public IPageModel {
 public:
  CTextFieldsModel(std::span<const STextFieldSpec> specs, const SPageContext& context);

  std::vector<SPageField> Fields() const override;
  std::optional<SFieldRefusal> SetField(std::string_view key, std::string_view text) override;

  // The value of a field by key; empty for a key the page lacks.
  const std::string& Value(std::string_view key) const;

 protected:
  std::span<const STextFieldSpec> Specs() const { return specs_; }
  const SPageContext& Context() const { return context_; }
  std::string& ValueAt(std::size_t index) { return values_[index]; }
  const std::string& ValueAt(std::size_t index) const { return values_[index]; }

 private:
  std::span<const STextFieldSpec> specs_;
  SPageContext context_;
  std::vector<std::string> values_;
};

// The text of a payload field: its bytes up to the first zero byte or the field's end.
std::string PayloadText(std::span<const std::uint8_t> payload, std::size_t offset, std::size_t width);
// Copies a text into a field without a terminator; the zero bytes of the fresh frame
// end it when it is shorter.
void PutPayloadText(std::span<std::uint8_t> payload, std::size_t offset, std::size_t width, std::string_view text);

}  // namespace tavix
