// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The found devices, newest first, as the device list shows them. Probe threads add
// devices while the window may rebuild the list, so every access takes the lock; the
// duplicate test and the insertion happen under one hold, so two probes that find
// the same device add one row. The firmware of a device's kind is fetched before the
// lock is taken: one probe's file reads never hold up another probe's row.
#include <atomic>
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

  // Without a catalogue no device is offered firmware.
  explicit CDeviceListModel(std::shared_ptr<IFirmwareCatalogue> catalogue = nullptr,
                            UpdateOffer offer = UpdateOffer::kWhenNewer);

  // Keeps a device made of what was found, with its kind's firmware offer, at the top,
  // unless an equal device is listed already. Returns 1.
  int AddDevice(const SDeviceIdentity& found) override;

  void SetRowAddedHandler(RowAddedHandler handler);
  // For the devices added from now on.
  void SetUpdateOffer(UpdateOffer offer) { offer_ = offer; }
  // Also starts a new search for the catalogue: the next rows see the folder anew.
  void DeleteAllRows();
  std::size_t Count() const;
  // The row's device; null past the end. The list owns it: use it on the UI thread
  // once the search has ended, or hold the lock with WithRows.
  CDevice* DeviceAt(std::size_t row) const;
  // Runs f with the rows under the lock.
  void WithRows(const std::function<void(const std::vector<std::unique_ptr<CDevice>>&)>& f) const;

 private:
  const std::shared_ptr<IFirmwareCatalogue> catalogue_;
  std::atomic<UpdateOffer> offer_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<CDevice>> rows_;
  RowAddedHandler rowAdded_;
};

}  // namespace tavix
