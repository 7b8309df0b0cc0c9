// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/update_outcome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/cli/json_document.h"

namespace tavix::testing {

void ExpectOutcome(const CliResult& r, const char* result, const char* from, const char* to) {
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  const bool ok = std::string(result) == "ok";
  const std::vector<std::string> keys = {"result", "from", "to", "error"};
  // For "ok" the last key, error, is dropped from the list, so a success that carries an error
  // fails.
  EXPECT_EQ(Keys(*doc), std::vector<std::string>(keys.begin(), keys.end() - (ok ? 1 : 0)));
  EXPECT_EQ(doc->at("result"), result);
  EXPECT_EQ(doc->at("from"), from);
  EXPECT_EQ(doc->at("to"), to);
  if (!ok) {
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ("tavix-cli: update: " + doc->value("error", std::string()), r.LastErrLine());
  }
}

}  // namespace tavix::testing
