// SPDX-License-Identifier: GPL-3.0-or-later
// The GSM/ISDN/SMS page's values over the GSM area: the payload both ways with its edge
// values, the country code table both ways, the page's refusals, and whole round trips
// (load, change, save, load again) against simulated adapters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "param/gsm_countries.h"
#include "param/gsm_page_model.h"
#include "param/page_models.h"
#include "param/parameter_area.h"
#include "session/gsm_page_commands.h"
#include "session/param_page_exchange.h"
#include "sim/parameter_areas.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Most tests here need no adapter: they set fields and look at single bytes of SavePayload, or
// build a raw payload, load it and look at the values. The round trips at the end start a
// simulated adapter, load the page from it, save and then read what the adapter stored. Offsets
// count from the start of this payload; in the save frame five bytes stand before it, and a
// doubled byte moves the rest back. SetField returns a refusal, so an empty result means that the
// value was taken.
constexpr std::size_t kPayloadSize = 296;

// Kind and modem type together decide which country list and which groups a page has; the language
// changes the list texts and the messages. Tests that let StartGsmPage find the modem type pass 0
// for it.
SPageContext Context(int kind, int modemType, int language = kLanguageEnglish) {
  SPageContext context;
  context.kind = kind;
  context.modemType = modemType;
  context.languageOffset = language;
  return context;
}

// Keyed by field name, so two models can be compared whole and a difference in field order does
// not count.
std::map<std::string, std::string> FieldMap(const IPageModel& model) {
  std::map<std::string, std::string> fields;
  for (const SPageField& field : model.Fields()) fields[field.key] = field.value;
  return fields;
}

// A payload as the template of the save frame has it, with the changes given.
Bytes Payload(const std::map<std::size_t, std::uint8_t>& bytes) {
  // Bytes that a test does not name are 0x00, which is not the same as "none": several fields mark
  // that with 0xFF. A test that needs an unset field has to write the 0xFF itself.
  Bytes payload(kPayloadSize, 0x00);
  for (const auto& [offset, value] : bytes) payload[offset] = value;
  return payload;
}

TEST(GsmPageModel, TheGsmAreaHasItsModel) {
  std::unique_ptr<IPageModel> model = MakePageModel(ParameterArea::kGsm, Context(4, kModemGsm));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Area(), ParameterArea::kGsm);
  EXPECT_EQ(model->Name(), "gsm");
  // A model that has not loaded anything still gives a payload of full length.
  EXPECT_EQ(model->SavePayload().size(), kPayloadSize);
}

TEST(GsmPageModel, PinNoneOrDigits) {
  CGsmPageModel model(Context(4, kModemGsm));
  Bytes payload = model.SavePayload();
  // A new model has no PIN, and that is stored as eight 0xFF and not as blanks.
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 8), Bytes(8, 0xFF));
  ASSERT_FALSE(model.SetField("pin", "1234"));
  payload = model.SavePayload();
  EXPECT_EQ(std::string(payload.begin(), payload.begin() + 8), "1234    ");
  // Shorter than the PIN before it, so digits left over from "1234" would show in the eight bytes.
  ASSERT_FALSE(model.SetField("pin", "77"));
  payload = model.SavePayload();
  EXPECT_EQ(std::string(payload.begin(), payload.begin() + 8), "77      ");
  model.Load(payload);
  EXPECT_EQ(model.Values().pin, "77");
  model.Load(Payload({{0, 0xFF}, {1, 0xFF}}));
  EXPECT_EQ(model.Values().pin, "");
  model.Load(Payload({{0, 'A'}, {1, '1'}}));  // not a digit first: no PIN
  EXPECT_EQ(model.Values().pin, "");
  // The PIN is a secret: the terminal program shows it only when asked.
  for (const SPageField& field : model.Fields()) {
    EXPECT_EQ(field.secret, field.key == "pin" || field.key == "apn_password") << field.key;
  }
}

