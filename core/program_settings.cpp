/*
 * Copies the program's settings between the settings file and a ProgramSettings value.
 */
#include "core/program_settings.h"

namespace tavix {

ProgramSettings ReadProgramSettings(const CSettingsFile& file) {
  using namespace settings_keys;
  ProgramSettings s;
  // The last argument is the value for a key that is absent; these match the defaults in the
  // struct, so keep both in step.
  s.lan = file.GetInt(kSearchPathSection, kLan, 1);
  s.usb = file.GetInt(kSearchPathSection, kUsb, 1);
  s.serial = file.GetInt(kSearchPathSection, kSerial, 1);
  s.languageOffset = file.GetInt(kSettingsSection, kLanguage, 0);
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
