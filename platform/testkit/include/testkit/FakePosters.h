// A program folder of the test's own for tests that share to the posters
// (see OwnProgramFolder): Kestrix and Plovan in it are stand-ins that write
// the arguments of each start to a log and end. A test program that uses it
// makes it before its first test (PosterFolderEnvironment).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/OwnProgramFolder.h"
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
  FakePosters(const FakePosters&) = delete;
  FakePosters& operator=(const FakePosters&) = delete;

  // Every start so far, in the order the posters wrote them down (which
  // need not be the order they were started in), once there are at least
  // `count` of them (waits up to thirty seconds for the lines).
  std::vector<Start> Starts(size_t count) const;

 private:
  TempDir dir_;
  std::string log_;
  OwnProgramFolder folder_;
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
