// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program: the program's parts are installed as the programs'
// own mains install them, before the first test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "session/program_parts.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  // No test writes into the state folder of the user who runs it (the update history,
  // the settings backups the window writes before an erase): each test program has one
  // of its own, removed when it ends.
  const tavix::testing::CTempDir state;
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
