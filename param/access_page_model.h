// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The access-protection page: who may dial into the TeleService adapter. The
// administrator (named ADMIN for good) and two users, each with a password and a
// callback number. The area keeps the passwords scrambled with the context's keys
// (core/password_keys.h), the pair or the legacy key by the TeleService software flag.
#include <vector>

#include "core/password_keys.h"
#include "param/text_fields_model.h"

namespace tavix {

namespace access_page {
inline constexpr std::size_t kNameLimit = 8;
inline constexpr std::size_t kPasswordLimit = 8;
inline constexpr std::size_t kCallbackLimit = 31;
}  // namespace access_page

class CAccessPageModel : public CTextFieldsModel {
 public:
  explicit CAccessPageModel(const SPageContext& context);
  CAccessPageModel(const SPageContext& context, const SPasswordKeys& keys);

  ParameterArea Area() const override { return ParameterArea::kAccess; }
  std::string_view Name() const override { return "access"; }
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;

 private:
  SPasswordKeys keys_;
  // Each field as it was read: the value shown and the area's bytes. A value the user
  // left as it was goes back as those bytes, also where the page could not show it
  // whole (a callback number of the full width).
  struct SStoredField {
    std::string shown;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<SStoredField> stored_;
};

}  // namespace tavix
