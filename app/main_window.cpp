// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/about_dlg.h"
#include "app/device_list_ctrl.h"
#include "app/dialog_frame.h"
#include "app/dialog_units.h"
#include "app/fleet_update_run.h"
#include "app/help_files.h"
#include "app/kind_pictures.h"
#include "app/lan_settings_dlg.h"
#include "app/param_choice_dlg.h"
#include "app/language_dlg.h"
#include "app/password_dlg.h"
#include "app/port_chooser_dlg.h"
#include "app/power_cycle_wait_dlg.h"
#include "app/qt_services.h"
#include "app/qt_text.h"
#include "app/queued_call.h"
#include "app/service_commands.h"
#include "app/text_progress_ctrl.h"
#include "app/ts_switch_dlg.h"
#include "app/update_history_dlg.h"
#include "app/qt_message_sink.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "core/fixed_texts.h"
#include "core/service_password.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_subnet.h"
#include "session/emergency_command.h"
#include "session/emergency_listeners.h"
#include "session/program_history.h"
#include "session/search_session.h"
#include "session/settings_safeguard.h"
#include "session/update_history.h"
#include "session/journalled_update.h"
#include "session/recovery_target.h"
#include "firmware/firmware_folder.h"
#include "transport/com_channel.h"
#include "session/update_run.h"
#include "session/update_session.h"
#include "session/current_device.h"
#include "session/local_subnet_check.h"
#include "lan/lan_answer.h"

namespace tavix {
namespace {

// Client area of the window in dialog units.
constexpr int kClientWidth = 506;
constexpr int kClientHeight = 289;

void SetCaption(QWidget* control, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  }
}

void SetTip(QWidget* control, int tipId) {
  control->setToolTip(Txt(tipId));
  control->setToolTipDuration(CTooltipTimingStyle::kAutoPopMs);
}

}  // namespace

CMainDlg::CMainDlg(const COemLogo* logo, QWidget* parent)
    : QDialog(parent), logo_(logo), openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint);
  setWindowIcon(ProgramIcon());
  CreateMenu();
  CreateControls();

  progress_->hide();
  progress_->SetBarColour(CTextProgressCtrl::kBarColour);
  progress_->SetLabel("");

  searchLan_ = TheApp().lan;
  searchUsb_ = TheApp().usb;
  searchSerial_ = TheApp().serial;
  ApplyLanguage();
  PutFlagsIntoCheckBoxes();
  commands_.WindowStart();
  ApplyCommandStates();
  auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
  connect(helpKey, &QShortcut::activated, this, &CMainDlg::OnHelpKey);
  exit_->setFocus();
  listeners_ = std::make_unique<CEmergencyListeners>();
  StartEmergencyListener();
}

CMainDlg::~CMainDlg() {
  // The list's selection reports must not reach a window that is half gone.
  deviceList_->disconnect(this);
  // A thread that waits for an answer to a message box would wait for this thread,
  // which is about to wait for it: such questions get their safe answer meanwhile.
  CQtMessageSink::ReleaseOtherThreads(true);
  closing_ = true;
  // The listeners wait in receives of 10 s; stopping wakes them at once.
  listeners_->StopAll();
  // An update outlives no window: the close waited for it, but a window destroyed
  // without closing still waits here.
  updateRun_.reset();
  // The run of "Update all" writes to the bar and the rows: it goes (waiting for the
  // device being written) before they do.
  delete fleetRun_;
  fleetRun_ = nullptr;
  StopSearch();
  CQtMessageSink::ReleaseOtherThreads(false);
  SetCurrentDevice(nullptr);
}

void CMainDlg::StopSearch() {
  closing_ = true;
  // The probes run into time-outs at worst; the window is already hidden then.
  if (searchSession_) searchSession_->Wait();
  searching_ = false;
}

