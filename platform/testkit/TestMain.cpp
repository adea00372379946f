// main() of every test program.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "kernel/ProgramFolder.h"

namespace testkit {
void InitRunRoot();
void RemoveRunRoot();
}

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // Must precede the tests: TempDir builds on the run root, and the tests should see the
  // environment set here.
  testkit::InitRunRoot();
  if (const char* bin = std::getenv("OVELLE_TEST_PROGRAM_FOLDER")) {
    platform::SetProgramFolder(bin);
  }
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  testkit::RemoveRunRoot();
  return rc;
}
