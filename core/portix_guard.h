// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the program off a COM port or the USB cable that a running Portix virtual
// COM port product holds. No such product exists on Linux, so the real probe finds
// nothing; tests feed a probe of their own to exercise the decoding.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

class CCommandLine;

// What the guard asks of the system.
class IPortixProbe {
 public:
  virtual ~IPortixProbe() = default;
  virtual bool PortixIsRunning() = 0;
  // Value "Defaults" of section "Settings" of Portix's own settings file.
  virtual std::optional<std::string> DefaultsValue() = 0;
  // Portix's port name setting ("5" for COM5).
  virtual std::optional<std::string> PortName() = 0;
};

// Linux: there is no Portix.
class CNoPortixProbe : public IPortixProbe {
 public:
  bool PortixIsRunning() override { return false; }
  std::optional<std::string> DefaultsValue() override { return std::nullopt; }
  std::optional<std::string> PortName() override { return std::nullopt; }
};

class CPortixGuard {
 public:
  enum Mode { kNotRunning = 0, kOtherInterface = 2, kHoldsUsb = 3 };

  void Refresh(const CCommandLine& commandLine, IPortixProbe& probe);
  int GetMode() const { return mode_.load(); }
  int GetComIndex() const { return comIndex_.load(); }

  // Mode from the stored "Defaults" value: two letters per byte, 'A' + nibble, low
  // nibble first; the little-endian number at byte 12 selects the mode.
  static int DecodeMode(std::string_view defaultsValue);
  // 0-based COM index from the port name, -1 when there is none.
  static int DecodeComIndex(const std::optional<std::string>& portName);

 private:
  std::atomic<int> mode_{kNotRunning};
  std::atomic<int> comIndex_{-1};
};

}  // namespace tavix
