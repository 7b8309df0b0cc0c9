// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/modem_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "app/page_controls.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"
#include "session/param_page_session.h"

namespace tavix {

CModemPage::CModemPage(const CDevice& device, const SPageContext& context, QWidget* parent)
    : CParamPage(parent), device_(device), model_(context.languageOffset) {
  MakeControls();
}

// Groups and labels are made empty and stored with their text ids, so SetTexts can fill them in
// two loops. A control with a caption of its own, such as the tone button, needs its own line
// there.
void CModemPage::MakeControls() {
  using namespace modem_page;
  const CDialogUnits units(font());
  setFixedSize(units.Size(344, 246));
  groups_.emplace_back(MakeGroup(this, units, {}, QRect(7, 7, 330, 50)), text_ids::kModemGroup);
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 21, 80, 8)), text_ids::kModemInit);
  init_ = MakePageEdit(this, units, "init", QRect(100, 19, 225, 12));
  // The limit holds for setText as well as for typing, so a longer string from the model would be
  // shown cut.
  init_->setMaxLength(static_cast<int>(kMaxInit));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 38, 80, 8)), text_ids::kModemHangup);
  hangup_ = MakePageEdit(this, units, "hangup", QRect(100, 36, 80, 12));
  hangup_->setMaxLength(static_cast<int>(kMaxHangup));

  groups_.emplace_back(MakeGroup(this, units, {}, QRect(7, 62, 330, 70)), text_ids::kModemLocationGroup);
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 77, 100, 8)), text_ids::kModemDialMethod);
  tone_ = MakePageRadio(this, units, "tone", QRect(120, 76, 100, 10));
  pulse_ = MakePageRadio(this, units, "pulse", QRect(225, 76, 100, 10));
  // Clicking one clears the other.
  dialMethod_ = new QButtonGroup(this);
  dialMethod_->addButton(tone_, 0);
  dialMethod_->addButton(pulse_, 1);
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 99, 150, 8)), text_ids::kModemLinePrefix);
  linePrefix_ = MakePageEdit(this, units, "linePrefix", QRect(170, 97, 60, 12));
  linePrefix_->setMaxLength(static_cast<int>(kMaxLinePrefix));

  groups_.emplace_back(MakeGroup(this, units, {}, QRect(7, 137, 330, 100)), text_ids::kModemCallGroup);
  waitDialTone_ = MakePageCheck(this, units, "waitDialTone", QRect(15, 150, 300, 10));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 170, 150, 8)), text_ids::kModemRedialCount);
  redialCount_ = MakePageEdit(this, units, "redialCount", QRect(170, 168, 30, 12));
  // Zero to three digits pass, so both an empty edit and 999 get through here; SetField decides in
  // TakeValues. The edit is the validator's parent and deletes it.
  redialCount_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), redialCount_));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 188, 150, 8)), text_ids::kModemRedialDelay);
  redialDelay_ = MakePageEdit(this, units, "redialDelay", QRect(170, 186, 40, 12));
  redialDelay_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), redialDelay_));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(215, 188, 60, 8)), text_ids::kSeconds);
}

void CModemPage::Create() {
  const PageExchange loaded = LoadPageOf(device_.Record().port, model_);
  if (loaded == PageExchange::kNotOpened) return;
  loaded_ = loaded == PageExchange::kDone;
  // Whatever the query brought: the values, the tips and the texts.
  ShowValues();
  AddTips();
  SetTexts();
}

void CModemPage::AddTips() {
  init_->setToolTip(Txt(text_ids::kTipModemInit));
  hangup_->setToolTip(Txt(text_ids::kTipModemHangup));
  tone_->setToolTip(Txt(text_ids::kTipModemTone));
  pulse_->setToolTip(Txt(text_ids::kTipModemPulse));
  linePrefix_->setToolTip(Txt(text_ids::kTipModemLinePrefix));
  waitDialTone_->setToolTip(Txt(text_ids::kTipModemWaitDialTone));
  redialCount_->setToolTip(Txt(text_ids::kTipModemRedialCount));
  redialDelay_->setToolTip(Txt(text_ids::kTipModemRedialDelay));
}

void CModemPage::SetTexts() {
  for (auto& [group, id] : groups_) group->setTitle(Txt(id));
  for (auto& [label, id] : labels_) label->setText(Txt(id));
  tone_->setText(Txt(text_ids::kModemTone));
  pulse_->setText(Txt(text_ids::kModemPulse));
  waitDialTone_->setText(Txt(text_ids::kModemWaitDialTone));
}

void CModemPage::ShowValues() {
  const SModemValues& v = model_.Values();
  init_->setText(ToQt(v.initString));
  hangup_->setText(ToQt(v.hangupString));
  linePrefix_->setText(ToQt(v.linePrefix));
  waitDialTone_->setChecked(v.waitDialTone);
  // No method chosen: neither button is set, which an exclusive group does not allow.
  dialMethod_->setExclusive(false);
  tone_->setChecked(v.dialMethod == 0);
  pulse_->setChecked(v.dialMethod == 1);
  // Turning exclusivity back on checks nothing by itself, so two clear buttons stay clear until
  // the user clicks one.
  dialMethod_->setExclusive(true);
  redialCount_->setText(QString::number(v.redialCount));
  redialDelay_->setText(QString::number(v.redialDelay));
}

void CModemPage::TakeValues() {
  // Starting from a copy keeps what the widgets do not supply: with neither radio button set, the
  // dial method stays as the model had it.
  SModemValues v = model_.Values();
  v.waitDialTone = waitDialTone_->isChecked();
  if (tone_->isChecked()) v.dialMethod = 0;
  if (pulse_->isChecked()) v.dialMethod = 1;
  // This has to come before the SetField loop. The copy still holds the old strings and numbers,
  // and storing it later would undo the edits just accepted.
  model_.SetValues(v);
  bool refused = false;
  const std::pair<const char*, QLineEdit*> edits[] = {{"init", init_},
                                                      {"hangup", hangup_},
                                                      {"line_prefix", linePrefix_},
                                                      {"redial_count", redialCount_},
                                                      {"redial_delay", redialDelay_}};
  for (const auto& [key, edit] : edits) {
    // The loop goes on after a refusal, so each refused field gets its own message.
    if (auto refusal = model_.SetField(key, edit->text().toStdString())) {
      TheApp().MessageBox(refusal->message);
      refused = true;
    }
  }
  // Puts the model's values back over the refused text, once, after all the messages.
  if (refused) ShowValues();
}

bool CModemPage::Save() {
  TakeValues();
  // An area that was never read is not replaced: the page shows defaults, not the
  // adapter's settings.
  if (!loaded_) return false;
  NoteSending(model_);
  const PageExchange saved = SavePageOf(device_.Record().port, model_);
  if (saved == PageExchange::kNotOpened) return false;
  ShowValues();
  return saved == PageExchange::kDone;
}

}  // namespace tavix
