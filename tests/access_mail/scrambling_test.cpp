// SPDX-License-Identifier: GPL-3.0-or-later
// The adapters' password scrambling and where its keys come from: the program's
// settings, with the firmware's keys as defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/password_keys.h"
#include "core/shared_values.h"
#include "core/tavix_app.h"
#include "param/page_models.h"
#include "param/password_scrambling.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// The three bytes are k0, k1 and the legacy key, in that order. They are written out instead of
// taken from the shared constants, so the settings test below fails if those constants change.
const SPasswordKeys kDefaults{0x3B, 0xC5, 0x6D};
// Differs from kDefaults in each byte, so a default used in place of a configured key changes the
// result.
const SPasswordKeys kOther{0x11, 0x22, 0x33};

TEST(PasswordScrambling, KnownPasswordsGiveTheFirmwaresBytes) {
  // Worked by hand from the scheme: o0 = b0^k0, o1 = b1^k1, o2 = b0^b2, o3 = b1^b3,
  // o4 = b0^b2^b4^k0, o5 = b1^b3^b5^k1, o6 = b0^b2^b4^b6, o7 = b1^b3^b5^b7.
  struct Case {
    const char* text;
    // With true the keys are k0 and k1; with false the legacy key stands in both places. For "abc"
    // and kDefaults the first two bytes are 0x61^0x3B = 0x5A and 0x62^0xC5 = 0xA7, or with the
    // legacy key 0x61^0x6D = 0x0C and 0x62^0x6D = 0x0F.
    bool tsSoftware;
    SPasswordKeys keys;
    // A shorter password counts as padded with zeros: in "abc" b3 is 0, so o3 is b1 itself, 0x62.
    // An empty password is a case of its own, expecting {} and not the bare key bytes the formulas
    // would give.
    ScrambledPassword bytes;
  } cases[] = {
      {"abc", true, kDefaults, {0x5A, 0xA7, 0x02, 0x62, 0x39, 0xA7, 0x02, 0x62}},
      {"abc", false, kDefaults, {0x0C, 0x0F, 0x02, 0x62, 0x6F, 0x0F, 0x02, 0x62}},
      {"Geheim12", true, kDefaults, {0x7C, 0xA0, 0x2F, 0x00, 0x7D, 0xA8, 0x77, 0x5F}},
      {"Geheim12", false, kDefaults, {0x2A, 0x08, 0x2F, 0x00, 0x2B, 0x00, 0x77, 0x5F}},
      {"x", true, kDefaults, {0x43, 0xC5, 0x78, 0x00, 0x43, 0xC5, 0x78, 0x00}},
      {"abc", true, kOther, {0x70, 0x40, 0x02, 0x62, 0x13, 0x40, 0x02, 0x62}},
      {"12345678", true, kOther, {0x20, 0x10, 0x02, 0x06, 0x26, 0x12, 0x00, 0x08}},
      {"", true, kDefaults, {}},
      {"", false, kOther, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.tsSoftware ? " (V5.0 keys)" : " (legacy key)"));
    EXPECT_EQ(ScramblePassword(c.text, c.tsSoftware, c.keys), c.bytes);
    EXPECT_EQ(UnscramblePassword(c.bytes, c.tsSoftware, c.keys), c.text);
  }
}

TEST(PasswordScrambling, EveryLengthUpToEightComesBackUnchanged) {
  const std::string full = "Zq9!~ a}";
  for (bool tsSoftware : {true, false}) {
    // Runs up to and including size(), so the empty text and the full eight characters are both
    // tried.
    for (std::size_t length = 0; length <= full.size(); ++length) {
      const std::string text = full.substr(0, length);
      EXPECT_EQ(UnscramblePassword(ScramblePassword(text, tsSoftware, kDefaults), tsSoftware, kDefaults), text)
          << length;
    }
  }
  // Only eight characters have room.
  EXPECT_EQ(ScramblePassword("123456789", true, kDefaults), ScramblePassword("12345678", true, kDefaults));
}

