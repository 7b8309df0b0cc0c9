/*
 * Keeps the found devices as owned clones behind one non-recursive mutex, so neither the firmware
 * look-up in AddDevice nor a WithRows callback may call the list again.
 */
#include "cable/device_list.h"

namespace tavix {

int CDeviceListModel::AddDevice(CDevice& device) {
  RowAddedHandler notify;
  {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
      if (row && *row == device) return 1;
    }
    // Has to precede the cloning: the clone receives the offer and the flag, but not the
    // configuration image the look-up reads.
    device.LookUpFirmware();
    rows_.insert(rows_.begin(), device.CloneAsKind());
    // Copied under the lock, so the handler can run after its release and read the list itself.
    notify = rowAdded_;
  }
  if (notify) notify();
  return 1;
}

void CDeviceListModel::SetRowAddedHandler(RowAddedHandler handler) {
  std::lock_guard lock(mutex_);
  rowAdded_ = std::move(handler);
}

void CDeviceListModel::DeleteAllRows() {
  std::lock_guard lock(mutex_);
  rows_.clear();
}

std::size_t CDeviceListModel::Count() const {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

CDevice* CDeviceListModel::DeviceAt(std::size_t row) const {
  std::lock_guard lock(mutex_);
  return row < rows_.size() ? rows_[row].get() : nullptr;
}

void CDeviceListModel::WithRows(
    const std::function<void(const std::vector<std::unique_ptr<CDevice>>&)>& f) const {
  std::lock_guard lock(mutex_);
  f(rows_);
}

}  // namespace tavix
