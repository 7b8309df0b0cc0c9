// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/traced_serial_line.h"

namespace tavix {

CTracedSerialLine::CTracedSerialLine(std::unique_ptr<ISerialLine> inner, std::shared_ptr<CExchangeTrace> trace,
                                     std::string name, std::string path)
    : inner_(std::move(inner)), trace_(std::move(trace)), name_(std::move(name)), path_(std::move(path)) {}

CTracedSerialLine::~CTracedSerialLine() { trace_->Flush(); }

bool CTracedSerialLine::Open(int baud, LineParity parity) {
  const std::int64_t at = trace_->Now();
  open_ = inner_->Open(baud, parity);
  trace_->Record(at, open_ ? "open" : "open-failed", name_,
                 path_ + " " + std::to_string(baud) + (parity == LineParity::kEven ? " even" : " odd"));
  return open_;
}

void CTracedSerialLine::Close() {
  inner_->Close();
  if (!open_) return;
  open_ = false;
  trace_->Record(trace_->Now(), "close", name_, {});
  trace_->Flush();
}

void CTracedSerialLine::Purge() {
  inner_->Purge();
  trace_->Record(trace_->Now(), "purge", name_, {});
}

void CTracedSerialLine::SetControlLines(bool dtr, bool rts) {
  inner_->SetControlLines(dtr, rts);
  trace_->Record(trace_->Now(), "lines", name_, std::string("dtr=") + (dtr ? "1" : "0") + " rts=" + (rts ? "1" : "0"));
}

bool CTracedSerialLine::Write(std::span<const std::uint8_t> bytes) {
  const std::int64_t at = trace_->Now();
  const bool ok = inner_->Write(bytes);
  trace_->Record(at, ok ? "tx" : "tx-failed", name_, {}, bytes);
  return ok;
}

std::vector<std::uint8_t> CTracedSerialLine::Read(std::size_t count) {
  const std::int64_t at = trace_->Now();
  std::vector<std::uint8_t> bytes = inner_->Read(count);
  if (!bytes.empty()) trace_->Record(at, "rx", name_, {}, bytes);
  if (bytes.size() < count) {
    const bool gone = inner_->LastReadStatus() == ReadStatus::kGone;
    trace_->Record(trace_->Now(), gone ? "gone" : "timeout", name_,
                   gone ? std::string() : std::to_string(serial_line::kReadTimeoutMs));
  }
  return bytes;
}

void CTracedSerialLine::Pause(int ms) { inner_->Pause(ms); }

}  // namespace tavix
