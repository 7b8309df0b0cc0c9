// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serial_page.h"

#include <QGroupBox>
#include <QLabel>

#include "app/page_controls.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "generated/text_ids.h"
#include "session/param_page_session.h"

namespace tavix {

// Shows the adapter's serial rate and parity and saves what the user selects. The constructor only
// builds the controls; Create queries the area and fills them. Save takes the selections into the
// model, sends the area and shows the model's values again. loaded_ ties the two together: it is
// set only after a completed query, and without it nothing is sent.
CSerialPage::CSerialPage(const CDevice& device, const SPageContext& context, QWidget* parent)
    : CParamPage(parent), device_(device), model_(context.languageOffset) {
  MakeControls();
}

void CSerialPage::MakeControls() {
  const CDialogUnits units(font());
  setFixedSize(units.Size(295, 177));
  group_ = MakeGroup(this, units, {}, QRect(7, 7, 281, 100));
  // Labels start without text and are kept with their text ids, so that SetTexts can fill them in
  // the current language.
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 24, 100, 8)), text_ids::kSerialRate);
  rate_ = MakePageList(this, units, "rate", QRect(120, 22, 80, 12));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 42, 100, 8)), text_ids::kSerialDataBits);
  // Data bits and stop bits are fixed at 8 and 1: plain labels with nothing to select, which
  // TakeValues does not touch.
  MakePageLabel(this, units, Fixed("8"), QRect(120, 42, 30, 8));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 60, 100, 8)), text_ids::kSerialParity);
  parity_ = MakePageList(this, units, "parity", QRect(120, 58, 80, 12));
  labels_.emplace_back(MakePageLabel(this, units, {}, QRect(15, 78, 100, 8)), text_ids::kSerialStopBits);
  MakePageLabel(this, units, Fixed("1"), QRect(120, 78, 30, 8));
  FillList(*rate_, CSerialPageModel::BaudTexts());
  FillList(*parity_, CSerialPageModel::ParityTexts());
  SelectEntry(*rate_, -1);
  SelectEntry(*parity_, -1);
}

void CSerialPage::Create() {
  const PageExchange loaded = LoadPageOf(device_.Record().port, model_);
  // When the port did not open, the page keeps its empty labels and gets no tooltips. A failure
  // after opening goes on and only leaves out the values.
  if (loaded == PageExchange::kNotOpened) return;
  loaded_ = loaded == PageExchange::kDone;
  if (loaded_) ShowValues();
  rate_->setToolTip(Txt(text_ids::kTipSerialRate));
  parity_->setToolTip(Txt(text_ids::kTipSerialParity));
  SetTexts();
}

void CSerialPage::SetTexts() {
  group_->setTitle(Txt(text_ids::kSerialGroup));
  for (auto& [label, id] : labels_) label->setText(Txt(id));
}

void CSerialPage::ShowValues() {
  SelectEntry(*rate_, model_.Values().baudIndex);
  SelectEntry(*parity_, model_.Values().parityIndex);
}

void CSerialPage::TakeValues() { model_.SetValues({rate_->currentIndex(), parity_->currentIndex()}); }

bool CSerialPage::Save() {
  TakeValues();
  // An area that was never read is not replaced: the page shows defaults, not the
  // adapter's settings.
  if (!loaded_) return false;
  NoteSending(model_);
  const PageExchange saved = SavePageOf(device_.Record().port, model_);
  if (saved == PageExchange::kNotOpened) return false;
  // Also runs after a failed exchange, so the lists show what the model holds in either case.
  ShowValues();
  return saved == PageExchange::kDone;
}

}  // namespace tavix
