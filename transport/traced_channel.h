// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A channel that passes every call to the channel it wraps and records what crossed
// it in an exchange trace. Bytes read one at a time are gathered into one record per
// run, so a trace of a long burn stays readable and cheap.
#include <memory>
#include <string>
#include <vector>

#include "transport/channel.h"
#include "transport/exchange_trace.h"

namespace tavix {

class CTracedChannel : public CChannel {
 public:
  // environment: where the open record finds the device path behind a COM number.
  CTracedChannel(std::unique_ptr<CChannel> inner, std::shared_ptr<CExchangeTrace> trace, PortEnvironment environment);
  ~CTracedChannel() override;

  bool IsOpen() const override;
  int Enumerate(CChannelList& list) override;
  int Purge() override;
  int SetTimeouts(int ms) override;
  ReadResult Read(ReadDeadline deadline) override;
  bool Write(const std::uint8_t* buffer, std::size_t length) override;
  int Close() override;
  bool Open() override;
  void HoldAcrossReopen(bool on) override;
  int FillLoaderParams(LoaderParams block) override;

 private:
  // The port and loader mode are set on this object; the wrapped channel acts on them.
  void PassSettings();
  void FlushReceived();

  std::unique_ptr<CChannel> inner_;
  std::shared_ptr<CExchangeTrace> trace_;
  PortEnvironment environment_;
  std::string name_;  // of the port at the last open
  std::vector<std::uint8_t> received_;
  bool receivedWithheld_ = false;  // a byte of the run came in while withheld
  std::int64_t receivedSince_ = 0;
};

}  // namespace tavix