TEST(GsmPageModel, SmsModeCodes) {
  // A mode is a sum of 1, 2, 4 and 8, and each part clears one bit of 0xFF: bits 0, 1, 4 and 6 in
  // that order. Mode 15 clears 0x53 and leaves 0xAC.
  struct Case {
    int mode;
    std::uint8_t code;
  } cases[] = {{gsm_page::kNoSelection, 0xFF}, {0, 0xFF}, {1, 0xFE}, {2, 0xFD}, {4, 0xEF},
               {8, 0xBF}, {15, 0xAC}};
  for (const Case& c : cases) {
    CGsmPageModel model(Context(4, kModemGsm));
    model.Values().smsMode = c.mode;
    EXPECT_EQ(model.SavePayload()[11], c.code) << c.mode;
    model.Load(model.SavePayload());
    // No selection and mode 0 are both stored as 0xFF, so the first comes back as 0.
    EXPECT_EQ(model.Values().smsMode, c.mode < 0 ? 0 : c.mode);
  }
  // Reading looks only at the four bits (0, 1, 4 and 6).
  struct Read {
    std::uint8_t code;
    int mode;
  } reads[] = {{0x00, 15}, {0x53, 0}, {0xAC, 15}, {0x51, 2}, {0x13, 8}};
  for (const Read& r : reads) {
    CGsmPageModel model(Context(4, kModemGsm));
    model.Load(Payload({{11, r.code}}));
    EXPECT_EQ(model.Values().smsMode, r.mode) << int(r.code);
  }
}

TEST(GsmPageModel, ProviderFlagsAndTheDoubledByte) {
  CGsmPageModel model(Context(4, kModemGsm));
  // Protocols 1 to 4 set 0x01, 0x02, 0x10 and 0x20; character set 1 adds 0x08, set 2 adds 0x04 and
  // set 0 nothing. Protocol 4 with set 2 gives 0x24. Protocol 0 gives 0xFF whatever the character
  // set.
  struct Case {
    int protocol;
    int charset;
    std::uint8_t flags;
  } cases[] = {{0, 2, 0xFF}, {1, 0, 0x01}, {2, 1, 0x0A}, {3, 0, 0x10}, {4, 2, 0x24}, {3, 1, 0x18}};
  for (const Case& c : cases) {
    model.Values().providers[2] = {c.protocol, c.charset, "0171"};
    // A provider takes 21 bytes, one for the flags and 20 for the number. They start at offset 12,
    // so provider 2 has its flags at 12 + 2 * 21 = 54.
    EXPECT_EQ(model.SavePayload()[54], c.flags) << c.protocol << " " << c.charset;
  }
  // Provider 2 with protocol GSM and no character set: its flags byte 0x10 goes out twice
  // and everything after it moves back by one; so does the data block number 16, or the
  // adapter would see a frame one byte short.
  model.Values().providers[2] = {3, 0, "+49171"};
  model.Values().dataBlock = 0x10;
  const Bytes payload = model.SavePayload();
  const std::optional<Bytes> frame = AreaSaveFrame(ParameterArea::kGsm, payload);
  ASSERT_TRUE(frame);
  // 296 payload bytes and two doubled ones make 298; the other seven are the frame's own, five of
  // them in front of the payload.
  EXPECT_EQ(frame->size(), 305u);
  EXPECT_EQ((*frame)[5 + 54], 0x10);
  EXPECT_EQ((*frame)[5 + 55], 0x10);
  EXPECT_EQ((*frame)[5 + 56], '+');
  // The data block's low byte is at payload offset 98. The doubled flags byte before it moves it
  // by one, and its own double moves the high byte at 99 by two.
  EXPECT_EQ((*frame)[5 + 98 + 1], 0x10);
  EXPECT_EQ((*frame)[5 + 98 + 2], 0x10);
  EXPECT_EQ((*frame)[5 + 99 + 2], 0x00);

  // Reading: 0xFF is none for both; a byte without a character set bit keeps the list's
  // character set.
  model.Load(Payload({{12, 0xFF}, {33, 0x02}, {54, 0x14}, {75, 0x21}}));
  const SGsmValues& v = model.Values();
  EXPECT_EQ(v.providers[0].protocol, 0);
  EXPECT_EQ(v.providers[0].charset, 0);
  EXPECT_EQ(v.providers[1].protocol, 2);
  EXPECT_EQ(v.providers[2].protocol, 3);
  EXPECT_EQ(v.providers[2].charset, 2);
  EXPECT_EQ(v.providers[3].protocol, 4);  // TAP and MAIL: the later bit wins
}

