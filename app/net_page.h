// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network (bus) page: the TeleService adapter's station on the bus, the network
// type, the rates, the profile and the bus parameters that follow from them.
#include <array>

#include "app/param_page.h"
#include "param/net_page_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tavix {

class CDevice;

class CNetPage : public CParamPage {
  Q_OBJECT

 public:
  CNetPage(const CDevice& device, const SPageContext& context, QWidget* parent = nullptr);

  ParameterArea Area() const override { return ParameterArea::kNetwork; }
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
  // The lists and the check box as they are now, without the edits' checks.
  void TakeChoices();
  void OnNetTypeChanged(int index);
  void OnRateChanged(int index);
  void OnHighestAddressChanged(int index);
  void OnProfileChanged(int index);

  const CDevice& device_;
  CNetPageModel model_;
  QCheckBox* onlyMaster_ = nullptr;
  QLineEdit* address_ = nullptr;
  QComboBox* netType_ = nullptr;
  QComboBox* rate_ = nullptr;
  QComboBox* currentRate_ = nullptr;
  QComboBox* highestAddress_ = nullptr;
  QComboBox* profile_ = nullptr;
  // Tslot, min Tsdr, max Tsdr, Tset, Tqui, GAP, Retry Limit, Ttr.
  std::array<QLineEdit*, 8> busParameters_{};
  // Labels in the page's order, with their text ids (0: a fixed label).
  std::vector<std::pair<QLabel*, int>> labels_;
  std::vector<std::pair<QWidget*, int>> groups_;
  bool loaded_ = false;  // the area was read: only then may a save replace it
};

}  // namespace tavix
