// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contract every page of the parameter dialog keeps: created hidden inside the
// dialog's tab control, it loads its area while it is created; the dialog's OK calls
// Save on each page in the fixed order.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "param/page_model.h"

namespace tavix {

class CParamPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  virtual ParameterArea Area() const = 0;
  // The page's creation: queries its area (with its messages), shows the values, adds
  // its tooltips and sets its texts in the current language.
  virtual void Create() = 0;
  // Takes the values from the controls (a refused value: the framework's message, the
  // old value kept), saves the area; false after a failure (its message shown) or when
  // the port did not open (no message).
  virtual bool Save() = 0;
  // Whether Save would send the area: false for one that was never read or that the
  // adapter refused (the backup before the save leaves it out).
  virtual bool Saveable() const = 0;
  // The payload the last Save sent, for the dialog's read-back.
  const std::vector<std::uint8_t>& Sent() const { return sent_; }
  // The page model, for the dialog's hand-over of values between pages.
  virtual IPageModel& Model() = 0;

  // Takes the values from the controls into the model (a refused value: the
  // framework's message, the old value kept and shown again).
  virtual void TakeValues() {}
  // Shows the model's values in the controls.
  virtual void ShowValues() {}
  // The dialog turns this on while the page is the shown page and off at every tab
  // change; only the access-protection page has a check to turn on (the repeat of a
  // password the user leaves).
  virtual void SetRepeatCheck(bool on) { (void)on; }
  // Runs the checks the user's last input still waits for, before OK saves anything
  // (the repeat of a password typed just before OK); false when the input was refused:
  // then nothing may be saved.
  virtual bool ConfirmPendingInput() { return true; }

 protected:
  // Save calls this just before the area goes out: what the model gives after the save
  // (a rule applied to the shown values) is not what the adapter was sent.
  void NoteSending(const IPageModel& model) { sent_ = model.SavePayload(); }

 private:
  std::vector<std::uint8_t> sent_;
};

}  // namespace tavix
