// SPDX-License-Identifier: GPL-3.0-or-later
// The access-protection and internet/mail areas against a simulated TeleService
// adapter: load, change, save, load again; a protected or silent area; and what an
// exchange trace keeps of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/hex_text.h"
#include "param/access_page_model.h"
#include "param/mail_page_model.h"
#include "param/password_scrambling.h"
#include "session/param_page_exchange.h"
#include "sim/parameter_areas.h"
#include "tests/service/service_rig.h"
#include "tests/support/temp_dir.h"
#include "transport/exchange_trace.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The models and the expected bytes are scrambled with this one key set, so a stored password can
// be compared byte for byte with what ScramblePassword returns.
const SPasswordKeys kKeys{0x3B, 0xC5, 0x6D};
const SPageMessages kAccessMessages{2092, 2092, 0, 2095, 2095};
// The first three entries are zero where the access set starts with 2092. A silent mail area
// therefore leaves no message, while a silent access area shows one.
const SPageMessages kMailMessages{0, 0, 0, 2064, 2065};

sim::CableConfig Adapter(int kind) { return sim::CableOf(kind, 0x105); }

// Copies count bytes from offset on. The range is not checked, so offset + count must not exceed
// the size: Slice(stored, 9, 8) takes bytes 9 to 16.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

class AccessMailExchange : public testing::ServiceRig {
 protected:
  // The kind is read from the cable's own configuration, so a test calls StartCable before it
  // builds a context. The model then matches the simulated adapter.
  SPageContext Context() const { return SPageContext{cable->Config().kind, 0, true, 0}; }
};

