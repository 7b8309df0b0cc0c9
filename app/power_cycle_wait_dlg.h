// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shown while a recovery waits for the power-cycled cable's boot loader: what the user
// is to do, and Cancel, which gives the wait up as Ctrl-C does in the terminal. It does
// not block the window; the update's thread asks whether the user gave up.
#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

namespace tavix {

class CPowerCycleWaitDlg : public QDialog {
  Q_OBJECT

 public:
  // where: the port as the user knows it ("COM3").
  CPowerCycleWaitDlg(const std::string& where, QWidget* parent = nullptr);

  // True once Cancel was pressed; safe to ask from any thread for as long as the flag
  // is held.
  std::shared_ptr<const std::atomic<bool>> GivenUp() const { return givenUp_; }

 public slots:
  void reject() override;

 private:
  std::shared_ptr<std::atomic<bool>> givenUp_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tavix
