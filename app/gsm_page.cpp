// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gsm_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/dialog_frame.h"
#include "app/provider_dlg.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"
#include "session/gsm_page_commands.h"

namespace tavix {
namespace {

using namespace gsm_page;

// Captions the page shows the same in both languages.
constexpr char kGsmCaption[] = "GSM";
constexpr char kIsdnCaption[] = "ISDN";
constexpr char kAnalogCaption[] = "Analog Modem";
constexpr char kGprsCaption[] = "GPRS";
constexpr char kSmsCaption[] = "SMS";
constexpr char kPinCaption[] = "PIN";
constexpr char kProviderCaption[] = "Provider";
constexpr char kApnServerCaption[] = "APN Server";
constexpr char kNtpCaption[] = "NTP-Server";
constexpr char kSmscCaption[] = "< SMSC";

// Builds the name of one provider's control, with the provider counted from 0: Key("number", 1)
// gives "provider1_number". For protocol, number and charset the same string is also the model's
// field key, so a change here has to match SetField.
QString Key(const char* part, int provider) {
  return QStringLiteral("provider%1_%2").arg(provider).arg(QString::fromLatin1(part));
}

QLabel* MakeLabel(QWidget* parent, const CDialogUnits& units, const QString& text, const char* name, int x, int y,
                  int width, int height = 8) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(units.Rect(x, y, width, height));
  return label;
}

// The length limit also cuts text set by the program, so a longer value from the model would be
// shown shortened and read back that way.
QLineEdit* MakeEdit(QWidget* parent, const CDialogUnits& units, const char* name, int x, int y, int width,
                    std::size_t maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(units.Rect(x, y, width, 12));
  edit->setMaxLength(static_cast<int>(maxLength));
  return edit;
}

QComboBox* MakeList(QWidget* parent, const CDialogUnits& units, const char* name, int x, int y, int width) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setGeometry(units.Rect(x, y, width, 12));
  return combo;
}

// A group starts hidden and takes its children with it; making it visible is a separate step once
// the modem is known.
QGroupBox* MakeGroup(QWidget* parent, const CDialogUnits& units, const QString& title, const char* name, int x, int y,
                     int width, int height) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(name);
  group->setGeometry(units.Rect(x, y, width, height));
  group->hide();
  return group;
}

// Refilling loses the old selection: clear sets the index to -1 and the first addItem makes it 0.
// ShowValues has to run afterwards to select the model's value again.
void Fill(QComboBox* combo, GsmList list, const SPageContext& context) {
  combo->clear();
  for (const std::string& entry : GsmListEntries(list, context)) combo->addItem(ToQt(entry));
}

// A list's index, or no selection for a value outside the list.
void Select(QComboBox* combo, int index) { combo->setCurrentIndex(index < combo->count() ? index : -1); }

}  // namespace

// Nothing is sent to the port here; that waits for Create. The page keeps its own copy of the port
// data, which the later queries use, and the model must exist before FillLists asks for its
// context.
CGsmPage::CGsmPage(const CDevice& device, const SPageContext& context, QWidget* parent)
    : CParamPage(parent), port_(device.Record().port), model_(context) {
  MakeControls();
  FillLists();
}

