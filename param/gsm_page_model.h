// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GSM/ISDN/SMS page's values over the GSM area: the SIM PIN, ISDN switch type,
// protocol and number, the country, the SMS mode, four service providers, the bus
// addresses, data block and flag word of the PLC's messages, the GPRS access point and
// an NTP server. Which groups the page shows depends on the modem in the adapter.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "param/page_model.h"

namespace tavix {

namespace gsm_page {
inline constexpr int kProviderCount = 4;
inline constexpr std::size_t kPinLength = 4;
inline constexpr std::size_t kEazMsnLength = 25;
inline constexpr std::size_t kNumberLength = 20;
inline constexpr std::size_t kApnServerLength = 64;
inline constexpr std::size_t kApnUserLength = 16;
inline constexpr std::size_t kApnPasswordLength = 16;
inline constexpr std::size_t kNtpServerLength = 64;
inline constexpr int kMaxTsAddress = 126;
inline constexpr int kMaxCpuAddress = 255;
inline constexpr int kMaxWord = 65535;
inline constexpr int kNoSelection = -1;
// The hardware variant before the configuration was read, and the modem adapter's.
inline constexpr int kVariantUnknown = 255;
inline constexpr int kVariantModemAdapter = 1;
// The provider protocol whose number an SMS centre can fill.
inline constexpr int kProtocolGsm = 3;
}  // namespace gsm_page

enum class GsmList { kIsdnType, kIsdnProtocol, kCountry, kSmsMode, kProviderProtocol, kCharset };

// The entries of a list as the page shows them for the device, in its language.
std::vector<std::string> GsmListEntries(GsmList list, const SPageContext& context);

// The groups the page shows for the device's modem.
struct SGsmGroups {
  bool gsm = false;
  bool isdn = false;
  bool analog = false;
  bool sms = false;
  bool ntpServer = false;
};
SGsmGroups GsmGroupsShown(const SPageContext& context);

// The hardware variant of a hardware type byte (configuration offset 0x1A2); none for
// a type the page does not know (it then ends its creation).
std::optional<int> HardwareVariantOf(std::uint8_t hardwareType);

struct SGsmProvider {
  int protocol = 0;  // none, TAP, UCP, GSM, MAIL
  int charset = 0;   // none, special characters, GSM 7 bit
  std::string number;
};

struct SGsmValues {
  std::string pin;
  int isdnType = 2;
  int isdnProtocol = 3;
  std::string eazMsn;
  int country = gsm_page::kNoSelection;
  int smsMode = gsm_page::kNoSelection;
  int tsAddress = 0;
  int cpuAddress = 0;
  int flagWord = 0;
  int dataBlock = 0;
  std::array<SGsmProvider, gsm_page::kProviderCount> providers;
  std::string apnServer;
  std::string apnUser;
  std::string apnPassword;
  std::string ntpServer;
  std::uint32_t operatorCode = 0xFFFFFFFF;
};

class CGsmPageModel : public IPageModel {
 public:
  explicit CGsmPageModel(const SPageContext& context) : context_(context) {}

  ParameterArea Area() const override { return ParameterArea::kGsm; }
  std::string_view Name() const override { return "gsm"; }
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;
  std::vector<SPageField> Fields() const override;
  std::optional<SFieldRefusal> SetField(std::string_view key, std::string_view text) override;

  const SPageContext& Context() const { return context_; }
  void SetModemType(int modemType) { context_.modemType = modemType; }
  const SGsmValues& Values() const { return values_; }
  SGsmValues& Values() { return values_; }

  // The area could not be used (no answer, or the adapter refused it): a save then
  // sends nothing.
  bool AreaRefused() const { return areaRefused_; }
  void SetAreaRefused(bool refused) { areaRefused_ = refused; }
  int HardwareVariant() const { return hardwareVariant_; }
  void SetHardwareVariant(int variant) { hardwareVariant_ = variant; }

  // Whether provider k's "< SMSC" button is offered: protocol GSM on a GSM modem.
  bool SmsCentreOffered(int provider) const;

 private:
  SPageContext context_;
  SGsmValues values_;
  bool areaRefused_ = false;
  int hardwareVariant_ = gsm_page::kVariantUnknown;
};

}  // namespace tavix
