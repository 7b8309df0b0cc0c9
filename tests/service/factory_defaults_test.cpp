// SPDX-License-Identifier: GPL-3.0-or-later
// Factory defaults ('E') from the main window's command, and the subnet check every
// service command on a LAN adapter runs first.
#include <gtest/gtest.h>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/bus_settings_commands.h"
#include "session/service_commands.h"
#include "sim/config_copy.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

// Runs LoadFactoryDefaults against a simulated cable and checks its outcome, the messages shown
// and what reached the cable. The second argument decides whether the user is asked first. The
// subnet check comes before that question, and the question before any frame. A port that cannot
// be opened and a refused frame have outcomes of their own, and only the refused frame brings a
// message.
class FactoryDefaults : public testing::ServiceRig {};

TEST_F(FactoryDefaults, YesLoadsThemNoSendsNothing) {
  sim::CableConfig config;
  config.kind = 2;
  config.adapterName = "Line 4";
  StartCable(config);
  // Has to be queued before the call that asks. The second call queues nothing and still goes
  // ahead, so a question without a queued answer counts as accepted here.
  messages.QueueAnswer(MsgResult::kNo);
  EXPECT_EQ(LoadFactoryDefaults(Device(), true), FactoryDefaultsOutcome::kDeclined);
  EXPECT_EQ(cable->Stats().framesReceived, 0);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Wollen Sie Werkseinstellungen laden?"}));
  EXPECT_EQ(messages.Shown()[0].buttons, MsgButtons::kYesNo);

  messages.Clear();
  EXPECT_EQ(LoadFactoryDefaults(Device(), true), FactoryDefaultsOutcome::kLoaded);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Wollen Sie Werkseinstellungen laden?",
                                                        "Werkseinstellungen wurden geladen"}));
  EXPECT_EQ(cable->Stats().lastCommand, 'E');
  // The name set above begins with 'L', so an 'A' can only come from the reset.
  EXPECT_EQ(cable->GetConfigCopy(1)[0x002], 'A');  // "Adapter Name" again
}

TEST_F(FactoryDefaults, ARefusedFrameIsReported) {
  sim::CableConfig config;
  config.kind = 8;
  StartCable(config);
  cable->Faults().NakNextHandshakes(4);
  EXPECT_EQ(LoadFactoryDefaults(Device(), false), FactoryDefaultsOutcome::kNotLoaded);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Werkseinstellungen wurden NICHT geladen"}));
}

TEST_F(FactoryDefaults, APortThatDoesNotOpenEndsWithoutAMessage) {
  sim::CableConfig config;
  config.kind = 2;
  StartCable(config);
  cable->Stop();
  // With the cable stopped, index 0 points at a path that does not exist, so opening fails before
  // anything is sent.
  TheApp().SetSerialPorts(CSerialPortTable({{0, "/nonexistent/tty"}}, {}));
  EXPECT_EQ(LoadFactoryDefaults(Device(), false), FactoryDefaultsOutcome::kNotOpened);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(FactoryDefaults, AnAdapterOutsideTheLocalSubnetsIsRefusedFirst) {
  // Only loopback exists here: 198.18.0.9 lies in no local subnet.
  std::unique_ptr<CDevice> adapter = LanDevice(5, {198, 18, 0, 9});
  EXPECT_EQ(LoadFactoryDefaults(*adapter, true), FactoryDefaultsOutcome::kOutsideSubnet);
  // Asking was switched on, yet this is the only message: the refusal came before the question.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{LoadText(text_ids::kLanOutsideSubnet)}));
}

}  // namespace
}  // namespace tavix
