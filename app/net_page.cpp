// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/net_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "app/page_controls.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"
#include "session/param_page_session.h"

namespace tavix {
namespace {

// The bus parameter edits: field key, object name and label.
struct SBusEdit {
  const char* key;
  const char* name;
  const char* label;
};
// The order is shared with busParameters_ and with the values array in ShowValues: index 3 is Tset
// in all three. An entry moved here alone would show its number in the wrong edit.
constexpr std::array<SBusEdit, 8> kBusEdits{{
    {"tslot", "tslot", "Tslot"},
    {"min_tsdr", "minTsdr", "min Tsdr"},
    {"max_tsdr", "maxTsdr", "max Tsdr"},
    {"tset", "tset", "Tset"},
    {"tqui", "tqui", "Tqui"},
    {"gap", "gap", "GAP"},
    {"retry_limit", "retryLimit", "Retry Limit"},
    {"ttr", "ttr", "Ttr"},
}};
// Position of "ttr" in kBusEdits and the end of the loop in TakeValues: edits 0 to 6 are taken,
// this one is only shown.
constexpr std::size_t kTtrEdit = 7;

}  // namespace

CNetPage::CNetPage(const CDevice& device, const SPageContext& context, QWidget* parent)
    : CParamPage(parent), device_(device), model_(context.languageOffset) {
  MakeControls();
}

void CNetPage::MakeControls() {
  const CDialogUnits units(font());
  setFixedSize(units.Size(390, 250));
  groups_.emplace_back(MakeGroup(this, units, {}, QRect(7, 7, 376, 48)), text_ids::kNetStationGroup);
  onlyMaster_ = MakePageCheck(this, units, "onlyMaster", QRect(15, 19, 300, 10));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 37, 60, 8)), text_ids::kNetAddress);
  address_ = MakePageEdit(this, units, "address", QRect(150, 35, 30, 12));
  // Digits only; the range is checked when the page takes the value.
  address_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), address_));

  groups_.emplace_back(MakeGroup(this, units, {}, QRect(7, 60, 376, 183)), text_ids::kNetNetworkGroup);
  struct SListRow {
    QComboBox** list;
    const char* name;
    int label;
  };
  // Each row carries the address of a list member, so the loop below can create the widget and
  // store it in one step. The lists land at y 73, 90, 107, 124 and 141.
  const SListRow rows[] = {{&netType_, "netType", text_ids::kNetType},
                           {&rate_, "rate", text_ids::kNetRate},
                           {&currentRate_, "currentRate", text_ids::kNetCurrentRate},
                           {&highestAddress_, "highestAddress", text_ids::kNetHighestAddress},
                           {&profile_, "profile", text_ids::kNetProfile}};
  int y = 73;
  for (const SListRow& row : rows) {
    labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, y + 2, 130, 8)), row.label);
    *row.list = MakePageList(this, units, row.name, QRect(150, y, 100, 12));
    y += 17;
  }
  FillList(*netType_, CNetPageModel::NetTypeTexts());
  FillList(*highestAddress_, CNetPageModel::HighestAddressTexts());
  // The lists need entries already now, since Create shows the values before it calls SetTexts and
  // SelectEntry can select nothing in an empty list.
  FillList(*rate_, CNetPageModel::RateTexts(CurrentLanguageOffset()));
  FillList(*currentRate_, CNetPageModel::RateTexts(CurrentLanguageOffset()));
  FillList(*profile_, CNetPageModel::ProfileTexts(CurrentLanguageOffset()));
  currentRate_->setEnabled(false);  // shown only: the rate the adapter runs with

  for (std::size_t i = 0; i < kBusEdits.size(); ++i) {
    // Two columns, filled row by row: index 5 (GAP) gives column 1, row 2, so its label starts at
    // x 200 and its edit at x 270, y 199.
    const int column = static_cast<int>(i % 2);
    const int row = static_cast<int>(i / 2);
    const int x = 15 + column * 185;
    const int top = 165 + row * 17;
    labels_.emplace_back(MakePageLabel(this, units, Fixed(kBusEdits[i].label), QRect(x, top + 2, 60, 8)), 0);
    busParameters_[i] = MakePageEdit(this, units, kBusEdits[i].name, QRect(x + 70, top, 50, 12));
    busParameters_[i]->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), busParameters_[i]));
  }
  for (auto& [label, id] : labels_) {
    if (id != 0) label->clear();
  }

  // The activated signal comes only from a user's choice. The selections that ShowValues and
  // FillList make therefore do not call these handlers again.
  connect(netType_, &QComboBox::activated, this, &CNetPage::OnNetTypeChanged);
  connect(rate_, &QComboBox::activated, this, &CNetPage::OnRateChanged);
  connect(highestAddress_, &QComboBox::activated, this, &CNetPage::OnHighestAddressChanged);
  connect(profile_, &QComboBox::activated, this, &CNetPage::OnProfileChanged);
}

void CNetPage::Create() {
  profile_->setEnabled(false);
  for (QLineEdit* edit : busParameters_) edit->setEnabled(false);
  const PageExchange loaded = LoadPageOf(device_.Record().port, model_);
  if (loaded == PageExchange::kNotOpened) return;
  loaded_ = loaded == PageExchange::kDone;
  ShowValues();
  // A query that went wrong leaves the page without texts and tips.
  if (loaded == PageExchange::kSendFailed || loaded == PageExchange::kReceiveFailed) return;
  AddTips();
  SetTexts();
}

