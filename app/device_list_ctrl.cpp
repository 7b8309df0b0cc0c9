#include "app/device_list_ctrl.h"

#include <QHeaderView>
#include <set>

#include "app/app_text_ids.h"
#include "app/dialog_units.h"
#include "app/kind_pictures.h"
#include "app/qt_text.h"

namespace tavix {

CDeviceListCtrl::CDeviceListCtrl(QWidget* parent) : QTableWidget(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setIconSize(QSize(kKindPictureSize, kKindPictureSize));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kKindPictureSize);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(1);  // the empty column is only a few pixels wide
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDeviceListCtrl::OnSelectionChanged);
}

void CDeviceListCtrl::SetupColumns() {
  for (int kind = 0; kind < kKindCount; ++kind) pictures_[static_cast<std::size_t>(kind)] = KindPicture(kind);
  setRowCount(0);
  setColumnCount(0);
  setColumnCount(kColumnCount);
  // The widths fill the list drawn with the classic font (492 units, 738 pixels);
  // they grow with the list so the columns fill it the same way.
  constexpr double kClassicListWidth = 738.0;
  const double scale = width() > 0 ? width() / kClassicListWidth : CDialogUnits(font()).ScalePixelsX(600) / 600.0;
  for (int column = 0; column < kColumnCount; ++column) {
    auto c = static_cast<std::size_t>(column);
    titles_[c] = Txt(text_ids::kColumnTitleFirst + column);
    // Column 0 holds the picture; its title stays hidden.
    auto* header = new QTableWidgetItem(column == 0 ? QString() : titles_[c]);
    header->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(column, header);
    setColumnWidth(column, qRound(kColumnWidths[c] * scale));
  }
}

QString CDeviceListCtrl::ColumnTitle(int column) const {
  return column >= 0 && column < kColumnCount ? titles_[static_cast<std::size_t>(column)] : QString();
}

const QPixmap& CDeviceListCtrl::KindPixmap(int kind) const {
  return pictures_[static_cast<std::size_t>(kind >= 0 && kind < kKindCount ? kind : 0)];
}

CDevice* CDeviceListCtrl::DeviceOfRow(int) const { return nullptr; }

std::optional<DeviceFacts> CDeviceListCtrl::FactsOfRow(int) const { return std::nullopt; }

void CDeviceListCtrl::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  std::set<int> lost, gained;
  for (const QModelIndex& index : deselected.indexes()) lost.insert(index.row());
  for (const QModelIndex& index : selected.indexes()) gained.insert(index.row());
  for (int row : lost) emit RowSelectionChanged(row, false);
  for (int row : gained) emit RowSelectionChanged(row, true);
}

}  // namespace tavix