void CMainDlg::CreateMenu() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("menuBar");
  languageAction_ = menuBar_->addAction(QString());
  languageAction_->setObjectName("language");
  connect(languageAction_, &QAction::triggered, this, &CMainDlg::OnLanguage);
  updateAllAction_ = menuBar_->addAction(QString());
  updateAllAction_->setObjectName("updateAll");
  connect(updateAllAction_, &QAction::triggered, this, &CMainDlg::OnUpdateAll);
  recoverAction_ = menuBar_->addAction(QString());
  recoverAction_->setObjectName("recover");
  connect(recoverAction_, &QAction::triggered, this, &CMainDlg::OnRecover);

  // The "?" pop-up sits at the right end of the menu bar.
  helpMenu_ = new QMenu(this);
  helpMenu_->setObjectName("helpMenu");
  helpAction_ = helpMenu_->addAction(QString());
  connect(helpAction_, &QAction::triggered, this, &CMainDlg::OnHelp);
  aboutAction_ = helpMenu_->addAction(QString());
  aboutAction_->setObjectName("about");
  connect(aboutAction_, &QAction::triggered, this, &CMainDlg::OnAbout);
  historyAction_ = helpMenu_->addAction(QString());
  historyAction_->setObjectName("updateHistory");
  connect(historyAction_, &QAction::triggered, this, &CMainDlg::OnUpdateHistory);
  helpButton_ = new QToolButton(menuBar_);
  helpButton_->setObjectName("helpButton");
  helpButton_->setText(Fixed(fixed::kHelpMenu));
  helpButton_->setAutoRaise(true);
  helpButton_->setPopupMode(QToolButton::InstantPopup);
  helpButton_->setMenu(helpMenu_);
  helpButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  menuBar_->setCornerWidget(helpButton_, Qt::TopRightCorner);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setMenuBar(menuBar_);
}

void CMainDlg::CreateControls() {
  client_ = new QWidget(this);
  client_->setObjectName("client");
  CDialogUnits units(font());
  client_->setFixedSize(units.Size(kClientWidth, kClientHeight));
  layout()->addWidget(client_);

  auto button = [&](const char* name, int x, int y, int w, int h) {
    auto* b = new QPushButton(client_);
    b->setObjectName(name);
    b->setGeometry(units.Rect(x, y, w, h));
    return b;
  };
  auto checkBox = [&](const char* name, int x, int y, int w, int h) {
    auto* c = new QCheckBox(client_);
    c->setObjectName(name);
    c->setGeometry(units.Rect(x, y, w, h));
    connect(c, &QCheckBox::clicked, this, [this, c] { OnTransportClicked(c); });
    return c;
  };

  // In reading order, as the tab order runs.
  searchPathLabel_ = new QLabel(client_);
  searchPathLabel_->setObjectName("searchPath");
  searchPathLabel_->setGeometry(units.Rect(7, 10, 36, 8));
  serial_ = checkBox("serial", 49, 10, 35, 10);
  usb_ = checkBox("usb", 49, 19, 31, 10);
  lan_ = checkBox("lan", 49, 28, 30, 10);
  search_ = button("search", 86, 7, 67, 31);
  update_ = button("update", 155, 7, 67, 14);
  updateWithDefaults_ = button("updateWithDefaults", 224, 7, 67, 14);
  bootstrap_ = button("bootstrap", 293, 7, 67, 14);
  factoryDefaults_ = button("factoryDefaults", 362, 7, 67, 14);
  parameterize_ = button("parameterize", 155, 23, 67, 14);
  ppiBootOff_ = button("ppiBootOff", 224, 23, 67, 14);
  emergencyLoader_ = button("emergencyLoader", 293, 23, 67, 14);
  tuning_ = button("tuning", 362, 23, 67, 14);
  exit_ = button("exit", 432, 7, 67, 31);
  exit_->setDefault(true);

  deviceList_ = new CDeviceListCtrl(client_);
  deviceList_->setObjectName("deviceList");
  deviceList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(deviceList_, &QWidget::customContextMenuRequested, this, &CMainDlg::OnDeviceListMenu);
  deviceList_->setGeometry(units.Rect(7, 43, 492, 225));
  progress_ = new CTextProgressCtrl(client_);
  progress_->setObjectName("progress");
  progress_->setGeometry(units.Rect(7, 269, 492, 17));

  connect(search_, &QPushButton::clicked, this, &CMainDlg::OnSearch);
  connect(update_, &QPushButton::clicked, this, &CMainDlg::OnUpdate);
  connect(updateWithDefaults_, &QPushButton::clicked, this, &CMainDlg::OnUpdateWithDefaults);
  connect(bootstrap_, &QPushButton::clicked, this, &CMainDlg::OnBootstrap);
  connect(factoryDefaults_, &QPushButton::clicked, this, &CMainDlg::OnFactoryDefaults);
  connect(parameterize_, &QPushButton::clicked, this, &CMainDlg::OnParameterize);
  connect(ppiBootOff_, &QPushButton::clicked, this, &CMainDlg::OnPpiBootOff);
  connect(emergencyLoader_, &QPushButton::clicked, this, &CMainDlg::OnEmergencyLoader);
  connect(tuning_, &QPushButton::clicked, this, &CMainDlg::OnTuning);
  connect(exit_, &QPushButton::clicked, this, &CMainDlg::OnExit);
  connect(deviceList_, &CDeviceListCtrl::RowSelectionChanged, this, &CMainDlg::OnItemChanged);
}

