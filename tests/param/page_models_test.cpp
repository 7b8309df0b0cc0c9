// SPDX-License-Identifier: GPL-3.0-or-later
// The network, modem and serial pages' models: the area bytes as fields and back, the
// list rules of the network page and the checks of every field, with the edge values
// of the pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texts.h"
#include "param/modem_page_model.h"
#include "param/net_page_model.h"
#include "param/page_models.h"
#include "param/parameter_area.h"
#include "param/serial_page_model.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how page models turn area bytes into named text fields and back, without an adapter.
// Tests build an area from the bus parameter table or by hand, load it, change fields by key and
// inspect the fields or the payload to be saved. A setter returns nothing when it takes a value
// and a refusal with a message otherwise, and the tests expect a refusal to leave the model as it
// was. The lookup here reports a missing key as a test failure, so a misspelt key is not mistaken
// for an empty field.
std::string FieldOf(const IPageModel& model, const std::string& key) {
  for (const SPageField& field : model.Fields()) {
    if (field.key == key) return field.value;
  }
  ADD_FAILURE() << "no field " << key;
  return {};
}

// Words are stored low byte first: 0x2C followed by 0x02 gives 0x022C, which is 556.
unsigned WordOf(const Bytes& payload, std::size_t offset) { return payload[offset] | payload[offset + 1] << 8; }

// An area as an adapter reports it: the table's entry for the pair, then the changes.
Bytes NetArea(int profile, int rate, std::uint8_t hsa = 126) {
  // The table entry supplies valid bus parameters for the pair. Only the highest address is
  // replaced, so tests that do not pass one get 126 whatever the entry holds.
  const NetPayload entry = BusParameterEntry(profile, rate);
  Bytes payload(entry.begin(), entry.end());
  payload[net_area::kHighestAddress] = hsa;
  return payload;
}

