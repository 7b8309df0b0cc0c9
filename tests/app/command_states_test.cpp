// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "session/command_states.h"

namespace tavix {
namespace {

// Letters for the flags in the order S, Update, Upd.defaults, Bootstrap, Emergency,
// PPI, Parameterize, Factory defaults, Tuning: upper case enabled, '-' disabled.
std::string Code(const CommandStates& s) {
  const struct {
    bool on;
    char letter;
  } flags[] = {{s.search, 'S'}, {s.update, 'U'}, {s.updateWithDefaults, 'W'}, {s.bootstrap, 'B'},
               {s.emergencyLoader, 'E'}, {s.ppiBootOff, 'P'}, {s.parameterize, 'A'},
               {s.factoryDefaults, 'F'}, {s.tuning, 'T'}};
  std::string code;
  // A disabled flag still takes its place, so positions stay fixed: "SU-BEPA-T" has W and F off.
  for (const auto& f : flags) code += f.on ? f.letter : '-';
  return code;
}

CommandStates AllOn() {
  CommandStates s;
  s.search = s.update = s.updateWithDefaults = s.bootstrap = s.emergencyLoader = true;
  s.ppiBootOff = s.parameterize = s.factoryDefaults = s.tuning = true;
  return s;
}

CommandStates AllOff() {
  CommandStates s = AllOn();
  s.search = s.update = s.updateWithDefaults = s.bootstrap = s.emergencyLoader = false;
  s.ppiBootOff = s.parameterize = s.factoryDefaults = s.tuning = false;
  return s;
}

// Starting from everything on and from everything off shows which flags an event
// sets and which it leaves alone.
struct Case {
  const char* event;
  std::function<void(CCommandStateModel&)> apply;
  const char* fromAllOn;
  const char* fromAllOff;
};

class ModelWith : public CCommandStateModel {
 public:
  // Any start other than AllOn() ends in the all-off state; a mixed start cannot be had this way.
  explicit ModelWith(const CommandStates& start) {
    // Reach the start state through events only: all on / all off.
    if (start == AllOn()) {
      // This event switches U, W and B off, so it has to come before the row selection that
      // switches them on.
      SearchWithoutCandidates();                        // S, E, P, A, F on
      // Kind 2 is needed here: kind 1 would turn W off and kind 7 would turn A off. With true as
      // the second argument, a busy window, the selection would change nothing.
      RowSelected({2, true, false}, false);             // U, W, B, T on
    } else {
      UpdateStarts();                                   // everything off
    }
  }
};

TEST(CommandStates, EachEventSetsItsButtonsAndLeavesTheRest) {
  const DeviceRowState finchNew{1, true, false}, wrenNew{7, true, false}, heronNew{2, true, false};
  const DeviceRowState heronCurrent{2, false, false}, heronBusy{2, true, true}, unknown{0, true, false};
  const Case cases[] = {
      {"window start", [](auto& m) { m.WindowStart(); }, "S----P---", "S----P---"},
      {"search starts", [](auto& m) { m.SearchStarts(); }, "-----P---", "---------"},
      {"search without candidates", [](auto& m) { m.SearchWithoutCandidates(); }, "S---EPAFT", "S---EPAF-"},
      {"search completed, no row", [](auto& m) { m.SearchCompleted(std::nullopt, std::nullopt); }, "SUWBEPAFT",
       "S--------"},
      {"search completed, new Heron", [&](auto& m) { m.SearchCompleted(heronNew, 2); }, "SUWBEPAFT", "SUWB-PAFT"},
      {"search completed, busy Heron", [&](auto& m) { m.SearchCompleted(heronBusy, 2); }, "S---E----", "S--------"},
      {"search completed, Finch current", [&](auto& m) { m.SearchCompleted(finchNew, 1); }, "SU-BEPAFT",
       "SU-B-PAFT"},
      {"search completed, Wren current", [&](auto& m) { m.SearchCompleted(wrenNew, 7); }, "SUWBEP-FT", "SUWB-P-FT"},
      {"search completed, no current device", [&](auto& m) { m.SearchCompleted(finchNew, std::nullopt); },
       "SUWBEPAFT", "SUWB-PAFT"},
      {"row selected, new Finch", [&](auto& m) { m.RowSelected(finchNew, false); }, "SU-BEPA-T", "-U-B-PA-T"},
      {"row selected, new Wren", [&](auto& m) { m.RowSelected(wrenNew, false); }, "SUWBEP--T", "-UWB-P--T"},
      {"row selected, current Heron", [&](auto& m) { m.RowSelected(heronCurrent, false); }, "S---EPAFT",
       "-----PAFT"},
      {"row selected, busy Heron", [&](auto& m) { m.RowSelected(heronBusy, false); }, "S---EPAFT", "-----PAFT"},
      {"row selected, kind 0", [&](auto& m) { m.RowSelected(unknown, false); }, "SUWBEPAFT", "---------"},
      {"row selected while the window is busy", [&](auto& m) { m.RowSelected(heronNew, true); }, "SUWBEPAFT",
       "---------"},
      {"row deselected", [](auto& m) { m.RowDeselected(); }, "S---EP---", "---------"},
      {"update starts", [](auto& m) { m.UpdateStarts(); }, "---------", "---------"},
      {"update ends, Heron still new (-UPD)", [&](auto& m) { m.UpdateEnds(heronNew, 2); }, "SUWBEPAFT",
       "SUWB-PAFT"},
      {"update ends, Heron now current", [&](auto& m) { m.UpdateEnds(heronCurrent, 2); }, "S---EPAFT",
       "S----PAFT"},
      {"update ends, Finch current", [&](auto& m) { m.UpdateEnds(finchNew, 1); }, "SU-BEPAFT", "SU-B-PAFT"},
      {"update ends without a device", [](auto& m) { m.UpdateEnds(std::nullopt, std::nullopt); }, "SUWBEPAFT",
       "S----P---"},
      {"language changed", [](auto& m) { m.LanguageChanged(); }, "S---E----", "---------"},
      {"emergency adapter found", [](auto& m) { m.EmergencyAdapterFound(); }, "SUWBEPAFT", "----E----"},
      {"emergency loader succeeded", [](auto& m) { m.EmergencyLoaderSucceeded(); }, "SUWB-PAFT", "---------"},
  };
  for (const Case& c : cases) {
    ModelWith on(AllOn());
    ASSERT_EQ(Code(on.States()), "SUWBEPAFT");
    c.apply(on);
    EXPECT_EQ(Code(on.States()), c.fromAllOn) << c.event << " (from all on)";
    ModelWith off(AllOff());
    ASSERT_EQ(Code(off.States()), "---------");
    c.apply(off);
    EXPECT_EQ(Code(off.States()), c.fromAllOff) << c.event << " (from all off)";
  }
}

}  // namespace
}  // namespace tavix
