#pragma once
// The device list of the main window: one row per found device with its picture,
// kind, name, access path, serial number and the firmware versions.
//
// This is the list's frame: pictures, columns in the current language, selection
// notifications. The rows (AddDevice, RefreshRow, colours, the version history on a
// double click) come with the device model; a row will own its CDevice, and
// DeviceOfRow/FactsOfRow are where the main window learns about it.
#include <QPixmap>
#include <QTableWidget>
#include <array>
#include <optional>

#include "app/kind_pictures.h"
#include "core/command_states.h"

namespace tavix {

class CDevice;

class CDeviceListCtrl : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 8;
  // Column widths in pixels for the classic dialog font; scaled with the list.
  static constexpr std::array<int, kColumnCount> kColumnWidths = {50, 140, 140, 140, 140, 59, 6, 59};

  explicit CDeviceListCtrl(QWidget* parent = nullptr);

  // Reloads the kind pictures and rebuilds the columns in the current language.
  // Every row is deleted.
  void SetupColumns();

  // Title of a column as loaded (column 0's title is loaded but not shown).
  QString ColumnTitle(int column) const;
  const QPixmap& KindPixmap(int kind) const;

  // The device a row owns; none for a row without one.
  CDevice* DeviceOfRow(int row) const;
  // What the button rules need of a row's device; none for a row without one.
  std::optional<DeviceFacts> FactsOfRow(int row) const;

 signals:
  // A row gained (selected) or lost the selection; a lost one is reported first.
  void RowSelectionChanged(int row, bool selected);

 private:
  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

  std::array<QString, kColumnCount> titles_;
  std::array<QPixmap, kKindCount> pictures_;
};

}  // namespace tavix
