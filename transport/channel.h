// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte channel every upper layer talks through: a pipe with a read time-out.
// Framing is the business of the cable link above it.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "transport/port_environment.h"
#include "transport/port_info.h"

namespace tavix {

class CChannelList;

inline constexpr std::size_t kLoaderParamsSize = 22;
using LoaderParams = std::span<std::uint8_t, kLoaderParamsSize>;

// Offsets inside the loader parameter block.
namespace loader_params {
inline constexpr std::size_t kDeviceIp = 0;      // 4 bytes, LAN
inline constexpr std::size_t kDeviceMac = 4;     // 6 bytes, LAN
inline constexpr std::size_t kInterfaceIp = 10;  // 4 bytes, LAN
inline constexpr std::size_t kInterfaceMac = 14; // 6 bytes, LAN
inline constexpr std::size_t kBaudSetting = 20;  // 2 bytes little-endian, serial
}  // namespace loader_params

// What one read brought: a byte, nothing before the deadline, or the news that the
// port went away (unplugged, hung up, the far end closed). A gone port stays gone
// until it is opened again, and every later read says so at once.
enum class ReadStatus { kByte, kTimedOut, kGone };
struct ReadResult {
  ReadStatus status = ReadStatus::kTimedOut;
  std::uint8_t byte = 0;
};
using ReadDeadline = std::chrono::steady_clock::time_point;

// ReadByte's result for a port that went away (the LAN stream's socket failure).
inline constexpr int kReadGone = -99;

class CChannel {
 public:
  explicit CChannel(std::int32_t portKind = kPortUnknown);
  virtual ~CChannel();
  CChannel(const CChannel&) = delete;
  CChannel& operator=(const CChannel&) = delete;

  // Longest wait of one ReadByte in milliseconds; stays until the next call. A channel
  // class whose transport keeps its own wait (a socket's receive time-out) follows it.
  virtual int SetTimeouts(int ms);
  int ReadTimeoutMs() const { return readTimeoutMs_; }
  virtual bool IsOpen() const;
  // Empties list and appends this transport's candidates, new and closed.
  virtual int Enumerate(CChannelList& list);
  // Drops received bytes not yet read.
  virtual int Purge();
  // The one read every other read is made of: a byte, a time-out at the deadline, or
  // "gone".
  virtual ReadResult Read(ReadDeadline deadline);
  // Read with the time-out of SetTimeouts: 1 with a byte, 0 on time-out, kReadGone
  // when the port went away.
  int ReadByte(std::uint8_t* byte);
  // Sends the low byte of b.
  bool WriteByte(int b);
  // True only when every byte was handed to the transport.
  virtual bool Write(const std::uint8_t* buffer, std::size_t length);
  virtual int Close();
  // Closes first if open; opening sends nothing to the device.
  virtual bool Open();
  // While on, Close keeps what keeps other programs off the port (its lock), so that
  // none takes the port between the closes and opens of one task (an update that
  // reopens the line the loader's way); off lets go of it once closed. Off at first.
  virtual void HoldAcrossReopen(bool on);
  // True when the port went away while open, or was missing at the last Open; a
  // successful Open clears it.
  bool IsGone() const { return gone_; }
  virtual int FillLoaderParams(LoaderParams block);

  CPortInfo GetPortInfo() const { return portInfo_; }
  int SetPortInfo(const CPortInfo& info) {
    portInfo_ = info;
    return 1;
  }
  int SetLoaderMode(int flag) {
    loaderMode_ = flag;
    return 1;
  }
  int GetLoaderMode() const { return loaderMode_; }
  std::int32_t GetPortKind() const { return portInfo_.portKind; }

 protected:
  // For the channel classes: what their reads, writes and opens found.
  void SetGone(bool gone) { gone_ = gone; }

  CPortInfo portInfo_;
  int loaderMode_ = 0;

 private:
  int readTimeoutMs_ = 0;
  bool gone_ = false;
};

// An ordered list of channels. The list shares ownership: taking a channel out of
// it (or keeping a copy of its pointer) keeps the channel alive after the list is
// emptied or destroyed.
class CChannelList {
 public:
  void Add(std::shared_ptr<CChannel> channel) { channels_.push_back(std::move(channel)); }
  void RemoveAll() { channels_.clear(); }
  std::size_t GetCount() const { return channels_.size(); }
  bool IsEmpty() const { return channels_.empty(); }
  const std::shared_ptr<CChannel>& GetAt(std::size_t i) const { return channels_.at(i); }
  auto begin() const { return channels_.begin(); }
  auto end() const { return channels_.end(); }

 private:
  std::vector<std::shared_ptr<CChannel>> channels_;
};

// Channel classes announce themselves for their port kind; a kind without a
// registered class gives no channel.
using ChannelMaker = std::unique_ptr<CChannel> (*)(const PortEnvironment& environment);
bool RegisterChannelClass(std::int32_t portKind, ChannelMaker maker);

// A new, closed channel of the class for descriptor.portKind holding a copy of the
// descriptor; none for an unknown kind or one whose class is not present. Without an
// environment the channel gets the installed default.
std::unique_ptr<CChannel> CreateChannel(const CPortInfo& descriptor);
std::unique_ptr<CChannel> CreateChannel(const CPortInfo& descriptor, const PortEnvironment& environment);

class ISerialLine;
// The line-by-line serial port of a COM descriptor (PPI boot off), traced like the
// channels; the port is looked up and refused by the same rules as the COM channel's.
std::unique_ptr<ISerialLine> CreateSerialLine(const CPortInfo& descriptor);
std::unique_ptr<ISerialLine> CreateSerialLine(const CPortInfo& descriptor, const PortEnvironment& environment);

}  // namespace tavix
