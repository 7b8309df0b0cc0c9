// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks a page's controls make on what is typed or chosen, with the messages the
// dialog framework shows for them; shared by the page models of every page.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "param/page_model.h"

namespace tavix {

// A whole number from low to high, written in decimal digits only; otherwise the
// framework's range message.
std::optional<SFieldRefusal> CheckNumber(std::string_view text, int low, int high, int languageOffset, int* value);
// At most maxLength characters of printable ASCII (what the adapter's text fields hold);
// otherwise the framework's length message.
std::optional<SFieldRefusal> CheckText(std::string_view text, std::size_t maxLength, int languageOffset);
// One entry of a drop-down list by its text; otherwise a refusal naming the entries.
std::optional<SFieldRefusal> CheckChoice(std::string_view key, std::string_view text,
                                         std::span<const std::string> entries, int languageOffset, int* index);
// "on" or "off" for a check box.
std::optional<SFieldRefusal> CheckSwitch(std::string_view key, std::string_view text, int languageOffset,
                                         bool* value);
// A field the page shows but does not let the user change.
SFieldRefusal ReadOnlyField(std::string_view key, int languageOffset);
// A key the page does not have.
SFieldRefusal UnknownField(std::string_view key, std::string_view page, int languageOffset);

// The text a check box shows as a field value.
inline std::string SwitchText(bool on) { return on ? "on" : "off"; }

}  // namespace tavix
