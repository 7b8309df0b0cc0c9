// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_fields_page.h"

#include <QLabel>

#include "app/password_dlg.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "core/tavix_app.h"

namespace tavix {

// Ties line edits to a page model by the key of each value. AddEdit files every edit under its
// key, ShowValues carries the model's fields into the edits, and ReadControls carries the texts
// back through SetField. Derived pages must add their edits before either transfer. The device is
// held by reference and must outlive the page.
CTextFieldsPage::CTextFieldsPage(const CDevice& device, QWidget* parent)
    : CParamPage(parent), device_(device), units_(font()) {}

const CPortInfo& CTextFieldsPage::Port() const { return device_.Record().port; }

QLineEdit* CTextFieldsPage::AddEdit(const char* key, QRect rect, std::size_t maxLength, bool secret) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(key);
  edit->setGeometry(rect);
  if (secret) MakePasswordEdit(*edit);
  edit->setMaxLength(static_cast<int>(maxLength));
  // The page owns the edit as its Qt parent; this list only refers to it.
  edits_.emplace_back(key, edit);
  return edit;
}

QLabel* CTextFieldsPage::AddLabel(const char* name, QRect rect, const QString& text) {
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setGeometry(rect);
  return label;
}

QLineEdit* CTextFieldsPage::Edit(const std::string& key) const {
  for (const auto& [name, edit] : edits_) {
    if (name == key) return edit;
  }
  return nullptr;
}

void CTextFieldsPage::ShowValues() {
  for (const SPageField& field : Model().Fields()) {
    // A field with no edit on this page is skipped.
    if (QLineEdit* edit = Edit(field.key)) edit->setText(ToQt(field.value));
  }
}

void CTextFieldsPage::ReadControls() {
  for (const auto& [key, edit] : edits_) {
    const std::string text = edit->text().toStdString();
    if (std::optional<SFieldRefusal> refusal = Model().SetField(key, text)) {
      // A refusal does not end the loop: the remaining edits are still taken, and two refused
      // values give two messages. The refused text stays in its edit.
      TheApp().MessageBox(refusal->message);
    }
  }
}

}  // namespace tavix
