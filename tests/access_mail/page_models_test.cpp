// SPDX-License-Identifier: GPL-3.0-or-later
// The access-protection and internet/mail pages' models apart from any line: what a
// payload shows, what a save sends, which values they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/texts.h"
#include "param/access_page_model.h"
#include "param/mail_page_model.h"
#include "param/page_models.h"
#include "param/password_scrambling.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Used both for the models and for the expected bytes. With different keys the scrambled passwords
// in a payload would not read back.
const SPasswordKeys kKeys{0x3B, 0xC5, 0x6D};
const SPageContext kTeleService{4, 0, true, kLanguageGerman};

// Copies the bytes without adding a terminator, so the end of a value depends on what the payload
// was filled with. The text must fit between offset and the payload's end.
void Put(Bytes& payload, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Writes the complete scrambled block whatever the length of the text. The tsSoftware value must
// match the model's context; the default fits kTeleService.
void PutScrambled(Bytes& payload, std::size_t offset, const std::string& text, bool tsSoftware = true) {
  const ScrambledPassword bytes = ScramblePassword(text, tsSoftware, kKeys);
  std::copy(bytes.begin(), bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Keeps the order of Fields(), so comparing the result checks the order of the fields as well as
// their contents.
std::vector<std::pair<std::string, std::string>> Values(const IPageModel& model) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const SPageField& field : model.Fields()) values.emplace_back(field.key, field.value);
  return values;
}

// Lists the keys of the fields marked secret, in page order, so a password field that loses its
// mark shows up as a missing key.
std::vector<std::string> SecretKeys(const IPageModel& model) {
  std::vector<std::string> keys;
  for (const SPageField& field : model.Fields()) {
    if (field.secret) keys.push_back(field.key);
  }
  return keys;
}

// Fills the three 49-byte records by hand and loads them. Saving the unchanged model must give
// back the same 147 bytes.
TEST(AccessPageModel, APayloadShowsItsValuesAndSavesBackTheSameBytes) {
  Bytes payload(147, 0x00);
  Put(payload, 0, "ADMIN");
  PutScrambled(payload, 9, "Geheim12");
  Put(payload, 17, "0049301234567");
  Put(payload, 49, "meier");
  PutScrambled(payload, 58, "");  // no password: eight zero bytes
  Put(payload, 66, "0815");
  // Eight characters fill bytes 98 to 105, and byte 106 stays zero as the end before the password
  // at 107.
  Put(payload, 98, "schulze8");
  PutScrambled(payload, 107, "x");
  CAccessPageModel model(kTeleService, kKeys);
  model.Load(payload);
  EXPECT_EQ(Values(model), (std::vector<std::pair<std::string, std::string>>{
                               {"admin_password", "Geheim12"}, {"admin_callback", "0049301234567"},
                               {"user1_name", "meier"},        {"user1_password", ""},
                               {"user1_callback", "0815"},     {"user2_name", "schulze8"},
                               {"user2_password", "x"},        {"user2_callback", ""}}));
  EXPECT_EQ(SecretKeys(model), (std::vector<std::string>{"admin_password", "user1_password", "user2_password"}));
  // Equality holds because the first name is already ADMIN; a save replaces any other name there,
  // as the next test shows.
  EXPECT_EQ(model.SavePayload(), payload);
  EXPECT_TRUE(std::all_of(payload.begin() + 58, payload.begin() + 66, [](std::uint8_t b) { return b == 0; }));
}

// The name at offset 0 is not one of the page's fields. What the adapter held there is dropped,
// and a save writes ADMIN padded with zeros to nine bytes.
TEST(AccessPageModel, TheSaveAlwaysNamesTheAdministratorADMIN) {
  Bytes payload(147, 0x00);
  Put(payload, 0, "ROOT");
  CAccessPageModel model(kTeleService, kKeys);
  model.Load(payload);
  const Bytes saved = model.SavePayload();
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 9), std::string("ADMIN\0\0\0\0", 9));
}

TEST(AccessPageModel, TheTeleServiceFlagChoosesTheKeys) {
  // Differs from kTeleService in this flag alone, so a change in the saved password can come from
  // nothing else.
  SPageContext legacy = kTeleService;
  legacy.tsSoftware = false;
  for (const SPageContext& context : {kTeleService, legacy}) {
    CAccessPageModel model(context, kKeys);
    // Nothing is loaded first: a new model accepts values and builds a full payload by itself.
    ASSERT_FALSE(model.SetField("user2_password", "abc"));
    const Bytes saved = model.SavePayload();
    const ScrambledPassword expected = ScramblePassword("abc", context.tsSoftware, kKeys);
    // Compares the whole scrambled block at 107, the place of the second user's password.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), saved.begin() + 107)) << context.tsSoftware;
  }
}

