#pragma once
// Messages of the OEM logo loader.
namespace tavix::text_ids {

inline constexpr int kLogoNotBmp = 1201;
inline constexpr int kLogoNoInfoBlock = 1202;
inline constexpr int kLogoPlanes = 1203;
inline constexpr int kLogoBitsPerPixel = 1204;
inline constexpr int kLogoCompressed = 1205;

}  // namespace tavix::text_ids
