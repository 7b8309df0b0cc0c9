// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/usb/usb_testbed.h"

#include <umockdev.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "sim/usb/urb_server.h"
#include "sim/usb/usb_descriptors.h"

namespace tavix::sim {
namespace {

constexpr char kBusNumber[] = "1";
constexpr char kDeviceNumber[] = "2";
constexpr char kNode[] = "/dev/bus/usb/001/002";

}  // namespace

CUsbTestbed::CUsbTestbed() = default;

CUsbTestbed::~CUsbTestbed() { Stop(); }

const char* CUsbTestbed::DeviceNode() { return kNode; }

bool CUsbTestbed::Start(CUrbServer& server, std::string* error) {
  Stop();
  testbed_ = umockdev_testbed_new();
  gchar* root = umockdev_testbed_get_root_dir(testbed_);
  root_ = root;
  g_free(root);
  gchar* sysfs = umockdev_testbed_add_device(
      testbed_, "usb", "usb1/1-1", nullptr,
      // attributes
      "idVendor", "0403", "idProduct", "eca8", "busnum", kBusNumber, "devnum", kDeviceNumber, "speed", "12", "dev",
      "189:1", "bConfigurationValue", "1", "manufacturer", "Tavix", "product", "simulated USB cable", nullptr,
      // properties
      "DEVNAME", kNode, "BUSNUM", "001", "DEVNUM", "002", "DEVTYPE", "usb_device", nullptr);
  if (sysfs == nullptr) {
    *error = "umockdev did not add the USB device";
    Stop();
    return false;
  }
  sysfsPath_ = sysfs;
  g_free(sysfs);
  std::vector<std::uint8_t> descriptors = UsbCableDescriptors();
  umockdev_testbed_set_attribute_binary(testbed_, sysfsPath_.c_str(), "descriptors", descriptors.data(),
                                        static_cast<gint>(descriptors.size()));

  // The handler serves in the context that is the thread's default while it is attached.
  context_ = g_main_context_new();
  g_main_context_push_thread_default(context_);
  GError* attachError = nullptr;
  const bool attached = umockdev_testbed_attach_ioctl(testbed_, kNode, server.Handler(), &attachError);
  g_main_context_pop_thread_default(context_);
  if (!attached) {
    *error = std::string("umockdev cannot serve ") + kNode + ": " + (attachError ? attachError->message : "?");
    if (attachError) g_error_free(attachError);
    Stop();
    return false;
  }
  // This umockdev leaves a USB device without its node in the bed's dev/; libusb's
  // open then fails with ENOENT before the handler is asked.
  const std::string node = root_ + kNode;
  gchar* folder = g_path_get_dirname(node.c_str());
  g_mkdir_with_parents(folder, 0755);
  g_free(folder);
  if (!std::ifstream(node).good()) std::ofstream(node).flush();
  if (!std::ifstream(node).good()) {
    *error = "cannot make " + node + ": " + std::strerror(errno);
    Stop();
    return false;
  }
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([loop = loop_] { g_main_loop_run(loop); });
  return true;
}

void CUsbTestbed::RemoveDevice() {
  if (testbed_ != nullptr && !sysfsPath_.empty()) umockdev_testbed_remove_device(testbed_, sysfsPath_.c_str());
  sysfsPath_.clear();
}

void CUsbTestbed::Stop() {
  if (loop_ != nullptr) {
    // Asked through the loop's own context: a quit that came before the thread began
    // to run the loop would be forgotten.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    if (thread_.joinable()) thread_.join();
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }
  if (testbed_ != nullptr) {
    g_object_unref(testbed_);  // removes the bed's folder
    testbed_ = nullptr;
  }
  if (context_ != nullptr) {
    g_main_context_unref(context_);
    context_ = nullptr;
  }
  root_.clear();
  sysfsPath_.clear();
}

}  // namespace tavix::sim
