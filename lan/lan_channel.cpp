// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_channel.h"

#include <algorithm>
#include <vector>

#include "lan/lan_layout.h"

namespace tavix {
namespace {

bool StartsWith(const std::uint8_t* data, std::size_t length, std::string_view prefix) {
  return length >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data);
}

// The most one stream receive takes at once.
constexpr std::size_t kStreamChunk = 1536;

// How long a "setip" waits while another channel hears the unknown senders: the longest
// the update itself waits for an answer.
constexpr int kOpenToAnySenderWaitMs = 30000;

}  // namespace

int SocketInterfaceIndex(const CPortInfo& port) { return port.ifIndex == 0xFFFF ? -1 : int{port.ifIndex}; }

CPortInfo LanCandidatePort() {
  CPortInfo port;
  port.portKind = kPortLan;
  port.ipAddress = kNoAddress;
  port.macAddress = {};
  port.ifIndex = 0;
  port.noBind = 1;
  return port;
}

// The channel's own trace records what its datagrams carry.
CLanChannel::CLanChannel() : CChannel(kPortLan) { opener_.SetTraced(false); }

CLanChannel::~CLanChannel() {
  stream_.Close();
  datagrams_.reset();
}

void CLanChannel::LeaveDatagramPort() {
  if (datagrams_) heardBefore_ += datagrams_->Heard();
  datagrams_.reset();
}

std::size_t CLanChannel::DatagramsHeard() const { return heardBefore_ + (datagrams_ ? datagrams_->Heard() : 0); }

bool CLanChannel::OpenDatagrams() {
  datagrams_ = JoinDatagramPort(opener_, portInfo_.noBind, SocketInterfaceIndex(portInfo_), lan::kDatagramPort,
                                portInfo_.ipAddress);
  return datagrams_ != nullptr;
}

bool CLanChannel::Open() {
  if (IsOpen() || datagrams_) Close();
  if (loaderMode_ == 1 && OpenDatagrams()) return true;
  if (stream_.Connect(portInfo_.noBind, SocketInterfaceIndex(portInfo_), portInfo_.ipAddress, lan::kStreamPort,
                      lan::kConnectTimeoutMs, lan::kStreamTimeoutMs, lan::kStreamTimeoutMs) == 0) {
    stream_.SetBlocking(1);
    return true;
  }
  // Without the stream the channel still opens on datagrams; the link's first
  // exchange then reports the failure.
  if (OpenDatagrams()) return true;
  Close();
  return false;
}

bool CLanChannel::IsOpen() const { return stream_.IsConnected(); }

int CLanChannel::Close() {
  // The datagram socket is closed whatever opened it: left bound after a failed
  // connection, it would keep port 292 from the next discovery.
  stream_.Close();
  LeaveDatagramPort();
  pending_.clear();
  pendingAt_ = 0;
  streamPending_.clear();
  streamAt_ = 0;
  return 1;
}

int CLanChannel::SetTimeouts(int ms) {
  CChannel::SetTimeouts(ms);
  stream_.SetReceiveTimeout(ms);
  opener_.SetReceiveTimeout(ms);
  if (datagrams_) datagrams_->SetReceiveTimeout(ms);
  return 1;
}

int CLanChannel::ReadDatagramByte(std::uint8_t* byte) {
  while (pendingAt_ >= pending_.size()) {
    pending_.resize(CUDPSocket::kBufferSize);
    pendingAt_ = 0;
    const int got = datagrams_ ? datagrams_->Read(pending_.data(), pending_.size()) : 0;
    pending_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (got <= 0) return 0;
    // Our own broadcast (or another PC's request) would otherwise be taken for the
    // adapter's answer.
    if (StartsWith(pending_.data(), pending_.size(), lan::kDatagramPrefix)) pending_.clear();
  }
  *byte = pending_[pendingAt_++];
  return 1;
}

