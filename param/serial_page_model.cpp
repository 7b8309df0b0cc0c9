// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/serial_page_model.h"

#include "param/field_checks.h"

namespace tavix {
namespace {

constexpr std::size_t kPayloadSize = 8;
constexpr std::size_t kBaud = 5;
constexpr std::size_t kParity = 6;  // parity index times 8
constexpr int kParityShift = 3;

// An index the list has, else none.
int ListIndex(int index, const std::vector<std::string>& list) {
  return index >= 0 && index < static_cast<int>(list.size()) ? index : -1;
}

std::string ListText(int index, const std::vector<std::string>& list) {
  return ListIndex(index, list) >= 0 ? list[static_cast<std::size_t>(index)] : std::string();
}

}  // namespace

const std::vector<std::string>& CSerialPageModel::BaudTexts() {
  static const std::vector<std::string> texts{"2400 Baud",  "4800 Baud",  "9600 Baud", "19,2kBaud",
                                              "38,4kBaud", "57,6kBaud", "115,2kBaud"};
  return texts;
}

const std::vector<std::string>& CSerialPageModel::ParityTexts() {
  static const std::vector<std::string> texts{"keine", "gerade", "???", "ungerade"};
  return texts;
}

void CSerialPageModel::Load(std::span<const std::uint8_t> payload) {
  // A reply cut short carries no whole area: the page keeps what it shows.
  if (payload.size() < kPayloadSize) return;
  values_.baudIndex = ListIndex(payload[kBaud], BaudTexts());
  values_.parityIndex = ListIndex(payload[kParity] >> kParityShift, ParityTexts());
  storedBaud_ = SStoredCode{payload[kBaud], values_.baudIndex};
  storedParity_ = SStoredCode{payload[kParity], values_.parityIndex};
}

std::vector<std::uint8_t> CSerialPageModel::SavePayload() const {
  // No choice goes out as the low byte of -1 and of -8: 0xFF and 0xF8.
  auto code = [](int index, const std::optional<SStoredCode>& stored, int scale) {
    if (stored && stored->index == index) return stored->byte;
    return static_cast<std::uint8_t>(index * scale);
  };
  return {0x10, 0x27, 0x40, 0x1F, 0x02, code(values_.baudIndex, storedBaud_, 1),
          code(values_.parityIndex, storedParity_, 1 << kParityShift), 0x01};
}

std::vector<SPageField> CSerialPageModel::Fields() const {
  return {{"rate", ListText(values_.baudIndex, BaudTexts())}, {"parity", ListText(values_.parityIndex, ParityTexts())}};
}

std::optional<SFieldRefusal> CSerialPageModel::SetField(std::string_view key, std::string_view text) {
  if (key == "rate") return CheckChoice(key, text, BaudTexts(), languageOffset_, &values_.baudIndex);
  if (key == "parity") return CheckChoice(key, text, ParityTexts(), languageOffset_, &values_.parityIndex);
  return UnknownField(key, Name(), languageOffset_);
}

}  // namespace tavix
