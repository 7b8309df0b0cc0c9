// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated TeleService adapter as the current device, the pages made as the
// parameter dialog makes them, and a way to know that what the event loop had queued
// has run (no waiting for a time).
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/param_pages.h"
#include "core/tavix_app.h"
#include "session/current_device.h"
#include "tests/app/qt_environment.h"
#include "tests/service/service_rig.h"

namespace tavix::testing {

// Only keeps a test from hanging when something never happens; no check depends on it.
inline constexpr int kHangGuardMs = 60000;

class PageRig : public ServiceRig {
 protected:
  void SetUp() override {
    ServiceRig::SetUp();
    ForgetModalActions();
  }
  void TearDown() override {
    EXPECT_TRUE(AllModalActionsRan());
    SetCurrentDevice(nullptr);
    ServiceRig::TearDown();
  }

  sim::CSimCable& StartAdapter(int kind) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = 0x105;
    sim::CSimCable& started = StartCable(config);
    SetCurrentDevice(&Device());
    return started;
  }

  std::unique_ptr<CParamPage> MakePage(ParameterArea area) {
    const SPageContext context{cable->Config().kind, 0, true, TheApp().LanguageOffset(), TheApp().PasswordKeys()};
    return MakeParamPage(area, *CurrentDevice(), context, nullptr);
  }

  // Runs the event loop until everything queued before this call has run.
  static void Settle() {
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    ASSERT_TRUE(QTest::qWaitFor([&reached] { return reached; }, kHangGuardMs));
  }

  template <typename T = QLineEdit>
  static T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};

}  // namespace tavix::testing