TEST(GsmPageModel, CountryCodeTableBothWays) {
  // Storing loses information, as several countries share a code: 20, 80 and 221 all give 0xF9.
  // The subtraction wraps within a byte, so 0xFC stands for code 0.
  struct Case {
    int index;
    std::uint8_t stored;  // the code less 4
  } cases[] = {{106, 0xFC}, {9, 0x03},   {12, 0x05},  {29, 0x12},  {128, 0x68}, {152, 0x7A},
               {95, 0x95},  {99, 0x95},  {229, 0x95}, {189, 0x98}, {194, 0x9B}, {13, 0xE7},
               {205, 0xFA}, {80, 0xF9},  {20, 0xF9},  {221, 0xF9}, {222, 0xB1}, {0, 0xB1},
               {238, 0xB1}, {239, 0xFC}, {gsm_page::kNoSelection, 0xFC}};
  for (const Case& c : cases) {
    CGsmPageModel model(Context(4, kModemGsm));
    model.Values().country = c.index;
    EXPECT_EQ(model.SavePayload()[128], c.stored) << c.index;
  }
  // Where countries share a code, one of them is chosen for reading: 0xB1 gives 222, not 0 or 238,
  // and 0x95 gives 95. Codes outside the table, such as 0x42, fall back to 80.
  struct Back {
    std::uint8_t stored;
    int index;
  } back[] = {{0xFC, 106}, {0x01, 222}, {0xB1, 222}, {0x03, 9},   {0x05, 12},  {0x12, 29},  {0x68, 128},
              {0x7A, 152}, {0x95, 95},  {0x98, 189}, {0x9B, 194}, {0xE7, 13},  {0xFA, 205}, {0xF9, 80},
              {0x00, 80},  {0x42, 80}};
  for (const Back& b : back) {
    CGsmPageModel model(Context(4, kModemGsm));
    // 0xFF at offset 10 means that no index is stored. Without it the zero there would count as
    // index 0 and the code would not be looked at.
    model.Load(Payload({{10, 0xFF}, {128, b.stored}}));
    EXPECT_EQ(model.Values().country, b.index) << int(b.stored);
  }
  // A stored index wins over the code.
  CGsmPageModel model(Context(4, kModemGsm));
  // The two disagree on purpose: index 13 is Austria, while 0xF9 alone would read as 80.
  model.Load(Payload({{10, 13}, {128, 0xF9}}));
  EXPECT_EQ(FieldMap(model)["country"], "Austria(AT)");
  EXPECT_EQ(CountryName(0), "Afghanistan(AF)");
  EXPECT_EQ(CountryName(kGermanyIndex), "Germany(DE)");
  EXPECT_EQ(CountryName(kUnitedStatesIndex), "United States(US)");
  EXPECT_EQ(CountryName(238), "Zimbabwe(ZW)");
  // The list has 239 entries, so 239 is the first index past its end and has no name.
  EXPECT_EQ(CountryName(239), "");
}

