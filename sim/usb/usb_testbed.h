// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A umockdev test bed that shows one USB cable (0403:ECA8) to libusb, with a URB
// server answering the requests on its device node. Programs run inside the bed with
// LD_PRELOAD=libumockdev-preload.so.0 and UMOCKDEV_DIR set to Root().
#include <memory>
#include <string>
#include <thread>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace tavix::sim {

class CUrbServer;

class CUsbTestbed {
 public:
  CUsbTestbed();
  ~CUsbTestbed();
  CUsbTestbed(const CUsbTestbed&) = delete;
  CUsbTestbed& operator=(const CUsbTestbed&) = delete;

  // Makes the bed and the device, attaches `server` to the device node and starts
  // serving. False with a reason when umockdev refuses.
  bool Start(CUrbServer& server, std::string* error);
  // Stops serving and removes the bed.
  void Stop();

  // The root folder of the bed: the UMOCKDEV_DIR of the programs inside it.
  const std::string& Root() const { return root_; }
  // /dev/bus/usb/BBB/DDD as the programs see it.
  static const char* DeviceNode();

  // The device leaves the bus (its sysfs entry and node go away).
  void RemoveDevice();

 private:
  UMockdevTestbed* testbed_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::string root_;
  std::string sysfsPath_;
};

}  // namespace tavix::sim
