// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel of a serial COM port. COM n is the device path that the program's
// serial port table gives for it; the port is opened exclusively in the cables'
// fixed line format (8 data bits, odd parity, 1 stop bit) at the descriptor's
// baud rate, 19200 baud in loader mode.
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>

#include "transport/channel.h"
#include "transport/port_survey.h"
#include "transport/uucp_lock.h"

namespace tavix {

namespace com_channel {
inline constexpr int kLoaderModeBaud = 19200;  // the loader always speaks at this rate
inline constexpr int kEnumerateBaud = 19200;   // candidates of a search
inline constexpr int kWriteTimeoutMs = 500;    // a write must be handed over within this
inline constexpr int kCloseSettleMs = 10;      // pause between draining and closing
// How long the survey of a search stands for its candidates' opens.
inline constexpr std::chrono::seconds kSurveyFreshFor{2};
}  // namespace com_channel

class CComChannel : public CChannel {
 public:
  explicit CComChannel(PortEnvironment environment = DefaultPortEnvironment());
  ~CComChannel() override;

  int SetTimeouts(int ms) override;
  bool IsOpen() const override;
  // Every COM1..COM256 that exists now and opens, at 19200 baud, except the Portix
  // guard's port and every port the survey says to leave alone (console, held by
  // another process, locked, ignored by udev): those are not even opened.
  int Enumerate(CChannelList& list) override;
  // Drops received bytes not yet read. Bytes this program wrote are never dropped:
  // they are drained to the line first.
  int Purge() override;
  // A time-out of 0 returns at once when nothing was received.
  ReadResult Read(ReadDeadline deadline) override;
  // True only when every byte was handed to the port within 500 ms.
  bool Write(const std::uint8_t* buffer, std::size_t length) override;
  // Drains the output, waits 10 ms, puts back the line settings and modem lines the
  // port had before Open, removes the lock file and closes; nothing happens when closed.
  int Close() override;
  // Refuses a port the survey says to leave alone; writes the port's UUCP lock file.
  bool Open() override;
  // While on, Close keeps the lock file, and the line settings to put back stay the
  // ones the port had before the first open: a reopen at the loader's rate does not
  // take Tavix's own settings for the port's. Off with the port closed, the lock goes.
  void HoldAcrossReopen(bool on) override;
  // Why the last Open refused the port (kFree when it opened or failed otherwise).
  const PortStatus& Refusal() const { return refusal_; }
  // Offset 20: the loader's baud setting for the descriptor's baud rate.
  int FillLoaderParams(LoaderParams block) override;

  // The device path behind the descriptor's COM number; empty when it leads nowhere.
  std::string DevicePath() const;
  // The line settings the last Open asked the port for (whether or not the port
  // took all of them); none before the first Open.
  const std::optional<termios>& RequestedLineSettings() const { return requested_; }

 private:
  void ApplyLineSettings();
  void DrainOutput();
  // Lets go of the lock file and of the settings kept for a reopen.
  void ForgetHeldPort();

  PortEnvironment environment_;
  int fd_ = -1;
  PortStatus refusal_;
  CUucpLock lock_;
  std::optional<termios> before_;  // the port's settings when it was opened
  std::optional<int> linesBefore_;  // its modem lines then, where it has them
  bool holdAcrossReopen_ = false;
  std::string heldPath_;  // the device whose lock and first settings are kept
  // Whether a byte was written since the port opened: only then does a close have
  // anything to wait for.
  bool wrote_ = false;
  std::optional<termios> requested_;
};

// The 16-bit loader setting for a baud rate: 14 for 38400, 9 for 57600, 4 for
// 115200, 29 for every other rate.
std::uint16_t LoaderBaudSetting(int baudRate);

}  // namespace tavix