TEST(GsmPageModel, TheModemAdapterKnowsTwoCountries) {
  // Kind 3 with an analog modem: the two-entry list; stored 222 shows its first entry.
  CGsmPageModel model(Context(3, kModemAnalog, kLanguageGerman));
  // The payload holds an index of the full list while the page counts in its own short one: 222 is
  // entry 0 and 80 is entry 1.
  model.Load(Payload({{10, 222}}));
  EXPECT_EQ(model.Values().country, 0);
  EXPECT_EQ(FieldMap(model)["country"], "Vereinigte Staaten von Amerika(US)");
  model.SetHardwareVariant(gsm_page::kVariantModemAdapter);
  // Entry 0 has to go out as 222 again. Written as a plain 0 it would mean the first country of
  // the full list.
  EXPECT_EQ(model.SavePayload()[10], 222);
  EXPECT_EQ(model.SavePayload()[128], 0xB1);
  EXPECT_EQ(model.Values().country, 0);  // the page keeps showing the chosen entry
  ASSERT_FALSE(model.SetField("country", "Deutschland(DE)"));
  EXPECT_EQ(model.SavePayload()[10], 80);
  // With no index stored the code decides, and its result 80 must also be turned into an entry of
  // the short list.
  model.Load(Payload({{10, 0xFF}, {128, 0xF9}}));
  EXPECT_EQ(model.Values().country, 1);
  // Both conditions are needed for the short list: kind 3 with a GSM modem or kind 4 with an
  // analog one gets the full list.
  EXPECT_EQ(GsmListEntries(GsmList::kCountry, Context(3, kModemAnalog)).size(), 2u);
  EXPECT_EQ(GsmListEntries(GsmList::kCountry, Context(3, kModemGsm)).size(), 239u);
  EXPECT_EQ(GsmListEntries(GsmList::kCountry, Context(4, kModemAnalog)).size(), 239u);
}

TEST(GsmPageModel, TextsAndNumbersKeepTheirPlaces) {
  CGsmPageModel model(Context(4, kModemIsdn));
  // Several texts fill their field to the last byte: 25 digits for the EAZ/MSN and 16 characters
  // for the APN password.
  const struct {
    const char* key;
    const char* value;
  } changes[] = {{"isdn_type", "INS64"},       {"isdn_protocol", "2"},         {"eaz_msn", "1234567890123456789012345"},
                 {"ts_address", "126"},        {"cpu_address", "255"},         {"flag_word", "65535"},
                 {"data_block", "258"},        {"ntp_server", "ntp.example.org"}, {"apn_server", "apn.example"},
                 {"apn_user", "guest"},        {"apn_password", "sixteen-chars-ok"}, {"provider1_number", "user@example.org"},
                 {"country", "Japan(JP)"},     {"sms_mode", "NO"}};
  for (const auto& c : changes) ASSERT_FALSE(model.SetField(c.key, c.value)) << c.key;
  model.Values().operatorCode = 0;
  const Bytes payload = model.SavePayload();
  EXPECT_EQ(payload[8], 4);
  EXPECT_EQ(payload[9], 2);
  // 25 digits and the terminating zero fill the 26 bytes from 102 to 127.
  EXPECT_EQ(std::string(payload.begin() + 102, payload.begin() + 128), std::string("1234567890123456789012345") + '\0');
  EXPECT_EQ(payload[97], 126);
  EXPECT_EQ(payload[96], 255);
  EXPECT_EQ(payload[100], 0xFF);
  EXPECT_EQ(payload[101], 0xFF);
  // Two-byte numbers go low byte first: 258 is 0x0102, stored as 02 01.
  EXPECT_EQ(payload[98], 0x02);
  EXPECT_EQ(payload[99], 0x01);
  EXPECT_EQ(Bytes(payload.begin() + 130, payload.begin() + 134), Bytes(4, 0xFF));  // 0 is none
  EXPECT_EQ(std::string(payload.begin() + 230, payload.begin() + 245), "ntp.example.org");
  // Unlike the EAZ/MSN, this text has no zero at its end; the rest of the field is filled with
  // blanks.
  EXPECT_EQ(payload[245], ' ');
  // Sixteen characters use up the field, so neither a blank nor a terminator follows.
  EXPECT_EQ(std::string(payload.begin() + 214, payload.begin() + 230), "sixteen-chars-ok");
  EXPECT_EQ(std::string(payload.begin() + 34, payload.begin() + 54), "user@example.org    ");
  EXPECT_EQ(payload[129], 0);
  EXPECT_EQ(payload[294], 0);

  CGsmPageModel again(Context(4, kModemIsdn));
  again.Load(payload);
  // Compares the fields as shown, so a value that is stored in one place and read from another
  // would be noticed.
  EXPECT_EQ(FieldMap(again), FieldMap(model));
  // An EAZ/MSN without its terminator within 26 bytes, or starting with 0xFF, reads empty.
  Bytes unended = payload;
  // Overwrites the terminator as well. A reader that searched on for a zero would run into the
  // fields behind it.
  std::fill(unended.begin() + 102, unended.begin() + 128, 'A');
  again.Load(unended);
  EXPECT_EQ(again.Values().eazMsn, "");
  // 0xFF in a text reads as a blank.
  Bytes erased = payload;
  std::fill(erased.begin() + 134, erased.begin() + 198, 0xFF);
  erased[134] = 'x';
  again.Load(erased);
  // The erased bytes after the 'x' become blanks, and blanks at the end are cut off.
  EXPECT_EQ(again.Values().apnServer, "x");
}