void CMainDlg::ApplyLanguage() {
  auto setMenuText = [](QAction* action, int id) {
    QString text = Txt(id);
    if (!text.isEmpty()) action->setText(text);
  };
  setMenuText(languageAction_, text_ids::kConfigurationMenu);
  setMenuText(helpAction_, text_ids::kHelpMenuEntry);
  setMenuText(aboutAction_, text_ids::kAboutMenu);
  setMenuText(updateAllAction_, text_ids::kUpdateAllMenu);
  setMenuText(recoverAction_, text_ids::kRecoverMenu);
  setMenuText(historyAction_, text_ids::kUpdateHistoryMenu);

  const struct {
    QWidget* control;
    int captionId;  // 0: the caption is not translated
    int tipId;
  } controls[] = {
      {searchPathLabel_, text_ids::kSearchPathLabel, text_ids::kTipSearchPath},
      {serial_, text_ids::kSerial, text_ids::kTipSerial},
      {usb_, text_ids::kUsb, text_ids::kTipUsb},
      {lan_, text_ids::kLan, text_ids::kTipLan},
      {search_, text_ids::kSearch, text_ids::kTipSearch},
      {update_, text_ids::kUpdate, text_ids::kTipUpdate},
      {updateWithDefaults_, text_ids::kUpdateWithDefaults, text_ids::kTipUpdateWithDefaults},
      {bootstrap_, text_ids::kBootstrap, text_ids::kTipBootstrap},
      {factoryDefaults_, text_ids::kFactoryDefaults, text_ids::kTipFactoryDefaults},
      {parameterize_, text_ids::kParameterize, text_ids::kTipParameterize},
      {ppiBootOff_, text_ids::kPpiBootOff, text_ids::kTipPpiBootOff},
      {emergencyLoader_, text_ids::kEmergencyLoader, text_ids::kTipEmergencyLoader},
      {tuning_, 0, text_ids::kTipTuning},
      {exit_, text_ids::kExit, text_ids::kTipExit},
      {deviceList_, 0, text_ids::kTipDeviceList},
      {progress_, 0, text_ids::kTipProgress},
  };
  for (const auto& c : controls) {
    if (c.captionId != 0) SetCaption(c.control, Txt(c.captionId));
    SetTip(c.control, c.tipId);
  }
  SetCaption(tuning_, Fixed(fixed::kTuning));
  for (const auto& c : controls) {
    if (c.control != deviceList_ && c.control != progress_) FitCaption(*c.control);
  }
  SetTip(this, text_ids::kTipWindow);

  // The rows go with the old columns; so does the device they pointed at.
  deviceList_->SetupColumns();
  SetCurrentDevice(nullptr);
  setWindowTitle(Txt(text_ids::kMainTitle));
  helpPath_ = HelpFilePath(TheApp().LanguageOffset() != kLanguageGerman);
  update();
}

