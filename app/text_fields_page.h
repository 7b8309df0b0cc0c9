// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the access-protection and internet/mail pages share: a line edit per value of
// the page model, named after the value's key, masked for a secret value; the
// values shown from the model and taken back into it.
#include <QLineEdit>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_units.h"
#include "app/param_page.h"

class QLabel;

namespace tavix {

class CDevice;
class CPortInfo;

class CTextFieldsPage : public CParamPage {
  Q_OBJECT

 public:
  CTextFieldsPage(const CDevice& device, QWidget* parent);

 protected:
  const CPortInfo& Port() const;
  const CDialogUnits& Units() const { return units_; }

  // An edit for the model's value `key`; a secret one is a password edit.
  QLineEdit* AddEdit(const char* key, QRect rect, std::size_t maxLength, bool secret);
  QLabel* AddLabel(const char* name, QRect rect, const QString& text = {});
  QLineEdit* Edit(const std::string& key) const;

  void ShowValues() override;
  // Takes the edits into the model; a value the model refuses shows its message and
  // the model keeps the old value.
  void ReadControls();
  void TakeValues() override { ReadControls(); }

 private:
  const CDevice& device_;
  CDialogUnits units_;
  std::vector<std::pair<std::string, QLineEdit*>> edits_;
};

}  // namespace tavix
