#pragma once
// Ids of the texts of the LAN settings, the factory reset of the LAN adapters and the
// subnet check.
namespace tavix::text_ids {

// The settings dialog of a LAN adapter.
inline constexpr int kLanApply = 107;            // "Übernehmen"
inline constexpr int kLanAbort = 108;            // "Abbrechen"
inline constexpr int kLanFactoryDefaults = 109;  // "Werkseinstellungen"
inline constexpr int kLanDevice = 110;           // "Gerät"
inline constexpr int kLanIpAddress = 112;        // "IP Adresse"
inline constexpr int kLanConfiguration = 113;    // "Konfiguration"
inline constexpr int kLanSubnetMask = 115;       // "Subnetzmaske"
inline constexpr int kLanGateway = 116;          // "Gateway Adresse"
inline constexpr int kLanDeviceName = 117;       // "Gerätename"
inline constexpr int kLanDhcpActive = 118;       // "DHCP-Client aktiv"
inline constexpr int kLanSettingsTitle = 119;    // "Einstellungen des ausgewählten Geräts"

// Results of the settings exchange and of the factory reset.
inline constexpr int kLanSendError = 120;         // "Fehler %u beim Einstellungen übertragen"
inline constexpr int kLanSettingsConfirmed = 122;
inline constexpr int kLanSettingsNotConfirmed = 123;
inline constexpr int kLanSocketError = 124;       // "Fehler beim Socket öffnen"
inline constexpr int kLanResetQuestion = 2000;
inline constexpr int kLanResetCancelQuestion = 2001;  // Yes cancels the reset
inline constexpr int kLanResetSent = 2002;

// A command on a LAN adapter outside every local subnet.
inline constexpr int kLanOutsideSubnet = 2003;

}  // namespace tavix::text_ids
