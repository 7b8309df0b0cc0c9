// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tuning_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "generated/text_ids.h"
#include "session/saved_settings_check.h"
#include "session/settings_safeguard.h"
#include "session/tuning_commands.h"

namespace tavix {
namespace {

// Shows the cable's tuning options and error list, and writes the options back on OK. The
// constructor only builds the controls, so Load must follow before the dialog is shown. Between
// them values_ is the shared state: ShowValues copies it into the controls, ReadControls copies
// them back, and accept hands it to the write. OK and the Wren button pass a backup step that can
// stop them, while the reset is sent directly.
constexpr char kA20Caption[] = "A20-Terminal";
constexpr char kMpiCaption[] = "MPI";
constexpr char kPpiMultimasterCaption[] = "PPIMultimaster (Modem)";
// The field takes four digits, so that a value of 1000 or more can be typed and then
// put back to 0 when the field is left.
constexpr int kDelayFieldMax = 9999;

QCheckBox* MakeCheck(QWidget* parent, const CDialogUnits& units, const QString& text, const char* name, int y,
                     int tipId) {
  auto* check = new QCheckBox(text, parent);
  check->setObjectName(name);
  check->setGeometry(units.Rect(7, y, 150, 10));
  check->setToolTip(Txt(tipId));
  return check;
}

QRadioButton* MakeRadio(QGroupBox* group, const CDialogUnits& units, const QString& text, const char* name, int y,
                        int tipId) {
  // The group box must be the parent: Qt makes radio buttons exclusive among siblings, which keeps
  // the boot choice and the language choice independent. The y position counts from the top of the
  // group.
  auto* radio = new QRadioButton(text, group);
  radio->setObjectName(name);
  radio->setGeometry(units.Rect(6, y, 110, 10));
  radio->setToolTip(Txt(tipId));
  return radio;
}

}  // namespace

CTuningDlg::CTuningDlg(const CDevice* device, QWidget* parent) : QDialog(parent), device_(device) { MakeControls(); }

void CTuningDlg::MakeControls() {
  setWindowTitle(Fixed(fixed::kTuning));
  CDialogUnits units = FixDialogSize(*this, 290, 200);

  auto* delayLabel = new QLabel(Txt(text_ids::kTuningDelay), this);
  delayLabel->setObjectName("delayLabel");
  delayLabel->setGeometry(units.Rect(7, 9, 100, 8));
  delay_ = new QLineEdit(this);
  delay_->setObjectName("delay");
  delay_->setGeometry(units.Rect(110, 7, 30, 12));
  // Limits typing to four digits. An empty field is not acceptable to the validator, so leaving it
  // empty emits no editingFinished.
  delay_->setValidator(new QIntValidator(0, kDelayFieldMax, delay_));
  delay_->setToolTip(Txt(text_ids::kTipTuningDelay));
  connect(delay_, &QLineEdit::editingFinished, this, &CTuningDlg::OnDelayFinished);
  hmi_ = MakeCheck(this, units, Txt(text_ids::kTuningHmi), "hmi", 25, text_ids::kTipTuningHmi);
  a20_ = MakeCheck(this, units, Fixed(kA20Caption), "a20", 39, text_ids::kTipTuningA20);
  showErrors_ = MakeCheck(this, units, Txt(text_ids::kTuningShowErrors), "showErrors", 53, text_ids::kTipTuningShowErrors);

  errors_ = new QListWidget(this);
  errors_->setObjectName("errorList");
  errors_->setGeometry(units.Rect(7, 69, 150, 102));
  errors_->setToolTip(Txt(text_ids::kTipTuningErrors));

  auto* bootGroup = new QGroupBox(Txt(text_ids::kTuningBootGroup), this);
  bootGroup->setObjectName("bootGroup");
  bootGroup->setGeometry(units.Rect(164, 7, 119, 66));
  bootGroup->setToolTip(Txt(text_ids::kTipTuningBoot));
  // The position in this table is the stored bootSetting: 0 automatic, 1 MPI, 2 PPI, 3
  // PPIMultimaster. Another order would show and write the wrong setting.
  const struct {
    QString text;
    const char* name;
  } boots[] = {{Txt(text_ids::kTuningBootAuto), "bootAuto"},
               {Fixed(kMpiCaption), "bootMpi"},
               {Txt(text_ids::kTuningBootPpi), "bootPpi"},
               {Fixed(kPpiMultimasterCaption), "bootPpiMultimaster"}};
  for (int i = 0; i < 4; ++i) {
    // Rows start at 12, 25, 38 and 51; the last ends at 61, inside the group's height of 66.
    boot_[i] = MakeRadio(bootGroup, units, boots[i].text, boots[i].name, 12 + 13 * i, text_ids::kTipTuningBoot);
  }
  auto* languageGroup = new QGroupBox(Txt(text_ids::kTuningLanguageGroup), this);
  languageGroup->setObjectName("languageGroup");
  languageGroup->setGeometry(units.Rect(164, 78, 119, 40));
  languageGroup->setToolTip(Txt(text_ids::kTipTuningLanguage));
  // The index is the stored language here as well: 0 German, 1 English.
  language_[0] = MakeRadio(languageGroup, units, Txt(text_ids::kTuningGerman), "languageGerman", 12, text_ids::kTipTuningLanguage);
  language_[1] = MakeRadio(languageGroup, units, Txt(text_ids::kTuningEnglish), "languageEnglish", 25, text_ids::kTipTuningLanguage);

  wrenOff_ = MakeButton(this, units, Txt(text_ids::kTuningWrenOff), 164, 124, 119, 14);
  wrenOff_->setObjectName("wrenOff");
  wrenOff_->setToolTip(Txt(text_ids::kTipTuningWrenOff));
  // Stays closed until Load has learned from the cable whether the command is open.
  wrenOff_->setEnabled(false);
  connect(wrenOff_, &QPushButton::clicked, this, &CTuningDlg::OnWrenOff);
  QPushButton* reset = MakeButton(this, units, Txt(text_ids::kTuningReset), 164, 142, 119, 14);
  reset->setObjectName("sendReset");
  reset->setToolTip(Txt(text_ids::kTipTuningReset));
  connect(reset, &QPushButton::clicked, this, &CTuningDlg::OnSendReset);

  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 164, 179, 55, 14, true);
  ok->setObjectName("ok");
  // Goes to the override below, so OK writes before it closes; Cancel goes to QDialog::reject and
  // writes nothing.
  connect(ok, &QPushButton::clicked, this, &CTuningDlg::accept);
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kDialogCancel), 228, 179, 55, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTuningDlg::Load() {
  const STuningStart start = OpenTuning(device_);
  // With no error list the controls stay as they were built, and the Wren button remains closed.
  if (!start.errors) return;
  for (const std::string& line : start.errors->All()) errors_->addItem(ToQt(line));
  // The error list can arrive without the options; its lines are then shown and the option
  // controls keep their state.
  if (start.values) {
    values_ = *start.values;
    ShowValues();
  }
  wrenOff_->setEnabled(start.controls.wrenOff);
  hmi_->setEnabled(start.controls.hmi);
  // Only a record that was read says whether the TeleService function allows A20.
  a20_->setEnabled(start.controls.a20 && (!start.values || values_.a20Available));
  showErrors_->setEnabled(start.controls.showErrors);
}

