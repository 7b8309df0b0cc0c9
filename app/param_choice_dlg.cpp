// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/param_choice_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/bus_settings_dlg.h"
#include "app/dialog_frame.h"
#include "app/lan_settings_dlg.h"
#include "app/qt_text.h"
#include "app/ts_switch_dlg.h"
#include "cable/device.h"
#include "generated/text_ids.h"
#include "session/local_subnet_check.h"

namespace tavix {
namespace {

constexpr int kHeron = 2;

}  // namespace

CParamChoiceDlg::CParamChoiceDlg(const CDevice& device, QWidget* parent) : QDialog(parent), device_(device) {
  setWindowTitle({});
  CDialogUnits units = FixDialogSize(*this, 126, 82);
  auto* question = new QLabel(Txt(text_ids::kParamChoiceQuestion), this);
  question->setAlignment(Qt::AlignCenter);
  question->setGeometry(units.Rect(7, 7, 112, 10));
  QPushButton* bus = MakeButton(this, units, Txt(text_ids::kBusTitle), 16, 22, 94, 14);
  bus->setObjectName("busSettings");
  const QString second = device.GetKind() == kHeron ? Fixed("TELEService") : Txt(text_ids::kNetworkSettings);
  QPushButton* other = MakeButton(this, units, second, 16, 40, 94, 14);
  other->setObjectName("secondChoice");
  QPushButton* close = MakeButton(this, units, Txt(text_ids::kClose), 16, 61, 94, 14, true);
  close->setObjectName("close");
  connect(bus, &QPushButton::clicked, this, &CParamChoiceDlg::OnBusSettings);
  connect(other, &QPushButton::clicked, this, &CParamChoiceDlg::OnSecondChoice);
  connect(close, &QPushButton::clicked, this, [this] { done(0); });
}

void CParamChoiceDlg::OnBusSettings() {
  // Hides this dialog first, so that the next one opens over the parent. The object lives on,
  // which keeps device_ and parentWidget() usable below.
  done(0);
  // A LAN adapter outside the local subnets gets message 2003 instead.
  if (!ConfirmLocalSubnet(device_)) return;
  RunBusSettingsDialog(parentWidget());
}

void CParamChoiceDlg::OnSecondChoice() {
  if (device_.GetKind() == kHeron) {
    done(0);
    RunTsSwitchDialog(device_, parentWidget());
    return;
  }
  // The LAN settings dialog's result passes through: 100 for a new search, 2 cancelled.
  done(RunLanSettingsDialog(this));
}

}  // namespace tavix