void CMainDlg::ApplyCommandStates() {
  const CommandStates& s = commands_.States();
  for (QWidget* control : {static_cast<QWidget*>(search_), static_cast<QWidget*>(exit_),
                           static_cast<QWidget*>(serial_), static_cast<QWidget*>(usb_),
                           static_cast<QWidget*>(lan_)}) {
    control->setEnabled(s.search);
  }
  update_->setEnabled(s.update);
  updateWithDefaults_->setEnabled(s.updateWithDefaults);
  bootstrap_->setEnabled(s.bootstrap);
  emergencyLoader_->setEnabled(s.emergencyLoader);
  ppiBootOff_->setEnabled(s.ppiBootOff);
  parameterize_->setEnabled(s.parameterize);
  factoryDefaults_->setEnabled(s.factoryDefaults);
  tuning_->setEnabled(s.tuning);
}

void CMainDlg::PutFlagsIntoCheckBoxes() {
  serial_->setChecked(searchSerial_ != 0);
  usb_->setChecked(searchUsb_ != 0);
  lan_->setChecked(searchLan_ != 0);
}

void CMainDlg::ReadCheckBoxes() {
  searchSerial_ = serial_->isChecked() ? 1 : 0;
  searchUsb_ = usb_->isChecked() ? 1 : 0;
  searchLan_ = lan_->isChecked() ? 1 : 0;
}

void CMainDlg::OnTransportClicked(QCheckBox* clicked) {
  ReadCheckBoxes();
  // Only the clicked box goes into the setting that is saved at exit.
  if (clicked == serial_) TheApp().serial = searchSerial_;
  if (clicked == usb_) TheApp().usb = searchUsb_;
  if (clicked == lan_) TheApp().lan = searchLan_;
}

void CMainDlg::OnSearch() {
  if (searchSerial_ != 1 && searchUsb_ != 1 && searchLan_ != 1) {
    // Old discovery answers must not name adapters of a search that finds nothing.
    SharedLanAnswers().Clear();
    TheApp().MessageBoxId(text_ids::kNoTransportChosen, MsgButtons::kOk);
    return;
  }
  StartSearch();
}

void CMainDlg::StartSearch() {
  CSearchSession::Begin(*progress_);
  commands_.SearchStarts();
  ApplyCommandStates();
  busy = 1;

  SearchTransports transports;
  transports.serial = searchSerial_ == 1;
  transports.usb = searchUsb_ == 1;
  transports.lan = searchLan_ == 1;
  CChannelList candidates = CSearchSession::Candidates(transports, [this] { StartEmergencyListenerForSearch(); });

  deviceList_->DeleteAllRows();
  SetCurrentDevice(nullptr);

  if (candidates.IsEmpty()) {
    commands_.SearchWithoutCandidates();
    ApplyCommandStates();
    progress_->Hide();
    busy = 0;
    return;
  }
  if (!searchSession_) searchSession_ = std::make_unique<CSearchSession>();
  const int generation = ++searchGeneration_;
  searching_ = true;
  CSearchSession::Hooks hooks;
  // On the probe threads. The bar takes calls from any thread; the window only a
  // queued call, which is dropped if the window is gone by then.
  hooks.barAlive = [this] { return !closing_; };
  hooks.finished = [this, generation] {
    if (closing_) return;
    PostQueuedCall(this, [this, generation] { OnSearchFinished(generation); });
  };
  searchSession_->StartProbes(candidates, *deviceList_, *progress_, std::move(hooks));
}

void CMainDlg::StartEmergencyListener() {
  listeners_->Start([this] { OnEmergencyAdapterFound(); });
}

void CMainDlg::StartEmergencyListenerForSearch() { StartEmergencyListener(); }

int CMainDlg::EmergencyListenersListening() const { return listeners_->Listening(); }

void CMainDlg::OnEmergencyAdapterFound() {
  if (closing_) return;
  // A call by name: the listener's thread leaves nothing of its own for the window's
  // thread to read, and a call still queued when the window goes is dropped with it.
  QMetaObject::invokeMethod(this, "ShowEmergencyAdapter", Qt::QueuedConnection);
}

void CMainDlg::ShowEmergencyAdapter() {
  AddEmergencyLoaderRow(*deviceList_);
  commands_.EmergencyAdapterFound();
  ApplyCommandStates();
}

