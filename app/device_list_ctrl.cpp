// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/device_list_ctrl.h"

#include "session/unusable_firmware_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <algorithm>
#include <set>
#include <vector>

#include "app/dialog_units.h"
#include "app/kind_pictures.h"
#include "app/qt_text.h"
#include "app/queued_call.h"
#include "app/text_progress_ctrl.h"
#include "app/version_text_dlg.h"
#include "core/tavix_app.h"
#include "firmware/firmware_catalogue.h"
#include "generated/text_ids.h"
#include "session/update_offer.h"

namespace tavix {
namespace {

// Item data of column 0: the address of the row's device.
constexpr int kDeviceRole = Qt::UserRole + 1;

enum Column { kPicture = 0, kKind, kName, kAccess, kSerial, kVersion, kGap, kAvailable };

// The row being updated is also the selected one: the selection highlight is drawn in
// the busy colour, so that the row shows its state.
class CRowColourDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (!background.canConvert<QBrush>() || background.value<QBrush>().color() != CDeviceListCtrl::kBusyColour) return;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      option->palette.setColor(group, QPalette::Highlight, CDeviceListCtrl::kBusyColour);
      option->palette.setColor(group, QPalette::HighlightedText, option->palette.color(group, QPalette::Text));
    }
  }
};

// Column 0 shows the kind's picture centred in the cell. Its item text (the kind's
// name) is kept for the row's data but not drawn: the picture fills the column.
class CKindPictureDelegate : public CRowColourDelegate {
 public:
  using CRowColourDelegate::CRowColourDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    cell.icon = QIcon();
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (picture.isNull()) return;
    QRect target(QPoint(0, 0), picture.size());
    target.moveCenter(option.rect.center());
    painter->drawPixmap(target, picture);
  }
};

}  // namespace

CDeviceListCtrl::CDeviceListCtrl(QWidget* parent) : QTableWidget(parent), model_(NewFirmwareCatalogue()) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setIconSize(QSize(kKindPictureSize, kKindPictureSize));
  setItemDelegate(new CRowColourDelegate(this));
  setItemDelegateForColumn(kPicture, new CKindPictureDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kKindPictureSize);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(1);  // the empty column is only a few pixels wide
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDeviceListCtrl::OnSelectionChanged);
  // Told on the adding (probe) thread: only a queued call may reach the widget. A
  // call still queued when the list goes away is dropped with it.
  model_.SetRowAddedHandler([this] { PostQueuedCall(this, [this] { ShowNewRows(); }); });
}

CDeviceListCtrl::~CDeviceListCtrl() {
  model_.SetRowAddedHandler({});
  // The rows point at the model's devices: they go first, and quietly, since whoever
  // listens to the selection may be going away too.
  blockSignals(true);
  setRowCount(0);
}