TEST(NetPageModel, LoadShowsTheAreaAsThePageDoes) {
  struct Case {
    const char* name;
    Bytes payload;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  Bytes automatic = NetArea(1, 2, 31);
  // The entry underneath belongs to a fixed rate, so the test shows that the rate byte alone
  // decides what is displayed.
  automatic[net_area::kRate] = 0xAA;
  Bytes userDefined = NetArea(1, 4);
  userDefined[net_area::kProfileCode] = 0x03;
  // 300 is 0x012C and 556 is 0x022C: the low byte stays the same and the high byte makes the
  // difference.
  userDefined[net_area::kTslot] = 0x2C;  // 300 -> 556
  userDefined[net_area::kTslot + 1] = 0x02;
  Bytes master = NetArea(0, 2, 31);
  // Assigns the whole flag byte: bit 7 is set and bit 0, the one this case is about, is clear.
  master[net_area::kFlags] = 0x80;
  master[net_area::kAddress] = 5;
  const std::vector<Case> cases{
      {"rate 0xAA is automatic", automatic,
       {{"current_rate", "Automatik"}, {"rate", "Automatik"}, {"profile", "(Profibus) DP"}, {"net_type", "PROFIBUS"},
        {"highest_address", "31"}}},
      {"profile code 3 is the adapter's own profile: no list entry", userDefined,
       {{"profile", ""}, {"net_type", "PROFIBUS"}, {"tslot", "556"}, {"current_rate", "1,5MBit"}}},
      {"flag bit 0 clear: only master", master,
       {{"only_master", "on"}, {"address", "5"}, {"net_type", "MPI"}, {"profile", "MPI"}, {"ttr", "9984"}}},
      {"DP at 1,5MBit keeps Ttr unset", NetArea(1, 4),
       {{"tslot", "300"}, {"min_tsdr", "12"}, {"max_tsdr", "150"}, {"tset", "1"}, {"gap", "10"},
        {"retry_limit", "1"}, {"ttr", "65535"}, {"only_master", "off"}}},
  };
  for (const Case& c : cases) {
    CNetPageModel model;
    model.Load(c.payload);
    for (const auto& [key, value] : c.fields) EXPECT_EQ(FieldOf(model, key), value) << c.name << ": " << key;
  }
}

TEST(NetPageModel, TheAdaptersOwnProfileEnablesTheBusParameters) {
  Bytes payload = NetArea(1, 4);
  payload[net_area::kProfileCode] = 0x03;
  CNetPageModel model;
  model.Load(payload);
  EXPECT_TRUE(model.ProfileListEnabled());
  EXPECT_TRUE(model.BusParametersEnabled());
  EXPECT_EQ(model.SetField("tslot", "1234"), std::nullopt);
  EXPECT_EQ(model.SetField("gap", "7"), std::nullopt);
  const Bytes saved = model.SavePayload();
  // The adapter's own profile is loaded with code 3 but saved with code 0, together with the
  // edited bus parameters.
  EXPECT_EQ(saved[net_area::kProfileCode], 0x00);
  EXPECT_EQ(WordOf(saved, net_area::kTslot), 1234u);
  EXPECT_EQ(saved[net_area::kGap], 7);

  // The table's profiles decide the bus parameters themselves.
  CNetPageModel dp;
  dp.Load(NetArea(1, 4));
  EXPECT_FALSE(dp.BusParametersEnabled());
  // The field exists and the value is a valid number, but it is refused because the chosen profile
  // fixes it.
  EXPECT_TRUE(dp.SetField("tslot", "1234").has_value());
  CNetPageModel mpi;
  mpi.Load(NetArea(0, 2));
  EXPECT_FALSE(mpi.ProfileListEnabled());
}

TEST(NetPageModel, ListChangesFollowTheRules) {
  // Profiles count 0 MPI, 1 DP, 2 Standard, 3 Universal. Rates use their position in the page's
  // list: 2 is 187,5kBit, 5 is 45.45kBit and 12 is Automatik.
  struct Case {
    const char* name;
    int profile;  // the area's
    int rate;
    const char* key;
    const char* value;
    const char* wantProfile;
    const char* wantRate;
    const char* wantNetType;
  };
  // The three lists depend on each other, so one change can move the other two. With MPI, choosing
  // 500kBit switches the profile to DP and the network type to PROFIBUS; with Standard the same
  // rate changes nothing else; and 1,5MBit is a rate MPI can keep.
  const Case cases[] = {
      {"45.45k with MPI", 0, 2, "rate", "45.45kBit", "(Profibus) DP", "45.45kBit", "PROFIBUS"},
      {"45.45k with Universal", 3, 2, "rate", "45.45kBit", "(Profibus) DP", "45.45kBit", "PROFIBUS"},
      {"MPI at Automatik", 1, 12, "profile", "MPI", "MPI", "187,5kBit", "MPI"},
      {"MPI keeps 19,2k", 1, 1, "profile", "MPI", "MPI", "19,2kBit", "MPI"},
      {"NC Error means 187,5k", 2, 4, "rate", "NC Error", "Standard", "187,5kBit", "PROFIBUS"},
      {"500k leaves MPI for DP", 0, 2, "rate", "500kBit", "(Profibus) DP", "500kBit", "PROFIBUS"},
      {"500k keeps Standard", 2, 2, "rate", "500kBit", "Standard", "500kBit", "PROFIBUS"},
      {"1,5M stays with MPI", 0, 2, "rate", "1,5MBit", "MPI", "1,5MBit", "MPI"},
      {"Universal leaves 45.45k", 1, 5, "profile", "Universell (DP/FMS)", "Universell (DP/FMS)", "187,5kBit",
       "PROFIBUS"},
      {"network type PROFIBUS is DP", 0, 2, "net_type", "PROFIBUS", "(Profibus) DP", "187,5kBit", "PROFIBUS"},
      {"network type MPI is MPI", 2, 2, "net_type", "MPI", "MPI", "187,5kBit", "MPI"},
  };
  for (const Case& c : cases) {
    CNetPageModel model;
    // Loaded again for each row, because the outcome depends on the profile and rate held before
    // the change.
    model.Load(NetArea(c.profile, c.rate));
    ASSERT_EQ(model.SetField(c.key, c.value), std::nullopt) << c.name;
    EXPECT_EQ(FieldOf(model, "profile"), c.wantProfile) << c.name;
    EXPECT_EQ(FieldOf(model, "rate"), c.wantRate) << c.name;
    EXPECT_EQ(FieldOf(model, "net_type"), c.wantNetType) << c.name;
  }
}

TEST(NetPageModel, TtrFollowsTheHighestStationAddress) {
  // The expected values follow (address + 8) * 256: for 31 that is 39 * 256 = 9984, and for 126 it
  // is 134 * 256 = 34304.
  const std::pair<const char*, const char*> cases[] = {
      {"15", "5888"}, {"31", "9984"}, {"63", "18176"}, {"126", "34304"}};
  for (const auto& [hsa, ttr] : cases) {
    CNetPageModel model;
    model.Load(NetArea(0, 2));
    ASSERT_EQ(model.SetField("highest_address", hsa), std::nullopt);
    EXPECT_EQ(FieldOf(model, "ttr"), ttr) << hsa;
  }
  // With DP at this rate Ttr is unset, shown as 65535, and a new highest address must not start
  // the calculation.
  CNetPageModel dp;
  dp.Load(NetArea(1, 4));
  ASSERT_EQ(dp.SetField("highest_address", "31"), std::nullopt);
  EXPECT_EQ(FieldOf(dp, "ttr"), "65535");
}

TEST(NetPageModel, SaveBuildsTheFrameFromTableOrTemplate) {
  // Automatik with Standard: the template, rate byte 0xAA, Standard's code, hsa as chosen.
  CNetPageModel automatic;
  automatic.Load(NetArea(2, 2));
  ASSERT_EQ(automatic.SetField("rate", "Automatik"), std::nullopt);
  ASSERT_EQ(automatic.SetField("highest_address", "63"), std::nullopt);
  ASSERT_EQ(automatic.SetField("address", "3"), std::nullopt);
  Bytes saved = automatic.SavePayload();
  // Comparing the whole payload with the template plus four changed bytes also proves that nothing
  // else is touched.
  const NetPayload frameTemplate = NetSaveTemplate();
  Bytes expected(frameTemplate.begin(), frameTemplate.end());
  expected[net_area::kRate] = 0xAA;
  // The code in the area is not the list position: Standard is entry 2 in the table but is saved
  // as 0x01.
  expected[net_area::kProfileCode] = 0x01;
  expected[net_area::kHighestAddress] = 63;
  expected[net_area::kAddress] = 3;
  EXPECT_EQ(saved, expected);
  // Ttr goes out as the template has it and is not recomputed for the highest address 63.
  EXPECT_EQ(WordOf(saved, net_area::kTtr), 0x0027u);
  const Bytes frame = *AreaSaveFrame(ParameterArea::kNetwork, saved);
  // 32 bytes of payload and 7 of framing. A payload byte of 0x10 would be doubled and make the
  // frame longer, so 39 also shows that there is none.
  EXPECT_EQ(frame.size(), 39u);
  EXPECT_EQ(frame[17], 0xAA);
  EXPECT_EQ(frame[25], 0x01);

  // A table pair: the entry with address, hsa and the master flag put in.
  CNetPageModel table;
  table.Load(NetArea(3, 6, 15));
  ASSERT_EQ(table.SetField("only_master", "on"), std::nullopt);
  saved = table.SavePayload();
  const NetPayload entry = BusParameterEntry(3, 6);
  EXPECT_EQ(WordOf(saved, net_area::kTslot), 240u);
  EXPECT_EQ(saved[net_area::kHighestAddress], 15);
  // Only master is stored inverted: switching it on clears bit 0 and leaves the other seven bits
  // as the table has them.
  EXPECT_EQ(saved[net_area::kFlags], entry[net_area::kFlags] & 0xFE);
  EXPECT_EQ(saved[net_area::kRate], 6);
}

TEST(NetPageModel, AreaRoundTripsThroughTheFields) {
  for (int profile = 0; profile < 4; ++profile) {
    // Stops before index 12, Automatik, which is saved from the template and has its own test.
    // With index 7 left out, 4 profiles and 11 rates give 44 pairs.
    for (int rate = 0; rate < 12; ++rate) {
      if (rate == 7) continue;  // NC Error is no rate the page keeps
      Bytes payload = NetArea(profile, rate, 63);
      payload[net_area::kAddress] = 9;
      CNetPageModel model;
      model.Load(payload);
      // The rate shown can come from the adapter's configuration instead of the area. Setting both
      // to the same value keeps them from disagreeing here.
      model.SetConfiguredRate(rate);
      CNetPageModel again;
      // The second model gets no configured rate, so its rate has to come out of the saved bytes.
      again.Load(model.SavePayload());
      EXPECT_EQ(again.Fields().size(), model.Fields().size());
      for (const SPageField& field : model.Fields()) {
        EXPECT_EQ(FieldOf(again, field.key), field.value) << profile << "/" << rate << " " << field.key;
      }
    }
  }
}

TEST(NetPageModel, NoConfiguredRateKeepsTheAreasRate) {
  CNetPageModel model;
  model.Load(NetArea(1, 3));
  // The list then shows no selection, but the rate from the area is still remembered and written
  // back on a save.
  model.SetConfiguredRate(-1);  // the configuration read failed
  EXPECT_EQ(FieldOf(model, "rate"), "");
  EXPECT_EQ(model.SavePayload()[net_area::kRate], 3);
  // A fresh page (nothing loaded) saves the template, never beyond the table.
  CNetPageModel fresh;
  // Without a loaded area there is no table pair to look up, yet the payload must still have its
  // full length.
  const Bytes saved = fresh.SavePayload();
  EXPECT_EQ(saved.size(), 32u);
}

TEST(NetPageModel, FieldsAreCheckedAsThePageChecksThem) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;  // "" when taken
  };
  // The number rows test both ends of the range, an empty text and a form that is not plain
  // digits. List values have to match an entry exactly: one added space in 12 MBit is enough for a
  // refusal, and the message then names the permitted entries.
  const Case cases[] = {
      {"address", "126", ""},
      {"address", "127", "Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."},
      {"address", "-1", "Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."},
      {"address", "", "Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."},
      {"address", "1e3", "Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."},
      {"rate", "12MBit", ""},
      {"rate", "12 MBit", "'12 MBit' ist kein Eintrag der Liste rate; möglich: 9,6kBit, 19,2kBit, 187,5kBit, 500kBit, "
                           "1,5MBit, 45.45kBit, 93.75kBit, NC Error, 750kBit, 3MBit, 6MBit, 12MBit, Automatik"},
      {"only_master", "yes", "'yes' ist kein Eintrag der Liste only_master; möglich: off, on"},
      {"current_rate", "12MBit", "current_rate wird nur angezeigt und lässt sich nicht ändern"},
      {"ttr", "1", "ttr wird nur angezeigt und lässt sich nicht ändern"},
      {"colour", "red", "unbekanntes Feld 'colour' der Seite network"},
  };
  for (const Case& c : cases) {
    CNetPageModel model;
    model.Load(NetArea(0, 2));
    const std::vector<SPageField> before = model.Fields();
    const std::optional<SFieldRefusal> refused = model.SetField(c.key, c.value);
    EXPECT_EQ(refused ? refused->message : "", c.message) << c.key << "=" << c.value;
    // The fields are compared one by one, because a refused value must not have moved a dependent
    // list either.
    if (refused) {
      for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(model.Fields()[i].value, before[i].value);
    }
  }
  // The language given to the model selects the refusal texts and the list entries alike, so the
  // entry is Automatic here and Automatik elsewhere.
  CNetPageModel english(kLanguageEnglish);
  EXPECT_EQ(english.SetField("address", "300")->message, "Please enter an integer between 0 and 126.");
  EXPECT_EQ(english.SetField("rate", "Automatic"), std::nullopt);
}

