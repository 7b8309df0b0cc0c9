// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/param_dlg.h"

#include <QTabWidget>

#include "app/dialog_frame.h"
#include "app/param_pages.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"
#include "param/page_models.h"
#include "session/modem_queries.h"
#include "session/saved_settings_check.h"
#include "session/settings_safeguard.h"

namespace tavix {
namespace {

// The pages a device has as windows: the GSM page for a kind with a modem (a tab only
// with a modem there), the internet/mail page where the kind table says, the others
// always.
bool PageExists(ParameterArea area, int kind) {
  switch (area) {
    case ParameterArea::kGsm: return ProfileOf(kind).modem;
    case ParameterArea::kInternetMail: return ProfileOf(kind).mailPage;
    default: return true;
  }
}

QString TabText(ParameterArea area) {
  switch (area) {
    case ParameterArea::kNetwork: return Txt(text_ids::kTabNetwork);
    case ParameterArea::kModem: return Fixed("Modem");
    case ParameterArea::kSerial: return Txt(text_ids::kTabSerial);
    case ParameterArea::kAccess: return Txt(text_ids::kTabAccess);
    case ParameterArea::kGsm: return Fixed("GSM/ISDN/SMS");
    case ParameterArea::kInternetMail: return Fixed("Internet/Mail");
  }
  return {};
}

// The first field with the key wins. An unknown key gives an empty string, which a caller can't
// tell from a field whose value is empty.
std::string FieldOf(const IPageModel& model, const char* key) {
  for (const SPageField& field : model.Fields()) {
    if (field.key == key) return field.value;
  }
  return {};
}

}  // namespace

CParamDlg::CParamDlg(const CDevice& device, QWidget* parent) : QDialog(parent), device_(device) {
  setObjectName("paramDlg");
  context_.kind = device.GetKind();
  if (ProfileOf(context_.kind).paramDialogAsksModem) context_.modemType = IdentifyModem(device.Record().port);
  context_.tsSoftware = TheApp().TsSoftware();
  context_.languageOffset = CurrentLanguageOffset();
  context_.passwordKeys = TheApp().PasswordKeys();

  CDialogUnits units = FixDialogSize(*this, 489, 369);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  tabs_->setGeometry(units.Rect(7, 7, 413, 355));
  for (ParameterArea area : PageOrder()) {
    if (!PageExists(area, context_.kind)) continue;
    std::unique_ptr<CParamPage> page = MakeParamPage(area, device, context_, this);
    if (!page) continue;
    page->hide();
    page->Create();
    if (PageShown(area, context_)) tabs_->addTab(page.get(), TabText(area));
    pages_.push_back(std::move(page));
  }
  connect(tabs_, &QTabWidget::currentChanged, this, &CParamDlg::OnTabChanged);
  OnTabChanged(tabs_->currentIndex());

  // The tab control's display area is smaller than the tallest page (the GSM page's
  // error list would be cut off): the control and the dialog grow to show each page whole.
  const QSize growth = (tabs_->minimumSizeHint().expandedTo(tabs_->size()) - tabs_->size());
  tabs_->resize(tabs_->size() + growth);
  setFixedSize(size() + growth);

  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 427, 7, 55, 14, true);
  ok->setObjectName("ok");
  ok->move(ok->pos() + QPoint(growth.width(), 0));
  connect(ok, &QPushButton::clicked, this, &CParamDlg::accept);
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kDialogCancel), 427, 25, 55, 14);
  cancel->setObjectName("cancel");
  cancel->move(cancel->pos() + QPoint(growth.width(), 0));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setWindowTitle(Txt(text_ids::kParamDlgTitle));
}

CParamDlg::~CParamDlg() {
  // The tabs go with their pages: no tab change may reach a page half destroyed.
  disconnect(tabs_, nullptr, this, nullptr);
  // Destroys the pages while tabs_ still exists. Each one leaves its Qt parent as it goes, so the
  // base class does not delete it a second time.
  pages_.clear();
}

CParamPage* CParamDlg::Page(ParameterArea area) const {
  for (const std::unique_ptr<CParamPage>& page : pages_) {
    if (page->Area() == area) return page.get();
  }
  return nullptr;
}

void CParamDlg::OnTabChanged(int index) {
  // Turns the check off everywhere before turning it on for the access page, so that it can't stay
  // on for a page just left. The cast holds because only CParamPage widgets are added as tabs; an
  // index of -1 gives a null widget.
  for (const std::unique_ptr<CParamPage>& page : pages_) page->SetRepeatCheck(false);
  if (auto* shown = static_cast<CParamPage*>(tabs_->widget(index)); shown && shown->Area() == ParameterArea::kAccess) {
    shown->SetRepeatCheck(true);
  }
}

// The page shown when OK is pressed wins. With 5 on the shown network page and 2 on the GSM page,
// the GSM page gets 5; with the GSM page shown, the network page gets 2. If another tab is shown,
// or one of the two pages is missing, neither address changes.
void CParamDlg::HandOverBusAddress() {
  CParamPage* gsm = Page(ParameterArea::kGsm);
  CParamPage* net = Page(ParameterArea::kNetwork);
  auto* shown = static_cast<CParamPage*>(tabs_->currentWidget());
  if (!gsm || !net || !shown) return;
  constexpr const char* kStation = "address";
  constexpr const char* kTsAddress = "ts_address";
  if (shown == net) {
    net->TakeValues();
    const std::string address = FieldOf(net->Model(), kStation);
    // The other page's controls must be refreshed after its model changes, because Save takes its
    // values from the controls again and would bring back the old address.
    if (address != FieldOf(gsm->Model(), kTsAddress) && !gsm->Model().SetField(kTsAddress, address)) gsm->ShowValues();
  } else if (shown == gsm) {
    gsm->TakeValues();
    const std::string address = FieldOf(gsm->Model(), kTsAddress);
    if (address != FieldOf(net->Model(), kStation) && !net->Model().SetField(kStation, address)) net->ShowValues();
  }
}

void CParamDlg::accept() {
  // A password whose repeat did not match stays unsaved, and so does everything else:
  // the dialog stays open for the user to type it again.
  for (const std::unique_ptr<CParamPage>& page : pages_) {
    if (!page->ConfirmPendingInput()) return;
  }
  HandOverBusAddress();
  std::vector<CParamPage*> saved;
  SBackupScope scope;
  for (ParameterArea area : PageOrder()) {
    CParamPage* page = Page(area);
    if (!page || !PageSaved(area, context_)) continue;
    saved.push_back(page);
    if (page->Saveable()) scope.pages.push_back(area);
  }
  // Without a backup nothing is saved unless the user says so; the dialog stays open
  // with what was typed.
  std::string backup;
  if (BackUpBeforeWrite(device_, context_, scope, "params", &backup) == BackupStep::kStop) return;
  for (CParamPage* page : saved) {
    // A page that fails has said so; the others are still saved.
    if (page->Save()) ConfirmPageSaved(device_, page->Model(), page->Sent(), context_);
  }
  QDialog::accept();
}

void RunParameterizeDialog(const CDevice& device, QWidget* parent) {
  // A No leaves the flag as the start set it.
  if (TheApp().MessageBoxId(text_ids::kTsSoftwareQuestion, MsgButtons::kYesNo) == MsgResult::kYes) {
    // Has to happen before the dialog is built, since its constructor copies the flag into the
    // context of the pages.
    TheApp().SetTsSoftware(true);
  }
  CParamDlg dialog(device, parent);
  dialog.exec();
}

}  // namespace tavix
