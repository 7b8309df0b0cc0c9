// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Adapter parametrieren": the tabbed dialog over the parameter pages a device shows.
// Each page loads its area as it is created; OK saves every page in the fixed order,
// a failed page not stopping the others; Cancel saves nothing.
#include <QDialog>
#include <memory>
#include <vector>

#include "app/param_page.h"

class QTabWidget;

namespace tavix {

class CDevice;

class CParamDlg : public QDialog {
  Q_OBJECT

 public:
  // Identifies the modem (kinds other than 2), then creates the pages, which load their
  // areas in the dialog's order.
  CParamDlg(const CDevice& device, QWidget* parent = nullptr);
  ~CParamDlg() override;

  const SPageContext& Context() const { return context_; }
  // The page of an area; null when the device has none.
  CParamPage* Page(ParameterArea area) const;
  QTabWidget& Tabs() const { return *tabs_; }

 public slots:
  void accept() override;

 private:
  void OnTabChanged(int index);
  // Keeps the station address of the network page and the TS bus address of the GSM
  // page equal, from the page shown to the other.
  void HandOverBusAddress();

  const CDevice& device_;
  SPageContext context_;
  QTabWidget* tabs_ = nullptr;
  std::vector<std::unique_ptr<CParamPage>> pages_;
};

// The question whether the cable is used with TeleService software V5.0 or later (Yes
// sets the flag), then the parameter dialog on the device, modally.
void RunParameterizeDialog(const CDevice& device, QWidget* parent);

}  // namespace tavix
