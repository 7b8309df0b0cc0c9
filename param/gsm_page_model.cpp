// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/gsm_page_model.h"

#include <algorithm>
#include <optional>

#include "cable/kind_profiles.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/field_checks.h"
#include "param/gsm_countries.h"
#include "param/modem_answers.h"

namespace tavix {
namespace {

using namespace gsm_page;

constexpr std::size_t kPayloadSize = 296;

// Payload offsets of the GSM area.
namespace at {
constexpr std::size_t kPin = 0;
// The stored width; Load and SavePayload take at most kPinLength characters of it.
constexpr std::size_t kPinWidth = 8;
constexpr std::size_t kIsdnType = 8;
constexpr std::size_t kIsdnProtocol = 9;
constexpr std::size_t kCountry = 10;
constexpr std::size_t kSmsMode = 11;
// Provider 1, for example, has its flags at 12 + 21 = 33 and its number from 34.
constexpr std::size_t kProviders = 12;  // flags, then the number; 21 bytes each
constexpr std::size_t kProviderStride = 21;
constexpr std::size_t kCpuAddress = 96;
constexpr std::size_t kTsAddress = 97;
// Two bytes, low byte first, as is the flag word.
constexpr std::size_t kDataBlock = 98;
constexpr std::size_t kFlagWord = 100;
constexpr std::size_t kEazMsn = 102;
constexpr std::size_t kEazMsnWidth = 26;
constexpr std::size_t kCountryCode = 128;
constexpr std::size_t kOperatorCode = 130;
constexpr std::size_t kApnServer = 134;
constexpr std::size_t kApnUser = 198;
constexpr std::size_t kApnPassword = 214;
constexpr std::size_t kNtpServer = 230;
}  // namespace at

// The effect depends on the field: the country is then derived from the country code, a provider
// gets no protocol and no character set, and a text byte reads as a blank.
constexpr std::uint8_t kUnset = 0xFF;
// The area stores the country code less this.
constexpr int kCountryCodeBias = 4;
constexpr std::uint32_t kNoOperator = 0xFFFFFFFF;

// SMS mode bits of the list index and the bit each clears in the stored code.
struct SSmsBit {
  int mode;
  std::uint8_t code;
};
// The code works with inverted bits: a cleared bit means the mode is on.
constexpr SSmsBit kSmsBits[] = {{1, 0x01}, {2, 0x02}, {4, 0x10}, {8, 0x40}};

// Provider flags: character set bits by list index, protocol bits by list index.
constexpr std::uint8_t kCharsetBits[] = {0x00, 0x08, 0x04};
// Position 0 is "none"; the others follow kProviderProtocols, so GSM at position 3 has bit 0x10.
constexpr std::uint8_t kProtocolBits[] = {0x00, 0x01, 0x02, 0x10, 0x20};
constexpr std::uint8_t kCharsetGsm7Bit = 0x04;
constexpr std::uint8_t kCharsetSpecial = 0x08;

// The position is the byte stored in the area. The blank entry holds position 3 so that INS64
// stays at 4.
constexpr const char* kIsdnTypes[] = {"AT&T 5ESS", "Northern Telecom DMS-100", "EuroISDN NET3 ", " ", "INS64",
                                      "US NI-1", "VN4"};
// The empty entry keeps V.120 at position 2, as it is stored.
constexpr const char* kIsdnProtocols[] = {"Modem Like", "", "V.120", "X.75", "ML-PPP", "SoftBonding", "HDLC", "CLEAR"};
constexpr const char* kProviderProtocols[] = {"TAP", "UCP", "GSM", "MAIL"};  // after "none"
constexpr char kGsm7Bit[] = "GSM 7 Bit";
constexpr int kSmsModeCount = 16;

bool TwoCountries(const SPageContext& context) {
  return ProfileOf(context.kind).modemAdapter && context.modemType == kModemAnalog;
}

// A text field of the area: up to the first zero byte, 0xFF read as a blank, trailing
// blanks dropped.
std::string ReadText(std::span<const std::uint8_t> payload, std::size_t offset, std::size_t width) {
  // The caller has to make sure that offset + width lies inside the payload; it is not checked
  // here.
  std::string text;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t byte = payload[offset + i];
    if (byte == 0) break;
    text.push_back(byte == kUnset ? ' ' : static_cast<char>(byte));
  }
  // For a text of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Blanks overwritten from the start by at most width characters of the text.
void WriteText(std::vector<std::uint8_t>& payload, std::size_t offset, std::size_t width, const std::string& text) {
  // No closing zero is written. ReadText drops the padding again, and with it any blanks the text
  // itself ended in.
  std::fill_n(payload.begin() + static_cast<std::ptrdiff_t>(offset), width, std::uint8_t{' '});
  std::copy_n(text.begin(), std::min(width, text.size()), payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Starts with all bits set and clears one for each mode bit: mode 5 is 1 + 4, which clears 0x01
// and 0x10 and gives 0xEE.
std::uint8_t SmsModeCode(int mode) {
  std::uint8_t code = kUnset;
  // A negative number has its high bits set, and -1 would switch on all four modes; it is stored
  // as no mode instead.
  if (mode < 0) return code;
  for (const SSmsBit& bit : kSmsBits) {
    if (mode & bit.mode) code = static_cast<std::uint8_t>(code & ~bit.code);
  }
  return code;
}

// Reverses SmsModeCode: 0xEE gives 1 + 4 = 5 and 0xFF gives 0. A zero byte, as after a short
// reply, gives 15.
int SmsModeOfCode(std::uint8_t code) {
  int mode = 0;
  for (const SSmsBit& bit : kSmsBits) {
    if (!(code & bit.code)) mode |= bit.mode;
  }
  return mode;
}

std::uint8_t ProviderFlags(const SGsmProvider& provider) {
  // Without a protocol the whole byte is 0xFF, so a chosen character set is not stored and loads
  // again as none.
  if (provider.protocol <= 0 || provider.protocol >= static_cast<int>(std::size(kProtocolBits))) return kUnset;
  const std::uint8_t charset =
      provider.charset >= 0 && provider.charset < static_cast<int>(std::size(kCharsetBits)) ? kCharsetBits[provider.charset]
                                                                                          : 0x00;
  // GSM with the 7-bit character set gives 0x10 | 0x04 = 0x14, which ReadProviderFlags splits
  // again into protocol 3 and character set 2.
  return static_cast<std::uint8_t>(charset | kProtocolBits[provider.protocol]);
}

// What the page makes of a flags byte; a part the byte does not name stays as it was.
void ReadProviderFlags(std::uint8_t flags, SGsmProvider& provider) {
  if (flags & kCharsetGsm7Bit) provider.charset = 2;
  if (flags & kCharsetSpecial) provider.charset = 1;
  // 0xFF has both character set bits set, so this test has to come after them to win.
  if (flags == kUnset) provider.charset = 0;
  // Goes through the bits in list order and the last match wins: flags of 0x03 give protocol 2.
  for (int protocol = 1; protocol < static_cast<int>(std::size(kProtocolBits)); ++protocol) {
    if (flags & kProtocolBits[protocol]) provider.protocol = protocol;
  }
  // Has to follow the loop, which would leave protocol 4 for 0xFF.
  if (flags == kUnset) provider.protocol = 0;
}

std::string ListText(GsmList list, int index, const SPageContext& context) {
  const std::vector<std::string> entries = GsmListEntries(list, context);
  // Bytes loaded from the adapter are not limited to the list, so a position such as 255 can
  // arrive here and shows as an empty text.
  if (index < 0 || index >= static_cast<int>(entries.size())) return {};
  return entries[static_cast<std::size_t>(index)];
}

// The field names, in the page's order.
constexpr char kPin[] = "pin";
constexpr char kIsdnTypeKey[] = "isdn_type";
constexpr char kIsdnProtocolKey[] = "isdn_protocol";
constexpr char kEazMsnKey[] = "eaz_msn";
constexpr char kCountryKey[] = "country";
constexpr char kSmsModeKey[] = "sms_mode";
constexpr char kTsAddressKey[] = "ts_address";
constexpr char kCpuAddressKey[] = "cpu_address";
constexpr char kFlagWordKey[] = "flag_word";
constexpr char kDataBlockKey[] = "data_block";
constexpr char kNtpServerKey[] = "ntp_server";
constexpr char kApnServerKey[] = "apn_server";
constexpr char kApnUserKey[] = "apn_user";
constexpr char kApnPasswordKey[] = "apn_password";

// Counts providers from 0, as in "provider0_number". Fields and SetField both build their names
// here, so they agree.
std::string ProviderKey(int k, const char* part) { return "provider" + std::to_string(k) + "_" + part; }

SFieldRefusal Refusal(const SPageContext& context, int textId) {
  return {LoadTextFor(textId, context.languageOffset)};
}

std::optional<SFieldRefusal> TakeInteger(std::string_view text, int low, int high, int* value,
                                         const SPageContext& context) {
  return CheckNumber(text, low, high, context.languageOffset, value);
}

std::optional<SFieldRefusal> TakeText(std::string_view text, std::size_t limit, std::string* value,
                                      const SPageContext& context) {
  // The stored value is replaced only after the check has passed.
  if (std::optional<SFieldRefusal> refusal = CheckText(text, limit, context.languageOffset)) return refusal;
  *value = std::string(text);
  return std::nullopt;
}

// A list value by its text or its position in the list.
std::optional<SFieldRefusal> TakeListEntry(std::string_view key, std::string_view text, GsmList list, int* value,
                                           const SPageContext& context) {
  const std::vector<std::string> entries = GsmListEntries(list, context);
  // Texts are tried before positions, so an entry that looked like a number would be found by its
  // text.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An empty text matches nothing, not even the empty entry of the protocol list; that one can
    // be chosen by its position, "1".
    if (entries[i] == text && !text.empty()) {
      *value = static_cast<int>(i);
      return std::nullopt;
    }
  }
  int index = 0;
  // Three digits are enough for the longest list, the 239 countries, and keep the sum below 1000.
  bool number = !text.empty() && text.size() <= 3;
  for (char c : text) {
    number = number && c >= '0' && c <= '9';
    if (number) index = index * 10 + (c - '0');
  }
  // In the full country list "80" selects Germany and "238" the last entry, while "239" is
  // refused.
  if (number && index < static_cast<int>(entries.size())) {
    *value = index;
    return std::nullopt;
  }
  std::string possible;
  for (const std::string& entry : entries) possible += (possible.empty() ? "" : "|") + entry;
  return SFieldRefusal{FormatText(LoadTextFor(text_ids::kFieldNotInList, context.languageOffset), std::string(text),
                                  std::string(key), possible)};
}

}  // namespace

// Builds the list anew for the given language and adapter. A position has a meaning only together
// with the context it was made for.
std::vector<std::string> GsmListEntries(GsmList list, const SPageContext& context) {
  const int language = context.languageOffset;
  std::vector<std::string> entries;
  switch (list) {
    case GsmList::kIsdnType: entries.assign(std::begin(kIsdnTypes), std::end(kIsdnTypes)); break;
    case GsmList::kIsdnProtocol: entries.assign(std::begin(kIsdnProtocols), std::end(kIsdnProtocols)); break;
    case GsmList::kCountry:
      if (TwoCountries(context)) {
        // United States at 0 and Germany at 1, the positions that Load and SavePayload convert to
        // and from.
        entries = {LoadTextFor(text_ids::kCountryUsAnalog, language),
                   LoadTextFor(text_ids::kCountryGermanyAnalog, language)};
      } else {
        for (int i = 0; i < kCountryCount; ++i) entries.emplace_back(CountryName(i));
      }
      break;
    case GsmList::kSmsMode:
      // Sixteen entries, one for each combination of the four mode bits; their text numbers have
      // to follow one another.
      for (int i = 0; i < kSmsModeCount; ++i) entries.push_back(LoadTextFor(text_ids::kSmsModeFirst + i, language));
      break;
    case GsmList::kProviderProtocol:
      // Comes first so that the protocols start at position 1, as in kProtocolBits.
      entries.push_back(LoadTextFor(text_ids::kProtocolNone, language));
      entries.insert(entries.end(), std::begin(kProviderProtocols), std::end(kProviderProtocols));
      break;
    case GsmList::kCharset:
      entries = {LoadTextFor(text_ids::kCharsetNone, language), LoadTextFor(text_ids::kCharsetSpecial, language),
                 kGsm7Bit};
      break;
  }
  return entries;
}

SGsmGroups GsmGroupsShown(const SPageContext& context) {
  SGsmGroups groups;
  switch (context.modemType) {
    case kModemAnalog:
      groups.sms = !ProfileOf(context.kind).modemAdapter;
      groups.ntpServer = true;
      groups.analog = true;
      break;
    case kModemIsdn: groups.sms = groups.isdn = groups.ntpServer = true; break;
    case kModemGsm: groups.sms = groups.gsm = groups.ntpServer = true; break;
    default: break;
  }
  return groups;
}

std::optional<int> HardwareVariantOf(std::uint8_t hardwareType) {
  // The position is the variant number: 0xFD gives 2. Reordering the table would renumber the
  // variants, and a type not listed has none.
  constexpr std::uint8_t kTypes[] = {0xFF, 0xFE, 0xFD, 0xF7, 0xFB, 0xEF};
  for (std::size_t i = 0; i < std::size(kTypes); ++i) {
    if (kTypes[i] == hardwareType) return static_cast<int>(i);
  }
  return std::nullopt;
}

void CGsmPageModel::Load(std::span<const std::uint8_t> reply) {
  // A short reply reads as the zeros of the cleared receive buffer.
  std::vector<std::uint8_t> payload(kPayloadSize, 0x00);
  std::copy_n(reply.begin(), std::min(reply.size(), kPayloadSize), payload.begin());
  SGsmValues& v = values_;

  v.pin.clear();
  if (payload[at::kPin] >= '0' && payload[at::kPin] <= '9') v.pin = ReadText(payload, at::kPin, kPinLength);
  v.isdnType = payload[at::kIsdnType];
  v.isdnProtocol = payload[at::kIsdnProtocol];

  v.eazMsn.clear();
  if (payload[at::kEazMsn] != kUnset) {
    const auto begin = payload.begin() + at::kEazMsn;
    const auto end = std::find(begin, begin + at::kEazMsnWidth, std::uint8_t{0});
    if (end - begin < static_cast<std::ptrdiff_t>(at::kEazMsnWidth)) v.eazMsn.assign(begin, end);
  }
  v.smsMode = SmsModeOfCode(payload[at::kSmsMode]);

  for (int k = 0; k < kProviderCount; ++k) {
    const std::size_t base = at::kProviders + at::kProviderStride * static_cast<std::size_t>(k);
    ReadProviderFlags(payload[base], v.providers[static_cast<std::size_t>(k)]);
    v.providers[static_cast<std::size_t>(k)].number = ReadText(payload, base + 1, kNumberLength);
  }

  v.cpuAddress = payload[at::kCpuAddress];
  v.tsAddress = payload[at::kTsAddress];
  v.dataBlock = payload[at::kDataBlock] + 256 * payload[at::kDataBlock + 1];
  v.flagWord = payload[at::kFlagWord] + 256 * payload[at::kFlagWord + 1];

  v.country = payload[at::kCountry];
  if (v.country == kUnset) {
    v.country = CountryOfCode(static_cast<std::uint8_t>(payload[at::kCountryCode] + kCountryCodeBias));
  }
  // Only the modem adapter's two-entry list stands for the two countries; the full list
  // shows the stored country itself.
  if (TwoCountries(context_)) {
    if (v.country == kGermanyIndex) v.country = 1;
    else if (v.country == kUnitedStatesIndex) v.country = 0;
  }

  v.operatorCode = static_cast<std::uint32_t>(payload[at::kOperatorCode]) |
                   static_cast<std::uint32_t>(payload[at::kOperatorCode + 1]) << 8 |
                   static_cast<std::uint32_t>(payload[at::kOperatorCode + 2]) << 16 |
                   static_cast<std::uint32_t>(payload[at::kOperatorCode + 3]) << 24;
  if (v.operatorCode == 0) v.operatorCode = kNoOperator;

  v.apnServer = ReadText(payload, at::kApnServer, kApnServerLength);
  v.apnUser = ReadText(payload, at::kApnUser, kApnUserLength);
  v.apnPassword = ReadText(payload, at::kApnPassword, kApnPasswordLength);
  v.ntpServer = ReadText(payload, at::kNtpServer, kNtpServerLength);
}

std::vector<std::uint8_t> CGsmPageModel::SavePayload() const {
  const SGsmValues& v = values_;
  std::vector<std::uint8_t> payload(kPayloadSize, 0x00);

  // The modem adapter knows two countries: the first entry of its list stands for the
  // United States, every other one for Germany. The page keeps showing what was chosen.
  // A full list's index is a country of its own and is stored as it is.
  int country = v.country;
  if (hardwareVariant_ == kVariantModemAdapter && TwoCountries(context_)) country = country == 0 ? kUnitedStatesIndex : kGermanyIndex;

  if (v.pin.empty()) {
    std::fill_n(payload.begin() + at::kPin, at::kPinWidth, kUnset);
  } else {
    WriteText(payload, at::kPin, at::kPinWidth, v.pin.substr(0, kPinLength));
  }
  payload[at::kIsdnType] = static_cast<std::uint8_t>(v.isdnType);
  payload[at::kIsdnProtocol] = static_cast<std::uint8_t>(v.isdnProtocol);
  payload[at::kCountry] = static_cast<std::uint8_t>(country);

  WriteText(payload, at::kEazMsn, at::kEazMsnWidth, {});
  const std::string eazMsn = v.eazMsn.substr(0, kEazMsnLength);
  std::copy(eazMsn.begin(), eazMsn.end(), payload.begin() + at::kEazMsn);
  payload[at::kEazMsn + eazMsn.size()] = 0x00;

  payload[at::kSmsMode] = SmsModeCode(v.smsMode);
  for (int k = 0; k < kProviderCount; ++k) {
    const SGsmProvider& provider = v.providers[static_cast<std::size_t>(k)];
    const std::size_t base = at::kProviders + at::kProviderStride * static_cast<std::size_t>(k);
    payload[base] = ProviderFlags(provider);
    WriteText(payload, base + 1, kNumberLength, provider.number);
  }

  payload[at::kCpuAddress] = static_cast<std::uint8_t>(v.cpuAddress);
  payload[at::kTsAddress] = static_cast<std::uint8_t>(v.tsAddress);
  payload[at::kDataBlock] = static_cast<std::uint8_t>(v.dataBlock & 0xFF);
  payload[at::kDataBlock + 1] = static_cast<std::uint8_t>((v.dataBlock >> 8) & 0xFF);
  payload[at::kFlagWord] = static_cast<std::uint8_t>(v.flagWord & 0xFF);
  payload[at::kFlagWord + 1] = static_cast<std::uint8_t>((v.flagWord >> 8) & 0xFF);

  // A country outside the list has no code: 0, stored as 0xFC.
  payload[at::kCountryCode] = static_cast<std::uint8_t>(CountryCode(country).value_or(0) - kCountryCodeBias);

  const std::uint32_t operatorCode = v.operatorCode == 0 ? kNoOperator : v.operatorCode;
  for (int i = 0; i < 4; ++i) payload[at::kOperatorCode + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(operatorCode >> (8 * i));

  WriteText(payload, at::kApnServer, kApnServerLength, v.apnServer);
  WriteText(payload, at::kApnUser, kApnUserLength, v.apnUser);
  WriteText(payload, at::kApnPassword, kApnPasswordLength, v.apnPassword);
  WriteText(payload, at::kNtpServer, kNtpServerLength, v.ntpServer);
  return payload;
}

std::vector<SPageField> CGsmPageModel::Fields() const {
  const SGsmValues& v = values_;
  // Lists appear as the text of their entry and numbers in decimal, the forms that SetField reads.
  std::vector<SPageField> fields{
      {kPin, v.pin, true},
      {kIsdnTypeKey, ListText(GsmList::kIsdnType, v.isdnType, context_)},
      {kIsdnProtocolKey, ListText(GsmList::kIsdnProtocol, v.isdnProtocol, context_)},
      {kEazMsnKey, v.eazMsn},
      {kCountryKey, ListText(GsmList::kCountry, v.country, context_)},
      {kSmsModeKey, ListText(GsmList::kSmsMode, v.smsMode, context_)},
      {kTsAddressKey, std::to_string(v.tsAddress)},
      {kCpuAddressKey, std::to_string(v.cpuAddress)},
      {kFlagWordKey, std::to_string(v.flagWord)},
      {kDataBlockKey, std::to_string(v.dataBlock)},
  };
  for (int k = 0; k < kProviderCount; ++k) {
    const SGsmProvider& provider = v.providers[static_cast<std::size_t>(k)];
    fields.push_back({ProviderKey(k, "protocol"), ListText(GsmList::kProviderProtocol, provider.protocol, context_)});
    fields.push_back({ProviderKey(k, "number"), provider.number});
    fields.push_back({ProviderKey(k, "charset"), ListText(GsmList::kCharset, provider.charset, context_)});
  }
  fields.push_back({kNtpServerKey, v.ntpServer});
  fields.push_back({kApnServerKey, v.apnServer});
  fields.push_back({kApnUserKey, v.apnUser});
  fields.push_back({kApnPasswordKey, v.apnPassword, true});
  return fields;
}

// Finds the field by its name and hands the text to the matching check. Each branch returns at
// once, and a refused text leaves the old value in place. Accepted values change only the model;
// they reach the adapter's format through SavePayload.
std::optional<SFieldRefusal> CGsmPageModel::SetField(std::string_view key, std::string_view text) {
  SGsmValues& v = values_;
  if (key == kPin) {
    // Digits are tested before the length, so a letter gets its own message. An empty text passes
    // both tests and clears the PIN.
    for (char c : text) {
      if (c < '0' || c > '9') return Refusal(context_, text_ids::kFieldDigitsOnly);
    }
    return TakeText(text, kPinLength, &v.pin, context_);
  }
  if (key == kIsdnTypeKey) return TakeListEntry(key, text, GsmList::kIsdnType, &v.isdnType, context_);
  if (key == kIsdnProtocolKey) return TakeListEntry(key, text, GsmList::kIsdnProtocol, &v.isdnProtocol, context_);
  if (key == kEazMsnKey) return TakeText(text, kEazMsnLength, &v.eazMsn, context_);
  if (key == kCountryKey) return TakeListEntry(key, text, GsmList::kCountry, &v.country, context_);
  if (key == kSmsModeKey) return TakeListEntry(key, text, GsmList::kSmsMode, &v.smsMode, context_);
  if (key == kTsAddressKey) return TakeInteger(text, 0, kMaxTsAddress, &v.tsAddress, context_);
  if (key == kCpuAddressKey) return TakeInteger(text, 0, kMaxCpuAddress, &v.cpuAddress, context_);
  if (key == kFlagWordKey) return TakeInteger(text, 0, kMaxWord, &v.flagWord, context_);
  if (key == kDataBlockKey) return TakeInteger(text, 0, kMaxWord, &v.dataBlock, context_);
  if (key == kNtpServerKey) return TakeText(text, kNtpServerLength, &v.ntpServer, context_);
  if (key == kApnServerKey) return TakeText(text, kApnServerLength, &v.apnServer, context_);
  if (key == kApnUserKey) return TakeText(text, kApnUserLength, &v.apnUser, context_);
  if (key == kApnPasswordKey) return TakeText(text, kApnPasswordLength, &v.apnPassword, context_);
  // Names are built and compared for existing providers only, so a higher provider number ends up
  // as an unknown field.
  for (int k = 0; k < kProviderCount; ++k) {
    SGsmProvider& provider = v.providers[static_cast<std::size_t>(k)];
    if (key == ProviderKey(k, "protocol")) {
      return TakeListEntry(key, text, GsmList::kProviderProtocol, &provider.protocol, context_);
    }
    if (key == ProviderKey(k, "number")) return TakeText(text, kNumberLength, &provider.number, context_);
    if (key == ProviderKey(k, "charset")) return TakeListEntry(key, text, GsmList::kCharset, &provider.charset, context_);
  }
  return SFieldRefusal{
      UnknownField(key, Name(), context_.languageOffset)};
}

bool CGsmPageModel::SmsCentreOffered(int provider) const {
  // The index is tested first because the array access behind it relies on it. The answer follows
  // the protocol as currently edited, before any save.
  return provider >= 0 && provider < kProviderCount &&
         values_.providers[static_cast<std::size_t>(provider)].protocol == kProtocolGsm &&
         context_.modemType == kModemGsm;
}

}  // namespace tavix
