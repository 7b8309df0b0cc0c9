// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/traced_channel.h"

#include <cerrno>

#include "transport/port_name.h"

namespace tavix {

CTracedChannel::CTracedChannel(std::unique_ptr<CChannel> inner, std::shared_ptr<CExchangeTrace> trace,
                               PortEnvironment environment)
    : CChannel(inner->GetPortKind()),
      inner_(std::move(inner)),
      trace_(std::move(trace)),
      environment_(std::move(environment)) {
  portInfo_ = inner_->GetPortInfo();
  name_ = ShortPortName(portInfo_);
  CChannel::SetTimeouts(inner_->ReadTimeoutMs());
}

CTracedChannel::~CTracedChannel() {
  FlushReceived();
  trace_->Flush();
}

void CTracedChannel::PassSettings() {
  inner_->SetPortInfo(portInfo_);
  inner_->SetLoaderMode(loaderMode_);
}

// One byte read while withholding is active hides the whole run: of 10 bytes with 1 withheld, only
// the count "10" is recorded. The flag is cleared with the bytes, so the next run starts afresh.
void CTracedChannel::FlushReceived() {
  if (received_.empty()) return;
  if (receivedWithheld_) {
    trace_->Record(receivedSince_, "rx-withheld", name_, std::to_string(received_.size()));
  } else {
    trace_->Record(receivedSince_, "rx", name_, {}, received_);
  }
  received_.clear();
  receivedWithheld_ = false;
}

int CTracedChannel::SetTimeouts(int ms) {
  CChannel::SetTimeouts(ms);
  return inner_->SetTimeouts(ms);
}

bool CTracedChannel::IsOpen() const { return inner_->IsOpen(); }

int CTracedChannel::Enumerate(CChannelList& list) {
  PassSettings();
  return inner_->Enumerate(list);
}

int CTracedChannel::Purge() {
  FlushReceived();
  const int result = inner_->Purge();
  trace_->Record(trace_->Now(), "purge", name_, {});
  return result;
}

ReadResult CTracedChannel::Read(ReadDeadline deadline) {
  inner_->SetLoaderMode(loaderMode_);
  const std::int64_t asked = received_.empty() ? trace_->Now() : 0;
  const ReadResult result = inner_->Read(deadline);
  SetGone(inner_->IsGone());
  switch (result.status) {
    case ReadStatus::kByte:
      if (received_.empty()) receivedSince_ = asked;
      received_.push_back(result.byte);
      if (CWithheldBytesScope::Active()) receivedWithheld_ = true;
      break;
    case ReadStatus::kTimedOut:
      FlushReceived();
      trace_->Record(trace_->Now(), "timeout", name_, std::to_string(ReadTimeoutMs()));
      break;
    case ReadStatus::kGone:
      FlushReceived();
      trace_->Record(trace_->Now(), "gone", name_, {});
      break;
  }
  return result;
}

bool CTracedChannel::Write(const std::uint8_t* buffer, std::size_t length) {
  inner_->SetLoaderMode(loaderMode_);
  FlushReceived();
  const std::int64_t at = trace_->Now();
  const bool ok = inner_->Write(buffer, length);
  SetGone(inner_->IsGone());
  if (CWithheldBytesScope::Active()) {
    trace_->Record(at, ok ? "tx-withheld" : "tx-failed", name_, std::to_string(length));
  } else {
    trace_->Record(at, ok ? "tx" : "tx-failed", name_, {}, {buffer, length});
  }
  return ok;
}

int CTracedChannel::Close() {
  FlushReceived();
  // Asked before closing, since afterwards the answer is lost. Closing a channel that is already
  // closed adds no close record.
  const bool wasOpen = inner_->IsOpen();
  const int result = inner_->Close();
  if (wasOpen) {
    trace_->Record(trace_->Now(), "close", name_, {});
    trace_->Flush();
  }
  return result;
}

bool CTracedChannel::Open() {
  // Opening closes an open channel first.
  if (inner_->IsOpen()) Close();
  PassSettings();
  name_ = ShortPortName(portInfo_);
  const std::string path = portInfo_.portKind == kPortCom ? environment_.DevicePath(portInfo_.comIndex) : std::string();
  const std::int64_t at = trace_->Now();
  const bool ok = inner_->Open();
  const int openError = errno;
  SetGone(inner_->IsGone());
  // An open may set the wait of the next read (the COM channel returns at once).
  CChannel::SetTimeouts(inner_->ReadTimeoutMs());
  trace_->Record(at, ok ? "open" : "open-failed", name_, path);
  // The caller may still want to know why the port did not open.
  errno = openError;
  return ok;
}

void CTracedChannel::HoldAcrossReopen(bool on) { inner_->HoldAcrossReopen(on); }

int CTracedChannel::FillLoaderParams(LoaderParams block) {
  PassSettings();
  return inner_->FillLoaderParams(block);
}

}  // namespace tavix
