// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/modem_answers.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cable/link_protocol.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

using namespace modem_answer;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Far more digits than any number of these answers has; a longer run is no number
// the program can take (and would overflow).
constexpr std::size_t kMaxDigits = 9;

// One "%d" as the C library reads it: blanks, a sign, digits. *at moves past it.
std::optional<int> ReadDecimal(std::string_view text, std::size_t* at) {
  std::size_t i = *at;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t first = i;
  int value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    if (i - first >= kMaxDigits) return std::nullopt;
    value = value * 10 + (text[i++] - '0');
  }
  if (i == first) return std::nullopt;
  *at = i;
  return negative ? -value : value;
}

// "%d,%d" after the first occurrence of key: each number that was read is stored.
void ReadPairAfter(std::string_view answer, std::string_view key, int* first, int* second) {
  const std::size_t found = answer.find(key);
  if (found == std::string_view::npos) return;
  std::size_t at = found + key.size();
  const std::optional<int> a = ReadDecimal(answer, &at);
  if (!a) return;
  *first = *a;
  if (at >= answer.size() || answer[at] != ',') return;
  ++at;
  if (const std::optional<int> b = ReadDecimal(answer, &at)) *second = *b;
}

int RegistrationTextId(int stat) {
  switch (stat) {
    case 0: return text_ids::kRegNotRegistered;
    case 1: return text_ids::kRegHome;
    case 2: return text_ids::kRegSearching;
    case 3: return text_ids::kRegNeeded;
    case 5: return text_ids::kRegRoaming;
    default: return text_ids::kRegUnknown;
  }
}

int QualityTextId(int rssi) {
  if (rssi == 0) return text_ids::kSignalVeryBadStrong;
  if (rssi == 1) return text_ids::kSignalVeryBad;
  if (rssi >= 2 && rssi <= 9) return text_ids::kSignalBad;
  if (rssi >= 10 && rssi <= 17) return text_ids::kSignalAverage;
  if (rssi >= 18 && rssi <= 25) return text_ids::kSignalNormal;
  if (rssi >= 26 && rssi <= 30) return text_ids::kSignalGood;
  if (rssi == 31) return text_ids::kSignalOptimal;
  return text_ids::kSignalOutOfRange;
}

int OperatorModeTextId(char mode) {
  switch (mode) {
    case '0': return text_ids::kOperatorAutomatic;
    case '1': return text_ids::kOperatorManual;
    case '2': return text_ids::kOperatorNoLogin;
    case '3': return text_ids::kOperatorSetFormat;
    case '4': return text_ids::kOperatorManualAutomatic;
    default: return text_ids::kOperatorUnknown;
  }
}

// Where the "+COPS: " answer keeps its mode digit and the operator's name.
constexpr std::size_t kOperatorModeIndex = 7;
constexpr std::size_t kOperatorNameIndex = 12;
// Where the "+CSCA: " answer's number starts, after its opening quote.
constexpr std::size_t kSmsCentreIndex = 8;

bool EndsOperatorName(char c) { return c == '\r' || c == '\n' || c == '\t' || c == '"'; }

// A quoted field of a provider group: the characters up to the closing quote, of which
// at most limit are kept. *at moves past the closing quote; none without one.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t* at, std::size_t limit) {
  std::size_t i = *at;
  while (i < line.size() && IsSpace(line[i])) ++i;
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  const std::size_t close = line.find('"', i + 1);
  if (close == std::string_view::npos) return std::nullopt;
  *at = close + 1;
  return std::string(line.substr(i + 1, std::min(close - i - 1, limit)));
}

bool TakeComma(std::string_view line, std::size_t* at) {
  std::size_t i = *at;
  while (i < line.size() && IsSpace(line[i])) ++i;
  if (i >= line.size() || line[i] != ',') return false;
  *at = i + 1;
  return true;
}

// The code as strtol reads it: blanks, a sign, the leading digits; 0 without any.
long long CodeNumber(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size() && IsSpace(code[i])) ++i;
  bool negative = false;
  if (i < code.size() && (code[i] == '-' || code[i] == '+')) negative = code[i++] == '-';
  long long value = 0;  // at most 16 digits: no overflow
  while (i < code.size() && IsDigit(code[i])) value = value * 10 + (code[i++] - '0');
  return negative ? -value : value;
}

// One group "(status,"long","short","code")" from just after its '('.
std::optional<SGsmNetwork> ReadGroup(std::string_view group) {
  SGsmNetwork network;
  std::size_t at = 0;
  const std::optional<int> status = ReadDecimal(group, &at);
  if (!status || !TakeComma(group, &at)) return std::nullopt;
  network.status = *status;
  std::optional<std::string> longName = ReadQuoted(group, &at, kLongNameLimit);
  if (!longName || !TakeComma(group, &at)) return std::nullopt;
  std::optional<std::string> shortName = ReadQuoted(group, &at, kShortNameLimit);
  if (!shortName || !TakeComma(group, &at)) return std::nullopt;
  std::optional<std::string> code = ReadQuoted(group, &at, kCodeLimit);
  if (!code) return std::nullopt;
  network.longName = std::move(*longName);
  network.shortName = std::move(*shortName);
  network.code = std::move(*code);
  network.number = CodeNumber(network.code);
  return network;
}

