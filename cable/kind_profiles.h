#pragma once
// Everything the program knows about a device kind, one row per kind. A switch on a
// kind number elsewhere is a fact that belongs in this table: a new kind is one row.
#include <array>
#include <cstdint>

#include "cable/device_record.h"

namespace tavix {

// How new firmware reaches a device of the kind.
enum class UpdatePath {
  kNone,               // nothing to burn (the unknown device)
  kBlockTransfer,      // kind 1: the whole image in blocks to the boot loader
  kSections,           // boot loader, RAM loader, then the image section by section
  kSectionsRestarted,  // the same; the loader is started again also after a failed burn
  kOverLan,            // the LAN adapters' own update, not a cable update
};

// Which transport finds a device of the kind.
enum class FoundOn { kNothing, kSerialOrUsb, kLan };

struct KindProfile {
  int kind;
  // The hardware type byte the device reports (configuration offset 0x1A2); 0: none.
  std::uint8_t hardwareType;
  // The kind a cable of this class is taken for when its 'V' reply is not extended.
  int defaultKind;
  FoundOn foundOn;
  UpdatePath updatePath;
  // The loader's start command of an image of this kind is not answered.
  bool silentStart;
  // A USB cable of this kind leaves the bus and comes back after its RAM loader starts.
  bool usbRestartAfterRamLoader;
  // The update with factory defaults exists for the kind.
  bool updateWithDefaults;
  // The main window's Factory defaults and Parameterize buttons apply to the kind.
  bool factoryDefaults;
  bool parameterize;
};

inline constexpr std::array<KindProfile, kKindCount> kKindProfiles{{
    // kind          type  default      found on                 update path                     silent usb    upd+def factory param
    {kKindUnknown,   0x00, kKindUnknown, FoundOn::kNothing,      UpdatePath::kNone,              false, false, true,  true,  true},
    {kKindFinch,     0x00, kKindFinch,   FoundOn::kSerialOrUsb,  UpdatePath::kBlockTransfer,     false, true,  false, false, true},
    {kKindHeron,     0xFF, kKindFinch,   FoundOn::kSerialOrUsb,  UpdatePath::kSections,          false, true,  true,  true,  true},
    {kKindOsprey,    0xFE, kKindFinch,   FoundOn::kSerialOrUsb,  UpdatePath::kSections,          false, true,  true,  true,  true},
    {kKindMerlin,    0xEF, kKindFinch,   FoundOn::kSerialOrUsb,  UpdatePath::kSections,          false, false, true,  true,  true},
    {kKindPlover,    0xF7, kKindPlover,  FoundOn::kLan,          UpdatePath::kSectionsRestarted, true,  true,  true,  true,  true},
    {kKindEgret,     0xFB, kKindEgret,   FoundOn::kLan,          UpdatePath::kOverLan,           true,  true,  true,  true,  true},
    {kKindWren,      0xDF, kKindFinch,   FoundOn::kSerialOrUsb,  UpdatePath::kSections,          false, true,  true,  false, false},
    {kKindKestrel,   0xBF, kKindKestrel, FoundOn::kSerialOrUsb,  UpdatePath::kSections,          true,  true,  true,  true,  true},
}};

// The row of a kind; the unknown device's row for a number outside the table.
constexpr const KindProfile& ProfileOf(int kind) {
  return kind >= 0 && kind < kKindCount ? kKindProfiles[static_cast<std::size_t>(kind)] : kKindProfiles[0];
}

// A number that names a kind of the table other than the unknown device.
constexpr bool IsKnownKind(int kind) { return kind > kKindUnknown && kind < kKindCount; }

// The kind whose hardware type byte this is; the unknown device for any other byte.
constexpr int KindOfHardwareType(std::uint8_t hardwareType) {
  for (const KindProfile& profile : kKindProfiles) {
    if (profile.hardwareType != 0 && profile.hardwareType == hardwareType) return profile.kind;
  }
  return kKindUnknown;
}

// The hardware type byte of a kind; 0xFF, the first cable's, for a kind without one.
constexpr std::uint8_t HardwareTypeOfKind(int kind) {
  const std::uint8_t type = ProfileOf(kind).hardwareType;
  return type != 0 ? type : ProfileOf(kKindHeron).hardwareType;
}

// The text id of a kind's name.
constexpr int KindNameTextId(int kind) { return kKindNameTextBase + kind; }

}  // namespace tavix
