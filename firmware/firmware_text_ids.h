#pragma once
// Ids of the progress labels the burn procedures show.
namespace tavix::text_ids {

inline constexpr int kBurnUpdate = 1302;          // "Update"
inline constexpr int kBurnSendLoader = 1313;      // "Ladeprogramm übertragen"
inline constexpr int kBurnAddress = 1314;         // "Adresse"
inline constexpr int kBurnBurning = 1316;         // "Daten brennen, Bitte warten "
inline constexpr int kBurnStartLoader = 1318;     // "Starte Loader, Bitte warten"
inline constexpr int kBurnConnect = 1330;         // "Verbinde zum Modul, Bitte warten"

}  // namespace tavix::text_ids
