#pragma once
// Ids of texts the configuration memory code loads.
namespace tavix::text_ids {

inline constexpr int kConfig1ReadFaulty = 2084;  // "Konfiguration1 lesen an %8lX fehlerhaft\n"
inline constexpr int kConfig2ReadFaulty = 2085;  // "Konfiguration2 lesen an %8lX fehlerhaft\n"

}  // namespace tavix::text_ids
