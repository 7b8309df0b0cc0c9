// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/update_history_dlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <iterator>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/update_history.h"

namespace tavix {
namespace {

constexpr int kColumns = static_cast<int>(std::size(kUpdateHistoryColumns));

// Only the exact word ok counts as success; any other result, an empty one included, reads as
// failed.
std::string ResultText(const std::string& result) {
  return LoadText(result == "ok" ? text_ids::kFleetResultOk : text_ids::kFleetResultFailed);
}

}  // namespace

CUpdateHistoryDlg::CUpdateHistoryDlg(const std::string& path, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Txt(text_ids::kUpdateHistoryMenu));
  CDialogUnits units = FixDialogSize(*this, 500, 220);
  table_ = new QTableWidget(this);
  table_->setObjectName("history");
  table_->setGeometry(units.Rect(7, 7, 486, 172));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->setColumnCount(kColumns);
  QStringList titles;
  for (int id : kUpdateHistoryColumns) titles << Txt(id);
  table_->setHorizontalHeaderLabels(titles);
  note_ = new QLabel(this);
  note_->setObjectName("note");
  note_->setGeometry(units.Rect(7, 182, 486, 16));
  note_->setWordWrap(true);
  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 225, 200, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const UpdateHistoryRead read = ReadUpdateHistory(path);
  table_->setRowCount(static_cast<int>(read.entries.size()));
  int row = 0;
  // The newest first: that is the one a technician comes to look at.
  for (auto it = read.entries.rbegin(); it != read.entries.rend(); ++it, ++row) {
    const UpdateHistoryEntry& e = *it;
    const std::string cells[kColumns] = {e.time, e.kindName, e.name, e.serial,
                                         e.path.empty() ? e.port : e.port + " (" + e.path + ")",
                                         e.from, e.to, std::to_string(e.mode), ResultText(e.result),
                                         QString::number(e.seconds, 'f', 1).toStdString()};
    for (int column = 0; column < kColumns; ++column) {
      table_->setItem(row, column, new QTableWidgetItem(ToQt(cells[column])));
    }
  }
  table_->resizeColumnsToContents();
  if (!read.error.empty()) {
    note_->setText(ToQt(FormatText(LoadText(text_ids::kUpdateHistoryUnreadable), read.error.c_str())));
  } else if (read.entries.empty()) {
    note_->setText(ToQt(FormatText(LoadText(text_ids::kUpdateHistoryEmpty), path.c_str())));
  } else if (read.skippedLines > 0) {
    note_->setText(ToQt(FormatText(LoadCountText(text_ids::kUpdateHistorySkippedLine, text_ids::kUpdateHistorySkippedLines, read.skippedLines), read.skippedLines)));
  }
}

}  // namespace tavix