Bytes ModemArea() {
  // The zero fill ends the texts placed into it. Init starts at 8, the dial command at 48, the
  // line prefix at 54 and the hang-up text at 68.
  Bytes payload(80, 0x00);
  const std::string init = "AT&FE1L1M1S0=1";
  std::copy(init.begin(), init.end(), payload.begin() + 8);
  const std::string dial = "ATX3DT";
  std::copy(dial.begin(), dial.end(), payload.begin() + 48);
  // In the hang-up text a plus sign is stored as 0xAB, so three of these bytes read as +++.
  payload[68] = 0xAB;
  payload[69] = 0xAB;
  payload[70] = 0xAB;
  payload[71] = 'A';
  payload[72] = 'T';
  payload[73] = 'H';
  payload[1] = 3;
  // Low byte first: 0x0E10 is 3600, the largest delay the page accepts.
  payload[2] = 0x10;  // 3600
  payload[3] = 0x0E;
  return payload;
}

TEST(ModemPageModel, TheAreaRoundTripsWithItsEscapeMarkers) {
  CModemPageModel model;
  model.Load(ModemArea());
  EXPECT_EQ(FieldOf(model, "hangup"), "+++ATH");
  EXPECT_EQ(FieldOf(model, "init"), "AT&FE1L1M1S0=1");
  // Both settings are read out of the dial command ATX3DT: the T selects tone dialling, and X3
  // means not waiting for the dial tone.
  EXPECT_EQ(FieldOf(model, "dial_method"), "MFV (Tonwahl)");
  EXPECT_EQ(FieldOf(model, "wait_dial_tone"), "off");
  EXPECT_EQ(FieldOf(model, "redial_count"), "3");
  EXPECT_EQ(FieldOf(model, "redial_delay"), "3600");
  // Compares all 80 bytes, so the markers must be written again as 0xAB and the unused bytes stay
  // zero.
  EXPECT_EQ(model.SavePayload(), ModemArea());
}

