// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/serial_line_settings.h"

#include <array>
#include <utility>

namespace tavix {

std::optional<speed_t> TermiosSpeed(int baudRate) {
  static constexpr std::array<std::pair<int, speed_t>, 18> kSpeeds{{
      {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
      {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
      {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
      {1000000, B1000000}, {2000000, B2000000},
  }};
  for (const auto& [rate, code] : kSpeeds) {
    if (rate == baudRate) return code;
  }
  return std::nullopt;
}

termios BuildLineSettings(const termios& current, speed_t speed) {
  termios t = current;
  // Raw bytes: no line editing, no signals, no translation of CR/LF, no output
  // processing, no break or parity marking in the data.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IGNPAR);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // No software flow control either way.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Parity is generated and checked.
  t.c_iflag |= INPCK;
  // 8 data bits, odd parity, 1 stop bit, receiver on, modem status lines ignored,
  // no hardware flow control.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | PARENB | PARODD | CREAD | CLOCAL;
  // A read returns what is there; the channel waits with poll().
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return t;
}

termios WithoutParity(const termios& settings) {
  termios t = settings;
  t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
  t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  return t;
}

}  // namespace tavix
