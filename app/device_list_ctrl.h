// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device list of the main window: one row per found device with its picture,
// kind, name, access path, serial number and the firmware versions, coloured by the
// device's state.
//
// The devices live in a CDeviceListModel, newest first; each row owns the device at
// its place there. Probe threads add devices to the model (thread-safe, with the
// duplicate test under its lock); the widget learns of them through a queued call
// and inserts the new rows at the top on the UI thread. Every widget call below is
// for the UI thread, unless it says otherwise.
#include <QColor>
#include <QPixmap>
#include <QTableWidget>
#include <array>
#include <map>
#include <optional>

#include "app/kind_pictures.h"
#include "cable/device.h"
#include "cable/device_list.h"
#include "session/command_states.h"

namespace tavix {

class CDeviceListCtrl : public QTableWidget, public IDeviceList {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 8;
  // Column widths in pixels for the classic dialog font; scaled with the list.
  static constexpr std::array<int, kColumnCount> kColumnWidths = {50, 140, 140, 140, 140, 59, 6, 59};
  // Row colours, first match wins: an update runs, newer firmware (or -UPD), else white.
  static constexpr QColor kBusyColour{255, 255, 0};
  static constexpr QColor kUpdateableColour{192, 192, 255};
  static constexpr QColor kPlainColour{255, 255, 255};

  explicit CDeviceListCtrl(QWidget* parent = nullptr);
  ~CDeviceListCtrl() override;

  // Reloads the kind pictures and rebuilds the columns in the current language.
  // Every row is deleted.
  void SetupColumns();

  // Any thread: adds a row for the device at the top unless an equal device is listed
  // already; the list keeps a copy of the device's kind. Returns 1. The row appears
  // in the widget once the UI thread has run its queued calls.
  int AddDevice(const SDeviceIdentity& found) override;
  // Any thread: rewrites picture, texts and colour of a row from its device; a row
  // without a device is left alone. Returns 1.
  int RefreshRow(int row);
  // Deletes the rows and the devices they own.
  void DeleteAllRows();

  // Title of a column as loaded (column 0's title is loaded but not shown).
  QString ColumnTitle(int column) const;
  const QPixmap& KindPixmap(int kind) const;

  // The device a row owns; none for a row without one.
  CDevice* DeviceOfRow(int row) const;
  // What the button rules need of a row's device; none for a row without one.
  std::optional<DeviceRowState> StateOfRow(int row) const;
  // The selected row (the list allows one), -1 without one.
  int SelectionMark() const;
  // The row that owns a device, -1 for none. Rows move down when newer ones arrive.
  int RowOf(const CDevice* device) const;
  // The colour a device's row is painted in.
  static QColor RowColour(const CDevice* device);

  // A row's own bar while an update of several devices runs, drawn along the bottom
  // of the row: its line of text and how much of it is done (0 to 1). `running`: the
  // device's update runs or is still to come, and a double click leaves the device
  // alone until it has ended.
  struct RowProgress {
    QString text;
    double done = 0;
    bool running = false;
  };
  void ShowRowProgress(const CDevice* device, const RowProgress& progress);
  void ClearRowProgress();
  std::optional<RowProgress> RowProgressOf(int row) const;
  // Where a row's bar is drawn, in the viewport; empty for a row without one.
  QRect RowProgressRect(int row) const;

 signals:
  // A row gained (selected) or lost the selection; a lost one is reported first.
  void RowSelectionChanged(int row, bool selected);

 protected:
  // A double click on a row whose device is not being updated shows the device's
  // version history.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  // Inserts the devices the model holds and the widget does not show yet at the top.
  void ShowNewRows();
  void FillRow(int row, CDevice& device);
  void ShowHistoryOf(int row);

  std::array<QString, kColumnCount> titles_;
  std::array<QPixmap, kKindCount> pictures_;
  CDeviceListModel model_;
  std::map<const CDevice*, RowProgress> rowProgress_;
};

}  // namespace tavix
