#pragma once
// The hardware type byte of an adapter (configuration offset 0x1A2) and the device kind
// it stands for. Each code has exactly one bit cleared, except 0xFF.
#include <cstdint>

namespace tavix {

// Kind 2 -> 0xFF, 3 -> 0xFE, 4 -> 0xEF, 5 -> 0xF7, 6 -> 0xFB, 7 -> 0xDF, 8 -> 0xBF;
// any other kind -> 0xFF.
std::uint8_t HardwareTypeOfKind(int kind);

// The inverse: 0xFF -> 2, ..., 0xBF -> 8; any other byte -> 0 (unknown).
int KindOfHardwareType(std::uint8_t hardwareType);

}  // namespace tavix
