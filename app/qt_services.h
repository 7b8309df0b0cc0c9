// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small services the core asks of the desktop: the wait cursor, and the
// tooltips' timing.
#include <QProxyStyle>

#include "core/ui.h"

namespace tavix {

// The wait cursor over the whole program while a scope is busy; nested scopes stack.
class CWaitCursor : public IBusyIndicator {
 public:
  void Begin() override;
  void End() override;
};

// Tooltips appear after 2 s, stay 4 s, and come back after 0.5 s when the pointer
// moves on to the next control.
class CTooltipTimingStyle : public QProxyStyle {
 public:
  static constexpr int kInitialDelayMs = 2000;
  static constexpr int kAutoPopMs = 4000;
  static constexpr int kReshowMs = 500;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace tavix