TEST(ModemPageModel, SaveWritesTheDialCommandAndTheTexts) {
  struct Case {
    bool wait;
    const char* method;
    const char* dial;
  };
  // The fourth character is 4 when waiting for the dial tone and 3 when not; the last one is P for
  // pulse and T for tone. The four rows cover each combination.
  const Case cases[] = {{true, "IWV (Pulswahl)", "ATX4DP"}, {false, "MFV (Tonwahl)", "ATX3DT"},
                        {true, "MFV (Tonwahl)", "ATX4DT"}, {false, "IWV (Pulswahl)", "ATX3DP"}};
  for (const Case& c : cases) {
    // Nothing is loaded, so the command must be complete even for a page that starts empty.
    CModemPageModel model;
    ASSERT_EQ(model.SetField("wait_dial_tone", c.wait ? "on" : "off"), std::nullopt);
    ASSERT_EQ(model.SetField("dial_method", c.method), std::nullopt);
    const Bytes payload = model.SavePayload();
    EXPECT_EQ(std::string(payload.begin() + 48, payload.begin() + 54), c.dial);
  }
  CModemPageModel model;
  // A plus sign in the prefix is the counterpart to the one in the hang-up text: only the latter
  // is replaced by the marker.
  ASSERT_EQ(model.SetField("line_prefix", "+0"), std::nullopt);
  ASSERT_EQ(model.SetField("hangup", "+++ATH0"), std::nullopt);
  ASSERT_EQ(model.SetField("redial_delay", "3600"), std::nullopt);
  const Bytes payload = model.SavePayload();
  EXPECT_EQ(payload[54], '+');  // the prefix keeps its '+'
  EXPECT_EQ(payload[55], '0');
  // Eight bytes for a text of seven characters, so the zero that ends it is checked too.
  EXPECT_EQ(Bytes(payload.begin() + 68, payload.begin() + 76), (Bytes{0xAB, 0xAB, 0xAB, 'A', 'T', 'H', '0', 0}));
  EXPECT_EQ(payload[2], 0x10);
  EXPECT_EQ(payload[3], 0x0E);
  // With no dial method chosen the command keeps the tone letter it starts with.
  EXPECT_EQ(payload[53], 'T');
}

