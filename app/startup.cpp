#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/oem_logo.h"
#include "core/paths.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"

namespace tavix {

void TakeFirmwareDirectoryFromEnvironment() {
  if (const char* dir = std::getenv(kFirmwareDirVariable); dir && *dir) SetFirmwareDirectory(dir);
}

bool InitInstance(COemLogo& logo) {
  CTavixApp& app = TheApp();
  TakeFirmwareDirectoryFromEnvironment();
  logo.Load(ProgramFilePath("OEM.BMP"));
  app.ReadSettings();
  // A running Portix holds a port or the cable; the user may rather end here. The
  // question comes even with -PORTIX, which only lifts the reservation.
  if (app.PortixIsRunning() &&
      app.MessageBoxId(text_ids::kPortixRunning, MsgButtons::kYesNo, MsgIcon::kQuestion) == MsgResult::kYes) {
    return false;
  }
  return true;
}

bool ExitInstance() {
  std::string error;
  if (TheApp().WriteSettings(&error)) return true;
  std::fprintf(stderr, "tavix: the settings were not saved: %s\n", error.c_str());
  return false;
}

}  // namespace tavix
