// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/device_output.h"

#include <algorithm>
#include <cstdio>

#include "cable/device.h"
#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string hex;
  // Two hex digits and the terminating zero; the bytes 0x0a 0xff become 0aff, with the leading
  // zero kept.
  char two[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    hex += two;
  }
  return hex;
}

std::string PathOf(const CPortInfo& port) {
  switch (port.portKind) {
    case kPortCom: return TheApp().SerialPorts()->DevicePath(port.comIndex);
    case kPortLan: {
      // Fits the longest dotted address: four numbers of three digits, three dots and the
      // terminating zero make 16.
      char address[16];
      std::snprintf(address, sizeof address, "%u.%u.%u.%u", port.ipAddress[0], port.ipAddress[1],
                    port.ipAddress[2], port.ipAddress[3]);
      return address;
    }
    // Any other kind, USB among them, shows its access text in place of a path.
    default: return port.GetAccessText();
  }
}

struct LoaderWords {
  const char* json;
  int textId;
};

LoaderWords WordsOf(LoaderState state) {
  switch (state) {
    case LoaderState::kBootLoader: return {"boot", text_ids::kStateBootLoader};
    case LoaderState::kLoaderStub: return {"stub", text_ids::kStateLoaderStub};
    case LoaderState::kRamLoader: return {"ram", text_ids::kStateRamLoader};
    case LoaderState::kBlockLoader: return {"block", text_ids::kStateBlockLoader};
    case LoaderState::kNone: break;
  }
  return {"", text_ids::kStateFirmware};
}

std::string YesNo(bool yes) { return LoadText(yes ? text_ids::kYes : text_ids::kNo); }

// Width counts terminal columns, so the blanks are worked out from the shown width, not the
// string's length. A text already that wide comes back whole, never cut.
std::string PadRight(const std::string& text, std::size_t width) {
  std::size_t shown = DisplayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

}  // namespace

DeviceReport ReportOf(CDevice& device, bool withBootId) {
  DeviceReport facts;
  facts.kind = device.GetKind();
  facts.kindName = device.GetKindName();
  facts.name = device.GetName();
  facts.access = device.GetAccessText();
  facts.serial = device.GetSerialText();
  facts.version = device.GetVersionText();
  facts.available = device.GetAvailableVersionText();
  facts.updateAvailable = device.Record().updateAvailable == 1;
  facts.path = PathOf(device.Record().port);
  const LoaderState loader = device.Record().loader;
  const LoaderWords words = WordsOf(loader);
  facts.state = loader == LoaderState::kNone ? "firmware" : "loader";
  facts.loader = words.json;
  facts.stateText = LoadText(words.textId);
  facts.interruptedPhase = device.Identity().interruptedPhase;
  facts.interruptedAt = device.Identity().interruptedAt;
  if (!facts.interruptedPhase.empty()) {
    facts.stateText += "; " + FormatText(LoadText(text_ids::kInterruptedUpdate), facts.interruptedPhase.c_str(),
                                         facts.interruptedAt.c_str());
  }
  if (withBootId) {
    facts.bootId = HexBytes(device.BootIdentity().data(), device.BootIdentity().size());
    facts.unusableFiles = UnusableFirmwareFiles(device.GetKind());
  }
  return facts;
}

void WriteDeviceJson(CJsonWriter& json, const DeviceReport& facts) {
  json.BeginObject()
      .Member("kind", static_cast<std::int64_t>(facts.kind))
      .Member("kindName", facts.kindName)
      .Member("name", facts.name)
      .Member("access", facts.access)
      .Member("serial", facts.serial)
      .Member("version", facts.version)
      .Member("available", facts.available)
      .Member("updateAvailable", facts.updateAvailable)
      .Member("path", facts.path)
      .Member("state", facts.state);
  if (!facts.loader.empty()) json.Member("loader", facts.loader);
  if (!facts.interruptedPhase.empty()) {
    json.Member("interruptedPhase", facts.interruptedPhase).Member("interruptedAt", facts.interruptedAt);
  }
  if (facts.bootId) json.Member("bootId", *facts.bootId);
  if (facts.unusableFiles) WriteUnusableFirmwareJson(json, *facts.unusableFiles);
  json.EndObject();
}

std::string DeviceTable(const std::vector<DeviceReport>& devices) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({LoadText(text_ids::kColumnType), LoadText(text_ids::kColumnName), LoadText(text_ids::kColumnAccess),
                  LoadText(text_ids::kColumnSerial), LoadText(text_ids::kColumnVersion),
                  LoadText(text_ids::kColumnAvailable), LoadText(text_ids::kUpdateAvailableLabel),
                  LoadText(text_ids::kPathLabel)});
  for (const DeviceReport& d : devices) {
    rows.push_back({TerminalText(d.kindName), TerminalText(d.name), TerminalText(d.access), TerminalText(d.serial),
                    TerminalText(d.version), TerminalText(d.available), YesNo(d.updateAvailable),
                    TerminalText(d.path)});
  }
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += c + 1 < row.size() ? PadRight(row[c], widths[c] + 2) : row[c];
    }
    table += line + "\n";
  }
  return table;
}

std::string DeviceDetails(const DeviceReport& facts) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {LoadText(text_ids::kColumnType), TerminalText(facts.kindName)},
      {LoadText(text_ids::kColumnName), TerminalText(facts.name)},
      {LoadText(text_ids::kColumnAccess), TerminalText(facts.access)},
      {LoadText(text_ids::kColumnSerial), TerminalText(facts.serial)},
      {LoadText(text_ids::kColumnVersion), TerminalText(facts.version)},
      {LoadText(text_ids::kColumnAvailable), TerminalText(facts.available)},
      {LoadText(text_ids::kUpdateAvailableLabel), YesNo(facts.updateAvailable)},
      {LoadText(text_ids::kPathLabel), TerminalText(facts.path)},
      {LoadText(text_ids::kStateLabel), facts.stateText},
  };
  if (facts.bootId) lines.push_back({LoadText(text_ids::kBootIdLabel), *facts.bootId});
  std::size_t width = 0;
  for (const auto& [title, value] : lines) width = std::max(width, DisplayWidth(title));
  std::string text;
  for (const auto& [title, value] : lines) text += PadRight(title + ":", width + 2) + value + "\n";
  return text;
}

}  // namespace tavix::cli
