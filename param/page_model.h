// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter page's values over its area, apart from any window: the desktop page
// shows them in its controls, the terminal program as named fields. One model per
// page (network, modem, serial, access protection, GSM/ISDN/SMS, internet/mail).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/password_keys.h"
#include "param/parameter_area.h"

namespace tavix {

// One value as the page shows it, under the name the terminal program and its JSON use.
struct SPageField {
  std::string key;
  std::string value;    // the text the page's control shows, in the chosen language
  bool secret = false;  // a password: never logged, shown only when asked for
};

// Why a value was refused: the page's own message, in the chosen language.
struct SFieldRefusal {
  std::string message;
};

// What a page model needs to know of the device beyond its area.
struct SPageContext {
  int kind = 0;
  int modemType = 0;         // the modem identification's result: 0, 1, 2 or 4
  bool tsSoftware = true;    // the user uses TeleService software V5.0 or later
  int languageOffset = 0;    // the texts' language
  // What the adapters scramble their dial-in passwords with: the program's settings.
  SPasswordKeys passwordKeys = DefaultPasswordKeys();
};

class IPageModel {
 public:
  virtual ~IPageModel() = default;

  virtual ParameterArea Area() const = 0;
  // The page's name for the terminal program: "network", "modem", "serial", "access",
  // "gsm" or "mail".
  virtual std::string_view Name() const = 0;

  // Takes the payload of a reply the page accepts (CAreaReply::Accepted).
  virtual void Load(std::span<const std::uint8_t> payload) = 0;
  // The save frame's payload built from the values, as the page's save builds it.
  virtual std::vector<std::uint8_t> SavePayload() const = 0;

  // The values in the page's order.
  virtual std::vector<SPageField> Fields() const = 0;
  // Sets one value from its text as the page's control would take it; the page's
  // refusal when the page would refuse it (the value is then unchanged), a refusal
  // naming the key when the page has no such field.
  virtual std::optional<SFieldRefusal> SetField(std::string_view key, std::string_view text) = 0;
};

}  // namespace tavix
