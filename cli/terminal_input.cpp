// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/ending_signals.h"

namespace tavix::cli {
namespace {

// The terminal settings to put back when an ending signal comes during a hidden read.
// Only the signal handler and the reading thread touch them.
int gHiddenFd = -1;
termios gSavedTermios{};

void RestoreEchoAndPassOn(int signalNumber) {
  if (gHiddenFd >= 0) ::tcsetattr(gHiddenFd, TCSAFLUSH, &gSavedTermios);
  CEndingSignalsHandled::PassOn(signalNumber);
}

// A line longer than this is cut; nobody types more, and a file without line ends
// must not fill the memory.
constexpr std::size_t kMaxLineLength = 4096;

void StripLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

}  // namespace

std::optional<std::string> ReadInputLine(int fd) {
  std::string line;
  bool any = false;
  for (;;) {
    char c = 0;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n' || line.size() >= kMaxLineLength) break;
    line += c;
  }
  if (!any) return std::nullopt;
  StripLineEnd(line);
  return line;
}

std::optional<std::string> ReadHiddenLine(int fd, const std::string& prompt) {
  termios saved{};
  const bool terminal = ::isatty(fd) == 1 && ::tcgetattr(fd, &saved) == 0;
  std::optional<CEndingSignalsHandled> echoRestored;
  if (terminal) {
    gSavedTermios = saved;
    gHiddenFd = fd;
    echoRestored.emplace(RestoreEchoAndPassOn);
    termios hidden = saved;
    hidden.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    hidden.c_lflag |= ICANON;
    ::tcsetattr(fd, TCSAFLUSH, &hidden);
  }
  // The prompt comes only once the echo is off: whatever is typed after it stays hidden.
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  std::optional<std::string> line = ReadInputLine(fd);
  if (terminal) {
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    gHiddenFd = -1;
    echoRestored.reset();
  }
  // Neither a hidden line end nor one read from a pipe showed: end the prompt's line.
  std::fputs("\n", stderr);
  std::fflush(stderr);
  return line;
}

bool ReadFirstLine(const std::string& path, std::string* line, std::string* reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    if (reason) *reason = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
    ::close(fd);
    return false;
  }
  std::optional<std::string> first = ReadInputLine(fd);
  ::close(fd);
  *line = first.value_or(std::string());
  if (first) WipeText(*first);
  return true;
}

void WipeText(std::string& text) {
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

}  // namespace tavix::cli
