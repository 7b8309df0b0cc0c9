// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lan_settings_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "lan/lan_answer.h"

namespace tavix {
namespace {

// Dotted quads only, each part 0 to 255; a part left empty counts as 0.
const char* const kOctet = "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?";

QLineEdit* MakeAddressField(QWidget* parent, const CDialogUnits& units, const char* name, int x, int y) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setGeometry(units.Rect(x, y, 80, 12));
  const QString octet = QString::fromLatin1(kOctet);
  // The first alternative wants three dots, the second takes one to three parts with an optional
  // closing dot. Since a part may be empty, "10..0.1", "192.168." and an empty field all pass,
  // while "256" is refused. The field is the validator's parent because setValidator takes no
  // ownership.
  field->setValidator(new QRegularExpressionValidator(
      QRegularExpression(octet + "\\." + octet + "\\." + octet + "\\." + octet + "|" + octet + "(\\." + octet + "){0,2}\\.?"),
      field));
  return field;
}

QString AddressText(const Ipv4Address& address) { return ToQt(ToText(address)); }

// The adapter's name bytes are no UTF-8: shown one character a byte (Latin-1), so that
// every byte shows and comes back as it was.
QString NameText(const std::string& name) { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }

Ipv4Address AddressOf(const QLineEdit& field) {
  Ipv4Address address{};
  const QStringList parts = field.text().split('.');
  for (int i = 0; i < 4 && i < parts.size(); ++i) {
    const int value = parts[i].toInt();
    // The range check comes before the cast, which would wrap: 300 would turn into 44, here it
    // becomes 0.
    address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >= 0 && value <= 255 ? value : 0);
  }
  return address;
}

QLabel* MakeLabel(QWidget* parent, const CDialogUnits& units, const QString& text, const char* name, int x, int y,
                  int width) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(units.Rect(x, y, width, 8));
  return label;
}

}  // namespace

// The order matters: ShowModel writes into the controls and reads the loaded model, so both have
// to be ready before it runs.
CLanSettingsDlg::CLanSettingsDlg(CDevice* device, const std::vector<LanAnswer>& answers, QWidget* parent)
    : QDialog(parent) {
  model_.Load(device, answers);
  MakeControls();
  ShowModel();
}

void CLanSettingsDlg::MakeControls() {
  setWindowTitle(Txt(text_ids::kLanSettingsTitle));
  CDialogUnits units = FixDialogSize(*this, 250, 166);

  // What the adapter reported, above; the factory reset beside it, away from Apply.
  MakeLabel(this, units, Txt(text_ids::kLanDevice), "deviceLabel", 7, 9, 60);
  currentDevice_ = MakeLabel(this, units, QString(), "currentDevice", 70, 9, 100);
  MakeLabel(this, units, Txt(text_ids::kLanDeviceName), "currentNameLabel", 7, 20, 60);
  currentName_ = MakeLabel(this, units, QString(), "currentName", 70, 20, 100);
  MakeLabel(this, units, Txt(text_ids::kLanIpAddress), "currentIpLabel", 7, 31, 60);
  currentIp_ = MakeLabel(this, units, QString(), "currentIp", 70, 31, 100);
  QPushButton* factory = MakeButton(this, units, Txt(text_ids::kFactoryDefaults), 176, 7, 67, 14);
  factory->setObjectName("factoryDefaults");
  connect(factory, &QPushButton::clicked, this, &CLanSettingsDlg::OnFactoryDefaults);

  auto* group = new QGroupBox(Txt(text_ids::kLanConfiguration), this);
  group->setObjectName("configuration");
  group->setGeometry(units.Rect(7, 45, 236, 92));
  dhcp_ = new QCheckBox(Txt(text_ids::kLanDhcpActive), this);
  dhcp_->setObjectName("dhcp");
  dhcp_->setGeometry(units.Rect(14, 57, 120, 10));
  // The clicked signal comes from the user's action, not from setChecked, so code that sets the
  // box has to call OnDhcpClicked itself.
  connect(dhcp_, &QCheckBox::clicked, this, &CLanSettingsDlg::OnDhcpClicked);
  MakeLabel(this, units, Txt(text_ids::kLanIpAddress), "ipAddressLabel", 14, 74, 72);
  ipAddress_ = MakeAddressField(this, units, "ipAddress", 90, 72);
  MakeLabel(this, units, Txt(text_ids::kLanSubnetMask), "subnetMaskLabel", 14, 90, 72);
  subnetMask_ = MakeAddressField(this, units, "subnetMask", 90, 88);
  MakeLabel(this, units, Txt(text_ids::kLanGateway), "gatewayLabel", 14, 106, 72);
  gateway_ = MakeAddressField(this, units, "gateway", 90, 104);
  MakeLabel(this, units, Txt(text_ids::kLanDeviceName), "nameLabel", 14, 122, 72);
  name_ = new QLineEdit(this);
  name_->setObjectName("name");
  name_->setGeometry(units.Rect(90, 120, 80, 12));
  // One character a byte: a name the field holds is never cut in the middle.
  name_->setMaxLength(static_cast<int>(lan::request::kNameSize));

  QPushButton* apply = MakeButton(this, units, Txt(text_ids::kLanApply), 121, 145, 58, 14, true);
  apply->setObjectName("apply");
  connect(apply, &QPushButton::clicked, this, &CLanSettingsDlg::OnApply);
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kLanAbort), 185, 145, 58, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &CLanSettingsDlg::reject);
}

