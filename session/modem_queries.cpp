#include "session/modem_queries.h"

#include <array>
#include <string>

#include "cable/cable_link.h"
#include "core/ui.h"

namespace tavix {
namespace {

constexpr std::size_t kAnswerOffset = 7;
constexpr std::size_t kReplyBufferSize = 256;

// The modem's answer: from reply byte 7 up to its zero byte.
std::string AnswerOf(std::span<const std::uint8_t> reply) {
  std::string answer;
  for (std::size_t i = kAnswerOffset; i < reply.size() && reply[i] != 0; ++i) {
    answer.push_back(static_cast<char>(reply[i]));
  }
  return answer;
}

}  // namespace

int IdentifyModem(const CPortInfo& port) {
  CWaitCursorScope wait;
  CCableLink link;
  if (!link.Attach(port)) return 0;
  COpenLink open(link);
  if (!open) return 0;
  std::array<std::uint8_t, kReplyBufferSize> reply{};
  if (!link.SendModemCommand("ATE0I", reply)) return 0;
  std::string answer = AnswerOf(reply);
  // A registration report that came in between is no answer to the question.
  if (answer.find("CREG") != std::string::npos) {
    reply.fill(0);
    link.SendModemCommand("ATE0I", reply);
    answer = AnswerOf(reply);
  }
  int type = 0;
  if (answer.find("247") != std::string::npos) type = 2;
  if (answer.find("33600") != std::string::npos) type = 1;
  if (answer.find(" MULTIBAND") != std::string::npos) type = 4;
  if (answer.find(" WAVECOM") != std::string::npos) type = 4;
  return type;
}

}  // namespace tavix
