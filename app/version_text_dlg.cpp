// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/version_text_dlg.h"

#include <QListWidget>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "core/text_lines.h"

namespace tavix {

CVersionTextDlg::CVersionTextDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Fixed(fixed::kVersionTextTitle));
  CDialogUnits units = FixDialogSize(*this, 320, 166);
  lines_ = new QListWidget(this);
  lines_->setObjectName("lines");
  lines_->setGeometry(units.Rect(7, 7, 306, 132));
  lines_->setSelectionMode(QAbstractItemView::NoSelection);
  lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lines_->setFocusPolicy(Qt::NoFocus);
  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 147, 145, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CVersionTextDlg::SetText(const std::string& text) {
  lines_->clear();
  for (const std::string& line : SplitDisplayLines(text)) lines_->addItem(ToQt(line));
  // Three lines make row 2 current; a text that yields no lines leaves the list without a current
  // row.
  if (lines_->count() > 0) lines_->setCurrentRow(lines_->count() - 1);
}

void CVersionTextDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // An empty list asks for item -1, for which Qt returns null, so nothing is scrolled.
  if (QListWidgetItem* last = lines_->item(lines_->count() - 1)) lines_->scrollToItem(last);
}

}  // namespace tavix