void CMainDlg::OnSearchFinished(int generation) {
  // A report of an earlier search changes nothing.
  if (generation != searchGeneration_ || !searching_) return;
  searching_ = false;
  std::optional<DeviceRowState> selected;
  const int mark = deviceList_->SelectionMark();
  if (mark >= 0) selected = deviceList_->StateOfRow(mark);
  commands_.SearchCompleted(selected, CurrentKind());
  ApplyCommandStates();
  busy = 0;
}

std::optional<int> CMainDlg::CurrentKind() const {
  const CDevice* current = CurrentDevice();
  if (!current) return std::nullopt;
  return current->GetKind();
}

void CMainDlg::OnUpdate() { RunUpdate(kUpdatePlain); }

void CMainDlg::OnUpdateWithDefaults() {
  if (!ConfirmUpdateMode(kUpdateFactoryDefaults)) return;
  RunUpdate(kUpdateFactoryDefaults);
}

void CMainDlg::OnBootstrap() {
  bool passwordOk = false;
  {
    CPasswordDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    CWaitCursorScope wait;
    passwordOk = IsServicePassword(dialog.Password(), TheApp().SettingsFile());
  }
  // A wrong password ends the command without a word.
  if (!passwordOk) return;
  if (!ConfirmUpdateMode(kUpdateBootstrap)) return;
  RunUpdate(kUpdateBootstrap);
}

bool CMainDlg::DeviceInLocalSubnet(const CDevice& device) { return IsInLocalSubnet(device) == kInLocalSubnet; }

void CMainDlg::RunUpdate(UpdateMode mode) {
  if (updateRun_ && updateRun_->Running()) return;
  busy = 1;
  const int row = deviceList_->SelectionMark();
  CDevice* device = deviceList_->DeviceOfRow(row);
  if (!device) {
    busy = 0;
    commands_.UpdateEnds(std::nullopt, CurrentKind());
    ApplyCommandStates();
    return;
  }
  if (IsLanDevice(*device) && !DeviceInLocalSubnet(*device)) {
    TheApp().MessageBoxId(text_ids::kLanOutsideSubnet);
    busy = 0;
    return;
  }
  // A device in a loader the journal cannot bring it back from: the user's power
  // cycle brings up its boot loader.
  std::optional<SUpdateStart> start;
  if (device->Record().loader != LoaderState::kNone && !StartOfUpdate(*device)) {
    const std::string ask =
        FormatText(LoadText(text_ids::kPowerCycleInWindow), device->GetAccessText().c_str(), kPowerCycleWaitSeconds);
    if (TheApp().MessageBox(ask, MsgButtons::kOkCancel, MsgIcon::kQuestion) != MsgResult::kOk) {
      busy = 0;
      return;
    }
    start = PowerCycleStart();
  }
  // The modes that load the factory configuration take the device's settings with them.
  updateBackup_.clear();
  if ((mode == kUpdateFactoryDefaults || mode == kUpdateBootstrap) &&
      BackUpBeforeErase(*device, "update", &updateBackup_) == BackupStep::kStop) {
    busy = 0;
    return;
  }
  StartUpdateRun(device, row, mode, start, "COM" + std::to_string(device->Record().port.comIndex + 1));
}

void CMainDlg::StartUpdateRun(CDevice* device, int row, UpdateMode mode, std::optional<SUpdateStart> start,
                              const std::string& comName) {
  busy = 1;
  commands_.UpdateStarts();
  ApplyCommandStates();
  // What the rows' own bars said of an earlier "Update all" is over.
  deviceList_->ClearRowProgress();
  // The window stays open until the burn is over (a close waits), and the language
  // cannot change, which would delete the row and its device.
  SetUpdateRunning(true);
  powerCyclePort_.clear();
  powerCycleGivenUp_.reset();
  if (start && start->from == SUpdateStart::From::kPowerCycle) WatchPowerCycle(*start, comName);

  FleetItem item;
  item.device = device;
  item.start = start;
  CUpdateRun::Events events;
  events.deviceStarted = [this, row](FleetItem&, std::size_t, std::size_t) {
    deviceList_->RefreshRow(row);
    deviceList_->viewport()->repaint();
  };
  // The burn runs on the run's job thread; the bar repaints itself from there, and the
  // window goes on painting and answering meanwhile.
  events.jobEnded = [this] { PostQueuedCall(this, [this] { updateRun_->Next(); }); };
  events.allDone = [this](std::vector<FleetItem>& items) { OnUpdateFinished(items.front()); };
  // The run before is over: its job has ended.
  updateRun_ = std::make_unique<CUpdateRun>(std::vector<FleetItem>{item}, mode, *progress_, false, std::move(events));
  updateRun_->Start();
}