// Names stop at 8 of 9 bytes and callbacks at 31 of 32, which leaves room for a zero. Passwords
// may use all 8 bytes of their field.
TEST(AccessPageModel, OverlongValuesAreRefusedAndTheOldValueKept) {
  struct Case {
    const char* key;
    std::size_t limit;
  } cases[] = {
      {"admin_password", 8}, {"user1_password", 8}, {"user2_password", 8}, {"user1_name", 8},
      {"user2_name", 8},     {"admin_callback", 31}, {"user1_callback", 31}, {"user2_callback", 31},
  };
  CAccessPageModel model(kTeleService, kKeys);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string longest(c.limit, '7');
    EXPECT_FALSE(model.SetField(c.key, longest));
    // One character more than the limit, for example nine for a name. The refusal must name the
    // limit and leave the value accepted just before in place.
    const std::optional<SFieldRefusal> refusal = model.SetField(c.key, longest + "7");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, "Bitte geben Sie nicht mehr als " + std::to_string(c.limit) + " Zeichen ein (druckbare ASCII-Zeichen).");
    EXPECT_EQ(model.Value(c.key), longest);
  }
  // The limit counts bytes: two-byte characters would be cut in half in the area.
  const std::optional<SFieldRefusal> umlauts = model.SetField("user1_name", "Müller-Lü");
  ASSERT_TRUE(umlauts);
  // A key the page does not have is refused with a message too, not ignored.
  const std::optional<SFieldRefusal> unknown = model.SetField("rootPassword", "x");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->message, "unbekanntes Feld 'rootPassword' der Seite access");
  CAccessPageModel english(SPageContext{3, 0, true, kLanguageEnglish}, kKeys);
  EXPECT_EQ(english.SetField("user1_name", "123456789")->message, "Please enter no more than 8 characters (printable ASCII).");
}

TEST(AccessPageModel, ValuesWithoutRoomForTheirEndAreCutToWhatTheEditsHold) {
  // No zero byte anywhere, so no field has an end of its own. The nine-byte name is cut to 8
  // characters and the 32-byte callback to 31.
  Bytes payload(147, 'A');
  CAccessPageModel model(kTeleService, kKeys);
  model.Load(payload);
  EXPECT_EQ(model.Value("user1_name"), "AAAAAAAA");
  EXPECT_EQ(model.Value("admin_callback"), std::string(31, 'A'));
  // A reply cut short leaves what it lacks empty.
  model.Load(Bytes(20, 0x00));
  EXPECT_EQ(model.Value("user2_callback"), "");
}

// A value ends at its first zero byte or at the width of its field, and a field full of 0xFF reads
// as empty. A save then brings back every byte except those of the erased field.
TEST(MailPageModel, FieldsReadUpToTheirEndOrTerminatorAndErasedFieldsAreEmpty) {
  Bytes payload(256, 0x00);
  Put(payload, 0, std::string(32, 'u'));  // the whole width: no terminator
  Put(payload, 32, "pppgeheim");
  std::fill(payload.begin() + 64, payload.begin() + 128, 0xFF);  // never written
  Put(payload, 128, "anlage7@example.org");
  Put(payload, 192, "smtpuser");
  Put(payload, 224, "smtpgeheim");
  CMailPageModel model(kTeleService);
  model.Load(payload);
  EXPECT_EQ(Values(model), (std::vector<std::pair<std::string, std::string>>{
                               {"ppp_user", std::string(32, 'u')},
                               {"ppp_password", "pppgeheim"},
                               {"smtp_server", ""},
                               {"mail_from", "anlage7@example.org"},
                               {"smtp_user", "smtpuser"},
                               {"smtp_password", "smtpgeheim"}}));
  EXPECT_EQ(SecretKeys(model), (std::vector<std::string>{"ppp_password", "smtp_password"}));
  // The save writes each value without terminator into a zeroed frame.
  Bytes expected = payload;
  // The empty server is saved as zeros, not as the 0xFF it was read from, so this range is the one
  // difference from the loaded payload.
  std::fill(expected.begin() + 64, expected.begin() + 128, 0x00);
  EXPECT_EQ(model.SavePayload(), expected);
}

// Unlike access names and callbacks, mail values may fill their field completely: 32 characters
// fit into 32 bytes, and the 33rd is refused while the old value stays.
TEST(MailPageModel, TheLimitsAreTheFieldWidths) {
  CMailPageModel model(kTeleService);
  for (const auto& [key, limit] : std::vector<std::pair<std::string, std::size_t>>{
           {"ppp_user", 32}, {"ppp_password", 32}, {"smtp_server", 64}, {"mail_from", 64}, {"smtp_user", 32},
           {"smtp_password", 32}}) {
    EXPECT_FALSE(model.SetField(key, std::string(limit, 'x'))) << key;
    EXPECT_TRUE(model.SetField(key, std::string(limit + 1, 'x'))) << key;
    EXPECT_EQ(model.Value(key), std::string(limit, 'x')) << key;
  }
}

// The factory is given no keys here, only the area and the context. Each model it returns must
// name its own area and build a payload of full size even before a load.
TEST(PageModels, TheAccessAndMailPagesJoinTheFactory) {
  const std::unique_ptr<IPageModel> access = MakePageModel(ParameterArea::kAccess, kTeleService);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->Area(), ParameterArea::kAccess);
  EXPECT_EQ(access->Name(), "access");
  // Only the size is compared, because an access payload is never all zeros: it starts with ADMIN.
  EXPECT_EQ(access->SavePayload().size(), AreaInfo(ParameterArea::kAccess).payloadSize);
  const std::unique_ptr<IPageModel> mail = MakePageModel(ParameterArea::kInternetMail, kTeleService);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->Area(), ParameterArea::kInternetMail);
  EXPECT_EQ(mail->Name(), "mail");
  // An untouched mail page has no fixed content, so its payload is 256 zero bytes.
  EXPECT_EQ(mail->SavePayload(), Bytes(256, 0x00));
}

}  // namespace
}  // namespace tavix
