// The main of every test program: the program's parts are installed as the programs'
// own mains install them, before the first test.
#include <gtest/gtest.h>

#include "session/program_parts.h"

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