void CMainDlg::WatchPowerCycle(SUpdateStart& start, const std::string& comName) {
  powerCyclePort_ = comName;
  auto* wait = new CPowerCycleWaitDlg(comName, this);
  powerCycleWait_ = wait;
  powerCycleGivenUp_ = wait->GivenUp();
  start.givenUp = [givenUp = powerCycleGivenUp_] { return givenUp->load(); };
  // Once the boot loader is held there is nothing left to give up.
  start.greeted = [this] { PostQueuedCall(this, [this] { ClosePowerCycleWait(); }); };
  wait->show();
}

void CMainDlg::ClosePowerCycleWait() {
  if (!powerCycleWait_) return;
  powerCycleWait_->hide();
  powerCycleWait_->deleteLater();
  powerCycleWait_ = nullptr;
}

void CMainDlg::OnRecover() {
  if (updateRunning_ || (updateRun_ && updateRun_->Running())) return;
  int entry = CPortChooserDlg::kCancelled;
  std::optional<int> kind;
  {
    CPortChooserDlg chooser(this, CPortChooserDlg::Purpose::kRecovery);
    entry = chooser.exec();
    kind = chooser.ChosenKind();
  }
  if (entry < 1 || entry >= CPortChooserDlg::kEntryCount) return;
  const std::string com = "COM" + std::to_string(entry);
  const std::string path = TheApp().SerialPorts()->DevicePath(entry - 1);
  CPortInfo port;
  port.portKind = kPortCom;
  port.comIndex = entry - 1;
  port.baudRate = com_channel::kEnumerateBaud;  // the rate every cable answers at after power-up
  std::unique_ptr<CDevice> device;
  {
    CWaitCursorScope wait;
    device = IdentifyDeviceOn(port);
  }
  auto refuse = [](const std::string& text) { TheApp().MessageBox(text, MsgButtons::kOk, MsgIcon::kExclamation); };
  // Silent and unknown to the journal: the kind is the user's word.
  if (!device && !kind) return refuse(FormatText(LoadText(text_ids::kRecoverChooseKind), com.c_str()));
  if (!device) device = SilentDeviceOfKind(port, *kind);
  const int reported = device->GetKind();
  switch (ApplyKindChoice(kind, &device)) {
    case KindChoice::kFits: break;
    case KindChoice::kNeeded: return refuse(FormatText(LoadText(text_ids::kRecoverChooseKind), com.c_str()));
    case KindChoice::kOnlyInLoader:
      return refuse(FormatText(LoadText(text_ids::kKindOnlyInLoaderInWindow), com.c_str()));
    case KindChoice::kDiffers:
      return refuse(FormatText(LoadText(text_ids::kKindDiffers), com.c_str(), path.c_str(), reported, *kind));
  }
  // A device whose firmware answers gets an update like any other.
  const bool powerCycle = device->Record().loader != LoaderState::kNone;
  UpdateRefusal refusal = RefusalOf(*device, kUpdatePlain);
  if (powerCycle && refusal == UpdateRefusal::kNeedsPowerCycle) refusal = UpdateRefusal::kNone;
  const std::string kindName = device->GetKindName();
  switch (refusal) {
    case UpdateRefusal::kNone: break;
    case UpdateRefusal::kAlreadyCurrent:
      return refuse(FormatText(LoadText(text_ids::kAlreadyCurrent), kindName.c_str(), com.c_str(), path.c_str(),
                               device->GetVersionText().c_str(), device->GetAvailableVersionText().c_str()));
    case UpdateRefusal::kNoUsableFirmware:
      return refuse(FormatText(LoadText(text_ids::kNoUsableFirmware), kindName.c_str(), FirmwareDirectory().c_str()));
    default: return refuse(FormatText(LoadText(text_ids::kNotUpdateableHere), kindName.c_str(), com.c_str(), path.c_str()));
  }
  std::optional<SUpdateStart> start;
  if (powerCycle) {
    const std::string ask =
        FormatText(LoadText(text_ids::kPowerCycleNoJournalInWindow), com.c_str(), kPowerCycleWaitSeconds);
    if (TheApp().MessageBox(ask, MsgButtons::kOkCancel, MsgIcon::kQuestion) != MsgResult::kOk) return;
    start = PowerCycleStart();
  }
  updateBackup_.clear();
  // The run before is over; its device goes with it.
  updateRun_.reset();
  recovered_ = std::move(device);
  StartUpdateRun(recovered_.get(), -1, kUpdatePlain, start, com);
}

