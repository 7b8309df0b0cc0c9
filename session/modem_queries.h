#pragma once
// The queries of the modem behind a modem adapter or TeleService device, passed as AT
// commands through the adapter.
namespace tavix {

class CPortInfo;

// "ATE0I": 0 none found, 1 analog modem, 2 ISDN adapter, 4 GSM modem.
int IdentifyModem(const CPortInfo& port);

}  // namespace tavix
