#pragma once
// Ids of the texts the session layer loads.
namespace tavix::text_ids {

inline constexpr int kStartingUpdate = 1317;
inline constexpr int kConfirmBootstrap = 1904;
inline constexpr int kConfirmUpdateWithDefaults = 1905;
inline constexpr int kSearchLabel = 1300;

}  // namespace tavix::text_ids
