// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial line that passes every call to the line it wraps and records what crossed
// it in an exchange trace, in the records the traced channels write.
#include <memory>
#include <string>

#include "transport/exchange_trace.h"
#include "transport/serial_line.h"

namespace tavix {

class CTracedSerialLine : public ISerialLine {
 public:
  // name: the port's short name in the records; path: the device path behind it.
  CTracedSerialLine(std::unique_ptr<ISerialLine> inner, std::shared_ptr<CExchangeTrace> trace, std::string name,
                    std::string path);
  ~CTracedSerialLine() override;

  bool Open(int baud, LineParity parity) override;
  void Close() override;
  void Purge() override;
  void SetControlLines(bool dtr, bool rts) override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  std::vector<std::uint8_t> Read(std::size_t count) override;
  ReadStatus LastReadStatus() const override { return inner_->LastReadStatus(); }
  void Pause(int ms) override;

 private:
  std::unique_ptr<ISerialLine> inner_;
  std::shared_ptr<CExchangeTrace> trace_;
  std::string name_;
  std::string path_;
  bool open_ = false;
};

}  // namespace tavix
