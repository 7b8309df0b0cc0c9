#include "session/program_parts.h"

#include "cable/firmware_offer.h"
#include "firmware/firmware_entry.h"
#include "lan/lan_parts.h"
#include "session/program_services.h"
#include "transport/channel_classes.h"

namespace tavix {

void RegisterProgramParts() {
  RegisterTransportChannelClasses();
  // Every program lists devices with their firmware.
  InstallFirmwareLookUp(&LookUpFirmwareEntry);
  RegisterLanParts();
  InstallProgramServices();
}

}  // namespace tavix
