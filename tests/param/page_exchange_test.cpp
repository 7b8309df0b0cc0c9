// SPDX-License-Identifier: GPL-3.0-or-later
// A page's creation and save against a simulated adapter: the area goes through its
// model and back into the adapter's configuration copies, the network page reads the
// configured rate, and each failure shows the page's own message.
#include <gtest/gtest.h>

#include "core/texts.h"
#include "param/modem_page_model.h"
#include "param/net_page_model.h"
#include "param/page_models.h"
#include "param/serial_page_model.h"
#include "session/param_page_session.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

using testing::ServiceRig;

// Runs whole loads and saves between a page model and a simulated adapter, so that framing,
// transport and the model's byte layout are tested together. A case starts the simulated cable,
// loads the page through the adapter's port, may change fields, saves, and then looks at the
// adapter's own memory or at the messages shown. Faults are set up in the adapter's configuration
// or switched on just before the call that should suffer from them. Where cases start their own
// cable in a loop, it is stopped again before the next one.
class PageExchange : public ServiceRig {
 protected:
  const CPortInfo& Port() { return Device().Record().port; }
};

// A missing key gives a visible marker, so the comparison fails with a readable value that differs
// from an empty field.
std::string FieldOf(const IPageModel& model, const std::string& key) {
  for (const SPageField& field : model.Fields()) {
    if (field.key == key) return field.value;
  }
  return "<none>";
}

TEST_F(PageExchange, EachPageRoundTripsThroughTheAdapter) {
  struct Case {
    ParameterArea area;
    std::uint8_t queryCode;
    std::vector<std::pair<std::string, std::string>> changes;
  };
  const std::vector<Case> cases{
      {ParameterArea::kNetwork, 0x06, {{"address", "17"}, {"rate", "500kBit"}, {"highest_address", "31"}}},
      {ParameterArea::kModem, 0x02,
       {{"init", "AT&F"}, {"hangup", "+++ATH"}, {"dial_method", "IWV (Pulswahl)"}, {"redial_delay", "3600"}}},
      {ParameterArea::kSerial, 0x04, {{"rate", "57,6kBaud"}, {"parity", "ungerade"}}},
  };
  sim::CableConfig config;
  config.kind = 4;
  sim::CSimCable& adapter = StartCable(config);
  // The areas share one adapter, so a save must also leave the simulator able to answer for the
  // next page.
  for (const Case& c : cases) {
    std::unique_ptr<IPageModel> model = MakePageModel(c.area, SPageContext{4, 0, true, 0});
    // The result type is written with its namespace because inside these tests the bare name means
    // the fixture class.
    ASSERT_EQ(LoadPageOf(Port(), *model), tavix::PageExchange::kDone) << model->Name();
    for (const auto& [key, value] : c.changes) ASSERT_EQ(model->SetField(key, value), std::nullopt) << key;
    ASSERT_EQ(SavePageOf(Port(), *model), tavix::PageExchange::kDone) << model->Name();
    // Compares with the adapter's memory rather than with a reply, which proves that the bytes
    // arrived in the right area.
    EXPECT_EQ(adapter.AreaPayload(c.queryCode), model->SavePayload()) << model->Name();

    // A fresh model has seen none of the changes, so the values found in it must have come back
    // from the adapter.
    std::unique_ptr<IPageModel> again = MakePageModel(c.area, SPageContext{4, 0, true, 0});
    ASSERT_EQ(LoadPageOf(Port(), *again), tavix::PageExchange::kDone);
    for (const auto& [key, value] : c.changes) EXPECT_EQ(FieldOf(*again, key), value) << key;
  }
  // The network page's rate is the configured one: the save went into both copies.
  EXPECT_EQ(adapter.GetConfigCopy(1)[0x144], 3);
  EXPECT_EQ(adapter.GetConfigCopy(2)[0x145], 17);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PageExchange, TheConfiguredRateIsTheCurrentCopys) {
  sim::CableConfig config;
  config.kind = 3;
  sim::CSimCable& adapter = StartCable(config);
  // The copy with the higher counter holds 1,5MBit; the area itself says 187,5kBit.
  sim::ConfigCopy copy2 = adapter.GetConfigCopy(2);
  // Rate index 4 is 1,5MBit and index 2 is 187,5kBit. The counters are 9 here and 3 in the other
  // copy, so the page must show index 4.
  copy2[0x144] = 4;
  copy2[0xFFE] = 9;
  copy2[0xFFF] = 0;
  adapter.SetConfigCopy(2, copy2);
  sim::ConfigCopy copy1 = adapter.GetConfigCopy(1);
  copy1[0x144] = 2;
  copy1[0xFFE] = 3;
  copy1[0xFFF] = 0;
  adapter.SetConfigCopy(1, copy1);
  CNetPageModel model;
  ASSERT_EQ(LoadPageOf(Port(), model), tavix::PageExchange::kDone);
  EXPECT_EQ(FieldOf(model, "rate"), "1,5MBit");
}