TEST(ModemPageModel, FieldsAreCheckedAsThePageChecksThem) {
  struct Case {
    const char* key;
    std::string value;
    const char* message;
  };
  // The text limits leave one byte for the terminating zero: init has 40 bytes from 8 to 47 and
  // takes 39 characters, the prefix has 14 from 54 to 67 and takes 13, and hang-up has 12 from 68
  // to 79 and takes 11. A line feed is refused with the same message although the text is short.
  const Case cases[] = {
      {"redial_delay", "3601", "Bitte geben Sie eine ganze Zahl zwischen 0 und 3600 ein."},
      {"redial_count", "256", "Bitte geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
      {"redial_count", "255", ""},
      {"init", std::string(39, 'A'), ""},
      {"init", std::string(40, 'A'), "Bitte geben Sie nicht mehr als 39 Zeichen ein (druckbare ASCII-Zeichen)."},
      {"hangup", std::string(12, '+'), "Bitte geben Sie nicht mehr als 11 Zeichen ein (druckbare ASCII-Zeichen)."},
      {"line_prefix", std::string(14, '0'), "Bitte geben Sie nicht mehr als 13 Zeichen ein (druckbare ASCII-Zeichen)."},
      {"line_prefix", "0\n", "Bitte geben Sie nicht mehr als 13 Zeichen ein (druckbare ASCII-Zeichen)."},
      {"dial_method", "tone", "'tone' ist kein Eintrag der Liste dial_method; möglich: MFV (Tonwahl), IWV (Pulswahl)"},
  };
  for (const Case& c : cases) {
    CModemPageModel model;
    model.Load(ModemArea());
    const std::optional<SFieldRefusal> refused = model.SetField(c.key, c.value);
    EXPECT_EQ(refused ? refused->message : "", c.message) << c.key << "=" << c.value;
  }
}

TEST(SerialPageModel, IndexesAndCodesBothWays) {
  struct Case {
    const char* rate;
    const char* parity;
    std::uint8_t rateByte;
    std::uint8_t parityByte;
  };
  // The parity byte is the list index shifted left by three: gerade is 1 and gives 0x08, ungerade
  // is 3 and gives 0x18. With nothing chosen the rate is 0xFF and the parity 0xF8, which is 0xFF
  // shifted in the same way and cut to a byte.
  const Case cases[] = {{"2400 Baud", "keine", 0x00, 0x00},    {"115,2kBaud", "ungerade", 0x06, 0x18},
                        {"19,2kBaud", "gerade", 0x03, 0x08},   {"9600 Baud", "???", 0x02, 0x10},
                        {"", "", 0xFF, 0xF8}};
  for (const Case& c : cases) {
    CSerialPageModel model;
    // An empty text in the table means leaving the list untouched, not choosing an empty entry.
    if (*c.rate) {
      ASSERT_EQ(model.SetField("rate", c.rate), std::nullopt);
    }
    if (*c.parity) {
      ASSERT_EQ(model.SetField("parity", c.parity), std::nullopt);
    }
    const Bytes payload = model.SavePayload();
    // Only the sixth and seventh bytes depend on the fields; the other six are the same for every
    // row.
    EXPECT_EQ(payload, (Bytes{0x10, 0x27, 0x40, 0x1F, 0x02, c.rateByte, c.parityByte, 0x01})) << c.rate;
    CSerialPageModel again;
    again.Load(payload);
    // The last row proves that the bytes for no choice come back as empty fields and not as some
    // list entry.
    EXPECT_EQ(FieldOf(again, "rate"), c.rate);
    EXPECT_EQ(FieldOf(again, "parity"), c.parity);
  }
  CSerialPageModel model;
  ASSERT_EQ(model.SetField("rate", "38,4kBaud"), std::nullopt);
  ASSERT_EQ(model.SetField("parity", "gerade"), std::nullopt);
  // The first payload byte 0x10 goes out twice: 16 bytes in all.
  EXPECT_EQ(*AreaSaveFrame(ParameterArea::kSerial, model.SavePayload()),
            (Bytes{0x03, 0x05, 0x00, 0x08, 0x00, 0x10, 0x10, 0x27, 0x40, 0x1F, 0x02, 0x04, 0x08, 0x01, 0x10, 0x03}));
  EXPECT_EQ(model.SetField("parity", "odd")->message,
            "'odd' ist kein Eintrag der Liste parity; möglich: keine, gerade, ???, ungerade");
}

TEST(PageModels, ShortRepliesChangeNothing) {
  for (ParameterArea area : {ParameterArea::kNetwork, ParameterArea::kModem, ParameterArea::kSerial}) {
    // The default context is enough here, since the length check must hold for the three pages
    // alike.
    std::unique_ptr<IPageModel> model = MakePageModel(area, SPageContext{});
    ASSERT_TRUE(model) << static_cast<int>(area);
    const std::vector<SPageField> before = model->Fields();
    // One byte short is the closest miss. The filler is not zero, so a partly applied reply would
    // be likely to show in the fields.
    const Bytes shortPayload(AreaInfo(area).payloadSize - 1, 0x41);
    model->Load(shortPayload);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(model->Fields()[i].value, before[i].value);
    // A rejected load must not shrink the area either: a save afterwards still produces the full
    // size.
    EXPECT_EQ(model->SavePayload().size(), AreaInfo(area).payloadSize);
  }
}

}  // namespace
}  // namespace tavix