// Fills the upper labels with what the adapter reported and the fields below with the settings to
// edit, then brings the enabled state of the address fields in line with the DHCP box.
void CLanSettingsDlg::ShowModel() {
  currentDevice_->setText(ToQt(model_.CurrentDevice()));
  currentName_->setText(NameText(model_.CurrentName()));
  currentIp_->setText(ToQt(model_.CurrentIp()));
  const LanSettings& settings = model_.Settings();
  dhcp_->setChecked(settings.dhcp);
  // Without an answer of this adapter there is nothing to show: the fields stay empty.
  if (model_.Matched()) {
    ipAddress_->setText(AddressText(settings.ipAddress));
    subnetMask_->setText(AddressText(settings.subnetMask));
    gateway_->setText(AddressText(settings.gateway));
    name_->setText(NameText(settings.name));
  }
  // Taken back from the field and not from the settings, because the field cuts a name longer than
  // its maximum length. Compared with the uncut name, ReadFields would see a change the user never
  // made.
  shownName_ = name_->text();
  OnDhcpClicked();
}

// Writes straight into the model's settings through the reference. The address fields are read
// even while DHCP has them disabled, so their shown values go into the model as well.
void CLanSettingsDlg::ReadFields() {
  LanSettings& settings = model_.Settings();
  settings.dhcp = dhcp_->isChecked();
  settings.ipAddress = AddressOf(*ipAddress_);
  settings.subnetMask = AddressOf(*subnetMask_);
  settings.gateway = AddressOf(*gateway_);
  // The adapter's bytes go back as they came unless the user changed the name.
  if (name_->text() != shownName_) settings.name = name_->text().toLatin1().toStdString();
}

// Serves the user's click and the first display alike. The model gets the new state before it is
// asked whether the addresses may be edited; the name field is not touched and stays editable.
void CLanSettingsDlg::OnDhcpClicked() {
  model_.SetDhcp(dhcp_->isChecked());
  const bool enabled = model_.AddressFieldsEnabled();
  for (QLineEdit* field : {ipAddress_, subnetMask_, gateway_}) field->setEnabled(enabled);
}

// The fields go into the model first, since Apply works on the model and not on the controls. The
// dialog then closes whatever the result is.
void CLanSettingsDlg::OnApply() {
  ReadFields();
  EndWith(model_.Apply());
}

void CLanSettingsDlg::OnFactoryDefaults() {
  // An empty result keeps the dialog open with its fields as they are; a value closes it, just as
  // after Apply.
  if (std::optional<int> result = model_.FactoryDefaults()) EndWith(*result);
}

void CLanSettingsDlg::EndWith(int result) {
  done(result == kLanDialogSearchAgain ? kLanDialogSearchAgain : kLanDialogCancelled);
}

// Escape and the window's close button reach this through QDialog too, so these ways out give the
// dialog's own cancel code instead of QDialog::Rejected.
void CLanSettingsDlg::reject() { done(kLanDialogCancelled); }

int RunLanSettingsDialog(QWidget* parent) {
  CLanSettingsDlg dialog(CurrentDevice(), SharedLanAnswers().All(), parent);
  // Folds the result once more, so a caller has just two values to tell apart.
  return dialog.exec() == kLanDialogSearchAgain ? kLanDialogSearchAgain : kLanDialogCancelled;
}

}  // namespace tavix
