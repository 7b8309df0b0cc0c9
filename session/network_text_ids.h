#pragma once
// Ids of the texts the sockets and the interface list show.
namespace tavix::text_ids {

inline constexpr int kNoNetwork = 1900;            // "kein Netzwerk vorhanden."
inline constexpr int kTooManyNetworkCards = 1901;  // more than 64 interfaces

}  // namespace tavix::text_ids