void CNetPage::AddTips() {
  address_->setToolTip(Txt(text_ids::kTipNetAddress));
  onlyMaster_->setToolTip(Txt(text_ids::kTipNetOnlyMaster));
  netType_->setToolTip(Txt(text_ids::kTipNetProfile));
  rate_->setToolTip(Txt(text_ids::kTipNetRate));
  highestAddress_->setToolTip(Txt(text_ids::kTipNetHighestAddress));
  profile_->setToolTip(Txt(text_ids::kTipNetRate));
}

void CNetPage::SetTexts() {
  // The cast holds because groups_ receives nothing but the results of MakeGroup.
  for (auto& [group, id] : groups_) static_cast<QGroupBox*>(group)->setTitle(Txt(id));
  for (auto& [label, id] : labels_) {
    if (id != 0) label->setText(Txt(id));
  }
  onlyMaster_->setText(Txt(text_ids::kBusOnlyMaster));
  // The entries are replaced after ShowValues has selected among them; FillList restores each
  // selection by index. The net type and highest address lists take no language offset and need no
  // refill.
  FillList(*rate_, CNetPageModel::RateTexts(CurrentLanguageOffset()));
  FillList(*currentRate_, CNetPageModel::RateTexts(CurrentLanguageOffset()));
  FillList(*profile_, CNetPageModel::ProfileTexts(CurrentLanguageOffset()));
}

void CNetPage::ShowValues() {
  const SNetValues& v = model_.Values();
  onlyMaster_->setChecked(v.onlyMaster);
  address_->setText(QString::number(v.address));
  SelectEntry(*netType_, v.netType);
  SelectEntry(*rate_, v.rate);
  SelectEntry(*currentRate_, v.currentRate);
  SelectEntry(*highestAddress_, v.hsa);
  // The adapter's own profile has no entry: the list then shows none.
  SelectEntry(*profile_, v.profile);
  const unsigned values[] = {v.tslot, v.minTsdr, v.maxTsdr, v.tset, v.tqui, v.gap, v.retryLimit, v.ttr};
  for (std::size_t i = 0; i < busParameters_.size(); ++i) busParameters_[i]->setText(QString::number(values[i]));
  // The model's answer can change with every choice, so both locks are set anew each time the
  // values are shown.
  profile_->setEnabled(model_.ProfileListEnabled());
  for (QLineEdit* edit : busParameters_) edit->setEnabled(model_.BusParametersEnabled());
}

void CNetPage::TakeChoices() {
  SNetValues v = model_.Values();
  v.onlyMaster = onlyMaster_->isChecked();
  // An index of -1 means nothing is selected, as with the adapter's own profile. The model then
  // keeps its value instead of receiving -1. The current rate is not read back, being for display
  // only.
  if (netType_->currentIndex() >= 0) v.netType = netType_->currentIndex();
  if (rate_->currentIndex() >= 0) v.rate = rate_->currentIndex();
  if (highestAddress_->currentIndex() >= 0) v.hsa = highestAddress_->currentIndex();
  if (profile_->currentIndex() >= 0) v.profile = profile_->currentIndex();
  model_.SetValues(v);
}

void CNetPage::TakeValues() {
  // Goes first for two reasons: it stores a whole copy of the values, which would overwrite edits
  // accepted earlier, and BusParametersEnabled below has to answer for the choices just taken.
  TakeChoices();
  bool refused = false;
  auto take = [&](const char* key, const QLineEdit* edit) {
    if (auto refusal = model_.SetField(key, edit->text().toStdString())) {
      TheApp().MessageBox(refusal->message);
      refused = true;
    }
  };
  take("address", address_);
  if (model_.BusParametersEnabled()) {
    for (std::size_t i = 0; i < kTtrEdit; ++i) take(kBusEdits[i].key, busParameters_[i]);
  }
  if (refused) ShowValues();
}

bool CNetPage::Save() {
  TakeValues();
  // An area that was never read is not replaced: the page shows defaults, not the
  // adapter's settings.
  if (!loaded_) return false;
  NoteSending(model_);
  const PageExchange saved = SavePageOf(device_.Record().port, model_);
  if (saved == PageExchange::kNotOpened) return false;
  model_.ApplyTtrRule();
  ShowValues();
  return saved == PageExchange::kDone;
}

void CNetPage::OnNetTypeChanged(int index) {
  // The list already shows the new entry, so this stores it before the model's change function
  // runs. That function cannot find the previous index in the model's values; the other three
  // handlers work alike.
  TakeChoices();
  model_.ChangeNetType(index);
  ShowValues();
}

void CNetPage::OnRateChanged(int index) {
  TakeChoices();
  model_.ChangeRate(index);
  ShowValues();
}

void CNetPage::OnHighestAddressChanged(int index) {
  TakeChoices();
  model_.ChangeHighestAddress(index);
  ShowValues();
}

void CNetPage::OnProfileChanged(int index) {
  TakeChoices();
  model_.ChangeProfile(index);
  ShowValues();
}

}  // namespace tavix
