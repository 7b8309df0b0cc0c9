#pragma once
// Ids of texts the core itself loads. Each folder that loads texts by name keeps
// its own *_text_ids.h; the string table test checks every id named in one.
namespace tavix::text_ids {

inline constexpr int kYes = 105;
inline constexpr int kNo = 106;
inline constexpr int kOk = 1301;  // loaded with its base id in both languages

inline constexpr int kAccessUnknown = 1600;
inline constexpr int kAccessCom = 1601;
inline constexpr int kAccessLan = 1602;
inline constexpr int kAccessUsb = 1603;

}  // namespace tavix::text_ids
