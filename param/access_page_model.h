#pragma once
// The access-protection page: who may dial into the TeleService adapter. The
// administrator (named ADMIN for good) and two users, each with a password and a
// callback number. The area keeps the passwords scrambled with the keys of the
// settings (core/password_keys.h), the pair or the legacy key by the TeleService
// software flag of the context.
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
  // The keys default to those of the program's settings.
  explicit CAccessPageModel(const SPageContext& context);
  CAccessPageModel(const SPageContext& context, const SPasswordKeys& keys);

  ParameterArea Area() const override { return ParameterArea::kAccess; }
  std::string_view Name() const override { return "access"; }
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;

 private:
  SPasswordKeys keys_;
};

}  // namespace tavix
