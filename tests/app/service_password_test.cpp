// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <nettle/hmac.h>
#include <nettle/sha2.h>

#include <array>
#include <string>

#include "core/hex_text.h"
#include "core/program_settings.h"
#include "core/service_password.h"
#include "core/settings_file.h"

namespace tavix {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using Digest = std::array<std::uint8_t, SHA256_DIGEST_SIZE>;

// The library functions the password hash is built on, checked against published
// values so that a library that computes something else is caught here.
Digest Sha256(std::span<const std::uint8_t> data) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, data.size(), data.data());
  Digest out{};
  sha256_digest(&context, out.size(), out.data());
  return out;
}

Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  hmac_sha256_ctx context;
  hmac_sha256_set_key(&context, key.size(), key.data());
  hmac_sha256_update(&context, message.size(), message.data());
  Digest out{};
  hmac_sha256_digest(&context, out.size(), out.data());
  return out;
}

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexText(Sha256(Bytes(c.input))), c.digest) << c.input.size();
}

TEST(Sha256, HmacAndPbkdf2KnownValues) {
  // RFC 4231 test case 2.
  EXPECT_EQ(HexText(HmacSha256(Bytes("Jefe"), Bytes("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // RFC 7914, section 11 (first 32 bytes), as the settings entry carries it.
  EXPECT_EQ(MakeServicePasswordEntry("passwd", Bytes("salt"), 1),
            "pbkdf2-sha256:1:73616c74:55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
  // A key longer than a block is hashed first.
  std::string longKey(131, '\xaa');
  EXPECT_EQ(HexText(HmacSha256(Bytes(longKey), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(ServicePassword, DefaultIsAcceptedOnlyWithoutASetting) {
  CSettingsFile empty;
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {{"59034", true}, {"59035", false}, {"5903", false}, {"590340", false}, {"", false},
               {" 59034", false}};
  for (const Case& c : cases) EXPECT_EQ(IsServicePassword(c.typed, empty), c.accepted) << c.typed;

  CSettingsFile changed;
  SetServicePassword(changed, "Geheim1");
  EXPECT_TRUE(IsServicePassword("Geheim1", changed));
  EXPECT_FALSE(IsServicePassword("geheim1", changed)) << "case matters";
  EXPECT_FALSE(IsServicePassword("59034", changed)) << "the default no longer applies";
}

TEST(ServicePassword, TheSettingsFileHoldsNoClearPassword) {
  CSettingsFile settings;
  SetServicePassword(settings, "Ab12Cd34");
  std::string text = settings.Text();
  EXPECT_EQ(text.find("Ab12Cd34"), std::string::npos);
  EXPECT_NE(text.find("SERVICEPASSWORD=pbkdf2-sha256:"), std::string::npos);
  // A fresh salt each time: the same password does not give the same entry twice.
  CSettingsFile again;
  SetServicePassword(again, "Ab12Cd34");
  EXPECT_NE(settings.GetString("Settings", settings_keys::kServicePassword),
            again.GetString("Settings", settings_keys::kServicePassword));
}

TEST(ServicePassword, MalformedEntriesMatchNothing) {
  const std::uint8_t salt[] = {1, 2, 3, 4};
  std::string good = MakeServicePasswordEntry("pw", salt, 10);
  ASSERT_TRUE(MatchesServicePasswordEntry("pw", good));
  const char* entries[] = {
      "",
      "pw",
      "pbkdf2-sha256:10:01020304",
      "pbkdf2-sha1:10:01020304:00",
      "pbkdf2-sha256:0:01020304:0000",
      "pbkdf2-sha256:-5:01020304:0000",
      "pbkdf2-sha256:99999999999:01020304:0000",
      "pbkdf2-sha256:4294967295:01020304:0000",  // would take hours: refused
      "pbkdf2-sha256:10:0102030:0000",
      "pbkdf2-sha256:10:01020304:zz",
      "pbkdf2-sha256:10:01020304:",
      "pbkdf2-sha256:10::0000",
  };
  for (const char* entry : entries) EXPECT_FALSE(MatchesServicePasswordEntry("pw", entry)) << entry;
  // An entry with extra fields is not the good one with something appended.
  EXPECT_FALSE(MatchesServicePasswordEntry("pw", good + ":00"));
  // A setting with a broken entry locks the command rather than falling back.
  CSettingsFile settings;
  settings.SetString("Settings", settings_keys::kServicePassword, "59034");
  EXPECT_FALSE(IsServicePassword("59034", settings));
}

}  // namespace
}  // namespace tavix