void CMainDlg::OnUpdateFinished(const FleetItem& item) {
  CDevice* device = item.device;
  const UpdateOutcome& outcome = item.outcome;
  ClosePowerCycleWait();
  if (outcome.Succeeded()) TheApp().MessageBoxId(text_ids::kUpdateDone);
  // A power cycle that brought no boot loader, or the user's giving up, wrote nothing.
  if (!powerCyclePort_.empty() && !outcome.Succeeded() && outcome.step == UpdateStep::kBootLoader) {
    const std::string path = TheApp().SerialPorts()->DevicePath(device->Record().port.comIndex);
    const std::string why = powerCycleGivenUp_ && powerCycleGivenUp_->load()
                                ? LoadText(text_ids::kRecoverGivenUp)
                                : FormatText(LoadText(text_ids::kNoGreetingAfterPowerCycle), powerCyclePort_.c_str(),
                                             path.c_str());
    TheApp().MessageBox(why, MsgButtons::kOk, MsgIcon::kExclamation);
  }
  powerCyclePort_.clear();
  // The update itself went as it went; a history that could not be written is said
  // after it, in the window where the user looks.
  if (!item.historyProblem.empty()) {
    TheApp().MessageBox(FormatText(LoadText(text_ids::kUpdateHistoryNotWritten), item.historyProblem.c_str()),
                        MsgButtons::kOk, MsgIcon::kExclamation);
  }
  if (outcome.Succeeded() && !updateBackup_.empty()) OfferRestore(*device, updateBackup_);
  updateBackup_.clear();
  // Rows that arrived meanwhile (an emergency-loader adapter) pushed it down.
  deviceList_->RefreshRow(deviceList_->RowOf(device));
  deviceList_->viewport()->repaint();
  busy = 0;
  // A recovered device the list does not show leaves the buttons to the selected row.
  const std::optional<DeviceRowState> facts =
      deviceList_->RowOf(device) >= 0
          ? std::optional<DeviceRowState>(DeviceRowState{device->GetKind(), device->IsUpdateable(), device->IsBusy()})
          : deviceList_->StateOfRow(deviceList_->SelectionMark());
  commands_.UpdateEnds(facts, CurrentKind());
  ApplyCommandStates();
  // Last: a close asked for during the update takes effect here.
  SetUpdateRunning(false);
  emit UpdateFinished(outcome.Succeeded());
}

// The command runs on the window's thread and holds it for its whole duration; the
// progress bar repaints itself.
void CMainDlg::OnEmergencyLoader() {
  const std::optional<bool> startOnly = AskEmergencyStartOnly();
  if (!startOnly) return;
  if (RunEmergencyLoader(*startOnly, *progress_).succeeded) {
    commands_.EmergencyLoaderSucceeded();
    ApplyCommandStates();
  }
}

// Parameterize by kind: the route of the kind table (the bus settings, the choice, or
// the TeleService switch, which leads a modem's kinds to the parameter dialog).
void CMainDlg::OnParameterize() {
  CDevice* device = CurrentDevice();
  if (!device) return;
  if (RunBusSettingsForKind(this)) return;
  if (ProfileOf(device->GetKind()).parameterizeRoute != ParameterizeRoute::kParamChoice) {
    RunTsSwitchDialog(*device, this);
    return;
  }
  CParamChoiceDlg choice(*device, this);
  if (choice.exec() != CParamChoiceDlg::kSearchAgain) return;
  // The adapter may have a new address or name: look for it again.
  searchLan_ = 1;
  PutFlagsIntoCheckBoxes();
  OnSearch();
}
void CMainDlg::OnPpiBootOff() { RunPpiBootOffCommand(this); }
void CMainDlg::OnFactoryDefaults() { RunFactoryDefaultsCommand(); }

