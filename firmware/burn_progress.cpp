/*
 * Passes each step of a burn on to an optional display and repaints at once, so the new state is
 * drawn before the burn goes on to its next transfer.
 */
#include "firmware/burn_progress.h"

#include "core/texts.h"
#include "core/ui.h"

namespace tavix {

void CBurnProgress::Start(std::uint32_t total, int labelTextId) {
  if (!display_) return;
  display_->SetRange(0, static_cast<std::int32_t>(total));
  display_->SetPos(0);
  display_->SetAddress(0);
  display_->SetLabel(LoadText(labelTextId));
  display_->Show();
  Repaint();
}

void CBurnProgress::SetLabel(int textId) {
  if (!display_) return;
  display_->SetLabel(LoadText(textId));
  Repaint();
}

void CBurnProgress::SetValue(std::uint32_t address) {
  if (!display_) return;
  display_->SetAddress(address);
  Repaint();
}

void CBurnProgress::SetBlock(std::uint32_t position, std::uint32_t address) {
  if (!display_) return;
  display_->SetPos(static_cast<std::int32_t>(position));
  display_->SetAddress(address);
  Repaint();
}

void CBurnProgress::Hide() {
  if (display_) display_->Hide();
}

// Does not test the display itself: call it only after the caller's own null check, as the methods
// above do.
void CBurnProgress::Repaint() { display_->RepaintNow(); }

}  // namespace tavix