void CGsmPage::MakeControls() {
  const CDialogUnits units(font());
  setFixedSize(units.Size(414, 366));

  gsmGroup_ = MakeGroup(this, units, Fixed(kGsmCaption), "gsmGroup", 7, 7, 400, 62);
  MakeLabel(gsmGroup_, units, Fixed(kPinCaption), "pinLabel", 8, 14, 40);
  pin_ = MakeEdit(gsmGroup_, units, "pin", 50, 12, 40, kPinLength);
  // Digits only, and an empty field is allowed. The edit owns the validator.
  pin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pin_));
  provider_ = MakeButton(gsmGroup_, units, Fixed(kProviderCaption), 8, 28, 60, 14);
  provider_->setObjectName("provider");
  // Stays hidden until Create has read the operator.
  provider_->hide();
  connect(provider_, &QPushButton::clicked, this, &CGsmPage::OnProvider);
  operatorText_ = MakeEdit(gsmGroup_, units, "operatorText", 72, 29, 320, 255);
  operatorText_->setReadOnly(true);
  operatorText_->hide();
  refresh_ = MakeButton(gsmGroup_, units, Txt(text_ids::kGsmRefresh), 8, 44, 60, 14);
  refresh_->setObjectName("refresh");
  connect(refresh_, &QPushButton::clicked, this, &CGsmPage::OnRefresh);
  signalText_ = MakeEdit(gsmGroup_, units, "signalText", 72, 45, 320, 255);
  signalText_->setReadOnly(true);

  isdnGroup_ = MakeGroup(this, units, Fixed(kIsdnCaption), "isdnGroup", 7, 72, 400, 30);
  MakeLabel(isdnGroup_, units, Txt(text_ids::kGsmType), "isdnTypeLabel", 8, 14, 24);
  isdnType_ = MakeList(isdnGroup_, units, "isdnType", 34, 12, 100);
  MakeLabel(isdnGroup_, units, Txt(text_ids::kGsmProtocol), "isdnProtocolLabel", 140, 14, 36);
  isdnProtocol_ = MakeList(isdnGroup_, units, "isdnProtocol", 178, 12, 70);
  MakeLabel(isdnGroup_, units, Txt(text_ids::kGsmEazMsn), "eazMsnLabel", 254, 14, 30);
  eazMsn_ = MakeEdit(isdnGroup_, units, "eazMsn", 286, 12, 106, kEazMsnLength);

  analogGroup_ = MakeGroup(this, units, Fixed(kAnalogCaption), "analogGroup", 7, 105, 400, 30);
  MakeLabel(analogGroup_, units, Txt(text_ids::kGsmType), "countryLabel", 8, 14, 24);
  country_ = MakeList(analogGroup_, units, "country", 34, 12, 200);

  gprsGroup_ = MakeGroup(this, units, Fixed(kGprsCaption), "gprsGroup", 7, 105, 400, 30);
  MakeLabel(gprsGroup_, units, Fixed(kApnServerCaption), "apnServerLabel", 8, 14, 40);
  apnServer_ = MakeEdit(gprsGroup_, units, "apnServer", 50, 12, 110, kApnServerLength);
  MakeLabel(gprsGroup_, units, Txt(text_ids::kGsmApnUser), "apnUserLabel", 164, 14, 56);
  apnUser_ = MakeEdit(gprsGroup_, units, "apnUser", 222, 12, 60, kApnUserLength);
  MakeLabel(gprsGroup_, units, Txt(text_ids::kGsmApnPassword), "apnPasswordLabel", 286, 14, 50);
  apnPassword_ = MakeEdit(gprsGroup_, units, "apnPassword", 338, 12, 56, kApnPasswordLength);
  apnPassword_->setEchoMode(QLineEdit::Password);

  smsGroup_ = MakeGroup(this, units, Fixed(kSmsCaption), "smsGroup", 7, 138, 400, 136);
  MakeLabel(smsGroup_, units, Fixed(kSmsCaption), "smsModeLabel", 8, 14, 24);
  smsMode_ = MakeList(smsGroup_, units, "smsMode", 34, 12, 170);
  MakeLabel(smsGroup_, units, Txt(text_ids::kGsmTsAddress), "tsAddressLabel", 8, 30, 60);
  tsAddress_ = MakeEdit(smsGroup_, units, "tsAddress", 70, 28, 30, 3);
  MakeLabel(smsGroup_, units, Txt(text_ids::kGsmCpuAddress), "cpuAddressLabel", 110, 30, 60);
  cpuAddress_ = MakeEdit(smsGroup_, units, "cpuAddress", 172, 28, 30, 3);
  MakeLabel(smsGroup_, units, Txt(text_ids::kGsmFlagWord), "flagWordLabel", 212, 26, 70, 16);
  flagWord_ = MakeEdit(smsGroup_, units, "flagWord", 284, 28, 36, 5);
  MakeLabel(smsGroup_, units, Txt(text_ids::kGsmDataBlock), "dataBlockLabel", 212, 10, 70, 16);
  dataBlock_ = MakeEdit(smsGroup_, units, "dataBlock", 284, 12, 36, 5);
  for (int k = 0; k < kProviderCount; ++k) {
    // Rows are 16 units apart and 12 high, which leaves a gap of 4: provider 0 is at 46, provider
    // 1 at 62. The label sits 2 lower, so its 8 units are centred on the row.
    const int y = 46 + 16 * k;
    SProviderRow& row = providers_[static_cast<std::size_t>(k)];
    // The caption is found by adding k to the first text id, so the provider texts need
    // consecutive ids in provider order.
    MakeLabel(smsGroup_, units, Txt(text_ids::kGsmProviderFirst + k), "providerLabel", 8, y + 2, 62);
    // The temporary Latin-1 bytes live until the call returns. That is enough, since setObjectName
    // makes a QString of them.
    row.protocol = MakeList(smsGroup_, units, Key("protocol", k).toLatin1().constData(), 72, y, 50);
    row.number = MakeEdit(smsGroup_, units, Key("number", k).toLatin1().constData(), 126, y, 120, kNumberLength);
    row.charset = MakeList(smsGroup_, units, Key("charset", k).toLatin1().constData(), 250, y, 80);
    row.smsc = MakeButton(smsGroup_, units, Fixed(kSmscCaption), 334, y, 58, 12);
    row.smsc->setObjectName(Key("smsc", k));
    row.smsc->hide();
    // This signal also comes when the program changes the list, not just the user; code that fills
    // or sets a protocol list therefore blocks it first. k is captured by value, as the loop
    // variable is gone by then.
    connect(row.protocol, &QComboBox::currentIndexChanged, this, [this, k] { OnProtocolChanged(k); });
    connect(row.smsc, &QPushButton::clicked, this, [this, k] { OnSmsc(k); });
  }
  // The NTP controls are children of the page and not of a group, so they are shown and hidden one
  // by one. They lie within the SMS group's rectangle (258 + 12 = 270, the group ends at 138 + 136
  // = 274) and are made after it, which puts them on top.
  ntpLabel_ = MakeLabel(this, units, Fixed(kNtpCaption), "ntpServerLabel", 15, 260, 50);
  ntpServer_ = MakeEdit(this, units, "ntpServer", 70, 258, 180, kNtpServerLength);
  ntpLabel_->hide();
  ntpServer_->hide();

  // Built without MakeGroup, which would hide it: the error list does not depend on the kind of
  // modem.
  auto* errorGroup = new QGroupBox(Txt(text_ids::kGsmErrorAnalysis), this);
  errorGroup->setObjectName("errorGroup");
  errorGroup->setGeometry(units.Rect(7, 278, 400, 81));
  errors_ = new QListWidget(errorGroup);
  errors_->setObjectName("errorList");
  errors_->setGeometry(units.Rect(8, 12, 384, 63));
}

