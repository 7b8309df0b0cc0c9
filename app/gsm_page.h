// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page "GSM/ISDN/SMS" of the parameter dialog for the modem adapter and the
// TeleService device: the groups that fit the adapter's modem, its live signal and
// operator for a GSM modem, and the error evaluation list. A view over CGsmPageModel
// and the page's exchanges of the core.
#include <array>

#include "app/param_page.h"
#include "param/gsm_page_model.h"
#include "transport/port_info.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tavix {

class CDevice;

class CGsmPage : public CParamPage {
  Q_OBJECT

 public:
  CGsmPage(const CDevice& device, const SPageContext& context, QWidget* parent = nullptr);

  ParameterArea Area() const override { return ParameterArea::kGsm; }
  void Create() override;
  bool Save() override;
  bool Saveable() const override { return !model_.AreaRefused(); }
  IPageModel& Model() override { return model_; }
  CGsmPageModel& GsmModel() { return model_; }

  // Shows the model's values in the controls (after the dialog changed the model).
  void ShowValues() override;
  // Takes the controls' values into the model; a value the page refuses shows its
  // message and the old value stays.
  void ReadControls();
  void TakeValues() override { ReadControls(); }

 private:
  struct SProviderRow {
    QComboBox* protocol = nullptr;
    QLineEdit* number = nullptr;
    QComboBox* charset = nullptr;
    QPushButton* smsc = nullptr;
  };

  void MakeControls();
  void FillLists();
  void ShowGroups();
  void AddTips();
  void UpdateSmscButtons();
  void OnRefresh();
  void OnProvider();
  void OnProtocolChanged(int provider);
  void OnSmsc(int provider);
  void TakeField(const char* key, const QString& text);

  CPortInfo port_;
  CGsmPageModel model_;
  QGroupBox* gsmGroup_ = nullptr;
  QGroupBox* isdnGroup_ = nullptr;
  QGroupBox* analogGroup_ = nullptr;
  QGroupBox* gprsGroup_ = nullptr;
  QGroupBox* smsGroup_ = nullptr;
  QLineEdit* pin_ = nullptr;
  QPushButton* provider_ = nullptr;
  QLineEdit* operatorText_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QLineEdit* signalText_ = nullptr;
  QComboBox* isdnType_ = nullptr;
  QComboBox* isdnProtocol_ = nullptr;
  QLineEdit* eazMsn_ = nullptr;
  QComboBox* country_ = nullptr;
  QLineEdit* apnServer_ = nullptr;
  QLineEdit* apnUser_ = nullptr;
  QLineEdit* apnPassword_ = nullptr;
  QComboBox* smsMode_ = nullptr;
  QLineEdit* tsAddress_ = nullptr;
  QLineEdit* cpuAddress_ = nullptr;
  QLineEdit* flagWord_ = nullptr;
  QLineEdit* dataBlock_ = nullptr;
  std::array<SProviderRow, gsm_page::kProviderCount> providers_{};
  QLabel* ntpLabel_ = nullptr;
  QLineEdit* ntpServer_ = nullptr;
  QListWidget* errors_ = nullptr;
  bool created_ = false;  // the creation ran to its end: tips and "< SMSC" buttons
};

}  // namespace tavix
