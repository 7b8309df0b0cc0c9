// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mail_page.h"

#include <QGroupBox>
#include <QLabel>

#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "generated/text_ids.h"
#include "session/param_page_session.h"

namespace tavix {
namespace {

// Lays out the PPP and mail account fields and moves their values between the adapter and the
// controls by way of model_. Create loads the area and only then shows values, tips and captions;
// Save takes the controls into the model, sends it and shows the model again. Both share
// areaRefused_, which keeps an area that was not properly read from being written back.
constexpr int kLabelX = 15;
constexpr int kEditX = 110;
constexpr int kLabelWidth = 90;
constexpr int kEditWidth = 280;
constexpr int kRowHeight = 14;

}  // namespace

CMailPage::CMailPage(const CDevice& device, const SPageContext& context, QWidget* parent)
    : CTextFieldsPage(device, parent), model_(context) {
  MakeControls();
}

void CMailPage::MakeControls() {
  const CDialogUnits& u = Units();
  setFixedSize(u.Size(412, 190));
  pppGroup_ = new QGroupBox(this);
  pppGroup_->setObjectName("pppGroup");
  pppGroup_->setGeometry(u.Rect(7, 7, 398, 58));
  // The index into labels_ is the link to SetTexts, which gives these labels their captions later.
  // The mail server label gets a fixed text here and has no place in the array.
  labels_[0] = AddLabel("pppUserLabel", u.Rect(kLabelX, 24, kLabelWidth, 8));
  AddEdit("ppp_user", u.Rect(kEditX, 22, kEditWidth, kRowHeight), 32, false);
  labels_[1] = AddLabel("pppPasswordLabel", u.Rect(kLabelX, 44, kLabelWidth, 8));
  AddEdit("ppp_password", u.Rect(kEditX, 42, kEditWidth, kRowHeight), 32, true);

  auto* mailGroup = new QGroupBox(Fixed(fixed::kMailGroup), this);
  mailGroup->setObjectName("mailGroup");
  mailGroup->setGeometry(u.Rect(7, 72, 398, 111));
  AddLabel("smtpServerLabel", u.Rect(kLabelX, 89, kLabelWidth, 8), Fixed(fixed::kMailServer));
  AddEdit("smtp_server", u.Rect(kEditX, 87, kEditWidth, kRowHeight), 64, false);
  labels_[2] = AddLabel("mailFromLabel", u.Rect(kLabelX, 109, kLabelWidth, 8));
  AddEdit("mail_from", u.Rect(kEditX, 107, kEditWidth, kRowHeight), 64, false);
  labels_[3] = AddLabel("smtpUserLabel", u.Rect(kLabelX, 129, kLabelWidth, 8));
  AddEdit("smtp_user", u.Rect(kEditX, 127, kEditWidth, kRowHeight), 32, false);
  labels_[4] = AddLabel("smtpPasswordLabel", u.Rect(kLabelX, 149, kLabelWidth, 8));
  AddEdit("smtp_password", u.Rect(kEditX, 147, kEditWidth, kRowHeight), 32, true);
}

void CMailPage::Create() {
  const PageExchange result = LoadPage(Port(), model_, PageMessagesOf(ParameterArea::kInternetMail));
  if (result == PageExchange::kNotOpened) {
    // The page stays empty, and an area never read is not saved.
    areaRefused_ = true;
    return;
  }
  // Set before the early return below, so that a refused area is barred from saving too.
  areaRefused_ = result != PageExchange::kDone;
  // A reply that is not the area's own ends the creation here, without tips.
  if (result == PageExchange::kRefused) return;
  ShowValues();
  AddTips();
  SetTexts();
}

void CMailPage::AddTips() {
  const std::pair<const char*, int> tips[] = {
      {"ppp_user", text_ids::kTipPppUser},   {"ppp_password", text_ids::kTipPppPassword},
      {"smtp_server", text_ids::kTipSmtpServer}, {"mail_from", text_ids::kTipMailFrom},
      {"smtp_user", text_ids::kTipSmtpUser}, {"smtp_password", text_ids::kTipSmtpPassword},
  };
  // Each key must be one that MakeControls gave to AddEdit, as the edit found is used without a
  // check.
  for (const auto& [key, tip] : tips) Edit(key)->setToolTip(Txt(tip));
}

// User name and password captions appear twice, for the PPP access at 0 and 1 and for the mail
// account at 3 and 4.
void CMailPage::SetTexts() {
  pppGroup_->setTitle(Txt(text_ids::kMailPppGroup));
  labels_[0]->setText(Txt(text_ids::kMailUserName));
  labels_[1]->setText(Txt(text_ids::kMailPassword));
  labels_[2]->setText(Txt(text_ids::kMailFrom));
  labels_[3]->setText(Txt(text_ids::kMailUserName));
  labels_[4]->setText(Txt(text_ids::kMailPassword));
}

bool CMailPage::Save() {
  if (areaRefused_) return false;
  // Comes first because NoteSending and SavePage both work on the model, not on the controls.
  ReadControls();
  NoteSending(model_);
  const PageExchange result = SavePage(Port(), model_, PageMessagesOf(ParameterArea::kInternetMail));
  // Runs after a failed exchange as well, so the fields show what the model holds in either case.
  ShowValues();
  return result == PageExchange::kDone;
}

}  // namespace tavix
