// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tavix-cli prints with --json, read with nlohmann::json. Objects keep their
// document order, so that the tests can check the order of the keys too.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::testing {

using Json = nlohmann::ordered_json;

// The document, or none when text is not exactly one JSON value (blanks around it
// allowed) or an object in it names a key twice.
std::optional<Json> ParseJson(std::string_view text);

// The member names of an object in document order; none for anything else.
std::vector<std::string> Keys(const Json& value);

}  // namespace tavix::testing
