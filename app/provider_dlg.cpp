// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/provider_dlg.h"

#include <QListWidget>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "session/modem_queries.h"

namespace tavix {
namespace {

// The dialog's caption and its cancel button are the same in both languages.
constexpr char kTitle[] = "Providerauswahl";
constexpr char kCancel[] = "Abbrechen";

}  // namespace

CProviderDlg::CProviderDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Fixed(kTitle));
  CDialogUnits units = FixDialogSize(*this, 276, 150);
  list_ = new QListWidget(this);
  list_->setObjectName("networks");
  list_->setGeometry(units.Rect(7, 7, 262, 116));
  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 155, 129, 55, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &CProviderDlg::accept);
  QPushButton* cancel = MakeButton(this, units, Fixed(kCancel), 214, 129, 55, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Entries are appended without clearing the list, so a second call on the same dialog would add to
// the first one's entries.
void CProviderDlg::Load(const CPortInfo& port) {
  const SNetworkQuery query = QueryNetworks(port);
  // Only a port that did not open ends the call here. With another status the automatic entry is
  // still offered, followed by whatever networks the query returned.
  if (query.status == ModemQuery::kNotOpened) return;
  list_->addItem(ToQt(std::string(modem_answer::kAutomaticNetwork)));
  for (const SGsmNetwork& network : query.networks) list_->addItem(ToQt(NetworkEntryText(network)));
}

void CProviderDlg::accept() {
  // Without a current entry chosen_ keeps its earlier value, which is empty at first, and the
  // dialog still closes as accepted. Accepted alone therefore does not mean that a network was
  // chosen.
  if (QListWidgetItem* item = list_->currentItem()) chosen_ = item->text();
  QDialog::accept();
}

}  // namespace tavix
