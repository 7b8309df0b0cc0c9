// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/device_list.h"

namespace tavix {

CDeviceListModel::CDeviceListModel(std::shared_ptr<IFirmwareCatalogue> catalogue, UpdateOffer offer)
    : catalogue_(std::move(catalogue)), offer_(offer) {}

int CDeviceListModel::AddDevice(const SDeviceIdentity& found) {
  SFirmwareOffer firmware;
  if (catalogue_) firmware = catalogue_->OfferFor(found.firmwareKind);
  auto device = std::make_unique<CDevice>(found, std::move(firmware), offer_.load());
  RowAddedHandler notify;
  {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
      if (row && *row == *device) return 1;
    }
    rows_.insert(rows_.begin(), std::move(device));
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
  if (catalogue_) catalogue_->NewSearch();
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
