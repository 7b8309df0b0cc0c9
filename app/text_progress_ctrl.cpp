// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_progress_ctrl.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QThread>

#include "app/qt_text.h"
#include "app/queued_call.h"

namespace tavix {

// Paints a progress bar with its text and lets other threads drive it. Callers change the model
// under the lock, and the widget is brought into line on its own thread from a copy of that model.
// The complete flag is kept apart as an atomic, so that a queued hide can check the latest state
// without the lock.
CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);  // the text is painted here, over the whole bar
  SyncBar();
}

// A queued call runs after the caller has returned, so it must capture values, as SetLabel does
// with its label, and no references to locals.
template <typename F>
void CTextProgressCtrl::OnUiThread(F call) {
  if (QThread::currentThread() == thread()) {
    call();
  } else {
    PostQueuedCall(this, std::move(call));
  }
}

void CTextProgressCtrl::SyncBar() {
  OnUiThread([this] {
    // The model is read when the call runs. If positions 10 and 20 are set before the queue is
    // served, both calls show 20.
    CProgressModel m = Model();
    setRange(m.Low(), m.High());
    setValue(m.Pos());
    update();
  });
}

void CTextProgressCtrl::SetRange(std::int32_t low, std::int32_t high) {
  {
    // The lock must end before SyncBar: on the UI thread that runs at once and takes the same
    // mutex again through Model(), which would deadlock.
    std::lock_guard lock(mutex_);
    model_.SetRange(low, high);
  }
  SyncBar();
}

void CTextProgressCtrl::SetStep(std::int32_t step) {
  std::lock_guard lock(mutex_);
  model_.SetStep(step);
}

void CTextProgressCtrl::SetPos(std::int32_t pos) {
  {
    std::lock_guard lock(mutex_);
    model_.SetPos(pos);
  }
  SyncBar();
}

void CTextProgressCtrl::StepIt() {
  {
    std::lock_guard lock(mutex_);
    model_.StepIt();
  }
  SyncBar();
}

void CTextProgressCtrl::SetLabel(const std::string& label) {
  {
    std::lock_guard lock(mutex_);
    model_.SetLabel(label);
  }
  OnUiThread([this, label] {
    setWindowTitle(ToQt(label));
    update();
  });
}

// Changes the model only; the address waits for the next paint to appear.
void CTextProgressCtrl::SetAddress(std::uint32_t address) {
  std::lock_guard lock(mutex_);
  model_.SetAddress(address);
}

void CTextProgressCtrl::Show() {
  OnUiThread([this] { show(); });
}

void CTextProgressCtrl::Hide() {
  OnUiThread([this] { hide(); });
}

void CTextProgressCtrl::RepaintNow() {
  bool complete;
  {
    std::lock_guard lock(mutex_);
    model_.Paint();
    complete = model_.Complete();
  }
  // Stored before the call is queued, so the call finds this result or a newer one.
  complete_ = complete;
  // Decided when the call runs, not when it was queued: a caller may have set a new
  // range and shown the bar again meanwhile (the update right after a search).
  OnUiThread([this] {
    if (complete_.load()) {
      hide();
    } else {
      repaint();
    }
  });
}

void CTextProgressCtrl::SetBarColour(const QColor& colour) {
  QPalette p = palette();
  // The palette holds the colour, so BarColour needs no field of its own.
  p.setColor(QPalette::Highlight, colour);
  setPalette(p);
}

QColor CTextProgressCtrl::BarColour() const { return palette().color(QPalette::Highlight); }

CProgressModel CTextProgressCtrl::Model() const {
  std::lock_guard lock(mutex_);
  return model_;
}

QString CTextProgressCtrl::text() const { return ToQt(Model().Text()); }

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
  CProgressModel m;
  {
    std::lock_guard lock(mutex_);
    // Text and completion are computed in the shared model and copied under one lock, so what is
    // drawn belongs to a single state; the drawing itself holds no lock.
    model_.Paint();
    m = model_;
  }
  complete_ = m.Complete();

  QPainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.minimum = m.Low();
  option.maximum = m.High();
  // Keeps the drawn position within the range: 120 in a range of 0 to 100 is drawn as 100.
  option.progress = qBound(m.Low(), m.Pos(), m.High());
  option.textVisible = false;
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);

  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  painter.setPen(kTextColour);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, ToQt(m.Text()));

  // Reaching the upper bound ends the bar's display, unless the bar was started
  // again before the hide came round.
  if (m.Complete()) {
    // Queued even though this is the UI thread, so that the widget is not hidden in the middle of
    // its own paint event.
    PostQueuedCall(this, [this] { if (complete_.load()) hide(); });
  }
}

}  // namespace tavix
