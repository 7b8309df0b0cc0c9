#pragma once
// The device classes, one per kind.
#include "cable/device.h"

namespace tavix {

class CUnknownDevice : public CDevice {
 public:
  CUnknownDevice() { record_.kind = kKindUnknown; }
};

// A cable: identified by its answer to 'V' on a serial port or USB.
class CCableDevice : public CDevice {
 public:
  explicit CCableDevice(int kind, int defaultKind) : defaultKind_(defaultKind) { record_.kind = kind; }
  int Probe(IDeviceList& list) override { return ProbeCable(list, defaultKind_); }
  int Update(int mode) override;

 private:
  int defaultKind_;
};

class CFinchDevice : public CCableDevice {
 public:
  CFinchDevice() : CCableDevice(kKindFinch, kKindFinch) {}
  int Update(int mode) override;
};

class CHeronDevice : public CCableDevice {
 public:
  CHeronDevice() : CCableDevice(kKindHeron, kKindFinch) {}
};

class COspreyDevice : public CCableDevice {
 public:
  COspreyDevice() : CCableDevice(kKindOsprey, kKindFinch) {}
};

class CMerlinDevice : public CCableDevice {
 public:
  CMerlinDevice() : CCableDevice(kKindMerlin, kKindFinch) {}
};

class CWrenDevice : public CCableDevice {
 public:
  CWrenDevice() : CCableDevice(kKindWren, kKindFinch) {}
};

class CKestrelDevice : public CCableDevice {
 public:
  CKestrelDevice() : CCableDevice(kKindKestrel, kKindKestrel) {}
};

// LAN adapters: found by the LAN discovery.
class CPloverDevice : public CDevice {
 public:
  CPloverDevice() { record_.kind = kKindPlover; }
  int Update(int mode) override;
  int Probe(IDeviceList& list) override;
};

class CEgretDevice : public CDevice {
 public:
  CEgretDevice() { record_.kind = kKindEgret; }
  int Update(int mode) override;
  int Probe(IDeviceList& list) override;
};

}  // namespace tavix
