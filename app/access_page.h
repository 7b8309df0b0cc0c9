// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The access-protection page ("Zugriffsschutz"): the administrator's password and
// callback number, the two users' names, passwords and callback numbers. A password
// the user leaves while the page is shown is asked for once more; cancelling that
// empties the field.
#include <array>
#include <vector>

#include "app/text_fields_page.h"
#include "param/access_page_model.h"

class QGroupBox;

namespace tavix {

class CAccessPage : public CTextFieldsPage {
  Q_OBJECT

 public:
  CAccessPage(const CDevice& device, const SPageContext& context, QWidget* parent = nullptr);

  ParameterArea Area() const override { return ParameterArea::kAccess; }
  void Create() override;
  bool Save() override;
  bool Saveable() const override { return loaded_; }
  IPageModel& Model() override { return model_; }
  void SetRepeatCheck(bool on) override { repeatCheck_ = on; }
  bool ConfirmPendingInput() override;
  bool RepeatCheck() const { return repeatCheck_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeControls();
  void SetTexts();
  void AddTips();
  // True when the repeat matched; otherwise the field is emptied.
  bool ConfirmPassword(QLineEdit* edit);

  CAccessPageModel model_;
  bool repeatCheck_ = false;
  // Password fields left whose repeat has not been asked yet.
  std::vector<QLineEdit*> pendingChecks_;
  bool loaded_ = false;  // the area was read: only then may a save replace it
  std::array<QLineEdit*, 3> passwords_{};
  std::array<QLabel*, 5> headers_{};  // password, callback, user, password, callback
  QGroupBox* group_ = nullptr;
};

}  // namespace tavix
