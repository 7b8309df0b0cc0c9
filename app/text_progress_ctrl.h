// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's progress bar: a bar with one centred line of text that gives
// the percentage, a label and, while firmware is sent, the address. Probe threads,
// the update and the loaders drive it; every call is safe from any thread. The
// state lives in a model under a lock, so a caller sees IsComplete at once after
// RepaintNow; what the widget itself does (show, hide, paint) runs on the UI thread.
#include <QColor>
#include <QProgressBar>
#include <atomic>
#include <mutex>

#include "core/progress_text.h"
#include "core/ui.h"

namespace tavix {

class CTextProgressCtrl : public QProgressBar, public IProgressDisplay {
  Q_OBJECT

 public:
  static constexpr QColor kBarColour{0, 255, 0};
  static constexpr QColor kTextColour{0, 0, 64};

  explicit CTextProgressCtrl(QWidget* parent = nullptr);

  void SetRange(std::int32_t low, std::int32_t high) override;
  void SetStep(std::int32_t step) override;
  void SetPos(std::int32_t pos) override;
  void StepIt() override;
  void SetLabel(const std::string& label) override;
  void SetAddress(std::uint32_t address) override;
  void Show() override;
  void Hide() override;
  // Computes the text and the complete flag at once; at the upper bound the bar hides.
  void RepaintNow() override;
  bool IsComplete() const override { return complete_.load(); }

  void SetBarColour(const QColor& colour);
  QColor BarColour() const;

  // The line painted over the bar.
  QString text() const override;
  CProgressModel Model() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Runs the call on the UI thread: at once there, queued (in call order) from elsewhere.
  template <typename F>
  void OnUiThread(F call);
  void SyncBar();

  mutable std::mutex mutex_;
  CProgressModel model_;
  std::atomic<bool> complete_{false};
};

}  // namespace tavix
