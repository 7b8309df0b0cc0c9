// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_argument.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <map>

#include "cli/address_text.h"
#include "cli/exit_codes.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/port_states.h"
#include "transport/com_channel.h"
#include "transport/usb_channel.h"

namespace tavix::cli {
namespace {

constexpr int kPortBaud = 19200;  // the rate every cable answers at after power-up

// 0-based COM index of "COMn" (any letter case), -1 when text is no such name.
int ParseComName(const std::string& text) {
  // COM and one to three digits. The limit also keeps the number below 1000, so the sum further
  // down cannot overflow.
  if (text.size() < 4 || text.size() > 6) return -1;
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])) != "COM"[i]) return -1;
  }
  int number = 0;
  for (std::size_t i = 3; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    number = number * 10 + (text[i] - '0');
  }
  // A leading zero is refused, so each port has a single spelling: com12 gives index 11, COM012
  // gives -1.
  if (text[3] == '0' || number < 1 || number > kMaxComPorts) return -1;
  return number - 1;
}

// Gives path the first free COM number of the table for this run; -1 when none is free.
int AddToPortTable(const std::string& path) {
  std::map<int, std::string> entries = TheApp().SerialPorts()->Entries();
  for (int index = 0; index < kMaxComPorts; ++index) {
    if (entries.count(index)) continue;
    entries[index] = path;
    // The port description carries only the index, so the table must hold the path before the
    // index is used. The existing entries are copied over, and the application's table is replaced
    // as a whole.
    TheApp().SetSerialPorts(CSerialPortTable(entries, {}));
    return index;
  }
  return -1;
}

PortProblem Problem(int exitCode, std::string message) { return PortProblem{exitCode, std::move(message)}; }

constexpr char kLanPrefix[] = "IP:";
// sizeof counts the terminating zero, so this is 3.
constexpr std::size_t kLanPrefixLength = sizeof kLanPrefix - 1;

bool HasLanPrefix(const std::string& text) {
  if (text.size() < kLanPrefixLength) return false;
  for (std::size_t i = 0; i < kLanPrefixLength; ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != kLanPrefix[i]) return false;
  }
  return true;
}

bool ResolveLanPort(const std::string& text, ResolvedPort* resolved, PortProblem* problem) {
  std::optional<Ipv4Address> address = ParseIpv4Text(HasLanPrefix(text) ? text.substr(kLanPrefixLength) : text);
  if (!address) {
    *problem = Problem(kExitUsage, FormatText(LoadText(text_ids::kBadPort), text.c_str()));
    return false;
  }
  resolved->port = CPortInfo();
  resolved->port.portKind = kPortLan;
  resolved->port.ipAddress = *address;
  resolved->path = ToText(*address);
  resolved->comName = kLanPrefix + resolved->path;
  return true;
}

constexpr char kUsbPort[] = "USB";

bool IsUsbPortText(const std::string& text) {
  // The whole text has to match; a longer text starting with USB is not the cable.
  if (text.size() != sizeof kUsbPort - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != kUsbPort[i]) return false;
  }
  return true;
}

// Always succeeds, since whether a cable is plugged in is only found out on opening. The path is
// the vendor and product number as hex, not a file, so it must not be passed to stat.
void ResolveUsbPort(ResolvedPort* resolved) {
  resolved->port = CPortInfo();
  resolved->port.portKind = kPortUsb;
  resolved->comName = kUsbPort;
  char identity[16];
  std::snprintf(identity, sizeof identity, "%04X:%04X", usb_cable::kVendorId, usb_cable::kProductId);
  resolved->path = identity;
}

