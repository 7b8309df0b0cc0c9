// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The internet/mail page of the TeleService device: the dial-up internet access (PPP)
// and the mail account the adapter sends its mail with. Every value is plain text in
// the area, the two passwords too; they are secret fields all the same.
#include "param/text_fields_model.h"

namespace tavix {

class CMailPageModel : public CTextFieldsModel {
 public:
  explicit CMailPageModel(const SPageContext& context);

  ParameterArea Area() const override { return ParameterArea::kInternetMail; }
  std::string_view Name() const override { return "mail"; }
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;
};

}  // namespace tavix
