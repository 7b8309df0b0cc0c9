// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial page: rate and parity of the line between the adapter and its modem.
#include "app/param_page.h"
#include "param/serial_page_model.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace tavix {

class CDevice;

class CSerialPage : public CParamPage {
  Q_OBJECT

 public:
  CSerialPage(const CDevice& device, const SPageContext& context, QWidget* parent = nullptr);

  ParameterArea Area() const override { return ParameterArea::kSerial; }
  void Create() override;
  bool Save() override;
  bool Saveable() const override { return loaded_; }
  IPageModel& Model() override { return model_; }
  void TakeValues() override;
  void ShowValues() override;

 private:
  void MakeControls();
  void SetTexts();

  const CDevice& device_;
  CSerialPageModel model_;
  QComboBox* rate_ = nullptr;
  QComboBox* parity_ = nullptr;
  QGroupBox* group_ = nullptr;
  std::vector<std::pair<QLabel*, int>> labels_;
  bool loaded_ = false;  // the area was read: only then may a save replace it
};

}  // namespace tavix