// The USB cable opens as the channel opens it (with its one restart when it is not
// found). Access the system refuses is said here, in the one line of the failure.
bool CheckUsbCableOpens(const ResolvedPort& resolved, PortProblem* problem) {
  auto fail = [&](const std::string& reason) {
    *problem = Problem(kExitNothing, FormatText(LoadText(text_ids::kCannotOpenPort), resolved.comName.c_str(),
                                                resolved.path.c_str(), reason.c_str()));
    return false;
  };
  // Another program with the cable open is named, and the cable is not touched.
  const std::string lock = UucpLockPath(DefaultPortEnvironment().places.lockDir, UsbCableLockName());
  if (const pid_t holder = LiveLockOwner(lock)) return fail(FormatText(LoadText(text_ids::kUsbCableInUse), holder));
  // A program that claimed the interface without our lock file (another tool) has it
  // as surely as one with the file.
  std::unique_ptr<CUsbCableHandle> cable;
  const UsbOpenResult opened = CUsbCableHandle::Open(&cable);
  if (opened == UsbOpenResult::kAccessDenied) return fail(LoadText(text_ids::kUsbNoAccessReason));
  if (opened == UsbOpenResult::kHeld) return fail(LoadText(text_ids::kUsbCableInUseByAnother));
  cable.reset();
  std::unique_ptr<CChannel> channel = CreateChannel(resolved.port);
  if (!channel || !channel->Open()) return fail(LoadText(text_ids::kNoUsbCable));
  channel->Close();
  return true;
}

}  // namespace


// "IP:a.b.c.d", or the address alone as the "path" of a LAN device reads.
bool IsLanPortText(const std::string& text) { return HasLanPrefix(text) || ParseIpv4Text(text).has_value(); }

// The resolved port is complete only when true is returned; a failure may leave the path already
// changed.
bool ResolvePort(const std::string& text, ResolvedPort* resolved, PortProblem* problem) {
  if (IsLanPortText(text)) return ResolveLanPort(text, resolved, problem);
  if (IsUsbPortText(text)) {
    ResolveUsbPort(resolved);
    return true;
  }
  int index = ParseComName(text);
  if (index >= 0) {
    // A COM name must already be in the table. Unlike a path, it is never added, as there is no
    // device to tie it to.
    resolved->path = TheApp().SerialPorts()->DevicePath(index);
    if (resolved->path.empty()) {
      *problem = Problem(kExitNothing, FormatText(LoadText(text_ids::kComLeadsNowhere), text.c_str()));
      return false;
    }
  } else if (!text.empty() && text[0] == '/') {
    resolved->path = text;
    // A path already listed keeps its number; only an unknown one takes a free place.
    index = TheApp().SerialPorts()->ComIndexOf(text);
    if (index < 0) index = AddToPortTable(text);
    if (index < 0) {
      *problem = Problem(kExitNothing, FormatText(LoadText(text_ids::kNoFreeComNumber), text.c_str()));
      return false;
    }
  } else {
    *problem = Problem(kExitUsage, FormatText(LoadText(text_ids::kBadPort), text.c_str()));
    return false;
  }
  resolved->comName = "COM" + std::to_string(index + 1);
  resolved->port = CPortInfo();
  resolved->port.portKind = kPortCom;
  resolved->port.comIndex = index;
  resolved->port.baudRate = kPortBaud;
  return true;
}

bool CheckPortOpens(const ResolvedPort& resolved, PortProblem* problem) {
  auto fail = [&](const std::string& reason) {
    *problem = Problem(kExitNothing, FormatText(LoadText(text_ids::kCannotOpenPort), resolved.comName.c_str(),
                                                resolved.path.c_str(), reason.c_str()));
    return false;
  };
  if (resolved.IsUsb()) return CheckUsbCableOpens(resolved, problem);
  struct stat info {};
  if (::stat(resolved.path.c_str(), &info) != 0) return fail(std::strerror(errno));
  if (!S_ISCHR(info.st_mode)) return fail(LoadText(text_ids::kNotASerialPort));
  // A port the survey says to leave alone is not even opened: the reason is its state.
  const PortStatus status = CPortSurvey::Take(DefaultPortEnvironment().places).StatusOf(resolved.path);
  if (status.state != PortState::kFree && status.state != PortState::kNoDevice) return fail(PortStatusText(status));

  std::unique_ptr<CChannel> channel = CreateChannel(resolved.port);
  if (!channel) return fail(LoadText(text_ids::kNotASerialPort));
  errno = 0;
  if (channel->Open()) {
    channel->Close();
    return true;
  }
  const int error = errno;
  if (error == EWOULDBLOCK || error == EBUSY) return fail(LoadText(text_ids::kPortInUse));
  if (error == ENOTTY) return fail(LoadText(text_ids::kNotASerialPort));
  return fail(error != 0 ? std::strerror(error) : LoadText(text_ids::kPortInUse));
}

}  // namespace tavix::cli
