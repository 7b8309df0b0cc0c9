// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common ground of the desktop's window and dialog tests: the program as it
// starts, reporting into the test's recorder, and every modal action a test queued
// must have run by its end. Base is ::testing::Test or a TestWithParam.
#include <gtest/gtest.h>

#include "core/tavix_app.h"
#include "tests/app/qt_environment.h"
#include "tests/support/recorders.h"

namespace tavix::testing {

template <typename Base = ::testing::Test>
class TWindowTest : public Base {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&messages);
    ForgetModalActions();
  }
  void TearDown() override {
    EXPECT_TRUE(AllModalActionsRan());
    TheApp().ResetForTests();
  }

  CMessageRecorder messages;
};

}  // namespace tavix::testing