void CDeviceListCtrl::SetupColumns() {
  for (int kind = 0; kind < kKindCount; ++kind) pictures_[static_cast<std::size_t>(kind)] = KindPicture(kind);
  DeleteAllRows();
  setColumnCount(0);
  setColumnCount(kColumnCount);
  // The widths fill the list drawn with the classic font (492 units, 738 pixels);
  // they grow with the list so the columns fill it the same way.
  constexpr double kClassicListWidth = 738.0;
  const double scale = width() > 0 ? width() / kClassicListWidth : CDialogUnits(font()).ScalePixelsX(600) / 600.0;
  std::array<int, kColumnCount> widths{};
  std::array<int, kColumnCount> least{};
  for (int column = 0; column < kColumnCount; ++column) {
    auto c = static_cast<std::size_t>(column);
    titles_[c] = Txt(text_ids::kColumnTitleFirst + column);
    // Column 0 holds the picture; its title stays hidden.
    auto* header = new QTableWidgetItem(column == kPicture ? QString() : titles_[c]);
    header->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(column, header);
    widths[c] = qRound(kColumnWidths[c] * scale);
  }
  // Every column holds its title and the texts it is known to show, unelided.
  const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
  const QFontMetrics cells(font());
  const QFontMetrics headers(horizontalHeader()->font());
  for (int column = kKind; column < kColumnCount; ++column) {
    auto c = static_cast<std::size_t>(column);
    if (column == kGap) continue;
    least[c] = headers.horizontalAdvance(titles_[c]) + headerMargin;
  }
  auto& available = least[static_cast<std::size_t>(kAvailable)];
  available = std::max(available, cells.horizontalAdvance(Txt(text_ids::kNotFound)) + cellMargin);
  for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = std::max(widths[c], least[c]);
  // The columns fit the list's own width with room for the vertical scroll bar that
  // more rows bring: no horizontal scroll bar. The four wide columns give what the
  // narrow ones took.
  if (width() > 0) {
    const int room = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int excess = -room;
    for (int w : widths) excess += w;
    // A quarter each first; what a column could not give, the others give after.
    for (int pass = 0; pass < 2 && excess > 0; ++pass) {
      const int quarter = (excess + 3) / 4;
      for (int column : {kKind, kName, kAccess, kSerial}) {
        auto c = static_cast<std::size_t>(column);
        const int give = std::min({pass == 0 ? quarter : excess, excess, std::max(0, widths[c] - least[c])});
        widths[c] -= give;
        excess -= give;
      }
    }
  }
  for (int column = 0; column < kColumnCount; ++column) setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

int CDeviceListCtrl::AddDevice(const SDeviceIdentity& found) { return model_.AddDevice(found); }

void CDeviceListCtrl::DeleteAllRows() {
  rowProgress_.clear();
  setRowCount(0);
  model_.DeleteAllRows();
  model_.SetUpdateOffer(UpdateOfferOfTheProgram());
}

void CDeviceListCtrl::ShowNewRows() {
  // The model inserts at the top only, so what the widget lacks are the model's first
  // rows. Several notifications may be handled by one call; the others find nothing.
  std::vector<CDevice*> fresh;
  const auto shown = static_cast<std::size_t>(rowCount());
  model_.WithRows([&](const std::vector<std::unique_ptr<CDevice>>& rows) {
    for (std::size_t i = 0; i + shown < rows.size(); ++i) fresh.push_back(rows[i].get());
  });
  // The oldest of them goes in first, so the newest ends at the top.
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
    insertRow(0);
    for (int column = 0; column < kColumnCount; ++column) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      setItem(0, column, item);
    }
    item(0, kPicture)->setData(kDeviceRole, QVariant::fromValue(reinterpret_cast<quintptr>(*it)));
    FillRow(0, **it);
  }
}

void CDeviceListCtrl::FillRow(int row, CDevice& device) {
  const QString kindName = ToQt(device.GetKindName());
  item(row, kPicture)->setText(kindName);
  item(row, kPicture)->setData(Qt::DecorationRole, KindPixmap(device.GetKind()));
  item(row, kKind)->setText(kindName);
  item(row, kName)->setText(ToQt(device.GetName()));
  item(row, kAccess)->setText(ToQt(device.GetAccessText()));
  item(row, kSerial)->setText(ToQt(device.GetSerialText()));
  // A row whose port went away shows that in place of a version nobody can read now.
  item(row, kVersion)->setText(device.PortGone() ? Txt(text_ids::kCausePortGone) : ToQt(device.GetVersionText()));
  item(row, kAvailable)->setText(ToQt(device.GetAvailableVersionText()));
  // A firmware file the user put there but that cannot be used says why.
  item(row, kAvailable)->setToolTip(ToQt(UnusableFirmwareText(UnusableFirmwareFiles(device.GetKind()))));
  const QColor colour = RowColour(&device);
  for (int column = 0; column < kColumnCount; ++column) item(row, column)->setBackground(colour);
}

int CDeviceListCtrl::RefreshRow(int row) {
  if (QThread::currentThread() != thread()) {
    PostQueuedCall(this, [this, row] { RefreshRow(row); });
    return 1;
  }
  if (CDevice* device = DeviceOfRow(row)) FillRow(row, *device);
  return 1;
}

QColor CDeviceListCtrl::RowColour(const CDevice* device) {
  if (!device) return kPlainColour;
  if (device->IsBusy()) return kBusyColour;
  if (device->IsUpdateable()) return kUpdateableColour;
  return kPlainColour;
}

QString CDeviceListCtrl::ColumnTitle(int column) const {
  return column >= 0 && column < kColumnCount ? titles_[static_cast<std::size_t>(column)] : QString();
}

const QPixmap& CDeviceListCtrl::KindPixmap(int kind) const {
  return pictures_[static_cast<std::size_t>(kind >= 0 && kind < kKindCount ? kind : 0)];
}

