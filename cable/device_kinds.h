#pragma once
// The device classes, one per kind.
#include "cable/device.h"
#include "cable/kind_profiles.h"

namespace tavix {

class CUnknownDevice : public CDevice {
 public:
  CUnknownDevice() { record_.kind = kKindUnknown; }
};

// A cable: identified by its answer to 'V' on a serial port or USB.
class CCableDevice : public CDevice {
 public:
  explicit CCableDevice(int kind) : defaultKind_(ProfileOf(kind).defaultKind) { record_.kind = kind; }
  int Probe(IDeviceList& list) override { return ProbeCable(list, defaultKind_); }

 private:
  int defaultKind_;
};

class CFinchDevice : public CCableDevice {
 public:
  CFinchDevice() : CCableDevice(kKindFinch) {}
};

class CHeronDevice : public CCableDevice {
 public:
  CHeronDevice() : CCableDevice(kKindHeron) {}
};

class COspreyDevice : public CCableDevice {
 public:
  COspreyDevice() : CCableDevice(kKindOsprey) {}
};

class CMerlinDevice : public CCableDevice {
 public:
  CMerlinDevice() : CCableDevice(kKindMerlin) {}
};

class CWrenDevice : public CCableDevice {
 public:
  CWrenDevice() : CCableDevice(kKindWren) {}
};

class CKestrelDevice : public CCableDevice {
 public:
  CKestrelDevice() : CCableDevice(kKindKestrel) {}
};

// LAN adapters: found by the LAN discovery.
class CPloverDevice : public CDevice {
 public:
  CPloverDevice() { record_.kind = kKindPlover; }
  int Probe(IDeviceList& list) override;
};

class CEgretDevice : public CDevice {
 public:
  CEgretDevice() { record_.kind = kKindEgret; }
  int Probe(IDeviceList& list) override;
};

}  // namespace tavix