TEST(GsmPageModel, RefusesWhatThePageRefusesAndKeepsTheValue) {
  CGsmPageModel model(Context(4, kModemGsm));
  // Gives the field a value other than the default, so the check after the loop can tell a kept
  // value from one that was reset.
  ASSERT_FALSE(model.SetField("ts_address", "5"));
  // Numbers and lengths are tried one step past their limit, such as 127 where 126 is the highest
  // and 21 characters where 20 fit. A null message means that only the refusal itself is checked.
  struct Case {
    const char* key;
    const char* text;
    const char* message;
  } cases[] = {
      {"ts_address", "127", "Please enter an integer between 0 and 126."},
      {"ts_address", "", "Please enter an integer between 0 and 126."},
      {"cpu_address", "-1", "Please enter an integer between 0 and 255."},
      {"flag_word", "65536", "Please enter an integer between 0 and 65535."},
      {"pin", "12345", "Please enter no more than 4 characters (printable ASCII)."},
      {"pin", "12a", "Unacceptable character: you can only type a number here."},
      {"provider0_number", "123456789012345678901", "Please enter no more than 20 characters (printable ASCII)."},
      {"eaz_msn", "12345678901234567890123456", "Please enter no more than 25 characters (printable ASCII)."},
      {"apn_user", "seventeen-chars-x", "Please enter no more than 16 characters (printable ASCII)."},
      {"provider3_charset", "UTF-8", "'UTF-8' is no entry of the list provider3_charset; possible: NONE|special character|GSM 7 Bit"},
      {"isdn_type", "8", nullptr},
      {"modem", "x", "unknown field 'modem' of the page gsm"},
  };
  for (const Case& c : cases) {
    const std::optional<SFieldRefusal> refusal = model.SetField(c.key, c.text);
    ASSERT_TRUE(refusal) << c.key << "=" << c.text;
    if (c.message) {
      EXPECT_EQ(refusal->message, c.message);
    }
  }
  EXPECT_EQ(model.Values().tsAddress, 5);
  EXPECT_EQ(model.Values().pin, "");
  // German messages in a German page.
  CGsmPageModel german(Context(4, kModemGsm, kLanguageGerman));
  EXPECT_EQ(german.SetField("ts_address", "200")->message, "Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein.");
  EXPECT_FALSE(german.SetField("sms_mode", "SENDEN+EMPFANG SMS"));
  // Sending is 1 and receiving is 2, so the entry for both is mode 3.
  EXPECT_EQ(german.Values().smsMode, 3);
}