CDevice* CDeviceListCtrl::DeviceOfRow(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  const QTableWidgetItem* first = item(row, kPicture);
  return first ? reinterpret_cast<CDevice*>(first->data(kDeviceRole).value<quintptr>()) : nullptr;
}

std::optional<DeviceRowState> CDeviceListCtrl::StateOfRow(int row) const {
  const CDevice* device = DeviceOfRow(row);
  if (!device) return std::nullopt;
  return DeviceRowState{device->GetKind(), device->IsUpdateable(), device->IsBusy()};
}

int CDeviceListCtrl::SelectionMark() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

int CDeviceListCtrl::RowOf(const CDevice* device) const {
  if (!device) return -1;
  for (int row = 0; row < rowCount(); ++row) {
    if (DeviceOfRow(row) == device) return row;
  }
  return -1;
}

void CDeviceListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
  if (row >= 0) ShowHistoryOf(row);
  QTableWidget::mouseDoubleClickEvent(event);
}

void CDeviceListCtrl::ShowHistoryOf(int row) {
  // The history of a device being updated would change under the reader's eyes.
  const std::optional<RowProgress> progress = RowProgressOf(row);
  if (progress && progress->running) return;
  const CDevice* device = DeviceOfRow(row);
  if (!device || device->IsBusy()) return;
  const std::string history = device->GetHistoryText();
  if (history.empty()) return;
  CVersionTextDlg dialog(this);
  dialog.SetText(history);
  dialog.exec();
}

void CDeviceListCtrl::ShowRowProgress(const CDevice* device, const RowProgress& progress) {
  rowProgress_[device] = progress;
  const QRect strip = RowProgressRect(RowOf(device));
  if (!strip.isEmpty()) viewport()->update(strip);
}

void CDeviceListCtrl::ClearRowProgress() {
  rowProgress_.clear();
  viewport()->update();
}

std::optional<CDeviceListCtrl::RowProgress> CDeviceListCtrl::RowProgressOf(int row) const {
  const auto it = rowProgress_.find(DeviceOfRow(row));
  if (it == rowProgress_.end() || it->first == nullptr) return std::nullopt;
  return it->second;
}

QRect CDeviceListCtrl::RowProgressRect(int row) const {
  if (row < 0 || row >= rowCount() || !rowProgress_.contains(DeviceOfRow(row))) return {};
  // Under the row's texts, from the kind to the last column; the picture keeps its cell.
  const QRect first = visualRect(model()->index(row, kKind));
  const QRect last = visualRect(model()->index(row, kAvailable));
  const int height = std::max(QFontMetrics(font()).height() + 2, first.height() / 3);
  return QRect(QPoint(first.left() + 2, first.bottom() - height), QPoint(last.right() - 2, first.bottom() - 1));
}

void CDeviceListCtrl::paintEvent(QPaintEvent* event) {
  QTableWidget::paintEvent(event);
  if (rowProgress_.empty() || rowCount() == 0) return;
  QPainter painter(viewport());
  const int top = std::max(0, rowAt(0));
  int bottom = rowAt(viewport()->height() - 1);
  if (bottom < 0) bottom = rowCount() - 1;
  for (int row = top; row <= bottom; ++row) {
    const std::optional<RowProgress> progress = RowProgressOf(row);
    const QRect strip = RowProgressRect(row);
    if (!progress || strip.isEmpty()) continue;
    // As the main window's bar draws itself: white, the done part green, the line centred.
    painter.fillRect(strip, Qt::white);
    QRect done = strip;
    done.setWidth(qRound(strip.width() * std::clamp(progress->done, 0.0, 1.0)));
    painter.fillRect(done, CTextProgressCtrl::kBarColour);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    painter.setPen(CTextProgressCtrl::kTextColour);
    painter.drawText(strip, Qt::AlignCenter | Qt::TextSingleLine, progress->text);
  }
}

void CDeviceListCtrl::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  std::set<int> lost, gained;
  for (const QModelIndex& index : deselected.indexes()) lost.insert(index.row());
  for (const QModelIndex& index : selected.indexes()) gained.insert(index.row());
  for (int row : lost) emit RowSelectionChanged(row, false);
  for (int row : gained) emit RowSelectionChanged(row, true);
}

}  // namespace tavix
