// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/params_request.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/page_models.h"

namespace tavix::cli {
namespace {

// The page's name without a device: its model's.
std::string NameOf(ParameterArea area) {
  // An empty context is enough to ask for the name. An area without a model yields an empty name.
  if (std::unique_ptr<IPageModel> model = MakePageModel(area, SPageContext{})) return std::string(model->Name());
  return {};
}

ParamsProblem UnknownPage(const std::string& name) {
  return {FormatText(LoadText(text_ids::kParamsUnknownArea), name.c_str(), PageNames().c_str())};
}

}  // namespace

std::optional<ParameterArea> PageOfName(const std::string& name) {
  for (ParameterArea area : PageOrder()) {
    // The test for an empty name matters: without it, an empty word would match an area that has
    // no model.
    if (!name.empty() && NameOf(area) == name) return area;
  }
  return std::nullopt;
}

std::string PageNames() {
  std::string names;
  for (ParameterArea area : PageOrder()) {
    const std::string name = NameOf(area);
    if (name.empty()) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::optional<std::vector<ParameterArea>> ParsePageNames(const std::vector<std::string>& words,
                                                         ParamsProblem* problem) {
  std::vector<ParameterArea> pages;
  for (const std::string& word : words) {
    const std::optional<ParameterArea> area = PageOfName(word);
    if (!area) {
      *problem = UnknownPage(word);
      return std::nullopt;
    }
    pages.push_back(*area);
  }
  // Walking PageOrder instead of the words gives the dialog's order and drops repeats: a page
  // named twice is listed once.
  std::vector<ParameterArea> ordered;
  for (ParameterArea area : PageOrder()) {
    if (pages.empty() || std::find(pages.begin(), pages.end(), area) != pages.end()) ordered.push_back(area);
  }
  return ordered;
}

std::optional<std::vector<ParamValue>> ParseParamWords(const std::vector<std::string>& words, ParamsProblem* problem) {
  std::vector<ParamValue> values;
  for (const std::string& word : words) {
    const std::size_t equals = word.find('=');
    const std::size_t dot = word.find('.');
    // Both searches find the first occurrence, so the value may hold further dots and equals
    // signs. In modem.name=a.b the dot is at 5 and the equals sign at 10, which gives the field
    // name and the value a.b. An empty page or field is refused, an empty value is not.
    if (equals == std::string::npos || dot == std::string::npos || dot > equals || dot == 0 || dot + 1 == equals) {
      *problem = {FormatText(LoadText(text_ids::kParamsBadSetting), word.c_str())};
      return std::nullopt;
    }
    const std::string page = word.substr(0, dot);
    const std::optional<ParameterArea> area = PageOfName(page);
    if (!area) {
      *problem = UnknownPage(page);
      return std::nullopt;
    }
    values.push_back({*area, word.substr(dot + 1, equals - dot - 1), word.substr(equals + 1)});
  }
  return values;
}

std::optional<std::vector<ParamValue>> ReadParamFile(const std::string& path, ParamsProblem* problem) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  if (file) text << file.rdbuf();
  if (!file || file.bad()) {
    *problem = {FormatText(LoadText(text_ids::kParamsFileUnreadable), path.c_str(), std::strerror(errno))};
    return std::nullopt;
  }
  auto notPages = [&](const std::string& why) {
    *problem = {FormatText(LoadText(text_ids::kParamsFileNotPages), path.c_str(), why.c_str())};
    return std::nullopt;
  };
  // The file's order is the order the values are set in, as on the command line.
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  // The parser was told not to throw, so a syntax error arrives as a discarded value; an empty
  // file ends here too.
  if (document.is_discarded()) return notPages("no JSON");
  if (!document.is_object()) return notPages("no object");
  std::vector<ParamValue> values;
  for (const auto& [page, fields] : document.items()) {
    const std::optional<ParameterArea> area = PageOfName(page);
    if (!area) {
      *problem = UnknownPage(page);
      return std::nullopt;
    }
    // Comes after the name check, so an unknown page is refused even when it is null.
    if (fields.is_null()) continue;
    if (!fields.is_object()) return notPages(page);
    for (const auto& [field, value] : fields.items()) {
      std::string textValue;
      if (value.is_string()) {
        textValue = value.get<std::string>();
      } else if (value.is_number_integer()) {
        // As written: a number beyond long long (stored unsigned) must not wrap into another.
        textValue = value.dump();
      } else if (value.is_boolean()) {
        // Booleans become the words on and off, not true and false.
        textValue = value.get<bool>() ? "on" : "off";
      } else {
        // Fractions, nulls, arrays and objects are refused, and the message names the page and
        // field.
        return notPages(page + "." + field);
      }
      values.push_back({*area, field, textValue});
    }
  }
  return values;
}

}  // namespace tavix::cli