TEST(GsmPageModel, GroupsByModem) {
  struct Case {
    int kind;
    int modem;
    // The initializers name only the groups that are shown; the others are false. Kind 3 has no
    // SMS group even with a modem, and without a modem no group is left.
    SGsmGroups groups;
  } cases[] = {
      {3, kModemAnalog, {.analog = true, .ntpServer = true}},
      {4, kModemAnalog, {.analog = true, .sms = true, .ntpServer = true}},
      {4, kModemIsdn, {.isdn = true, .sms = true, .ntpServer = true}},
      {4, kModemGsm, {.gsm = true, .sms = true, .ntpServer = true}},
      {3, kModemNone, {}},
  };
  for (const Case& c : cases) {
    const SGsmGroups g = GsmGroupsShown(Context(c.kind, c.modem));
    // Ties the five flags into tuples, so one comparison covers them. A flag added to the struct
    // has to be added on both sides here to be checked.
    EXPECT_EQ(std::tie(g.gsm, g.isdn, g.analog, g.sms, g.ntpServer),
              std::tie(c.groups.gsm, c.groups.isdn, c.groups.analog, c.groups.sms, c.groups.ntpServer))
        << c.kind << " " << c.modem;
  }
  // The known values fit one more than the number of the single cleared bit: bit 0 gives 1 and bit
  // 4 gives 5. Bit 5, in 0xDF, gives no variant.
  EXPECT_EQ(HardwareVariantOf(0xFE), 1);
  EXPECT_EQ(HardwareVariantOf(0xEF), 5);
  EXPECT_EQ(HardwareVariantOf(0xDF), std::nullopt);
}

sim::CableConfig Adapter(int kind) { return sim::CableOf(kind, 0x120); }

// Round trips through the simulated adapter's GSM area.
class GsmAreaRoundTrip : public testing::ServiceRig {};

TEST_F(GsmAreaRoundTrip, LoadChangeSaveLoadAgain) {
  // The cable has to run before the port is taken from the device record and the page is loaded
  // through it.
  sim::CSimCable& adapter = StartCable(Adapter(4));
  const CPortInfo& port = Device().Record().port;
  CGsmPageModel model(Context(4, kModemGsm, kLanguageGerman));
  ASSERT_EQ(LoadPage(port, model, {}), PageExchange::kDone);
  EXPECT_EQ(FieldMap(model)["country"], "Germany(DE)");  // the factory code, through the table
  EXPECT_EQ(FieldMap(model)["ts_address"], "1");

  // A map hands its entries out sorted by key, so the fields are set in alphabetical order and not
  // as written here. The result must not depend on that order.
  const std::map<std::string, std::string> changes{
      {"pin", "0000"},           {"country", "Austria(AT)"},   {"sms_mode", "15"},
      {"provider2_protocol", "GSM"}, {"provider2_charset", "KEINE"}, {"provider2_number", "+491710760000"},
      {"provider0_protocol", "KEIN"}, {"provider0_charset", "GSM 7 Bit"}, {"ts_address", "16"},
      {"data_block", "17"},      {"apn_password", "geheim"},   {"eaz_msn", "4711"}};
  for (const auto& [key, value] : changes) ASSERT_FALSE(model.SetField(key, value)) << key;
  ASSERT_EQ(SaveGsmPage(port, model), GsmSave::kSaved);

  // Looks at what the adapter holds after it took the frame apart, and not at what the model meant
  // to send.
  const Bytes stored = adapter.AreaPayload(sim::area_code::kGsm);
  ASSERT_EQ(stored.size(), kPayloadSize);
  EXPECT_EQ(stored[54], 0x10);   // provider 2 arrived once, not doubled
  EXPECT_EQ(stored[55], '+');
  EXPECT_EQ(stored[12], 0xFF);   // protocol none whatever the character set
  EXPECT_EQ(stored[11], 0xAC);
  EXPECT_EQ(stored[10], 13);
  // The country is stored twice, as index 13 and as the code that the table gives for it; the two
  // must agree.
  EXPECT_EQ(stored[128], 0xE7);
  EXPECT_EQ(stored[98], 17);

  CGsmPageModel again(Context(4, kModemGsm, kLanguageGerman));
  ASSERT_EQ(LoadPage(port, again, {}), PageExchange::kDone);
  std::map<std::string, std::string> expected = FieldMap(model);
  expected["provider0_charset"] = "KEINE";  // 0xFF reads back as none
  // A second model starts without the changes, so equal fields can only have come from the
  // adapter.
  EXPECT_EQ(FieldMap(again), expected);

  // No PIN again: eight 0xFF.
  ASSERT_FALSE(again.SetField("pin", ""));
  ASSERT_EQ(SaveGsmPage(port, again), GsmSave::kSaved);
  const Bytes noPin = adapter.AreaPayload(sim::area_code::kGsm);
  EXPECT_EQ(Bytes(noPin.begin(), noPin.begin() + 8), Bytes(8, 0xFF));
}

