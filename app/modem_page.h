// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modem page: the modem's command strings and the dialling preferences.
#include "app/param_page.h"
#include "param/modem_page_model.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavix {

class CDevice;

class CModemPage : public CParamPage {
  Q_OBJECT

 public:
  CModemPage(const CDevice& device, const SPageContext& context, QWidget* parent = nullptr);

  ParameterArea Area() const override { return ParameterArea::kModem; }
  void Create() override;
  bool Save() override;
  bool Saveable() const override { return loaded_; }
  IPageModel& Model() override { return model_; }
  void TakeValues() override;
  void ShowValues() override;

 private:
  void MakeControls();
  void SetTexts();
  void AddTips();

  const CDevice& device_;
  CModemPageModel model_;
  QLineEdit* init_ = nullptr;
  QLineEdit* hangup_ = nullptr;
  QRadioButton* tone_ = nullptr;
  QRadioButton* pulse_ = nullptr;
  QButtonGroup* dialMethod_ = nullptr;
  QLineEdit* linePrefix_ = nullptr;
  QCheckBox* waitDialTone_ = nullptr;
  QLineEdit* redialCount_ = nullptr;
  QLineEdit* redialDelay_ = nullptr;
  std::vector<std::pair<QLabel*, int>> labels_;
  std::vector<std::pair<QGroupBox*, int>> groups_;
  bool loaded_ = false;  // the area was read: only then may a save replace it
};

}  // namespace tavix
