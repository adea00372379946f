// A program folder of the test's own for tests that share to the posters:
// every entry of the build's program folder is linked into it, but Kestrix
// and Plovan are stand-ins that write the arguments of each start to a log
// and end. While the object lives, the folder is the program folder.
//
// The program caches its folder the first time it asks for it, so a test
// program that uses this makes it before its first test (a global test
// environment, see PosterFolderEnvironment).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/TestFolders.h"

namespace testkit {

class FakePosters {
 public:
  // One start of a poster: its name ("Plovan", "Kestrix") and its arguments.
  struct Start {
    std::string poster;
    std::vector<std::string> args;
  };

  FakePosters();
  ~FakePosters();  // the program folder as it was
  FakePosters(const FakePosters&) = delete;
  FakePosters& operator=(const FakePosters&) = delete;

  // Every start so far, in order, once there are at least `count` of them
  // (waits up to five seconds for a started poster to write its line).
  std::vector<Start> Starts(size_t count) const;

 private:
  TempDir dir_;
  std::string log_;
  std::string savedFolder_;
};

// Makes the stand-in posters for the whole test program: add it with
// ::testing::AddGlobalTestEnvironment before the tests run.
class PosterFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { posters_ = new FakePosters; }
  void TearDown() override {
    delete posters_;
    posters_ = nullptr;
  }
  static FakePosters* Posters() { return posters_; }

 private:
  static inline FakePosters* posters_ = nullptr;
};

}  // namespace testkit
