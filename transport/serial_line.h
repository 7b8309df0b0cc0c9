// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port driven line by line, for the exchanges the channel classes do not
// offer: a parity chosen per opening and the modem control lines set by hand. Tests
// put a recorder behind it to see the exact sequence.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "transport/channel.h"

namespace tavix {

enum class LineParity { kEven, kOdd };

class ISerialLine {
 public:
  virtual ~ISerialLine() = default;
  // Opens at the baud rate and parity (8 data bits, 1 stop bit, raw, DTR and RTS on),
  // waits for the port to settle, then clears its error state and purges both
  // directions. False when the port does not open.
  virtual bool Open(int baud, LineParity parity) = 0;
  virtual void Close() = 0;
  // Clears the error state and purges both directions.
  virtual void Purge() = 0;
  virtual void SetControlLines(bool dtr, bool rts) = 0;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Up to count bytes, within the read time-out of the opening; a port that went away
  // ends the read at once.
  virtual std::vector<std::uint8_t> Read(std::size_t count) = 0;
  // How the last Read ended: kByte when it got every byte asked for.
  virtual ReadStatus LastReadStatus() const { return ReadStatus::kByte; }
  virtual void Pause(int ms) = 0;
};

namespace serial_line {
inline constexpr int kSettleMs = 500;         // after every opening
inline constexpr int kReadTimeoutMs = 2000;   // total for one read
inline constexpr int kWriteTimeoutMs = 300;
}  // namespace serial_line

// The line on a tty device path: termios, opened exclusively. A pseudo-terminal takes
// no parity and has no modem lines; neither makes Open fail. With a lock folder the
// port's UUCP lock file is written at the first open and kept until the line goes (a
// port another live program has locked does not open).
std::unique_ptr<ISerialLine> MakeTtyLine(const std::string& path, const std::string& lockDir = {});

}  // namespace tavix
