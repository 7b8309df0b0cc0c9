// SPDX-License-Identifier: GPL-3.0-or-later
// The modem queries against simulated adapters: the identification of each modem, the
// GSM modem's signal, operator, SMS centre and networks, the answers a modem that has
// just registered spoils with "+CREG: n", and answers that come late.
#include <gtest/gtest.h>

#include <vector>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "param/modem_commands.h"
#include "session/modem_queries.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using ModemQueries = testing::ServiceRig;

sim::CableConfig Adapter(int kind, sim::ModemType modem, sim::ModemState state = {}) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x120;
  config.modem = modem;
  config.modemState = state;
  return config;
}

TEST_F(ModemQueries, IdentificationOfEachModem) {
  struct Case {
    int kind;
    sim::ModemType modem;
    int registrationNoise;
    int type;
  } cases[] = {{3, sim::ModemType::Analog, 0, kModemAnalog}, {4, sim::ModemType::Isdn, 0, kModemIsdn},
               {4, sim::ModemType::Gsm, 0, kModemGsm},       {4, sim::ModemType::Gsm, 1, kModemGsm},
               {3, sim::ModemType::None, 0, kModemNone},     {4, sim::ModemType::Gsm, 2, kModemGsm}};
  for (const Case& c : cases) {
    sim::ModemState state;
    state.registrationNoise = c.registrationNoise;
    StartCable(Adapter(c.kind, c.modem, state));
    // Noise in front of the first answer is asked past; the second answer stands, noise
    // or not.
    EXPECT_EQ(IdentifyModem(Device().Record().port), c.type) << c.kind << " noise " << c.registrationNoise;
    cable->Stop();
  }
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ModemQueries, GsmModemAnswersInTheChosenLanguage) {
  sim::ModemState state;
  state.signalQuality = 18;
  state.bitErrorRate = 3;
  state.registration = 5;
  state.serviceCentre = "+4917212345";
  StartCable(Adapter(4, sim::ModemType::Gsm, state));
  const CPortInfo& port = Device().Record().port;

  TheApp().SetLanguageOffset(kLanguageGerman);
  SSignalQuery signal = QuerySignal(port);
  ASSERT_EQ(signal.status, ModemQuery::kDone);
  EXPECT_EQ(signal.text, "GSM(ROAMING): normal !  (18 BER 03)");
  EXPECT_EQ(signal.values.stat, 5);
  SOperatorQuery op = QueryOperator(port);
  EXPECT_EQ(op.status, ModemQuery::kDone);
  EXPECT_EQ(op.text, "Automatisch (SIM-NET One)");

  TheApp().SetLanguageOffset(kLanguageEnglish);
  EXPECT_EQ(QueryOperator(port).text, "Automatic (SIM-NET One)");
  const SSmsCentreQuery centre = ReadSmsCentre(port);
  EXPECT_EQ(centre.status, ModemQuery::kDone);
  EXPECT_EQ(centre.number, "+4917212345");
  const SNetworkQuery networks = QueryNetworks(port);
  ASSERT_EQ(networks.status, ModemQuery::kDone);
  ASSERT_EQ(networks.networks.size(), 1u);  // the forbidden one is left out
  EXPECT_EQ(NetworkEntryText(networks.networks[0]), "00026201:\t\tSIM-NET One");
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ModemQueries, RegistrationNoiseIsAskedPast) {
  sim::ModemState state;
  state.registrationNoise = 1;
  state.operatorAnswer = ("1,0,\"Other Net\"");
  state.networkAnswer = ("(1,\"Other Net\",\"OTHER\",\"26202\"),,(0,1,2,3,4),(0,1,2)");
  StartCable(Adapter(4, sim::ModemType::Gsm, state));
  const CPortInfo& port = Device().Record().port;
  TheApp().SetLanguageOffset(kLanguageEnglish);
  // The noise lands on "AT+COPS=3,0", which is asked again; "AT+COPS?" comes clean.
  EXPECT_EQ(QueryOperator(port).text, "Manual (Other Net)");

  cable->SetModemState(state);  // noise once more
  const SNetworkQuery networks = QueryNetworks(port);
  ASSERT_EQ(networks.networks.size(), 1u);
  EXPECT_EQ(networks.networks[0].longName, "Other Net");
}

TEST_F(ModemQueries, LateAnswersWithinAndBeyondTheRetries) {
  // The modem's answer comes late; the link's second receive (after its first pause,
  // not waited here) takes an answer that comes during it, and no receive takes one
  // that comes after the third.
  struct Case {
    int delayMs;
    bool answered;
    std::vector<int> pauses;
  } cases[] = {{3000, true, {10000}}, {7000, false, {10000, 20000, 30000}}};
  for (const Case& c : cases) {
    sim::ModemState state;
    state.answerDelay = std::chrono::milliseconds(c.delayMs);
    StartCable(Adapter(4, sim::ModemType::Gsm, state));
    CCableLink link;
    ASSERT_TRUE(link.Attach(Device().Record().port));
    ASSERT_TRUE(link.Open());
    std::vector<int> pauses;
    link.SetPauseFunction([&](int ms) { pauses.push_back(ms); });
    const std::optional<std::string> answer = AskModem(link, modem_command::kIdentify);
    EXPECT_EQ(answer.has_value(), c.answered) << c.delayMs;
    if (answer) {
      EXPECT_EQ(ModemTypeOfAnswer(*answer), kModemGsm);
    }
    EXPECT_EQ(pauses, c.pauses) << c.delayMs;
    link.Close();
    cable->Stop();
  }
}

}  // namespace
}  // namespace tavix
