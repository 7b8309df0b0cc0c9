#pragma once
// Ids of texts the device model loads.
namespace tavix::text_ids {

inline constexpr int kNotFound = 1902;  // no firmware file for the kind

}  // namespace tavix::text_ids
