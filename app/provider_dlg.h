// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Providerauswahl": the networks the adapter's GSM modem sees, behind the GSM page's
// Provider button. The choice is shown, not used.
#include <QDialog>
#include <QString>

class QListWidget;

namespace tavix {

class CPortInfo;

class CProviderDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CProviderDlg(QWidget* parent = nullptr);
  // Fills the list: "Automatisch", then the networks the modem may use. The list stays
  // empty when the port does not open.
  void Load(const CPortInfo& port);
  // The entry selected when OK was pressed.
  const QString& Chosen() const { return chosen_; }

 public slots:
  void accept() override;

 private:
  QListWidget* list_ = nullptr;
  QString chosen_;
};

}  // namespace tavix
