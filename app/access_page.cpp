// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/access_page.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "app/password_confirm_dlg.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "generated/text_ids.h"
#include "session/param_page_session.h"

namespace tavix {
namespace {

using namespace access_page;

// Columns and rows in dialog units (page 415 x 174).
constexpr int kNameX = 15;
constexpr int kPasswordX = 110;
constexpr int kCallbackX = 200;
constexpr int kNameWidth = 80;
constexpr int kCallbackWidth = 200;
constexpr int kEditHeight = 14;
constexpr int kAdminHeaderY = 22;
constexpr int kAdminRowY = 34;
constexpr int kUserHeaderY = 62;
constexpr int kUser1RowY = 74;
constexpr int kUser2RowY = 94;
constexpr int kHeaderHeight = 8;

}  // namespace

CAccessPage::CAccessPage(const CDevice& device, const SPageContext& context, QWidget* parent)
    : CTextFieldsPage(device, parent), model_(context) {
  MakeControls();
}

void CAccessPage::MakeControls() {
  const CDialogUnits& u = Units();
  setFixedSize(u.Size(415, 174));
  group_ = new QGroupBox(this);
  group_->setObjectName("group");
  group_->setGeometry(u.Rect(7, 7, 401, 160));

  AddLabel("administrator", u.Rect(kNameX, kAdminHeaderY, kNameWidth, kHeaderHeight),
           Fixed(fixed::kAccessAdministrator));
  // The headers are made without text; SetTexts fills them once Create has got past opening the
  // port.
  headers_[0] = AddLabel("adminPasswordHeader", u.Rect(kPasswordX, kAdminHeaderY, kNameWidth, kHeaderHeight));
  headers_[1] = AddLabel("adminCallbackHeader", u.Rect(kCallbackX, kAdminHeaderY, kCallbackWidth, kHeaderHeight));
  // The 3 units centre an 8-unit label beside a 14-unit edit: the label covers 37 to 45, the edit
  // 34 to 48.
  AddLabel("adminName", u.Rect(kNameX, kAdminRowY + 3, kNameWidth, kHeaderHeight), Fixed(fixed::kAccessAdminName));
  passwords_[0] =
      AddEdit("admin_password", u.Rect(kPasswordX, kAdminRowY, kNameWidth, kEditHeight), kPasswordLimit, true);
  AddEdit("admin_callback", u.Rect(kCallbackX, kAdminRowY, kCallbackWidth, kEditHeight), kCallbackLimit, false);

  headers_[2] = AddLabel("userHeader", u.Rect(kNameX, kUserHeaderY, kNameWidth, kHeaderHeight));
  headers_[3] = AddLabel("userPasswordHeader", u.Rect(kPasswordX, kUserHeaderY, kNameWidth, kHeaderHeight));
  headers_[4] = AddLabel("userCallbackHeader", u.Rect(kCallbackX, kUserHeaderY, kCallbackWidth, kHeaderHeight));
  int row = 1;
  // Row 1 makes the user1_ fields at y 74 and row 2 the user2_ fields at y 94. The row is also the
  // index into passwords_, where 0 is already the administrator's.
  for (int y : {kUser1RowY, kUser2RowY}) {
    const std::string user = "user" + std::to_string(row);
    AddEdit((user + "_name").c_str(), u.Rect(kNameX, y, kNameWidth, kEditHeight), kNameLimit, false);
    passwords_[static_cast<std::size_t>(row)] =
        AddEdit((user + "_password").c_str(), u.Rect(kPasswordX, y, kNameWidth, kEditHeight), kPasswordLimit, true);
    AddEdit((user + "_callback").c_str(), u.Rect(kCallbackX, y, kCallbackWidth, kEditHeight), kCallbackLimit, false);
    ++row;
  }
  // Must come after the loop above, because until then two of the three pointers are still null.
  for (QLineEdit* password : passwords_) password->installEventFilter(this);
}

void CAccessPage::Create() {
  const PageExchange result = LoadPage(Port(), model_, PageMessagesOf(ParameterArea::kAccess));
  // A port that does not open leaves the page empty: no values, no tips, no texts.
  if (result == PageExchange::kNotOpened) return;
  // A result other than kDone or kNotOpened still shows the page with its tips and texts, but
  // loaded_ stays false and Save will refuse to write.
  loaded_ = result == PageExchange::kDone;
  ShowValues();
  AddTips();
  SetTexts();
}

void CAccessPage::AddTips() {
  for (const char* key : {"admin_callback", "user1_callback", "user2_callback"}) {
    Edit(key)->setToolTip(Txt(text_ids::kTipCallback));
  }
  for (const char* key : {"admin_password", "user1_name", "user1_password", "user2_name", "user2_password"}) {
    Edit(key)->setToolTip(Txt(text_ids::kTipAccessUser));
  }
}

// The indexes follow the order in which MakeControls filled headers_; a header added in the middle
// there shifts the texts here.
void CAccessPage::SetTexts() {
  group_->setTitle(Txt(text_ids::kAccessGroup));
  headers_[0]->setText(Txt(text_ids::kAccessPassword));
  headers_[1]->setText(Txt(text_ids::kAccessCallback));
  headers_[2]->setText(Txt(text_ids::kAccessUser));
  headers_[3]->setText(Txt(text_ids::kAccessPassword));
  headers_[4]->setText(Txt(text_ids::kAccessCallback));
}

bool CAccessPage::Save() {
  ReadControls();
  ShowValues();
  // An area that was never read is not replaced: its passwords and numbers would be
  // overwritten with the empty fields the user was shown.
  if (!loaded_) return false;
  NoteSending(model_);
  const PageExchange result = SavePage(Port(), model_, PageMessagesOf(ParameterArea::kAccess));
  ShowValues();
  return result == PageExchange::kDone;
}

bool CAccessPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && repeatCheck_) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Another window taking the focus (the repeat dialog itself, a message) is no
    // leaving of the field.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      auto* edit = static_cast<QLineEdit*>(watched);
      // After the focus has settled: a modal dialog inside a focus change would
      // interrupt it halfway. OK may come first and ask it itself.
      if (std::find(pendingChecks_.begin(), pendingChecks_.end(), edit) == pendingChecks_.end()) {
        pendingChecks_.push_back(edit);
      }
      QTimer::singleShot(0, this, [this, edit] {
        const auto pending = std::find(pendingChecks_.begin(), pendingChecks_.end(), edit);
        if (pending == pendingChecks_.end()) return;
        pendingChecks_.erase(pending);
        ConfirmPassword(edit);
      });
    }
  }
  return CTextFieldsPage::eventFilter(watched, event);
}

bool CAccessPage::ConfirmPendingInput() {
  std::vector<QLineEdit*> checks;
  checks.swap(pendingChecks_);
  // OK by the Enter key leaves the focus where the password was typed.
  for (QLineEdit* password : passwords_) {
    if (password->hasFocus() && std::find(checks.begin(), checks.end(), password) == checks.end()) {
      checks.push_back(password);
    }
  }
  bool confirmed = true;
  for (QLineEdit* edit : checks) confirmed = ConfirmPassword(edit) && confirmed;
  return confirmed;
}

bool CAccessPage::ConfirmPassword(QLineEdit* edit) {
  // The dialog may have switched pages meanwhile.
  if (!repeatCheck_ || !isVisible()) return true;
  ReadControls();
  const std::string key = edit->objectName().toStdString();
  CPasswordConfirmDlg dialog(this);
  const bool confirmed = dialog.Ask(model_.Value(key)) == QDialog::Accepted;
  if (!confirmed) model_.SetField(key, "");
  ShowValues();
  return confirmed;
}

}  // namespace tavix
