// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/saved_settings_check.h"

#include <string>

#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "session/settings_read_back.h"

namespace tavix {
namespace {

// Confirms a save by reading the saved part back from the device and comparing it with what was
// sent. Each Confirm function obtains an SReadBack under a wait cursor and passes it to Shown,
// together with the two texts for its sort of settings. Shown returns true without a message when
// both agree; otherwise it shows one error box and returns false.
struct SCheckTexts {
  int differs;  // what, kind, port, fields (the page's texts put the page's name first)
  int notRead;
};

// The page name decides the argument list: when given it comes first, so the page texts take one
// argument more than those for bus and tuning. The field names go only into the text for a
// difference, not into the one for a failed read.
bool Shown(const SReadBack& back, const SCheckTexts& texts, const CDevice& device, const std::string& page = {}) {
  if (back.Same()) return true;
  const std::string kind = device.GetKindName();
  const std::string port = device.GetAccessText();
  const std::string fields = JoinNames(back.differ);
  std::string text;
  if (page.empty()) {
    text = back.read ? FormatText(LoadText(texts.differs), kind.c_str(), port.c_str(), fields.c_str())
                     : FormatText(LoadText(texts.notRead), kind.c_str(), port.c_str());
  } else {
    text = back.read ? FormatText(LoadText(texts.differs), page.c_str(), kind.c_str(), port.c_str(), fields.c_str())
                     : FormatText(LoadText(texts.notRead), page.c_str(), kind.c_str(), port.c_str());
  }
  TheApp().MessageBox(text, MsgButtons::kOk, MsgIcon::kError);
  return false;
}

}  // namespace

bool ConfirmPageSaved(const CDevice& device, const IPageModel& page, const std::vector<std::uint8_t>& sent,
                      const SPageContext& context) {
  SReadBack back;
  {
    // The inner block ends the wait cursor before Shown opens its message box.
    CWaitCursorScope wait;
    back = ReadBackAreaBytes(device.Record().port, page.Area(), sent, context);
  }
  return Shown(back, {text_ids::kSavedPageDiffers, text_ids::kSavedPageNotRead}, device, std::string(page.Name()));
}

bool ConfirmBusSaved(const CDevice& device, const SBusSettingsRecord& written) {
  SReadBack back;
  {
    CWaitCursorScope wait;
    back = ReadBackBusSettings(device.Record().port, written);
  }
  return Shown(back, {text_ids::kSavedBusDiffers, text_ids::kSavedBusNotRead}, device);
}

bool ConfirmTuningSaved(const CDevice& device, const STuningValues& written) {
  SReadBack back;
  {
    CWaitCursorScope wait;
    back = ReadBackTuning(device, written);
  }
  return Shown(back, {text_ids::kSavedTuningDiffers, text_ids::kSavedTuningNotRead}, device);
}

}  // namespace tavix