TEST_F(PageExchange, FailuresShowThePagesMessages) {
  struct Case {
    ParameterArea area;
    const char* spec;  // how the area fails
    tavix::PageExchange result;
    std::vector<std::string> shown;
  };
  // A locked area gives the same result for the three pages, but only the modem page tells the
  // user. A silent area is reported by each page with its own text.
  const std::vector<Case> cases{
      {ParameterArea::kModem, "locked", tavix::PageExchange::kRefused, {"Passwort ist Konfiguriert"}},
      {ParameterArea::kNetwork, "locked", tavix::PageExchange::kRefused, {}},
      {ParameterArea::kSerial, "locked", tavix::PageExchange::kRefused, {}},
      {ParameterArea::kModem, "silent", tavix::PageExchange::kReceiveFailed, {"Fehler beim Modem-Abfrage empfangen"}},
      {ParameterArea::kNetwork, "silent", tavix::PageExchange::kReceiveFailed, {"Fehler beim Netz-Abfrage empfangen"}},
      {ParameterArea::kSerial, "silent", tavix::PageExchange::kReceiveFailed,
       {"Fehler beim Seriell-Abfrage empfangen"}},
  };
  for (const Case& c : cases) {
    const std::uint8_t code = AreaInfo(c.area).queryCode;
    sim::CableConfig config;
    config.kind = 4;
    if (std::string(c.spec) == "locked") config.areaStatus[code] = 0x01;
    if (std::string(c.spec) == "silent") config.silentAreas.insert(code);
    StartCable(config);
    // Cleared after the start, so that only messages of the load itself are compared.
    messages.Clear();
    std::unique_ptr<IPageModel> model = MakePageModel(c.area, SPageContext{4, 0, true, 0});
    // Taken before the load: a refused or unanswered area must leave the fields at their initial
    // values.
    const std::vector<SPageField> before = model->Fields();
    EXPECT_EQ(LoadPageOf(Port(), *model), c.result) << model->Name() << " " << c.spec;
    EXPECT_EQ(messages.Texts(), c.shown) << model->Name() << " " << c.spec;
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(model->Fields()[i].value, before[i].value);
    cable->Stop();
  }
}

TEST_F(PageExchange, ASaveThatIsNotAnsweredSaysSo) {
  // The modem page uses the same text for a failed save as for a failed query; the other two have
  // a text for saving.
  const std::pair<ParameterArea, const char*> cases[] = {
      {ParameterArea::kNetwork, "Fehler beim Netzbereich speichern"},
      {ParameterArea::kModem, "Fehler beim Modem-Abfrage empfangen"},
      {ParameterArea::kSerial, "Fehler beim Seriellbereich speichern"},
  };
  for (const auto& [area, text] : cases) {
    sim::CableConfig config;
    config.kind = 4;
    StartCable(config);
    std::unique_ptr<IPageModel> model = MakePageModel(area, SPageContext{4, 0, true, 0});
    ASSERT_EQ(LoadPageOf(Port(), *model), tavix::PageExchange::kDone);
    // Set only after the load has succeeded, so the one reply that gets lost is the answer to the
    // save.
    cable->Faults().DropNextReplies(1);
    messages.Clear();
    EXPECT_EQ(SavePageOf(Port(), *model), tavix::PageExchange::kReceiveFailed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{text});
    cable->Stop();
  }
}

}  // namespace
}  // namespace tavix
