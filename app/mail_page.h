// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The internet/mail page of the TeleService device: the PPP access and the mail
// account. Its area is saved only when it was read: an adapter that did not hand it
// out keeps what it has.
#include <array>

#include "app/text_fields_page.h"
#include "param/mail_page_model.h"

class QGroupBox;

namespace tavix {

class CMailPage : public CTextFieldsPage {
  Q_OBJECT

 public:
  CMailPage(const CDevice& device, const SPageContext& context, QWidget* parent = nullptr);

  ParameterArea Area() const override { return ParameterArea::kInternetMail; }
  void Create() override;
  bool Save() override;
  bool Saveable() const override { return !areaRefused_; }
  IPageModel& Model() override { return model_; }
  // The area could not be read at creation: the page will not save it.
  bool AreaRefused() const { return areaRefused_; }

 private:
  void MakeControls();
  void AddTips();
  void SetTexts();

  CMailPageModel model_;
  bool areaRefused_ = false;
  QGroupBox* pppGroup_ = nullptr;
  std::array<QLabel*, 5> labels_{};  // PPP user, PPP password, sender, SMTP user, SMTP password
};

}  // namespace tavix