// Runs twice, in the constructor and again in Create, because the entries depend on the model's
// context. Each run leaves selections that ShowValues must put right.
void CGsmPage::FillLists() {
  const SPageContext& context = model_.Context();
  Fill(isdnType_, GsmList::kIsdnType, context);
  Fill(isdnProtocol_, GsmList::kIsdnProtocol, context);
  Fill(country_, GsmList::kCountry, context);
  Fill(smsMode_, GsmList::kSmsMode, context);
  for (SProviderRow& row : providers_) {
    // Without the blocker the first entry added would select index 0, and OnProtocolChanged would
    // write that 0 over the protocol in the model. The charset list has no such connection and
    // needs no blocker.
    const QSignalBlocker blocker(row.protocol);
    Fill(row.protocol, GsmList::kProviderProtocol, context);
    Fill(row.charset, GsmList::kCharset, context);
  }
}

// The order matters: the exchange with the modem comes first because it can change the context,
// then lists, groups and values follow from the model. Selecting values before the lists are
// refilled would lose them.
void CGsmPage::Create() {
  const SGsmPageStart start = StartGsmPage(port_, model_);
  // Missing error lines leave the list as it is, while an empty set of lines clears it.
  if (start.errorLines) {
    errors_->clear();
    for (const std::string& line : *start.errorLines) errors_->addItem(ToQt(line));
  }
  if (start.signal.status == ModemQuery::kDone) signalText_->setText(ToQt(start.signal.text));
  // The operator text is stored for any status but kNotOpened, yet field and button become visible
  // only after a completed query.
  if (start.operatorQuery.status != ModemQuery::kNotOpened) operatorText_->setText(ToQt(start.operatorQuery.text));
  const bool operatorRead = start.operatorQuery.status == ModemQuery::kDone;
  provider_->setVisible(operatorRead);
  operatorText_->setVisible(operatorRead);
  // The identification may have found another modem than the dialog's: the country list
  // follows it.
  FillLists();
  ShowGroups();
  ShowValues();
  // An incomplete start still shows groups and values, but gets no tips and no "< SMSC" buttons.
  // OnProtocolChanged checks the same flag, so a later change of protocol does not bring the
  // buttons up either.
  created_ = start.complete;
  if (!created_) return;
  AddTips();
  UpdateSmscButtons();
}