ReadResult CLanChannel::Read(ReadDeadline) {
  std::uint8_t byte = 0;
  if (loaderMode_ == 1) return ReadDatagramByte(&byte) == 1 ? ReadResult{ReadStatus::kByte, byte} : ReadResult{};
  return ReadStreamByte();
}

ReadResult CLanChannel::ReadStreamByte() {
  // One receive takes whatever the adapter's answer has brought so far: a receive per
  // byte would cost a system call for each byte of every reply.
  if (streamAt_ >= streamPending_.size()) {
    streamPending_.resize(kStreamChunk);
    streamAt_ = 0;
    const int received = stream_.Receive(streamPending_.data(), streamPending_.size());
    streamPending_.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
    if (received == CTCPClient::kReceiveFailed) return {ReadStatus::kGone, 0};
    if (received <= 0) return {};  // time-out, no stream, or the adapter closed it
  }
  return {ReadStatus::kByte, streamPending_[streamAt_++]};
}

bool CLanChannel::Write(const std::uint8_t* buffer, std::size_t length) {
  if ((!buffer && length > 0) || length > lan::kLargestWrite) return false;
  if (loaderMode_ == 1) {
    std::vector<std::uint8_t> datagram(lan::kDatagramPrefix.begin(), lan::kDatagramPrefix.end());
    datagram.insert(datagram.end(), buffer, buffer + length);
    if (!datagrams_) return false;
    // "setip" must reach the adapter whatever address it holds at the moment, and its
    // answer may come from the new one.
    if (StartsWith(buffer, length, lan::kBroadcastSelector)) {
      if (!datagrams_->OpenToAnySender(kOpenToAnySenderWaitMs)) return false;
      return datagrams_->SendSubnetBroadcast(lan::kDatagramPort, datagram.data(), datagram.size());
    }
    return datagrams_->SendTo(portInfo_.ipAddress, lan::kDatagramPort, datagram.data(), datagram.size());
  }
  std::vector<std::uint8_t> record(lan::stream_record::kData + length);
  record[lan::stream_record::kLength] = static_cast<std::uint8_t>(length & 0xFF);
  record[lan::stream_record::kLength + 1] = static_cast<std::uint8_t>(length >> 8);
  std::copy_n(buffer, length, record.begin() + lan::stream_record::kData);
  return stream_.Send(record.data(), record.size()) == static_cast<int>(record.size());
}

int CLanChannel::Purge() {
  pending_.clear();
  pendingAt_ = 0;
  return datagrams_ ? datagrams_->Purge() : 1;
}

int CLanChannel::Enumerate(CChannelList& list) {
  list.RemoveAll();
  interfaces_.SetNoBind(1);
  auto candidate = std::make_shared<CLanChannel>();
  CPortInfo port = LanCandidatePort();
  port.ipAddress = interfaces_.Address(0);  // none in no-bind mode
  candidate->SetPortInfo(port);
  list.Add(std::move(candidate));
  return 1;
}

int CLanChannel::FillLoaderParams(LoaderParams block) {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  std::copy(portInfo_.ipAddress.begin(), portInfo_.ipAddress.end(), block.begin() + loader_params::kDeviceIp);
  std::copy(portInfo_.macAddress.begin(), portInfo_.macAddress.end(), block.begin() + loader_params::kDeviceMac);
  // The PC's own interface: the real list is asked, whatever mode an enumeration left.
  interfaces_.SetNoBind(0);
  const int pcInterface =
      portInfo_.noBind == 1 ? interfaces_.IndexOfLocalAddress(stream_.Handle()) : SocketInterfaceIndex(portInfo_);
  const Ipv4Address address = interfaces_.Address(pcInterface);
  std::copy(address.begin(), address.end(), block.begin() + loader_params::kInterfaceIp);
  MacAddress hardware{};
  if (interfaces_.HardwareAddress(pcInterface, &hardware)) {
    std::copy(hardware.begin(), hardware.end(), block.begin() + loader_params::kInterfaceMac);
  }
  return 1;
}

}  // namespace tavix