TEST(PasswordScrambling, StoredBytesThatUnscrambleToALeadingZeroAreNoPassword) {
  // o0 = k0 makes b0 zero whatever follows.
  const ScrambledPassword stored{kDefaults.k0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  EXPECT_EQ(UnscramblePassword(stored, true, kDefaults), "");
  const ScrambledPassword legacy{kDefaults.legacy, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  EXPECT_EQ(UnscramblePassword(legacy, false, kDefaults), "");
  // Read with k0 instead, the same first byte gives 0x6D^0x3B = 0x56, the letter V, so the flag
  // decides whether a password is there at all.
  EXPECT_NE(UnscramblePassword(legacy, true, kDefaults), "");
}

TEST(PasswordKeys, TheSettingsGiveTheKeysAndTheFirmwaresKeysAreTheDefaults) {
  EXPECT_EQ(DefaultPasswordKeys(), (SPasswordKeys{shared::kPasswordKey0, shared::kPasswordKey1,
                                                  shared::kPasswordKeyLegacy}));
  struct Case {
    // A value may be decimal or hexadecimal, with 0x or 0X and spaces around it, and the key name
    // may be in lower case; 34 and 0x22 are the same key. 255 is the largest value taken, while
    // 256, -1, an empty value, a bare 0x or digits with a stray tail leave that key at its
    // default.
    const char* settings;
    SPasswordKeys keys;
  } cases[] = {
      {"", kDefaults},
      {"[Settings]\nPASSWORDKEY0=0x11\nPASSWORDKEY1=34\npasswordkeylegacy= 0X33 \n", kOther},
      {"[Settings]\nPASSWORDKEY1=255\n", {0x3B, 0xFF, 0x6D}},
      // Not a byte: the default stays rather than a key nobody meant.
      {"[Settings]\nPASSWORDKEY0=256\nPASSWORDKEY1=-1\nPASSWORDKEYLEGACY=0x\n", kDefaults},
      {"[Settings]\nPASSWORDKEY0=12abc\nPASSWORDKEY1=\nPASSWORDKEYLEGACY=0x1G\n", kDefaults},
      {"[SearchPath]\nPASSWORDKEY0=0x11\n", kDefaults},
  };
  for (const Case& c : cases) {
    CSettingsFile file;
    file.SetText(c.settings);
    EXPECT_EQ(ReadPasswordKeys(file), c.keys) << c.settings;
  }
}

TEST(PasswordKeys, AKeyChangedInTheSettingsFileChangesTheBytesTheAccessPageSaves) {
  TheApp().ResetForTests();
  testing::CTempDir dir;
  auto savedPassword = [] {
    std::unique_ptr<IPageModel> model = MakePageModel(ParameterArea::kAccess, SPageContext{3, 0, true, 0, TheApp().PasswordKeys()});
    EXPECT_FALSE(model->SetField("admin_password", "abc"));
    const std::vector<std::uint8_t> payload = model->SavePayload();
    return std::vector<std::uint8_t>(payload.begin() + 9, payload.begin() + 17);
  };
  TheApp().SetSettingsPath(dir.Write("TAVIX.INI", "[Settings]\nLANGUAGE=0\n"));
  ASSERT_TRUE(TheApp().ReadSettings());
  EXPECT_EQ(savedPassword(), (std::vector<std::uint8_t>{0x5A, 0xA7, 0x02, 0x62, 0x39, 0xA7, 0x02, 0x62}));
  TheApp().SetSettingsPath(dir.Write("TAVIX.INI", "[Settings]\nPASSWORDKEY0=0x11\nPASSWORDKEY1=0x22\n"));
  ASSERT_TRUE(TheApp().ReadSettings());
  EXPECT_EQ(savedPassword(), (std::vector<std::uint8_t>{0x70, 0x40, 0x02, 0x62, 0x13, 0x40, 0x02, 0x62}));
  // The program writes its settings back at exit; the keys stay as the user wrote them.
  ASSERT_TRUE(TheApp().WriteSettings());
  const std::string written = testing::ReadWholeFile(dir.File("TAVIX.INI"));
  EXPECT_NE(written.find("PASSWORDKEY0=0x11"), std::string::npos) << written;
  EXPECT_EQ(written.find("PASSWORDKEYLEGACY"), std::string::npos) << written;
  TheApp().SetSettingsPath(DefaultSettingsPath());
  TheApp().ResetForTests();
}

}  // namespace
}  // namespace tavix