// Goes by the model's current context, so it belongs after the exchange in Create that may change
// it.
void CGsmPage::ShowGroups() {
  const SGsmGroups groups = GsmGroupsShown(model_.Context());
  gsmGroup_->setVisible(groups.gsm);
  isdnGroup_->setVisible(groups.isdn);
  analogGroup_->setVisible(groups.analog);
  smsGroup_->setVisible(groups.sms);
  ntpLabel_->setVisible(groups.ntpServer);
  ntpServer_->setVisible(groups.ntpServer);
}

void CGsmPage::AddTips() {
  pin_->setToolTip(Txt(text_ids::kTipGsmPin));
  eazMsn_->setToolTip(Txt(text_ids::kTipGsmEazMsn));
  apnServer_->setToolTip(Txt(text_ids::kTipGsmApnServer));
  apnUser_->setToolTip(Txt(text_ids::kTipGsmApnUser));
  apnPassword_->setToolTip(Txt(text_ids::kTipGsmApnPassword));
  smsMode_->setToolTip(Txt(text_ids::kTipGsmSmsMode));
  tsAddress_->setToolTip(Txt(text_ids::kTipGsmTsAddress));
  cpuAddress_->setToolTip(Txt(text_ids::kTipGsmCpuAddress));
  dataBlock_->setToolTip(Txt(text_ids::kTipGsmDataBlock));
  flagWord_->setToolTip(Txt(text_ids::kTipGsmFlagWord));
  for (SProviderRow& row : providers_) {
    row.protocol->setToolTip(Txt(text_ids::kTipGsmProtocol));
    row.charset->setToolTip(Txt(text_ids::kTipGsmCharset));
    row.number->setToolTip(Txt(text_ids::kTipGsmNumber));
    row.smsc->setToolTip(Txt(text_ids::kTipGsmSmsc));
  }
  ntpServer_->setToolTip(Txt(text_ids::kTipGsmNtpServer));
}

void CGsmPage::ShowValues() {
  // A reference to the live values and not a copy: whatever a signal handler wrote to the model
  // during this method would show up in the lines that follow.
  const SGsmValues& v = model_.Values();
  pin_->setText(ToQt(v.pin));
  Select(isdnType_, v.isdnType);
  Select(isdnProtocol_, v.isdnProtocol);
  eazMsn_->setText(ToQt(v.eazMsn));
  Select(country_, v.country);
  Select(smsMode_, v.smsMode);
  tsAddress_->setText(QString::number(v.tsAddress));
  cpuAddress_->setText(QString::number(v.cpuAddress));
  flagWord_->setText(QString::number(v.flagWord));
  dataBlock_->setText(QString::number(v.dataBlock));
  for (int k = 0; k < kProviderCount; ++k) {
    const SGsmProvider& provider = v.providers[static_cast<std::size_t>(k)];
    SProviderRow& row = providers_[static_cast<std::size_t>(k)];
    // Showing a value must not count as a user's change: unblocked, the new index would go back
    // through TakeField and refresh the buttons row by row.
    const QSignalBlocker blocker(row.protocol);
    Select(row.protocol, provider.protocol);
    Select(row.charset, provider.charset);
    row.number->setText(ToQt(provider.number));
  }
  apnServer_->setText(ToQt(v.apnServer));
  apnUser_->setText(ToQt(v.apnUser));
  apnPassword_->setText(ToQt(v.apnPassword));
  ntpServer_->setText(ToQt(v.ntpServer));
}

// A refusal shows its message and returns normally, so ReadControls goes on with the remaining
// fields and one bad entry does not hold back the others.
void CGsmPage::TakeField(const char* key, const QString& text) {
  if (const std::optional<SFieldRefusal> refusal = model_.SetField(key, text.toStdString())) {
    TheApp().MessageBox(refusal->message);
  }
}

