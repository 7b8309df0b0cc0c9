// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/exchange_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/hex_text.h"

namespace tavix {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<CExchangeTrace> trace;
};

Installed& TheInstalled() {
  static Installed instance;
  return instance;
}

// A depth, not a flag: with two active scopes it is 2, and leaving the inner one gives 1, still
// withheld. A scope must end on the thread that began it.
thread_local int withheldDepth = 0;

}  // namespace

std::shared_ptr<CExchangeTrace> CExchangeTrace::Create(const std::string& path, std::string* error) {
  // Owner only: the frames of a bootstrap carry the service password, if scrambled.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    if (error) *error = path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<CExchangeTrace>(new CExchangeTrace(file, path));
}

CExchangeTrace::CExchangeTrace(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

CExchangeTrace::~CExchangeTrace() { std::fclose(file_); }

std::int64_t CExchangeTrace::Now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void CExchangeTrace::Record(std::int64_t micros, const char* event, const std::string& channel,
                            const std::string& text, std::span<const std::uint8_t> bytes) {
  std::string line = std::to_string(micros);
  line.reserve(line.size() + channel.size() + text.size() + 2 * bytes.size() + 16);
  line += ' ';
  line += event;
  line += ' ';
  line += channel;
  if (!text.empty()) {
    line += ' ';
    line += text;
  }
  if (!bytes.empty()) {
    line += ' ';
    AppendHexText(line, bytes);
  }
  line += '\n';
  std::lock_guard lock(mutex_);
  NoteFailure(std::fwrite(line.data(), 1, line.size(), file_) != line.size());
}

void CExchangeTrace::Flush() {
  std::lock_guard lock(mutex_);
  NoteFailure(std::fflush(file_) != 0);
}

std::string CExchangeTrace::WriteFailure() {
  std::lock_guard lock(mutex_);
  NoteFailure(std::fflush(file_) != 0);
  return failure_;
}

void CExchangeTrace::NoteFailure(bool failed) {
  // The first reason is the one that lost records; later ones follow from it.
  if (failed && failure_.empty()) failure_ = std::strerror(errno != 0 ? errno : EIO);
}

CWithheldBytesScope::CWithheldBytesScope(bool active) : active_(active) {
  if (active_) ++withheldDepth;
}

CWithheldBytesScope::~CWithheldBytesScope() {
  if (active_) --withheldDepth;
}

bool CWithheldBytesScope::Active() { return withheldDepth > 0; }

void InstallExchangeTrace(std::shared_ptr<CExchangeTrace> trace) {
  Installed& installed = TheInstalled();
  std::lock_guard lock(installed.mutex);
  installed.trace = std::move(trace);
}

std::shared_ptr<CExchangeTrace> InstalledExchangeTrace() {
  Installed& installed = TheInstalled();
  std::lock_guard lock(installed.mutex);
  // The copy is a share of ownership, keeping the trace alive for its user even if another is
  // installed meanwhile.
  return installed.trace;
}

}  // namespace tavix
