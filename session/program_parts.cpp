#include "session/program_parts.h"

#include "lan/lan_parts.h"
#include "session/program_services.h"
#include "transport/channel_classes.h"

namespace tavix {

void RegisterProgramParts() {
  RegisterTransportChannelClasses();
  RegisterLanParts();
  InstallProgramServices();
}

}  // namespace tavix