void CMainDlg::OnDeviceListMenu(const QPoint& at) {
  const QModelIndex index = deviceList_->indexAt(at);
  if (!index.isValid() || busy) return;
  CDevice* device = deviceList_->DeviceOfRow(index.row());
  if (!device || device->IsBusy()) return;
  QMenu menu(this);
  QAction* restore = menu.addAction(Txt(text_ids::kRestoreSettingsEntry));
  restore->setObjectName("restoreSettings");
  if (menu.exec(deviceList_->viewport()->mapToGlobal(at)) == restore) RunRestoreSettingsCommand(*device, this);
}
void CMainDlg::OnTuning() { RunTuningCommand(this); }

void CMainDlg::OnExit() {
  ReadCheckBoxes();
  accept();
}

void CMainDlg::done(int result) {
  // Leaving in the middle of a burn would leave the device half written: the window
  // closes when the update is over.
  if (updateRunning_) {
    pendingResult_ = result;
    // Of an "Update all" the devices being written are brought to their end; no other starts.
    if (fleetRun_) fleetRun_->Stop();
    return;
  }
  // No listener outlives the window's close.
  listeners_->StopAll();
  QDialog::done(result);
}

void CMainDlg::SetUpdateRunning(bool running) {
  updateRunning_ = running;
  languageAction_->setEnabled(!running);
  updateAllAction_->setEnabled(!running);
  recoverAction_->setEnabled(!running);
  if (!running && pendingResult_) {
    int result = *pendingResult_;
    pendingResult_.reset();
    QDialog::done(result);
  }
}

void CMainDlg::OnLanguage() {
  if (updateRunning_) return;
  CLanguageDlg dialog(this);
  dialog.SetChoice(TheApp().LanguageOffset() == kLanguageEnglish ? CLanguageDlg::kEnglish : CLanguageDlg::kGerman);
  if (dialog.exec() != QDialog::Accepted) return;
  TheApp().SetLanguageOffset(dialog.Choice() == CLanguageDlg::kEnglish ? kLanguageEnglish : kLanguageGerman);
  ApplyLanguage();
  commands_.LanguageChanged();
  ApplyCommandStates();
}

void CMainDlg::OnUpdateAll() {
  if (updateRunning_ || searching_) return;
  if (!fleetRun_) fleetRun_ = new CFleetUpdateRun(*this);
  fleetRun_->Start();
}

void CMainDlg::OnUpdateHistory() {
  CUpdateHistoryDlg dialog(UpdateHistoryPath(), this);
  dialog.exec();
}

void CMainDlg::OnAbout() {
  CAboutDlg about(logo_, ProgramHistoryText, this);
  about.exec();
}

void CMainDlg::OpenHelp(bool english) {
  if (openUrl_) openUrl_(QUrl::fromLocalFile(HelpFilePath(english)));
}

void CMainDlg::OnHelp() {
  int offset = TheApp().LanguageOffset();
  if (offset == kLanguageGerman) {
    OpenHelp(false);
  } else if (offset == kLanguageEnglish) {
    OpenHelp(true);
  }
}

void CMainDlg::OnHelpKey() { OpenHelp(TheApp().LanguageOffset() != kLanguageGerman); }

void CMainDlg::OnItemChanged(int row, bool selected) {
  if (selected) {
    SetCurrentDevice(deviceList_->DeviceOfRow(row));
    // Nothing changes while an update runs, and the update's thread owns the device's
    // record until it ends: its facts are not read meanwhile.
    if (updateRunning_) return;
    // A row without a device is ignored by the button rules.
    if (std::optional<DeviceRowState> facts = deviceList_->StateOfRow(row)) {
      commands_.RowSelected(*facts, busy.load() != 0);
      ApplyCommandStates();
    }
  } else {
    commands_.RowDeselected();
    ApplyCommandStates();
    SetCurrentDevice(nullptr);
  }
}

}  // namespace tavix
