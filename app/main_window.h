// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main window: the transport check boxes and Search, one button per
// command on the selected device, the device list and the progress bar, a menu with
// the language dialog, help and the about box.
#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cable/update_mode.h"
#include "firmware/update_outcome.h"
#include "firmware/update_phase.h"
#include "session/command_states.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace tavix {

class CDevice;
class CDeviceListCtrl;
class CFleetUpdateRun;
class CEmergencyListeners;
class COemLogo;
class CPowerCycleWaitDlg;
class CSearchSession;
class CUpdateRun;
struct FleetItem;
class CTextProgressCtrl;

class CMainDlg : public QDialog {
  Q_OBJECT

 public:
  // Update modes of the firmware commands.

  explicit CMainDlg(const COemLogo* logo = nullptr, QWidget* parent = nullptr);
  // Waits for the probes of a search that still runs; they touch no widget after
  // the window has begun to close.
  ~CMainDlg() override;

  // Opens a help page; the desktop's default viewer unless a test sets another.
  void SetUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }
  // The program's own version history for the about box's Info button.

  // Re-labels everything in the current language and rebuilds the list's columns
  // (which deletes its rows).
  void ApplyLanguage();

  // The button rules. A caller changes the model for an event, then applies it.
  CCommandStateModel& Commands() { return commands_; }
  void ApplyCommandStates();

  CDeviceListCtrl& DeviceList() { return *deviceList_; }
  CTextProgressCtrl& ProgressBar() { return *progress_; }

  // The transport flags the search uses, as the check boxes last showed them.
  int SearchLan() const { return searchLan_; }
  int SearchSerial() const { return searchSerial_; }
  int SearchUsb() const { return searchUsb_; }
  void SetSearchLan(int on) { searchLan_ = on; }
  void PutFlagsIntoCheckBoxes();

  // 1 while a search or an update runs; then selecting a row changes no button.
  std::atomic<int> busy{0};
  // True from the start of a search with candidates until its last probe ended.
  bool Searching() const { return searching_; }

  // While an update runs the window stays open (a close waits for the update's end)
  // and the language cannot change (that would delete the row being updated).
  void SetUpdateRunning(bool running);
  bool UpdateRunning() const { return updateRunning_; }
  // A close was asked for while an update ran; it takes effect when the update ends.
  bool ClosePending() const { return pendingResult_.has_value(); }
  // The run of the menu's "Update all"; null before the first.
  CFleetUpdateRun* FleetRun() const { return fleetRun_; }

  QString HelpPath() const { return helpPath_; }

  // An emergency-loader listener heard an adapter. On the listener's thread: it only
  // asks the window's thread for the row and the button.
  void OnEmergencyAdapterFound();
  // The window's emergency-loader listeners that still listen.
  int EmergencyListenersListening() const;

 public slots:
  void OnSearch();
  void OnUpdate();
  void OnUpdateWithDefaults();
  void OnBootstrap();
  void OnEmergencyLoader();
  void OnParameterize();
  void OnPpiBootOff();
  void OnFactoryDefaults();
  void OnTuning();
  void OnExit();
  void OnLanguage();
  // "Update all": every blue row in turn, after one question.
  void OnUpdateAll();
  // The update history from the "?" menu.
  void OnUpdateHistory();
  // "Recover a cable": a COM port and, where needed, the kind of the device on it are
  // chosen; a device that waits in a loader is brought back from its boot loader after
  // the user's power cycle, one whose firmware answers gets a plain update.
  void OnRecover();
  void OnAbout();
  void OnHelp();
  // F1: the English help for any language but German.
  void OnHelpKey();
  void OnItemChanged(int row, bool selected);

 public:
  void done(int result) override;

 signals:
  // An update started from this window has ended and the window shows its result.
  void UpdateFinished(bool succeeded);

 private slots:
  // On the window's thread: the "Emergency-Loader" row and the button.
  void ShowEmergencyAdapter();

 protected:
  // Starts the selected device's firmware update in the given mode on a thread of its
  // own and returns; the window shows its progress, and its message and button states
  // when it ends. No second update starts meanwhile.
  virtual void RunUpdate(UpdateMode mode);
  // Builds the candidates of the chosen transports and starts one probe thread each;
  // returns at once. The last probe to finish gives the controls back.
  virtual void StartSearch();
  // A search that includes the LAN starts one more emergency-loader listener, right
  // after the LAN candidate was added (the window's start starts the first).
  virtual void StartEmergencyListenerForSearch();

  // Whether a device that is reached over the LAN lies in the subnet of one of the
  // PC's interfaces; the commands on a LAN adapter ask this first.
  virtual bool DeviceInLocalSubnet(const CDevice& device);

 private:
  void CreateControls();
  void CreateMenu();
  void OnTransportClicked(QCheckBox* clicked);
  void ReadCheckBoxes();
  void OpenHelp(bool english);
  // On the UI thread, once the last probe of a search has ended.
  void OnSearchFinished(int generation);
  // Starts the run of one device's update (row -1: a device the list does not show);
  // comName names its port where the start is the user's power cycle.
  void StartUpdateRun(CDevice* device, int row, UpdateMode mode, std::optional<SUpdateStart> start,
                      const std::string& comName);
  // Shows the wait for the power-cycled boot loader, with Cancel, and ties the start's
  // giving up and greeting to it.
  void WatchPowerCycle(SUpdateStart& start, const std::string& comName);
  void ClosePowerCycleWait();
  // On the UI thread, once the update's thread has torn it down.
  void OnUpdateFinished(const FleetItem& item);
  // The device list's menu for the row under the pointer: Restore settings...
  void OnDeviceListMenu(const QPoint& at);
  // Keeps the probes of a running search away from the widgets and waits for them.
  void StopSearch();
  void StartEmergencyListener();
  std::optional<int> CurrentKind() const;

  // Members in the order the window's layout lists them.
  QPushButton* tuning_ = nullptr;
  QPushButton* factoryDefaults_ = nullptr;
  QPushButton* ppiBootOff_ = nullptr;
  QPushButton* parameterize_ = nullptr;
  QPushButton* emergencyLoader_ = nullptr;
  QPushButton* bootstrap_ = nullptr;
  QPushButton* updateWithDefaults_ = nullptr;
  QPushButton* exit_ = nullptr;
  QLabel* searchPathLabel_ = nullptr;
  QCheckBox* serial_ = nullptr;
  QCheckBox* usb_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* search_ = nullptr;
  QCheckBox* lan_ = nullptr;
  CDeviceListCtrl* deviceList_ = nullptr;
  CTextProgressCtrl* progress_ = nullptr;
  int searchLan_ = 1;
  int searchSerial_ = 1;
  int searchUsb_ = 1;

  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QAction* languageAction_ = nullptr;
  QAction* updateAllAction_ = nullptr;
  QAction* historyAction_ = nullptr;
  QAction* recoverAction_ = nullptr;
  CFleetUpdateRun* fleetRun_ = nullptr;
  QToolButton* helpButton_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* helpAction_ = nullptr;
  QAction* aboutAction_ = nullptr;

  const COemLogo* logo_;
  CCommandStateModel commands_;
  std::function<bool(const QUrl&)> openUrl_;
  QString helpPath_;
  bool updateRunning_ = false;
  std::optional<int> pendingResult_;

  // The probes of the last search. Each search gets a new generation, so a late report
  // of an earlier one changes nothing.
  std::unique_ptr<CSearchSession> searchSession_;
  // The update of the selected row; kept after its end until the next one starts.
  std::unique_ptr<CUpdateRun> updateRun_;
  // The device of a recovery the list does not show; kept with the run.
  std::unique_ptr<CDevice> recovered_;
  // While the running update starts from the user's power cycle: its port, the wait's
  // dialog (until the boot loader greets) and whether the user gave up.
  std::string powerCyclePort_;
  QPointer<CPowerCycleWaitDlg> powerCycleWait_;
  std::shared_ptr<const std::atomic<bool>> powerCycleGivenUp_;
  // The backup written before the running update took the device's settings; empty
  // when none was.
  std::string updateBackup_;
  std::unique_ptr<CEmergencyListeners> listeners_;
  int searchGeneration_ = 0;
  bool searching_ = false;
  // Set when the window goes away: the probes still running then leave the widgets alone.
  std::atomic<bool> closing_{false};
};

}  // namespace tavix
