// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program_settings.h"

#include "core/texts.h"

namespace tavix {

ProgramSettings ReadProgramSettings(const CSettingsFile& file) {
  using namespace settings_keys;
  ProgramSettings s;
  s.lan = file.GetInt(kSearchPathSection, kLan, 1);
  s.usb = file.GetInt(kSearchPathSection, kUsb, 1);
  s.serial = file.GetInt(kSearchPathSection, kSerial, 1);
  // Only the two languages the texts have: any other value (a hand edit) would load
  // every text from an id that holds another text or none, and is read as German.
  const int language = file.GetInt(kSettingsSection, kLanguage, kLanguageGerman);
  s.languageOffset = language == kLanguageEnglish ? kLanguageEnglish : kLanguageGerman;
  return s;
}

void WriteProgramSettings(CSettingsFile& file, const ProgramSettings& s) {
  using namespace settings_keys;
  file.SetInt(kSearchPathSection, kLan, s.lan);
  file.SetInt(kSearchPathSection, kUsb, s.usb);
  file.SetInt(kSearchPathSection, kSerial, s.serial);
  file.SetInt(kSettingsSection, kLanguage, s.languageOffset);
}

}  // namespace tavix