void CTuningDlg::ShowValues() {
  delay_->setText(QString::number(values_.delay));
  hmi_->setChecked(values_.hmi);
  a20_->setChecked(values_.a20);
  showErrors_->setChecked(values_.showErrors);
  // A bootSetting of 2 checks boot_[2] and Qt clears its siblings. A number outside 0 to 3 checks
  // none of them.
  for (int i = 0; i < 4; ++i) boot_[i]->setChecked(values_.bootSetting == i);
  for (int i = 0; i < 2; ++i) language_[i]->setChecked(values_.language == i);
}

void CTuningDlg::ReadControls() {
  // An empty field reads as 0.
  values_.delay = delay_->text().toInt();
  values_.hmi = hmi_->isChecked();
  values_.a20 = a20_->isChecked();
  values_.showErrors = showErrors_->isChecked();
  for (int i = 0; i < 4; ++i) {
    // When no button is checked the old number stays, so a setting the dialog has no button for is
    // not replaced by a guess.
    if (boot_[i]->isChecked()) values_.bootSetting = i;
  }
  for (int i = 0; i < 2; ++i) {
    if (language_[i]->isChecked()) values_.language = i;
  }
}

// A value over the limit falls to 0, not to the limit: 1500 becomes 0.
void CTuningDlg::OnDelayFinished() {
  if (delay_->text().toInt() > tuning::kMaxDelay) delay_->setText(QStringLiteral("0"));
}

void CTuningDlg::accept() {
  // Repeated here so that the limit holds even if the field never reported the end of editing. It
  // must come before ReadControls, which takes the field's text as it stands.
  OnDelayFinished();
  ReadControls();
  // Without a device there is nothing to back up; the write below is still called and shows its
  // diagnostic.
  if (device_) {
    std::string backup;
    // The backup covers the tuning options alone, with no parameter pages and no bus settings,
    // because this write touches nothing else.
    const SBackupScope scope{.pages = {}, .bus = false, .tuning = true};
    // A stop returns without closing, so the user's entries stay in the dialog.
    if (BackUpBeforeWrite(*device_, PageContextOfDevice(*device_), scope, "tuning", &backup) == BackupStep::kStop) {
      return;
    }
  }
  // The outcome decides whether the dialog closes. Only kWritten leads to a use of *device_, so
  // the write must not report it for a null device.
  switch (WriteTuningParameters(device_, values_)) {
    // Nothing was sent, so the dialog stays open with the entries for another try.
    case TuningWriteOutcome::kNotOpened: return;
    // A failed check has been said; the values are on the cable or not, as it answers.
    case TuningWriteOutcome::kWritten: ConfirmTuningSaved(*device_, values_); break;
    // These failures close the dialog just as a success does, but skip the check of the saved
    // values.
    case TuningWriteOutcome::kQueryFailed: case TuningWriteOutcome::kWriteFailed: break;
  }
  QDialog::accept();
}

void CTuningDlg::OnWrenOff() {
  std::string backup;
  // The null test comes first because the backup needs a real device; with none, the command
  // itself is still called. A stopped backup leaves the mode as it is.
  if (device_ && BackUpBeforeErase(*device_, "wren-off", &backup) == BackupStep::kStop) return;
  SwitchWrenModeOff(device_);
}

// Needs no backup and leaves the dialog open; entries not yet confirmed with OK are not written by
// it.
void CTuningDlg::OnSendReset() { SendCableReset(device_); }

}  // namespace tavix
