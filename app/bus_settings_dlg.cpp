// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bus_settings_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/field_checks.h"
#include "session/bus_settings_commands.h"
#include "session/current_device.h"
#include "session/saved_settings_check.h"
#include "session/settings_safeguard.h"

namespace tavix {
namespace {

// Shows a cable's bus settings in a modal dialog and writes them back on OK. RunBusSettingsDialog
// builds the controls, lets Load fill them from the cable and runs the dialog only if that worked.
// The model sits between the two sides: ShowModel copies it to the controls, ReadControls copies
// them back. On OK, accept checks the address, takes over the input, backs up, writes and
// confirms, and a step that fails leaves the dialog open.
QComboBox* MakeList(QWidget* parent, const CDialogUnits& units, BusList list, const char* name, int y, int tipId) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setGeometry(units.Rect(110, y, 80, 12));
  // Entries go in unsorted, in the order BusChoices gives them, because the model stores a choice
  // as its index in this list. Sorting the list here would make ShowModel and ReadControls pick
  // other settings.
  for (const SBusChoice& choice : BusChoices(list)) combo->addItem(ToQt(BusChoiceText(choice, CurrentLanguageOffset())));
  combo->setToolTip(Txt(tipId));
  return combo;
}

void MakeLabel(QWidget* parent, const CDialogUnits& units, int textId, const char* name, int y) {
  auto* label = new QLabel(Txt(textId), parent);
  label->setObjectName(name);
  // The label is 8 units high beside a control of 12, so 2 units down centres it: for the row at
  // 21 the list spans 21 to 33 and the label 23 to 31.
  label->setGeometry(units.Rect(7, y + 2, 100, 8));
}

QCheckBox* MakeCheck(QWidget* parent, const CDialogUnits& units, int textId, const char* name, int y, int tipId) {
  auto* check = new QCheckBox(Txt(textId), parent);
  check->setObjectName(name);
  check->setGeometry(units.Rect(7, y, 183, 10));
  check->setToolTip(Txt(tipId));
  return check;
}

}  // namespace

// The device is held by reference and used again on OK, so it must outlive the dialog.
CBusSettingsDlg::CBusSettingsDlg(const CDevice& device, QWidget* parent) : QDialog(parent), device_(device) {
  MakeControls();
}

void CBusSettingsDlg::MakeControls() {
  setWindowTitle(Txt(text_ids::kBusTitle));
  CDialogUnits units = FixDialogSize(*this, 197, 148);
  usePcConfig_ = MakeCheck(this, units, text_ids::kBusUsePc, "usePcConfig", 7, text_ids::kTipBusUsePc);
  MakeLabel(this, units, text_ids::kBusBaud, "baudLabel", 21);
  baud_ = MakeList(this, units, BusList::kBaud, "baud", 21, text_ids::kTipBusBaud);
  MakeLabel(this, units, text_ids::kBusHighest, "highestLabel", 37);
  highest_ = MakeList(this, units, BusList::kHighestAddress, "highest", 37, text_ids::kTipBusHighest);
  onlyMaster_ = MakeCheck(this, units, text_ids::kBusOnlyMaster, "onlyMaster", 53, text_ids::kTipBusOnlyMaster);
  MakeLabel(this, units, text_ids::kBusProfile, "profileLabel", 67);
  profile_ = MakeList(this, units, BusList::kProfile, "profile", 67, text_ids::kTipBusProfile);
  MakeLabel(this, units, text_ids::kBusLocalAddress, "localAddressLabel", 83);
  localAddress_ = new QLineEdit(this);
  localAddress_->setObjectName("localAddress");
  localAddress_->setGeometry(units.Rect(110, 83, 30, 12));
  // The validator restrains typing only; an empty field is still possible, which is why accept
  // checks the range again.
  localAddress_->setValidator(new QIntValidator(0, bus_settings::kMaxLocalAddress, localAddress_));
  localAddress_->setToolTip(Txt(text_ids::kTipBusLocalAddress));
  MakeLabel(this, units, text_ids::kBusProtocol, "protocolLabel", 99);
  protocol_ = MakeList(this, units, BusList::kProtocol, "protocol", 99, text_ids::kTipBusProtocol);
  MakeLabel(this, units, text_ids::kBusBoot, "bootLabel", 115);
  boot_ = MakeList(this, units, BusList::kBoot, "boot", 115, text_ids::kTipBusBoot);

  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 76, 130, 55, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &CBusSettingsDlg::accept);
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kDialogCancel), 136, 130, 55, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The controls are filled only after a complete read. On false they still hold their initial
// state, which must not be offered for saving.
bool CBusSettingsDlg::Load() {
  if (LoadBusSettings(device_.Record().port, &model_) != BusSettingsOutcome::kDone) return false;
  ShowModel();
  return true;
}

void CBusSettingsDlg::ShowModel() {
  usePcConfig_->setChecked(model_.usePcConfig);
  baud_->setCurrentIndex(model_.baudPosition);
  highest_->setCurrentIndex(model_.highestPosition);
  onlyMaster_->setChecked(model_.onlyMaster);
  profile_->setCurrentIndex(model_.profilePosition);
  localAddress_->setText(QString::number(model_.localAddress));
  protocol_->setCurrentIndex(model_.protocolPosition);
  boot_->setCurrentIndex(model_.bootPosition);
}

// toInt gives 0 for text that is no number, so an empty address would silently become address 0.
// accept therefore calls this only after CheckNumber has passed the text.
void CBusSettingsDlg::ReadControls() {
  model_.usePcConfig = usePcConfig_->isChecked();
  model_.baudPosition = baud_->currentIndex();
  model_.highestPosition = highest_->currentIndex();
  model_.onlyMaster = onlyMaster_->isChecked();
  model_.profilePosition = profile_->currentIndex();
  model_.localAddress = localAddress_->text().toInt();
  model_.protocolPosition = protocol_->currentIndex();
  model_.bootPosition = boot_->currentIndex();
}

void CBusSettingsDlg::accept() {
  // The framework's range check: its message, and the field to put right.
  int address = 0;
  // This comes before ReadControls, so a refused address leaves the model as it was.
  if (const std::optional<SFieldRefusal> refusal = CheckNumber(localAddress_->text().toStdString(), 0,
                                                               bus_settings::kMaxLocalAddress,
                                                               CurrentLanguageOffset(), &address)) {
    TheApp().MessageBox(refusal->message);
    localAddress_->setFocus();
    return;
  }
  // From here on the model holds the user's input, even if a later step stops and the dialog stays
  // open. Cancelling then does not bring back the values that were read.
  ReadControls();
  // Without a backup nothing is written unless the user says so; the dialog stays open.
  std::string backup;
  // Only the bus settings are about to be overwritten, so the scope names no parameter pages and
  // no tuning.
  const SBackupScope scope{.pages = {}, .bus = true, .tuning = false};
  if (BackUpBeforeWrite(device_, PageContextOfDevice(device_), scope, "bus", &backup) == BackupStep::kStop) return;
  if (SaveBusSettings(device_.Record().port, model_) != BusSettingsOutcome::kDone) return;
  // A record the cable did not take as sent has been said; the dialog stays open.
  if (ConfirmBusSaved(device_, model_.Record())) QDialog::accept();
}

// The dialog lives on the stack and exec blocks until it closes, so the current device has to stay
// valid for that whole time.
void RunBusSettingsDialog(QWidget* parent) {
  const CDevice* device = CurrentDevice();
  if (!device) return;
  CBusSettingsDlg dialog(*device, parent);
  if (dialog.Load()) dialog.exec();
}

}  // namespace tavix
