// SPDX-License-Identifier: GPL-3.0-or-later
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
  kSectionsPrepared,   // the same, after a preparation datagram to the adapter (kind 6)
};

// Which transport finds a device of the kind.
enum class FoundOn { kNothing, kSerialOrUsb, kLan };

// How much flash the device has, which decides the regions an update writes.
enum class FlashSize { kNone, k256KiB, k512KiB };

// Where the main window's Parameterize leads for the kind.
enum class ParameterizeRoute {
  kTsSwitch,     // the TeleService switch (which opens the parameter dialog for a modem)
  kParamChoice,  // the choice of the parameter pages and the network or bus settings
  kBusSettings,  // straight to the bus settings dialog
};

// Which controls of the Tuning dialog a kind lets the user change.
struct STuningControls {
  bool hmi = true;
  bool a20 = true;
  bool showErrors = true;
  bool wrenOff = false;  // the factory configuration that ends the Wren (S5) mode
};

struct KindProfile {
  int kind = kKindUnknown;
  // The hardware type byte the device reports (configuration offset 0x1A2); 0: none.
  std::uint8_t hardwareType = 0;
  // The kind a cable believed to be of this kind is taken for when its 'V' reply is not
  // extended; a port probed for the first time is believed to hold the unknown device.
  int defaultKind = kKindUnknown;
  FoundOn foundOn = FoundOn::kNothing;
  UpdatePath updatePath = UpdatePath::kNone;
  FlashSize flash = FlashSize::kNone;
  // Where the device's memory map puts address 0 of its flash image.
  std::uint32_t addressBase = 0;
  // The main image carries two configuration blocks the update fills in.
  bool configBlocks = false;
  // The first configuration block carries the device marker.
  bool deviceMarker = false;
  // The loader's start command of an image of this kind is not answered.
  bool silentStart = false;
  // A USB cable of this kind leaves the bus and comes back after its RAM loader starts.
  bool usbRestartAfterRamLoader = false;
  // The update with factory defaults exists for the kind.
  bool updateWithDefaults = true;
  // The main window's Factory defaults and Parameterize buttons apply to the kind.
  bool factoryDefaults = true;
  bool parameterize = true;
  ParameterizeRoute parameterizeRoute = ParameterizeRoute::kTsSwitch;
  // The parameter dialog's pages exist for the kind (params get and set).
  bool paramPages = true;
  // The kind carries a modem: the modem commands and the GSM page reach it.
  bool modem = false;
  // The modem adapter: with an analog modem its GSM area holds two countries and no SMS.
  bool modemAdapter = false;
  // The internet and mail page exists for the kind.
  bool mailPage = false;
  // The parameter dialog asks the modem's type when it opens.
  bool paramDialogAsksModem = true;
  // The function parameter record's write frame is the short one (22 bytes), and a
  // tuning or TeleService write is answered only within tuning::kShortFrameWriteReceives
  // receives.
  bool shortTuningFrame = false;
  STuningControls tuningControls{};
};

inline constexpr std::array<KindProfile, kKindCount> kKindProfiles{{
    {.kind = kKindUnknown, .defaultKind = kKindFinch},
    {.kind = kKindFinch, .defaultKind = kKindFinch, .foundOn = FoundOn::kSerialOrUsb,
     .updatePath = UpdatePath::kBlockTransfer, .usbRestartAfterRamLoader = true, .updateWithDefaults = false,
     .factoryDefaults = false, .shortTuningFrame = true},
    {.kind = kKindHeron, .hardwareType = 0xFF, .defaultKind = kKindFinch, .foundOn = FoundOn::kSerialOrUsb,
     .updatePath = UpdatePath::kSections, .flash = FlashSize::k256KiB, .addressBase = 0x80000, .configBlocks = true,
     .usbRestartAfterRamLoader = true, .parameterizeRoute = ParameterizeRoute::kParamChoice,
     .paramDialogAsksModem = false},
    {.kind = kKindOsprey, .hardwareType = 0xFE, .defaultKind = kKindFinch, .foundOn = FoundOn::kSerialOrUsb,
     .updatePath = UpdatePath::kSections, .flash = FlashSize::k256KiB, .addressBase = 0x80000, .configBlocks = true,
     .deviceMarker = true, .usbRestartAfterRamLoader = true, .modem = true, .modemAdapter = true,
     .tuningControls = {.hmi = false, .a20 = false}},
    {.kind = kKindMerlin, .hardwareType = 0xEF, .defaultKind = kKindFinch, .foundOn = FoundOn::kSerialOrUsb,
     .updatePath = UpdatePath::kSections, .flash = FlashSize::k512KiB, .addressBase = 0x100000, .configBlocks = true,
     .deviceMarker = true, .modem = true, .mailPage = true,
     .tuningControls = {.hmi = false, .a20 = false, .showErrors = false}},
    {.kind = kKindPlover, .hardwareType = 0xF7, .defaultKind = kKindPlover, .foundOn = FoundOn::kLan,
     .updatePath = UpdatePath::kSectionsRestarted, .flash = FlashSize::k512KiB, .addressBase = 0x80000,
     .configBlocks = true, .silentStart = true, .usbRestartAfterRamLoader = true,
     .parameterizeRoute = ParameterizeRoute::kParamChoice, .paramPages = false},
    {.kind = kKindEgret, .hardwareType = 0xFB, .defaultKind = kKindEgret, .foundOn = FoundOn::kLan,
     .updatePath = UpdatePath::kSectionsPrepared, .flash = FlashSize::k512KiB, .addressBase = 0x80000, .configBlocks = true,
     .silentStart = true, .usbRestartAfterRamLoader = true, .parameterizeRoute = ParameterizeRoute::kParamChoice,
     .paramPages = false},
    {.kind = kKindWren, .hardwareType = 0xDF, .defaultKind = kKindFinch, .foundOn = FoundOn::kSerialOrUsb,
     .updatePath = UpdatePath::kSections, .flash = FlashSize::k256KiB, .addressBase = 0x80000, .configBlocks = true,
     .usbRestartAfterRamLoader = true, .factoryDefaults = false, .parameterize = false,
     .tuningControls = {.hmi = false, .wrenOff = true}},
    {.kind = kKindKestrel, .hardwareType = 0xBF, .defaultKind = kKindKestrel, .foundOn = FoundOn::kSerialOrUsb,
     .updatePath = UpdatePath::kSections, .flash = FlashSize::k512KiB, .addressBase = 0x80000, .configBlocks = true,
     .silentStart = true, .usbRestartAfterRamLoader = true, .parameterizeRoute = ParameterizeRoute::kBusSettings,
     .paramPages = false, .tuningControls = {.showErrors = false}},
}};

// Every row sits at its own kind's index.
constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < kKindProfiles.size(); ++i) {
    if (kKindProfiles[i].kind != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(RowsInKindOrder(), "kKindProfiles holds one row per kind, in kind order");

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

// The bus settings exist for the kind: straight from Parameterize, or through the
// parameter choice, which offers them beside the pages or the network settings.
constexpr bool HasBusSettings(int kind) {
  const ParameterizeRoute route = ProfileOf(kind).parameterizeRoute;
  return route == ParameterizeRoute::kBusSettings || route == ParameterizeRoute::kParamChoice;
}

// The kind keeps the Tuning dialog's function parameters where a backup can read them:
// a cable on a serial or USB port answers for them itself.
constexpr bool HasTuningValues(int kind) { return ProfileOf(kind).foundOn == FoundOn::kSerialOrUsb; }

// The text id of a kind's name.
constexpr int KindNameTextId(int kind) { return kKindNameTextBase + kind; }

}  // namespace tavix
