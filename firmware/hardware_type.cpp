/*
 * Translates between device kinds and hardware type bytes by searching one table in both
 * directions.
 */
#include "firmware/hardware_type.h"

#include <array>

namespace tavix {
namespace {

struct SKindCode {
  int kind;
  std::uint8_t code;
};

constexpr std::array<SKindCode, 7> kKindCodes{{
    {2, 0xFF}, {3, 0xFE}, {4, 0xEF}, {5, 0xF7}, {6, 0xFB}, {7, 0xDF}, {8, 0xBF},
}};

constexpr std::uint8_t kDefaultCode = 0xFF;

}  // namespace

std::uint8_t HardwareTypeOfKind(int kind) {
  for (const SKindCode& entry : kKindCodes) {
    if (entry.kind == kind) return entry.code;
  }
  // An unlisted kind shares its code with kind 2, so the way back is not exact: 1 gives 0xFF,
  // which gives 2.
  return kDefaultCode;
}

int KindOfHardwareType(std::uint8_t hardwareType) {
  for (const SKindCode& entry : kKindCodes) {
    if (entry.code == hardwareType) return entry.kind;
  }
  return 0;
}

}  // namespace tavix
