// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/json_document.h"

#include <set>

namespace tavix::testing {

std::optional<Json> ParseJson(std::string_view text) {
  // nlohmann keeps the last of two equal keys; the program must not write such an
  // object, so the keys of each open object are remembered.
  std::vector<std::set<std::string>> openObjects;
  bool repeatedKey = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: openObjects.emplace_back(); break;
      case Json::parse_event_t::object_end: openObjects.pop_back(); break;
      case Json::parse_event_t::key:
        if (!openObjects.back().insert(parsed.get<std::string>()).second) repeatedKey = true;
        break;
      default: break;
    }
    return true;
  };
  Json document = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (document.is_discarded() || repeatedKey) return std::nullopt;
  return document;
}

std::vector<std::string> Keys(const Json& value) {
  std::vector<std::string> keys;
  if (value.is_object()) {
    for (const auto& member : value.items()) keys.push_back(member.key());
  }
  return keys;
}

}  // namespace tavix::testing
