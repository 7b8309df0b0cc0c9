#pragma once
// The byte channel every upper layer talks through: a pipe with a read time-out.
// Framing is the business of the cable link above it.
#include <array>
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

class CChannel {
 public:
  explicit CChannel(std::int32_t portKind = kPortUnknown);
  virtual ~CChannel();
  CChannel(const CChannel&) = delete;
  CChannel& operator=(const CChannel&) = delete;

  // Longest wait of one ReadByte in milliseconds; stays until the next call.
  virtual int SetTimeouts(int ms);
  virtual bool IsOpen() const;
  // Empties list and appends this transport's candidates, new and closed.
  virtual int Enumerate(CChannelList& list);
  // Drops received bytes not yet read.
  virtual int Purge();
  // 1 with a byte, 0 on time-out (the LAN stream also gives -99 on a socket failure).
  virtual int ReadByte(std::uint8_t* byte);
  // Sends the low byte of b.
  bool WriteByte(int b);
  // True only when every byte was handed to the transport.
  virtual bool Write(const std::uint8_t* buffer, std::size_t length);
  virtual int Close();
  // Closes first if open; opening sends nothing to the device.
  virtual bool Open();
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
  CPortInfo portInfo_;
  int loaderMode_ = 0;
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

}  // namespace tavix