// Writes through one model and reads through a second. In between it looks at the adapter's raw
// bytes, so that an error made alike in saving and loading would still be noticed.
TEST_F(AccessMailExchange, AccessValuesGoToTheAdapterScrambledAndComeBack) {
  StartCable(Adapter(3));
  CAccessPageModel first(Context(), kKeys);
  ASSERT_EQ(LoadPage(Device().Record().port, first, kAccessMessages), PageExchange::kDone);
  for (const SPageField& field : first.Fields()) EXPECT_EQ(field.value, "") << field.key;
  // 31 digits are the most a callback takes. The field is 32 bytes wide (115 to 146 for user2),
  // which leaves one zero byte as its end.
  const std::string longestCallback(31, '9');
  // The set mixes full-length values ("Adm1n!23" and "schulze8" have eight characters), short ones
  // and empty ones. The string longestCallback must outlive it, because the list holds just a
  // pointer into that string.
  const std::vector<std::pair<const char*, const char*>> values{
      {"admin_password", "Adm1n!23"}, {"admin_callback", "0049301234567"}, {"user1_name", "meier"},
      {"user1_password", "+abc"},     {"user1_callback", ""},              {"user2_name", "schulze8"},
      {"user2_password", ""},         {"user2_callback", longestCallback.c_str()}};
  // SetField returns a refusal or nothing, so false means that the value was accepted.
  for (const auto& [key, value] : values) ASSERT_FALSE(first.SetField(key, value)) << key;
  ASSERT_EQ(SavePage(Device().Record().port, first, kAccessMessages), PageExchange::kDone);
  // All eight values travel in one save of the whole area, not in one save per field.
  EXPECT_EQ(cable->Areas().saves[sim::area_code::kAccess], 1);

  // The adapter holds the passwords scrambled, an empty one as eight zero bytes.
  const Bytes stored = cable->AreaPayload(sim::area_code::kAccess);
  // Checked with ASSERT because the reads below index into the payload. The size is three records
  // of 49 bytes: name 9, password 8, callback 32.
  ASSERT_EQ(stored.size(), 147u);
  // The explicit length keeps the zero bytes in the comparison; without it the string would end
  // after "ADMIN".
  EXPECT_EQ(std::string(stored.begin(), stored.begin() + 9), std::string("ADMIN\0\0\0\0", 9));
  const ScrambledPassword admin = ScramblePassword("Adm1n!23", true, kKeys);
  EXPECT_EQ(Slice(stored, 9, 8), Bytes(admin.begin(), admin.end()));
  EXPECT_EQ(Slice(stored, 107, 8), Bytes(8, 0x00));
  // '+' scrambles to 0x10, which goes out single like every scrambled byte.
  EXPECT_EQ(stored[58], 0x10);
  // Read as a C string from offset 17, so it matches only if a zero byte follows the 13 digits at
  // offset 30.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[17])), "0049301234567");

  // A new model holds none of the values set above, so what it shows can only have come from the
  // adapter.
  CAccessPageModel again(Context(), kKeys);
  ASSERT_EQ(LoadPage(Device().Record().port, again, kAccessMessages), PageExchange::kDone);
  for (const auto& [key, value] : values) EXPECT_EQ(again.Value(key), value) << key;
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(AccessMailExchange, MailValuesComeBackAndAFullWidthUserNameStaysWhole) {
  StartCable(Adapter(4));
  // No keys are passed here: mail passwords lie in the area as plain text, unlike those of the
  // access area.
  CMailPageModel first(Context());
  ASSERT_EQ(LoadPage(Device().Record().port, first, kMailMessages), PageExchange::kDone);
  const std::string fullWidth(32, 'p');
  const std::vector<std::pair<const char*, std::string>> values{
      {"ppp_user", fullWidth},        {"ppp_password", "ppp-geheim"}, {"smtp_server", "mail.example.org"},
      {"mail_from", "anlage7@example.org"}, {"smtp_user", ""},       {"smtp_password", std::string(32, 's')}};
  for (const auto& [key, value] : values) ASSERT_FALSE(first.SetField(key, value)) << key;
  ASSERT_EQ(SavePage(Device().Record().port, first, kMailMessages), PageExchange::kDone);

  // The 32 characters fill the field: no terminator follows them.
  const Bytes stored = cable->AreaPayload(sim::area_code::kInternetMail);
  EXPECT_EQ(std::string(stored.begin(), stored.begin() + 32), fullWidth);
  EXPECT_EQ(stored[32], 'p');  // the password's first letter, not a zero byte
  // The empty smtp_user is stored as 32 zero bytes, from 192 up to the SMTP password at 224.
  EXPECT_EQ(Slice(stored, 192, 32), Bytes(32, 0x00));

  CMailPageModel again(Context());
  ASSERT_EQ(LoadPage(Device().Record().port, again, kMailMessages), PageExchange::kDone);
  for (const auto& [key, value] : values) EXPECT_EQ(again.Value(key), value) << key;
  EXPECT_TRUE(messages.Shown().empty());
}

// Loads from an area that answers with an error status or not at all, and expects the result, the
// messages and a model that stays empty.
TEST_F(AccessMailExchange, AProtectedOrSilentAreaIsNotTaken) {
  struct Case {
    const char* what;
    std::uint8_t code;
    bool silent;  // else protected: status 1
    PageExchange result;
    std::vector<std::string> shown;
  } cases[] = {
      {"protected access area", sim::area_code::kAccess, false, PageExchange::kRefused, {}},
      {"silent access area", sim::area_code::kAccess, true, PageExchange::kReceiveFailed,
       {"Fehler beim Teleservicebereich empfangen"}},
      // The mail page looks at the reply's code, not its status: the payload missing
      // from the protected area's reply is what refuses it.
      {"protected mail area", sim::area_code::kInternetMail, false, PageExchange::kRefused, {}},
      {"silent mail area", sim::area_code::kInternetMail, true, PageExchange::kReceiveFailed, {}},
  };
  StartCable(Adapter(4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    // Each case starts from fresh records and replaces the adapter's, so a fault set for one case
    // does not carry over into the next.
    sim::AreaRecords areas;
    if (c.silent) areas.unanswered[c.code] = true;
    else areas.status[c.code] = 0x01;
    cable->SetAreas(areas);
    CAccessPageModel access(Context(), kKeys);
    CMailPageModel mail(Context());
    const bool isAccess = c.code == sim::area_code::kAccess;
    // The cast gives both branches a common type. Without it the conditional would have to join
    // two sibling classes, and that does not compile.
    IPageModel& model = isAccess ? static_cast<IPageModel&>(access) : mail;
    EXPECT_EQ(LoadPage(Device().Record().port, model, isAccess ? kAccessMessages : kMailMessages), c.result);
    EXPECT_EQ(messages.Texts(), c.shown);
    for (const SPageField& field : model.Fields()) EXPECT_EQ(field.value, "") << field.key;
  }
}

// Whether the bytes of an exchange are withheld depends on the secret flag of the model's fields.
// The test runs four exchanges with the flag set and one with it cleared, then searches the trace
// text.
TEST_F(AccessMailExchange, ATraceKeepsNoByteOfAnAreaWithPasswords) {
  StartCable(Adapter(4));
  testing::CTempDir dir;
  std::string error;
  std::shared_ptr<CExchangeTrace> trace = CExchangeTrace::Create(dir.File("trace"), &error);
  ASSERT_TRUE(trace) << error;
  InstallExchangeTrace(trace);
  CAccessPageModel access(Context(), kKeys);
  ASSERT_FALSE(access.SetField("admin_password", "Adm1n!23"));
  ASSERT_FALSE(access.SetField("admin_callback", "0049301234567"));
  CMailPageModel mail(Context());
  ASSERT_FALSE(mail.SetField("ppp_password", "ppp-geheim"));
  const CPortInfo& port = Device().Record().port;
  EXPECT_EQ(SavePage(port, access, kAccessMessages), PageExchange::kDone);
  EXPECT_EQ(LoadPage(port, access, kAccessMessages), PageExchange::kDone);
  EXPECT_EQ(SavePage(port, mail, kMailMessages), PageExchange::kDone);
  EXPECT_EQ(LoadPage(port, mail, kMailMessages), PageExchange::kDone);
  // A page without passwords is traced byte for byte, as every other exchange.
  struct CPlainModel : CMailPageModel {
    using CMailPageModel::CMailPageModel;
    // The same mail page with each secret flag cleared. Its area and bytes are unchanged, so the
    // flag alone accounts for the difference in the trace.
    std::vector<SPageField> Fields() const override {
      std::vector<SPageField> fields = CMailPageModel::Fields();
      for (SPageField& field : fields) field.secret = false;
      return fields;
    }
  } unguarded(Context());
  // This load must stay the last exchange, because the check below cuts the text at the last "
  // open ".
  EXPECT_EQ(LoadPage(port, unguarded, kMailMessages), PageExchange::kDone);
  // The trace is uninstalled and the test's own reference dropped before the file is read.
  InstallExchangeTrace(nullptr);
  trace.reset();

  const std::string text = testing::ReadWholeFile(dir.File("trace"));
  const ScrambledPassword admin = ScramblePassword("Adm1n!23", true, kKeys);
  const std::string mailPassword = "ppp-geheim";
  // Three forms are searched: the scrambled admin password, the plain mail password, and the first
  // five letters of the admin password in case it was traced before scrambling.
  for (const std::string& secret : {HexText(Bytes(admin.begin(), admin.end())),
                                    HexText(Bytes(mailPassword.begin(), mailPassword.end())),
                                    HexText(Bytes{'A', 'd', 'm', '1', 'n'})}) {
    // The unguarded read at the end carries the mail password: only up to it.
    const std::string guarded = text.substr(0, text.rfind(" open "));
    EXPECT_EQ(guarded.find(secret), std::string::npos) << secret << "\n" << text;
  }
  // Four guarded exchanges: their frames as counts only; the unguarded one in hex.
  std::size_t withheldTx = 0, withheldRx = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The comparison adds 0 or 1, so lines are counted, not occurrences.
    withheldTx += line.find(" tx-withheld COM1 ") != std::string::npos;
    withheldRx += line.find(" rx-withheld COM1 ") != std::string::npos;
  }
  // Two saves and two loads give at least one withheld frame in each direction. The bound is a
  // minimum because an exchange may need more frames.
  EXPECT_GE(withheldTx, 4u) << text;
  EXPECT_GE(withheldRx, 4u) << text;
  // The counterpart to the searches above: it shows that a traced password would appear in exactly
  // this hex form, so not finding it there means something.
  EXPECT_NE(text.find(HexText(Bytes(mailPassword.begin(), mailPassword.end()))), std::string::npos) << text;
}

}  // namespace
}  // namespace tavix