TEST_F(GsmAreaRoundTrip, TheModemAdapterStoresItsCountryAgain) {
  sim::CSimCable& adapter = StartCable(Adapter(3));
  // Works on a copy of the records, so the change takes effect only with SetAreas below.
  sim::AreaRecords areas = adapter.Areas();
  Bytes side = adapter.AreaPayload(sim::area_code::kGsm);
  side[10] = 222;
  areas.sideStore[sim::area_code::kGsm] = side;
  adapter.SetAreas(areas);
  // Covers offsets 0 to 95, up to the end of the fourth provider. The stored country index at
  // offset 10 is in this part, so changing the side store alone would not be enough.
  Bytes copy = Bytes(side.begin(), side.begin() + 96);
  // The first 96 bytes live in the configuration copies.
  for (int n : {1, 2}) {
    sim::ConfigCopy c = adapter.GetConfigCopy(n);
    std::copy(copy.begin(), copy.end(), c.begin() + 0x599);
    adapter.SetConfigCopy(n, c);
  }

  const CPortInfo& port = Device().Record().port;
  // The modem type is left at 0; starting the page has to find the analog modem and the hardware
  // variant, which then lead to the two-entry list.
  CGsmPageModel model(Context(3, 0));
  const SGsmPageStart start = StartGsmPage(port, model);
  EXPECT_TRUE(start.complete);
  EXPECT_EQ(model.Context().modemType, kModemAnalog);
  EXPECT_EQ(model.HardwareVariant(), gsm_page::kVariantModemAdapter);
  EXPECT_EQ(model.Values().country, 0);
  EXPECT_EQ(FieldMap(model)["country"], "United States of America(US)");
  ASSERT_EQ(SaveGsmPage(port, model), GsmSave::kSaved);
  // The page showed entry 0, and saving without any change must put the full list's 222 back.
  EXPECT_EQ(adapter.AreaPayload(sim::area_code::kGsm)[10], 222);
}

TEST_F(GsmAreaRoundTrip, ARefusedAreaIsNeverSaved) {
  // Two ways for a load to fail: the adapter does not answer for this area, or it answers with a
  // payload that starts with the word ERROR.
  for (bool unanswered : {true, false}) {
    SCOPED_TRACE(unanswered ? "no reply" : "a payload that begins with ERROR");
    sim::CSimCable& adapter = StartCable(Adapter(4));
    if (unanswered) {
      sim::AreaRecords areas = adapter.Areas();
      areas.unanswered[sim::area_code::kGsm] = true;
      adapter.SetAreas(areas);
    } else {
      for (int n : {1, 2}) {
        sim::ConfigCopy c = adapter.GetConfigCopy(n);
        // 0x599 is where the area's first bytes lie in a configuration copy, so the payload itself
        // begins with the word. Five characters are copied, without the terminating zero.
        std::copy_n("ERROR", 5, c.begin() + 0x599);
        adapter.SetConfigCopy(n, c);
      }
    }
    CGsmPageModel model(Context(4, 0));
    const SGsmPageStart start = StartGsmPage(Device().Record().port, model);
    EXPECT_FALSE(start.complete);
    EXPECT_TRUE(model.AreaRefused());
    EXPECT_TRUE(messages.Texts().empty());  // a reply that did not come or was refused shows nothing
    // After a failed load the model does not hold the adapter's values. Saving would overwrite the
    // adapter's settings with others, so the model remembers the refusal and the save stops there.
    EXPECT_EQ(SaveGsmPage(Device().Record().port, model), GsmSave::kRefusedArea);
    // The simulated adapter counts the saves it receives, so this also rules out a frame that was
    // sent in spite of the result above.
    EXPECT_EQ(adapter.Areas().saves[sim::area_code::kGsm], 0);
    // The next round starts a cable of its own, so this one is stopped first.
    adapter.Stop();
  }
}

}  // namespace
}  // namespace tavix
