// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What params get and params set are asked for, read before the port is opened: the
// page names, and the values to set from PAGE.FIELD=VALUE words or a JSON file.
#include <optional>
#include <string>
#include <vector>

#include "param/parameter_area.h"

namespace tavix::cli {

struct ParamsProblem {
  std::string message;
};

// One value to set, in the order given.
struct ParamValue {
  ParameterArea area;
  std::string field;
  std::string value;
};

// The page of a name ("network", "modem", ...); none for a name no page has.
std::optional<ParameterArea> PageOfName(const std::string& name);
// The names of every page, in the dialog's order.
std::string PageNames();

// The pages the words name, in the dialog's order; every page when there are none.
std::optional<std::vector<ParameterArea>> ParsePageNames(const std::vector<std::string>& words, ParamsProblem* problem);
// PAGE.FIELD=VALUE words.
std::optional<std::vector<ParamValue>> ParseParamWords(const std::vector<std::string>& words, ParamsProblem* problem);
// A JSON object of pages, each an object of fields with their values as text (numbers
// and true/false are taken as their text; a page that is null is left out).
std::optional<std::vector<ParamValue>> ReadParamFile(const std::string& path, ParamsProblem* problem);

}  // namespace tavix::cli
