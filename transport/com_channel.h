#pragma once
// The channel of a serial COM port. COM n is the device path that the program's
// serial port table gives for it; the port is opened exclusively in the cables'
// fixed line format (8 data bits, odd parity, 1 stop bit) at the descriptor's
// baud rate, 19200 baud in loader mode.
#include <termios.h>

#include <optional>
#include <string>

#include "transport/channel.h"

namespace tavix {

namespace com_channel {
inline constexpr int kLoaderModeBaud = 19200;  // the loader always speaks at this rate
inline constexpr int kEnumerateBaud = 19200;   // candidates of a search
inline constexpr int kWriteTimeoutMs = 500;    // a write must be handed over within this
inline constexpr int kCloseSettleMs = 10;      // pause between draining and closing
}  // namespace com_channel

class CComChannel : public CChannel {
 public:
  explicit CComChannel(PortEnvironment environment = DefaultPortEnvironment());
  ~CComChannel() override;

  int SetTimeouts(int ms) override;
  bool IsOpen() const override;
  // Every COM1..COM256 that opens now, at 19200 baud, except the Portix guard's port.
  int Enumerate(CChannelList& list) override;
  // Drops received bytes not yet read. Bytes this program wrote are never dropped:
  // they are drained to the line first.
  int Purge() override;
  // A time-out of 0 returns at once when nothing was received.
  ReadResult Read(ReadDeadline deadline) override;
  // True only when every byte was handed to the port within 500 ms.
  bool Write(const std::uint8_t* buffer, std::size_t length) override;
  // Drains the output, waits 10 ms and closes; nothing happens when closed.
  int Close() override;
  bool Open() override;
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

  PortEnvironment environment_;
  int fd_ = -1;
  // Whether a byte was written since the port opened: only then does a close have
  // anything to wait for.
  bool wrote_ = false;
  std::optional<termios> requested_;
};

// The 16-bit loader setting for a baud rate: 14 for 38400, 9 for 57600, 4 for
// 115200, 29 for every other rate.
std::uint16_t LoaderBaudSetting(int baudRate);

}  // namespace tavix
