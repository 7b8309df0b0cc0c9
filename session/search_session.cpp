// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/search_session.h"

#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"

namespace tavix {

// Prepares the progress bar, builds the candidate list and starts the probes of a search. Begin
// comes first, then Candidates, whose list goes to StartProbes; the probes then move the bar
// through the step hook.
void CSearchSession::Begin(IProgressDisplay& bar) {
  // Old discovery answers must not name adapters this search does not find.
  SharedLanAnswers().Clear();
  TheApp().RefreshPortixGuard();
  bar.SetRange(0, 100);
  bar.SetStep(1);
  bar.SetPos(0);
  bar.SetAddress(0);
  bar.SetLabel(LoadText(text_ids::kSearch));
  bar.Show();
}

CChannelList CSearchSession::Candidates(const SearchTransports& transports, const std::function<void()>& afterLan) {
  return BuildCandidateList(transports, afterLan);
}

void CSearchSession::StartProbes(const CChannelList& candidates, IDeviceList& list, IProgressDisplay& bar,
                                 Hooks hooks) {
  if (candidates.IsEmpty()) return;
  // Each probe steps the bar twice.
  bar.SetPos(0);
  bar.SetAddress(0);
  // Five candidates give a range of 0 to 10.
  bar.SetRange(0, static_cast<std::int32_t>(2 * candidates.GetCount()));
  run_.Wait();
  CSearchRun::Hooks probeHooks;
  IProgressDisplay* shownBar = &bar;
  // The hook keeps a plain pointer to the bar, so barAlive must return false once the bar is gone;
  // without barAlive the bar has to outlive the probes.
  probeHooks.step = [shownBar, alive = hooks.barAlive] {
    if (alive && !alive()) return;
    shownBar->StepIt();
    shownBar->RepaintNow();
  };
  probeHooks.allFinished = std::move(hooks.finished);
  run_.Start(candidates, list, std::move(probeHooks));
}

}  // namespace tavix
