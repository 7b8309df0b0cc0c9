// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/settings_capture.h"

#include <memory>

#include "cable/cable_link.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "param/page_models.h"
#include "session/lan_settings_backup.h"
#include "session/param_page_exchange.h"
#include "session/tuning_commands.h"

namespace tavix {
namespace {

// Moves settings between a device and the parts of a backup. A scope, built from the device's kind
// or from a backup's part names, tells CaptureSettings what to read; RestorePart later takes one
// part, picks the writer by its name and returns what a fresh read of the device shows. The part
// name is the only tie between the two directions, so a changed name or prefix leaves the parts of
// existing backups unrecognised. Nothing is kept between calls, and each page or bus access
// attaches a link of its own.
constexpr char kPagePrefix[] = "page:";
constexpr char kBusPart[] = "bus";
constexpr char kTuningPart[] = "tuning";
// The tuning values as bytes: delay, hmi, a20, show errors, boot setting, language;
// 0xFF for a setting the cable does not report.
constexpr std::size_t kTuningBytes = 6;

// Folds a negative value into 0xFF, and ValueOf turns that back into -1. The pair agrees for -1
// and for 0 to 254: 5 becomes 0x05 and then 5 again.
std::uint8_t ByteOf(int value) { return value < 0 ? 0xFF : static_cast<std::uint8_t>(value); }
int ValueOf(std::uint8_t byte) { return byte == 0xFF ? -1 : byte; }

std::vector<std::pair<std::string, std::string>> Shown(const std::vector<SPageField>& fields) {
  std::vector<std::pair<std::string, std::string>> shown;
  // A password stays in the bytes, scrambled as the adapter keeps it, never beside them.
  for (const SPageField& field : fields) {
    if (!field.secret) shown.emplace_back(field.key, field.value);
  }
  return shown;
}

// The order here is the stored format: TuningOfBytes reads the same positions, so a reordering
// must change both and would misread the backups already written.
std::vector<std::uint8_t> TuningBytes(const STuningValues& v) {
  return {ByteOf(v.delay), ByteOf(v.hmi), ByteOf(v.a20), ByteOf(v.showErrors), ByteOf(v.bootSetting),
          ByteOf(v.language)};
}

// Indexes without checking the size, so the caller must pass kTuningBytes bytes, as RestorePart
// does. The switches are on only for the byte 1; 0 and 0xFF both give off.
STuningValues TuningOfBytes(const std::vector<std::uint8_t>& b) {
  STuningValues v;
  v.delay = ValueOf(b[0]);
  v.hmi = b[1] == 1;
  v.a20 = b[2] == 1;
  v.showErrors = b[3] == 1;
  v.bootSetting = ValueOf(b[4]);
  v.language = ValueOf(b[5]);
  return v;
}

// The link must be attached before COpenLink opens it. Both end on return, so the read back that
// follows starts with a link of its own.
bool WriteBusRecord(const CPortInfo& port, const SBusSettingsRecord& record) {
  CCableLink link;
  if (!link.Attach(port)) return false;
  COpenLink open(link);
  return open && WriteBusSettings(link, record);
}

}  // namespace

SBackupScope EverySettingOf(const SPageContext& context) {
  SBackupScope scope;
  if (ProfileOf(context.kind).paramPages) {
    // Taking the pages in PageOrder fixes the order of the parts in the backup, and with it the
    // order in which a restore writes them.
    for (ParameterArea area : PageOrder()) {
      if (PageSaved(area, context)) scope.pages.push_back(area);
    }
  }
  scope.bus = HasBusSettings(context.kind);
  scope.tuning = HasTuningValues(context.kind);
  scope.lan = ProfileOf(context.kind).foundOn == FoundOn::kLan;
  return scope;
}

// A part whose name fits nothing, or a page this context has no model for, adds nothing. A backup
// of such parts alone gives an empty scope, for which no backup is taken before the restore.
SBackupScope ScopeOfBackup(const SettingsBackup& backup, const SPageContext& context) {
  SBackupScope scope;
  for (const BackupPart& part : backup.parts) {
    if (std::optional<ParameterArea> area = PageOfPart(part.name, context)) {
      scope.pages.push_back(*area);
    } else {
      // Or-ed with the earlier value, so that a later part with another name does not clear a flag
      // already set.
      scope.bus = scope.bus || part.name == kBusPart;
      scope.tuning = scope.tuning || part.name == kTuningPart;
      scope.lan = scope.lan || part.name == kLanPartName;
    }
  }
  return scope;
}

bool ScopeIsEmpty(const SBackupScope& scope) {
  return scope.pages.empty() && !scope.bus && !scope.tuning && !scope.lan;
}

std::optional<ParameterArea> PageOfPart(const std::string& name, const SPageContext& context) {
  // rfind with position 0 tests the start of the name only, so a prefix further in does not count.
  if (name.rfind(kPagePrefix, 0) != 0) return std::nullopt;
  // sizeof counts the closing zero of the array: 6 - 1 = 5 characters are cut, and "page:x" leaves
  // "x".
  const std::string page = name.substr(sizeof kPagePrefix - 1);
  for (ParameterArea area : PageOrder()) {
    // Models are made just to ask their names. An area without a model in this context is passed
    // over, so the same name can stand for a page on one device and for none on another.
    std::unique_ptr<IPageModel> model = MakePageModel(area, context);
    if (model && model->Name() == page) return area;
  }
  return std::nullopt;
}

// Stops at the first part that cannot be read. The backup then holds the identity and the parts
// read so far, so a caller must not write it after false. The time stays unset here, and
// CBackupStore::Write stamps it.
bool CaptureSettings(const CDevice& device, const SPageContext& context, const SBackupScope& scope,
                     const std::string& command, SettingsBackup* backup, std::string* unread) {
  backup->kind = device.GetKind();
  backup->kindName = device.GetKindName();
  backup->serial = device.GetSerialText();
  backup->version = device.GetVersionText();
  backup->port = device.GetAccessText();
  backup->command = command;
  const CPortInfo& port = device.Record().port;
  for (ParameterArea area : scope.pages) {
    std::unique_ptr<IPageModel> model = MakePageModel(area, context);
    // An area without a page model is left out of the backup and does not count as a failure.
    if (!model) continue;
    const std::string name = kPagePrefix + std::string(model->Name());
    std::optional<std::vector<std::uint8_t>> bytes = ReadAreaBytes(port, area);
    if (!bytes) {
      *unread = name;
      return false;
    }
    // Must come before the bytes are moved into the part, because the move leaves the vector
    // without its contents.
    model->Load(*bytes);
    backup->parts.push_back({name, std::move(*bytes), Shown(model->Fields())});
  }
  if (scope.bus) {
    const std::optional<SBusSettingsRecord> record = ReadBusRecord(port);
    if (!record) {
      *unread = kBusPart;
      return false;
    }
    // Held in a local so that begin and end belong to the same object.
    const auto bytes = record->Bytes();
    backup->parts.push_back({kBusPart, {bytes.begin(), bytes.end()}, Shown(BusRecordFields(*record))});
  }
  if (scope.tuning) {
    const std::optional<STuningValues> values = GetTuningParameters(&device);
    if (!values) {
      *unread = kTuningPart;
      return false;
    }
    backup->parts.push_back({kTuningPart, TuningBytes(*values), Shown(TuningFields(*values))});
  }
  // Last: a restore writes the parts in this order, and new network settings can take
  // the adapter away from the address the other parts go to.
  if (scope.lan) {
    const std::optional<LanAnswer> answer = AskLanAdapter(port.macAddress);
    if (!answer) {
      *unread = kLanPartName;
      return false;
    }
    backup->parts.push_back(LanPartOfAnswer(*answer));
  }
  return true;
}

// An empty result, with read false, stands for each way this can fail: an unknown name, a wrong
// size, a failed write or a failed read back.
SReadBack RestorePart(const CDevice& device, const SPageContext& context, const BackupPart& part) {
  const CPortInfo& port = device.Record().port;
  if (std::optional<ParameterArea> area = PageOfPart(part.name, context)) {
    // The bytes as they were, not as the page would rebuild them.
    if (part.bytes.size() != AreaInfo(*area).payloadSize) return {};
    // The inner block closes the cable before ReadBackAreaBytes attaches and opens it anew.
    CCableLink link;
    if (!link.Attach(port)) return {};
    {
      COpenLink open(link);
      if (!open || !SaveArea(link, *area, part.bytes)) return {};
    }
    return ReadBackAreaBytes(port, *area, part.bytes, context);
  }
  // The size is checked first because the fixed-size span below does not check how many bytes lie
  // behind the pointer.
  if (part.name == kBusPart && part.bytes.size() == bus_settings::kRecordSize) {
    const SBusSettingsRecord record =
        SBusSettingsRecord::FromBytes(std::span<const std::uint8_t, bus_settings::kRecordSize>(part.bytes.data(), 8));
    if (!WriteBusRecord(port, record)) return {};
    return ReadBackBusSettings(port, record);
  }
  if (part.name == kTuningPart && part.bytes.size() == kTuningBytes) {
    const STuningValues values = TuningOfBytes(part.bytes);
    // A tuning write restarts the cable and sets the TeleService byte it carries: values
    // the cable already holds are left alone.
    if (const std::optional<STuningValues> now = GetTuningParameters(&device);
        now && DifferingFields(TuningFields(values), TuningFields(*now)).empty()) {
      return {true, {}};
    }
    if (WriteTuningParameters(&device, values) != TuningWriteOutcome::kWritten) return {};
    return ReadBackTuning(device, values);
  }
  if (part.name == kLanPartName) return RestoreLanPart(port.macAddress, part);
  return {};
}

}  // namespace tavix
