// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/net_page_model.h"

#include <algorithm>
#include <array>

#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/field_checks.h"

namespace tavix {
namespace {

using namespace net_area;

// The value's hsa is an index into this array and into kTtrFactors, so both must keep the same
// length and order as HighestAddressTexts.
constexpr std::array<std::uint8_t, 4> kHighestAddresses{15, 31, 63, 126};
// Ttr in units of 256 bit times by highest station address.
constexpr std::array<unsigned, 4> kTtrFactors{23, 39, 71, 134};
// The profile codes a save with the automatic rate carries, by profile.
constexpr std::array<std::uint8_t, 5> kAutomaticProfileCodes{0xFF, 0x00, 0x01, 0x02, 0x00};
constexpr std::uint8_t kUserProfileCode = 0x03;
// The bit has the opposite sense of onlyMaster: set means false, which is why Load and SavePayload
// both invert it.
constexpr std::uint8_t kNotOnlyMaster = 0x01;

constexpr int kMaxAddress = 126;
constexpr int kMaxWord = 0xFFFF;
constexpr int kMaxByte = 0xFF;

// Rate indexes the list changes treat alike.
constexpr int kRate19k2 = 1;
constexpr int kRate187k5 = 2;
constexpr int kRate1M5 = 4;
constexpr int kRate45k45 = 5;
constexpr int kRateNcError = 7;

constexpr int kMpi = 0;
constexpr int kDp = 1;
constexpr int kUniversal = 3;

// Low byte first: the bytes 0x2C 0x01 give 0x012C, that is 300. PutWord is the reverse and drops
// whatever lies above 16 bits.
std::uint16_t WordAt(std::span<const std::uint8_t> p, std::size_t offset) {
  return static_cast<std::uint16_t>(p[offset] | p[offset + 1] << 8);
}

void PutWord(NetPayload& p, std::size_t offset, unsigned value) {
  p[offset] = static_cast<std::uint8_t>(value & 0xFF);
  p[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Must hold before BusParameterEntry is asked. It turns away the initial -1 of profile and rate as
// well as rates past the table, such as the automatic one.
bool InTable(int profile, int rate) {
  return profile >= 0 && profile < kTableProfiles && rate >= 0 && rate < kTableRates;
}

// An index without an entry gives an empty text, which covers both -1 for nothing chosen and
// profile 4, which ProfileTexts does not list.
std::string ListText(const std::vector<std::string>& texts, int index) {
  return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(index)] : std::string();
}

// A bus parameter field: its key, its place in the values, its largest value.
struct SBusField {
  const char* key;
  unsigned SNetValues::*value;
  int max;
};
constexpr std::array<SBusField, 7> kBusFields{{
    {"tslot", &SNetValues::tslot, kMaxWord},
    {"min_tsdr", &SNetValues::minTsdr, kMaxWord},
    {"max_tsdr", &SNetValues::maxTsdr, kMaxWord},
    {"tset", &SNetValues::tset, kMaxWord},
    {"tqui", &SNetValues::tqui, kMaxByte},
    {"gap", &SNetValues::gap, kMaxByte},
    {"retry_limit", &SNetValues::retryLimit, kMaxByte},
}};

}  // namespace

// The position is the rate value itself, so the order is fixed: index 5 must stay 45.45kBit and
// index 7 NC Error to match the kRate constants.
std::vector<std::string> CNetPageModel::RateTexts(int languageOffset) {
  return {"9,6kBit", "19,2kBit", "187,5kBit", "500kBit", "1,5MBit", "45.45kBit", "93.75kBit", "NC Error",
          "750kBit", "3MBit",    "6MBit",     "12MBit",  LoadTextFor(text_ids::kAutomatic, languageOffset)};
}

std::vector<std::string> CNetPageModel::ProfileTexts(int languageOffset) {
  return {"MPI", "(Profibus) DP", "Standard", LoadTextFor(text_ids::kProfileUniversal, languageOffset)};
}

// These texts do not depend on the language, so one list is built at the first call and shared by
// reference.
const std::vector<std::string>& CNetPageModel::NetTypeTexts() {
  static const std::vector<std::string> texts{"MPI", "PROFIBUS"};
  return texts;
}

const std::vector<std::string>& CNetPageModel::HighestAddressTexts() {
  static const std::vector<std::string> texts{"15", "31", "63", "126"};
  return texts;
}

void CNetPageModel::Load(std::span<const std::uint8_t> payload) {
  // A reply cut short carries no whole area: the page keeps what it shows.
  if (payload.size() < kPayloadSize) return;
  SNetValues& v = values_;
  // A rate byte above kAutomatic counts as automatic, which keeps the value inside the list of
  // rates.
  v.rate = std::min<int>(payload[kRate], kAutomatic);
  // Kept apart because SetConfiguredRate may later replace rate alone; SavePayload falls back on
  // this one.
  v.currentRate = v.rate;
  v.address = payload[kAddress];
  // An unknown code leaves net type and profile as they were.
  switch (payload[kProfileCode]) {
    case 0xFF: v.netType = 0; v.profile = kMpi; break;
    case 0x00: v.netType = 1; v.profile = kDp; break;
    case 0x01: v.netType = 1; v.profile = 2; break;
    case 0x02: v.netType = 1; v.profile = kUniversal; break;
    case kUserProfileCode: v.netType = 1; v.profile = kUserProfile; break;
    default: break;
  }
  // Must come before the bus parameters are read. It sets the two enabled flags, but also puts
  // table values into the parameters; run last, it would replace what the adapter reported.
  RunProfileRules();
  const auto* hsa = std::find(kHighestAddresses.begin(), kHighestAddresses.end(), payload[kHighestAddress]);
  if (hsa != kHighestAddresses.end()) v.hsa = static_cast<int>(hsa - kHighestAddresses.begin());
  v.onlyMaster = (payload[kFlags] & kNotOnlyMaster) == 0;
  v.gap = payload[kGap];
  v.maxTsdr = WordAt(payload, kMaxTsdr);
  v.minTsdr = WordAt(payload, kMinTsdr);
  v.tqui = payload[kTqui];
  v.retryLimit = payload[kRetryLimit];
  v.tset = WordAt(payload, kTset);
  v.tslot = WordAt(payload, kTslot);
  // The area holds Ttr in units of 256 bit times, so a word of 39 becomes 9984. For kNoTtr the
  // value left by RunProfileRules stays.
  if (WordAt(payload, kTtr) != kNoTtr) v.ttr = WordAt(payload, kTtr) * 256u;
}

// Brings flags and bus parameters in line with profile and rate. A profile outside 0 to 4 leaves
// the flags alone, and a pair outside the table leaves the parameters alone.
void CNetPageModel::RunProfileRules() {
  SNetValues& v = values_;
  if (v.profile == kMpi) {
    profileListEnabled_ = false;
    busParametersEnabled_ = false;
  } else if (v.profile >= kDp && v.profile <= kUniversal) {
    profileListEnabled_ = true;
    busParametersEnabled_ = false;
  } else if (v.profile == kUserProfile) {
    profileListEnabled_ = true;
    busParametersEnabled_ = true;
  }
  if (InTable(v.profile, v.rate)) {
    const NetPayload entry = BusParameterEntry(v.profile, v.rate);
    v.gap = entry[kGap];
    v.maxTsdr = WordAt(entry, kMaxTsdr);
    v.minTsdr = WordAt(entry, kMinTsdr);
    v.tqui = entry[kTqui];
    v.retryLimit = entry[kRetryLimit];
    v.tset = WordAt(entry, kTset);
    v.tslot = WordAt(entry, kTslot);
    // Mostly a marker: ApplyTtrRule leaves kNoTtr as it is and replaces any other word as soon as
    // a highest address is chosen.
    v.ttr = WordAt(entry, kTtr);
  }
  ApplyTtrRule();
}

// The result depends only on the highest address: index 1 gives 39 * 256 = 9984, index 3 gives 134
// * 256 = 34304. Calling it again therefore changes nothing.
void CNetPageModel::ApplyTtrRule() {
  SNetValues& v = values_;
  if (v.ttr == kNoTtr || v.hsa < 0 || v.hsa >= static_cast<int>(kTtrFactors.size())) return;
  v.ttr = kTtrFactors[static_cast<std::size_t>(v.hsa)] * 256u;
}

void CNetPageModel::ChangeNetType(int netType) {
  values_.netType = netType;
  values_.profile = netType == 0 ? kMpi : kDp;
  RunProfileRules();
}

// The rate wins over the profile here. With MPI chosen, 500kBit moves the page to DP and PROFIBUS,
// while 19.2k, 187.5k, 1.5M and automatic leave the profile alone. 45.45k forces DP from any
// profile, and NC Error or a value past the list becomes 187.5k.
void CNetPageModel::ChangeRate(int rate) {
  SNetValues& v = values_;
  v.rate = rate;
  if (rate > kAutomatic || rate == kRateNcError) {
    v.rate = kRate187k5;
  } else if (rate == kRate45k45) {
    v.profile = kDp;
    v.netType = 1;
  } else if (rate != kRate19k2 && rate != kRate187k5 && rate != kRate1M5 && rate != kAutomatic && rate >= 0) {
    if (v.profile == kMpi) v.profile = kDp;
    v.netType = 1;
  }
  RunProfileRules();
}

void CNetPageModel::ChangeHighestAddress(int hsa) {
  values_.hsa = hsa;
  RunProfileRules();
}

// Here the profile wins and the rate gives way: MPI turns any rate but 19.2k, 187.5k and 1.5M into
// 187.5k, automatic included, and Universal does the same with 45.45k.
void CNetPageModel::ChangeProfile(int profile) {
  SNetValues& v = values_;
  v.profile = profile;
  if (profile == kMpi) {
    if (v.rate != kRate19k2 && v.rate != kRate187k5 && v.rate != kRate1M5) v.rate = kRate187k5;
    v.netType = 0;
  } else if (profile == kUniversal) {
    v.netType = 1;
    if (v.rate == kRate45k45) v.rate = kRate187k5;
  } else if (profile >= kDp) {
    v.netType = 1;
  }
  RunProfileRules();
}

std::vector<std::uint8_t> CNetPageModel::SavePayload() const {
  const SNetValues& v = values_;
  // Without a configured rate (its read failed) the adapter keeps the rate it runs with.
  const int rate = v.rate >= 0 ? v.rate : v.currentRate;
  // The base frame supplies each byte not written below, Ttr among them: v.ttr itself is not sent.
  NetPayload frame = InTable(v.profile, rate) ? BusParameterEntry(v.profile, rate) : NetSaveTemplate();
  // Only this profile sends the parameters held in the values; the others send those of the base
  // frame.
  if (v.profile == kUserProfile) {
    frame[kProfileCode] = 0x00;
    frame[kGap] = static_cast<std::uint8_t>(v.gap);
    PutWord(frame, kMaxTsdr, v.maxTsdr);
    PutWord(frame, kMinTsdr, v.minTsdr);
    frame[kTqui] = static_cast<std::uint8_t>(v.tqui);
    frame[kRetryLimit] = static_cast<std::uint8_t>(v.retryLimit);
    PutWord(frame, kTset, v.tset);
    PutWord(frame, kTslot, v.tslot);
  }
  if (rate >= 0) frame[kRate] = static_cast<std::uint8_t>(rate);
  // Such a rate has no table entry, so the frame came from the template and the profile code must
  // be set here, for example 0xFF for MPI.
  if (rate >= kTableRates) {
    frame[kRate] = kAutomaticRate;
    if (v.profile >= 0 && v.profile < static_cast<int>(kAutomaticProfileCodes.size())) {
      frame[kProfileCode] = kAutomaticProfileCodes[static_cast<std::size_t>(v.profile)];
    }
  }
  frame[kAddress] = static_cast<std::uint8_t>(v.address);
  if (v.hsa >= 0 && v.hsa < static_cast<int>(kHighestAddresses.size())) {
    frame[kHighestAddress] = kHighestAddresses[static_cast<std::size_t>(v.hsa)];
  }
  // Changes the one bit and keeps the other flags of the base frame.
  frame[kFlags] = static_cast<std::uint8_t>((frame[kFlags] & ~kNotOnlyMaster) | (v.onlyMaster ? 0 : kNotOnlyMaster));
  return {frame.begin(), frame.end()};
}

std::vector<SPageField> CNetPageModel::Fields() const {
  const SNetValues& v = values_;
  const std::vector<std::string> rates = RateTexts(languageOffset_);
  std::vector<SPageField> fields{
      {"address", std::to_string(v.address)},
      {"only_master", SwitchText(v.onlyMaster)},
      {"net_type", ListText(NetTypeTexts(), v.netType)},
      {"rate", ListText(rates, v.rate)},
      {"current_rate", ListText(rates, v.currentRate)},
      {"highest_address", ListText(HighestAddressTexts(), v.hsa)},
      // The user-defined profile has no entry in the list.
      {"profile", ListText(ProfileTexts(languageOffset_), v.profile)},
  };
  for (const SBusField& field : kBusFields) fields.push_back({field.key, std::to_string(v.*field.value)});
  fields.push_back({"ttr", std::to_string(v.ttr)});
  return fields;
}

std::optional<SFieldRefusal> CNetPageModel::SetField(std::string_view key, std::string_view text) {
  int index = 0;
  if (key == "address") {
    if (auto refused = CheckNumber(text, 0, kMaxAddress, languageOffset_, &index)) return refused;
    values_.address = index;
  } else if (key == "only_master") {
    return CheckSwitch(key, text, languageOffset_, &values_.onlyMaster);
  } else if (key == "net_type") {
    if (auto refused = CheckChoice(key, text, NetTypeTexts(), languageOffset_, &index)) return refused;
    ChangeNetType(index);
  } else if (key == "rate") {
    if (auto refused = CheckChoice(key, text, RateTexts(languageOffset_), languageOffset_, &index)) return refused;
    ChangeRate(index);
  } else if (key == "highest_address") {
    if (auto refused = CheckChoice(key, text, HighestAddressTexts(), languageOffset_, &index)) return refused;
    ChangeHighestAddress(index);
  } else if (key == "profile") {
    if (auto refused = CheckChoice(key, text, ProfileTexts(languageOffset_), languageOffset_, &index)) return refused;
    ChangeProfile(index);
  } else if (key == "current_rate" || key == "ttr") {
    // Both are results, the rate the adapter reported and the Ttr worked out by the rule, so a
    // typed value is refused.
    return ReadOnlyField(key, languageOffset_);
  } else {
    // The remaining keys are looked up in kBusFields, and an unknown key is refused before the
    // check whether editing is enabled.
    const auto* field = std::find_if(kBusFields.begin(), kBusFields.end(),
                                     [key](const SBusField& f) { return key == f.key; });
    if (field == kBusFields.end()) return UnknownField(key, Name(), languageOffset_);
    // The page's edits take bus parameters only for the adapter's own profile; for the
    // others the table decides and a typed value would not be saved.
    if (!busParametersEnabled_) {
      return SFieldRefusal{FormatText(LoadTextFor(text_ids::kBusParameterFromTable, languageOffset_),
                                      std::string(key).c_str())};
    }
    if (auto refused = CheckNumber(text, 0, field->max, languageOffset_, &index)) return refused;
    values_.*field->value = static_cast<unsigned>(index);
  }
  return std::nullopt;
}

}  // namespace tavix
