// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A record of every byte the program exchanges with its devices, for support: one
// line per event, "MICROSECONDS EVENT CHANNEL [DATA]", where the time counts from the
// start of the trace and the events are
//   open CH PATH    the channel opened (PATH: the device path or address behind it)
//   open-failed CH PATH
//   close CH
//   purge CH        received bytes not yet read were dropped
//   tx CH HEX       bytes written to the device
//   rx CH HEX       bytes read from the device
//   timeout CH MS   a read waited MS milliseconds for a byte that did not come
//   gone CH         the port went away: reads end at once until it is opened again
//   tx-withheld CH N, rx-withheld CH N
//                   N bytes went out or came in while their thread withheld them
//                   (CWithheldBytesScope): exchanges that carry passwords
// A datagram socket is channel UDP:PORT (its local port) and names the peer before the
// bytes: "tx UDP:292 198.18.0.255:292 HEX", "rx UDP:292 198.18.0.2:292 HEX"; its open
// record gives the local address and port it is bound to.
// Other bytes are kept as they went over the line: the frames that carry the service
// password or a boot identity carry them scrambled the same way here.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace tavix {

class CExchangeTrace {
 public:
  // Creates or empties the file (readable by its owner only). Null with the reason when
  // it cannot be written.
  static std::shared_ptr<CExchangeTrace> Create(const std::string& path, std::string* error);
  ~CExchangeTrace();
  CExchangeTrace(const CExchangeTrace&) = delete;
  CExchangeTrace& operator=(const CExchangeTrace&) = delete;

  // Microseconds since the trace began.
  std::int64_t Now() const;
  // One record; safe from every thread. bytes are written in hex after text when given.
  void Record(std::int64_t micros, const char* event, const std::string& channel, const std::string& text,
              std::span<const std::uint8_t> bytes = {});
  // Hands what was recorded to the system (the channel close does so).
  void Flush();
  // Hands what was recorded to the system and tells why the file did not take all of
  // it: the system's reason for the first write that failed, empty while none did.
  std::string WriteFailure();
  const std::string& Path() const { return path_; }

 private:
  CExchangeTrace(std::FILE* file, std::string path);
  void NoteFailure(bool failed);  // with the mutex held

  std::mutex mutex_;
  std::FILE* file_;
  const std::string path_;
  std::string failure_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// While one lives, the traced channels record what this thread sends and receives
// with the count of bytes only. Scopes nest; an inactive one changes nothing.
class CWithheldBytesScope {
 public:
  explicit CWithheldBytesScope(bool active = true);
  ~CWithheldBytesScope();
  CWithheldBytesScope(const CWithheldBytesScope&) = delete;
  CWithheldBytesScope& operator=(const CWithheldBytesScope&) = delete;

  // Whether the calling thread withholds its bytes now.
  static bool Active();

 private:
  bool active_;
};

// The trace every channel made from now on records into; null ends tracing. Channels
// made while none is installed are not wrapped and cost nothing.
void InstallExchangeTrace(std::shared_ptr<CExchangeTrace> trace);
std::shared_ptr<CExchangeTrace> InstalledExchangeTrace();

}  // namespace tavix
