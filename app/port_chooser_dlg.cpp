// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/port_chooser_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "cable/device_record.h"
#include "cable/kind_profiles.h"
#include "core/fixed_texts.h"
#include "generated/text_ids.h"
#include "session/port_states.h"

namespace tavix {

CPortChooserDlg::CPortChooserDlg(QWidget* parent, Purpose purpose) : QDialog(parent) {
  setWindowTitle(Txt(text_ids::kChoosePort));
  const bool recovery = purpose == Purpose::kRecovery;
  CDialogUnits units = FixDialogSize(*this, 186, recovery ? 64 : 46);
  ports_ = new QComboBox(this);
  ports_->setObjectName("ports");
  ports_->addItem(Fixed(fixed::kPortChooserUsb));
  for (int com = 1; com < kEntryCount; ++com) ports_->addItem(ToQt(FormatText(fixed::kPortChooserComFormat, com)));
  MarkComPorts();
  ports_->setCurrentIndex(-1);
  // The dropped list is as tall as the layout's 72 units allow.
  QRect place = units.Rect(7, 7, 86, 72);
  ports_->setGeometry(place.x(), place.y(), place.width(), ports_->sizeHint().height());
  ports_->setMaxVisibleItems(qMax(1, (place.height() - ports_->sizeHint().height()) / qMax(1, units.Y(8))));
  // Styles that open the list over the chosen entry ignore the count above and may
  // cover the whole screen: the plain drop-down list keeps it.
  ports_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  if (recovery) {
    // The power cycle brings up a serial cable's boot loader; USB has no such way back.
    if (auto* model = qobject_cast<QStandardItemModel*>(ports_->model())) model->item(0)->setEnabled(false);
    auto* label = new QLabel(Txt(text_ids::kRecoverKindLabel), this);
    label->setGeometry(units.Rect(7, 27, 86, 8));
    kinds_ = new QComboBox(this);
    kinds_->setObjectName("kinds");
    kinds_->addItem(Txt(text_ids::kRecoverKindAsReported));
    for (int kind = 1; kind < kKindCount; ++kind) {
      kinds_->addItem(QString::number(kind) + " " + Txt(KindNameTextId(kind)), kind);
    }
    const QRect below = units.Rect(7, 37, 86, 12);
    kinds_->setGeometry(below.x(), below.y(), below.width(), kinds_->sizeHint().height());
  }
  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 129, 7, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &CPortChooserDlg::accept);
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kDialogCancel), 129, 24, 50, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &CPortChooserDlg::reject);
}

void CPortChooserDlg::MarkComPorts() {
  auto* model = qobject_cast<QStandardItemModel*>(ports_->model());
  for (const ComPortState& port : SurveyComPorts()) {
    const int entry = port.comIndex + 1;
    if (entry < 1 || entry >= kEntryCount) continue;
    ports_->setItemData(entry, ToQt(port.path + ": " + PortStatusText(port.status)), Qt::ToolTipRole);
    const PortState state = port.status.state;
    // A port another program has, or the console, is not offered: the line pattern
    // would reach whatever is on it.
    if (state == PortState::kFree || state == PortState::kNoDevice || model == nullptr) continue;
    if (QStandardItem* item = model->item(entry)) item->setEnabled(false);
  }
}

std::optional<int> CPortChooserDlg::ChosenKind() const {
  if (!kinds_ || kinds_->currentIndex() <= 0) return std::nullopt;
  return kinds_->currentData().toInt();
}

void CPortChooserDlg::accept() { done(ports_->currentIndex()); }

// 257 is one past the last index, 256, so it can't be taken for a port.
void CPortChooserDlg::reject() { done(kCancelled); }

}  // namespace tavix
