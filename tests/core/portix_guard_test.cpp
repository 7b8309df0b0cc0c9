// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/command_line.h"
#include "core/portix_guard.h"

namespace tavix {
namespace {

// Encodes bytes the way Portix stores them: 'A' + nibble, low nibble first.
std::string Encode(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    // For 0x5C the low nibble 12 gives 'M' and the high nibble 5 gives 'F', so the text is "MF".
    text += static_cast<char>('A' + (b & 0x0F));
    text += static_cast<char>('A' + (b >> 4));
  }
  return text;
}

// Puts v into bytes 12 to 15, lowest byte first, between filler bytes. For v = 2 the letters 24 to
// 31 read "CAAAAAAA".
std::string DefaultsWithInterface(std::uint32_t v) {
  std::vector<std::uint8_t> bytes(20, 0x5C);
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(v >> (8 * i));
  return Encode(bytes);
}

// Stands in for a running Portix whose two values are absent until a test sets them.
class FakeProbe : public IPortixProbe {
 public:
  bool running = true;
  std::optional<std::string> defaults;
  std::optional<std::string> port;
  bool PortixIsRunning() override { return running; }
  std::optional<std::string> DefaultsValue() override { return defaults; }
  std::optional<std::string> PortName() override { return port; }
};

// Of the tested values only 2 gives mode 3. The value 0x100 has a low byte of 0, which alone would
// give mode 2, so its 0 shows that the higher bytes count too.
TEST(PortixGuard, DecodesTheInterfaceOfTheDefaultsValue) {
  struct Case {
    std::uint32_t v;
    int mode;
  } cases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 2}, {4, 2}, {5, 2}, {6, 0}, {0x100, 0}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CPortixGuard::DecodeMode(DefaultsWithInterface(c.v)), c.mode) << c.v;
  }
  EXPECT_EQ(CPortixGuard::DecodeMode("AB"), 0) << "too short to hold the field";
}

TEST(PortixGuard, RefreshCombinesOptionProbeAndPort) {
  FakeProbe probe;
  probe.defaults = DefaultsWithInterface(2);
  probe.port = "5";
  CPortixGuard guard;
  guard.Refresh(CCommandLine(""), probe);
  EXPECT_EQ(guard.GetMode(), 3);
  // The port is stored as its number, the index counts from zero: "5" becomes 4.
  EXPECT_EQ(guard.GetComIndex(), 4);

  // The same guard is used again, so the option also has to clear the mode 3 and index 4 of the
  // refresh before.
  guard.Refresh(CCommandLine("-PORTIX"), probe);
  EXPECT_EQ(guard.GetMode(), 0);
  EXPECT_EQ(guard.GetComIndex(), -1);

  probe.defaults = "";
  probe.port.reset();
  guard.Refresh(CCommandLine(""), probe);
  EXPECT_EQ(guard.GetMode(), 0);
  EXPECT_EQ(guard.GetComIndex(), -1);

  // Both values are valid again, so only the probe's answer that Portix is not running can lead to
  // 0 and -1.
  probe.running = false;
  probe.defaults = DefaultsWithInterface(2);
  probe.port = "5";
  guard.Refresh(CCommandLine(""), probe);
  EXPECT_EQ(guard.GetMode(), 0);
  EXPECT_EQ(guard.GetComIndex(), -1);
}

TEST(PortixGuard, LinuxHasNoPortix) {
  CNoPortixProbe probe;
  CPortixGuard guard;
  guard.Refresh(CCommandLine(""), probe);
  EXPECT_EQ(guard.GetMode(), 0);
  EXPECT_EQ(guard.GetComIndex(), -1);
}

}  // namespace
}  // namespace tavix