void CGsmPage::ReadControls() {
  // A list without a selection keeps the model's value.
  auto takeList = [this](const char* key, const QComboBox* combo) {
    if (combo->currentIndex() >= 0) TakeField(key, QString::number(combo->currentIndex()));
  };
  TakeField("pin", pin_->text());
  takeList("isdn_type", isdnType_);
  takeList("isdn_protocol", isdnProtocol_);
  TakeField("eaz_msn", eazMsn_->text());
  takeList("country", country_);
  takeList("sms_mode", smsMode_);
  TakeField("ts_address", tsAddress_->text());
  TakeField("cpu_address", cpuAddress_->text());
  TakeField("flag_word", flagWord_->text());
  TakeField("data_block", dataBlock_->text());
  for (int k = 0; k < kProviderCount; ++k) {
    const SProviderRow& row = providers_[static_cast<std::size_t>(k)];
    // Built with the same Key call as the object name, so the row and the model field stay paired
    // by k.
    takeList(Key("protocol", k).toLatin1().constData(), row.protocol);
    TakeField(Key("number", k).toLatin1().constData(), row.number->text());
    takeList(Key("charset", k).toLatin1().constData(), row.charset);
  }
  TakeField("ntp_server", ntpServer_->text());
  TakeField("apn_server", apnServer_->text());
  TakeField("apn_user", apnUser_->text());
  TakeField("apn_password", apnPassword_->text());
}

bool CGsmPage::Save() {
  if (model_.AreaRefused()) return false;
  ReadControls();
  NoteSending(model_);
  const GsmSave saved = SaveGsmPage(port_, model_);
  ShowValues();
  return saved == GsmSave::kSaved;
}

// Asks the model and not the lists, so a changed protocol has to be in the model before this is
// called.
void CGsmPage::UpdateSmscButtons() {
  for (int k = 0; k < kProviderCount; ++k) {
    QPushButton* button = providers_[static_cast<std::size_t>(k)].smsc;
    const bool offered = model_.SmsCentreOffered(k);
    button->setVisible(offered);
    button->setEnabled(offered);
  }
}

void CGsmPage::OnRefresh() {
  // Replaces the list only when lines came back; otherwise the earlier ones stay.
  if (const std::optional<std::vector<std::string>> lines = GsmErrorLines(port_)) {
    errors_->clear();
    for (const std::string& line : *lines) errors_->addItem(ToQt(line));
  }
  // Both buttons lead to work on the same port, so neither takes a click until the signal query
  // has returned. A query that is not done leaves the old signal text.
  refresh_->setEnabled(false);
  provider_->setEnabled(false);
  const SSignalQuery signal = QuerySignal(port_);
  if (signal.status == ModemQuery::kDone) signalText_->setText(ToQt(signal.text));
  refresh_->setEnabled(true);
  provider_->setEnabled(true);
}

void CGsmPage::OnProvider() {
  CProviderDlg dialog(this);
  // Loaded before exec, so the dialog opens with its data; exec then blocks until it is closed.
  dialog.Load(port_);
  dialog.exec();
}

void CGsmPage::OnProtocolChanged(int provider) {
  const QComboBox* combo = providers_[static_cast<std::size_t>(provider)].protocol;
  // An index of -1 is a list without a selection and leaves the model alone. The value is stored
  // first, since UpdateSmscButtons reads it from the model.
  if (combo->currentIndex() >= 0) TakeField(Key("protocol", provider).toLatin1().constData(), QString::number(combo->currentIndex()));
  if (created_) UpdateSmscButtons();
}

void CGsmPage::OnSmsc(int provider) {
  // Entries not yet taken over must reach the model first, because ShowValues below overwrites
  // every field on the page from it.
  ReadControls();
  // No row offers its button while the centre's number is being read; UpdateSmscButtons brings
  // back those the model offers.
  for (SProviderRow& row : providers_) row.smsc->hide();
  const SSmsCentreQuery centre = ReadSmsCentre(port_);
  UpdateSmscButtons();
  // Written straight into the model without SetField, so the length limit is applied here. A
  // shorter number passes unchanged.
  model_.Values().providers[static_cast<std::size_t>(provider)].number = centre.number.substr(0, kNumberLength);
  ShowValues();
}

}  // namespace tavix
