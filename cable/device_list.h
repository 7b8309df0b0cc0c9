#pragma once
// The found devices, newest first, as the device list shows them. Probe threads add
// devices while the window may rebuild the list, so every access takes the lock; the
// duplicate test and the insertion happen under one hold, so two probes that find
// the same device add one row.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cable/device.h"

namespace tavix {

class CDeviceListModel : public IDeviceList {
 public:
  // Told (on the adding thread, outside the lock) after a row was inserted at index 0.
  using RowAddedHandler = std::function<void()>;

  // Looks up the device's firmware and keeps a clone of the device's kind at the top,
  // unless an equal device is listed already. Returns 1.
  int AddDevice(CDevice& device) override;

  void SetRowAddedHandler(RowAddedHandler handler);
  void DeleteAllRows();
  std::size_t Count() const;
  // The row's device; null past the end. The list owns it: use it on the UI thread
  // once the search has ended, or hold the lock with WithRows.
  CDevice* DeviceAt(std::size_t row) const;
  // Runs f with the rows under the lock.
  void WithRows(const std::function<void(const std::vector<std::unique_ptr<CDevice>>&)>& f) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<CDevice>> rows_;
  RowAddedHandler rowAdded_;
};

}  // namespace tavix
