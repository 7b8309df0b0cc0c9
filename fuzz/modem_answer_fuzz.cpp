// SPDX-License-Identifier: GPL-3.0-or-later
// What the adapter's modem answers to the program's AT commands, and the GSM area a
// TeleService device hands out: every parser of the GSM page runs over the same bytes.
//
// Input: byte 0 chooses the device's kind for the page (3 when odd, else 4) and, in its
// bit 1, the language; the rest is the modem's answer text and, at the same time, the
// GSM area's payload (missing bytes read as zeros, as from the cleared receive buffer).
// A payload the page has taken once must come back the same through every further save
// and load.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts.h"
#include "fuzz/fuzz_input.h"
#include "param/gsm_page_model.h"
#include "param/modem_answers.h"

namespace {

std::vector<tavix::SPageField> AfterSaveAndLoad(tavix::CGsmPageModel& model) {
  model.Load(model.SavePayload());
  return model.Fields();
}

bool SameFields(const std::vector<tavix::SPageField>& a, const std::vector<tavix::SPageField>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].secret != b[i].secret) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using fuzz::Use;
  fuzz::QuietTheApplication();
  fuzz::CInputHead head(std::span<const std::uint8_t>(data, size));
  const std::uint8_t choice = head.Next();
  const std::span<const std::uint8_t> rest = head.Rest();
  const std::string_view answer(reinterpret_cast<const char*>(rest.data()), rest.size());
  const int language = (choice & 0x02) ? kLanguageEnglish : kLanguageGerman;

  Use(ModemTypeOfAnswer(answer));
  Use(HasRegistrationNoise(answer));
  Use(SignalText(ParseSignalAnswer(answer), language).size());
  Use(OperatorText(answer, language).size());
  Use(SmsCentreNumber(answer).size());
  for (const SGsmNetwork& network : ParseNetworkList(answer)) {
    if (network.longName.size() > modem_answer::kLongNameLimit ||
        network.shortName.size() > modem_answer::kShortNameLimit || network.code.size() > modem_answer::kCodeLimit ||
        network.status == modem_answer::kForbiddenNetwork) {
      std::abort();
    }
    Use(NetworkEntryText(network).size());
  }
  std::vector<std::uint8_t> reply{0x01, 0x55, 0x4D, 0, 0, 0, 0};
  reply.insert(reply.end(), rest.begin(), rest.end());
  Use(ModemAnswerText(reply).size());

  SPageContext context;
  context.kind = (choice & 0x01) ? 3 : 4;
  context.modemType = kModemAnalog;
  context.languageOffset = language;
  CGsmPageModel model(context);
  model.Load(rest);
  Use(model.Fields().size());
  if (model.SavePayload().size() != 296) std::abort();
  const std::vector<SPageField> once = AfterSaveAndLoad(model);
  if (!SameFields(once, AfterSaveAndLoad(model))) std::abort();
  return 0;
}