// The ')' that closes the group starting at `from`, past quoted names that may hold
// one themselves.
std::size_t GroupEnd(std::string_view line, std::size_t from) {
  bool quoted = false;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ')' && !quoted) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view ModemAnswerText(std::span<const std::uint8_t> reply) {
  if (reply.size() <= link::kModemAnswerOffset) return {};
  const auto* begin = reinterpret_cast<const char*>(reply.data()) + link::kModemAnswerOffset;
  const std::size_t available = reply.size() - link::kModemAnswerOffset;
  const auto* end = std::find(begin, begin + available, '\0');
  return {begin, static_cast<std::size_t>(end - begin)};
}

bool HasRegistrationNoise(std::string_view answer) { return Contains(answer, kRegistrationNoise); }

int ModemTypeOfAnswer(std::string_view answer) {
  int type = kModemNone;
  if (Contains(answer, "247")) type = kModemIsdn;
  if (Contains(answer, "33600")) type = kModemAnalog;
  if (Contains(answer, " MULTIBAND")) type = kModemGsm;
  if (Contains(answer, " WAVECOM")) type = kModemGsm;
  return type;
}

SSignalValues ParseSignalAnswer(std::string_view answer) {
  SSignalValues values;
  ReadPairAfter(answer, "+CSQ: ", &values.rssi, &values.ber);
  int mode = 0;
  ReadPairAfter(answer, "+CREG: ", &mode, &values.stat);
  return values;
}

std::string SignalText(const SSignalValues& values, int languageOffset) {
  std::string text = LoadTextFor(RegistrationTextId(values.stat), languageOffset);
  if (values.rssi == kNoSignal) return text + LoadTextFor(text_ids::kSignalNoReception, languageOffset);
  std::string quality = LoadTextFor(QualityTextId(values.rssi), languageOffset);
  if (values.ber > 0) quality += " ! ";
  return text + FormatText(std::string("%s (%02d BER %02d)"), quality, values.rssi, values.ber);
}

std::string OperatorUnreadableText(int languageOffset) {
  return LoadTextFor(text_ids::kOperatorUnreadable, languageOffset);
}

std::string OperatorText(std::string_view answer, int languageOffset) {
  if (!Contains(answer, "COPS")) return OperatorUnreadableText(languageOffset);
  const char mode = answer.size() > kOperatorModeIndex ? answer[kOperatorModeIndex] : '\0';
  // The name stands on the answer's first line; an answer without one ("+COPS: 0")
  // would otherwise lend its name from the lines after it ("OK").
  std::string_view name;
  const std::size_t lineEnd = answer.find_first_of("\r\n");
  if (answer.size() > kOperatorNameIndex && (lineEnd == std::string_view::npos || lineEnd > kOperatorNameIndex)) {
    name = answer.substr(kOperatorNameIndex);
    name = name.substr(0, static_cast<std::size_t>(std::find_if(name.begin(), name.end(), EndsOperatorName) -
                                                   name.begin()));
  }
  return FormatText(std::string("%s (%s)"), LoadTextFor(OperatorModeTextId(mode), languageOffset),
                    std::string(name));
}

std::string SmsCentreNumber(std::string_view answer) {
  if (answer.empty() || answer[0] != '+' || answer.size() <= kSmsCentreIndex) return {};
  std::string_view number = answer.substr(kSmsCentreIndex);
  return std::string(number.substr(0, number.find('"')));
}

std::vector<SGsmNetwork> ParseNetworkList(std::string_view answer) {
  std::vector<SGsmNetwork> networks;
  if (!Contains(answer, "COPS")) return networks;
  const std::string_view line = answer.substr(0, answer.find_first_of("\r\n"));
  std::size_t at = 0;
  while ((at = line.find('(', at)) != std::string_view::npos) {
    const std::size_t close = GroupEnd(line, at + 1);
    if (close == std::string_view::npos) break;  // a group the line cuts off is no group
    std::optional<SGsmNetwork> network = ReadGroup(line.substr(at + 1, close - at - 1));
    if (network && network->status != kForbiddenNetwork) networks.push_back(std::move(*network));
    at = close + 1;
  }
  return networks;
}

std::string NetworkEntryText(const SGsmNetwork& network) {
  return FormatText(std::string("%08lld:\t\t%s"), network.number, network.longName);
}

}  // namespace tavix
