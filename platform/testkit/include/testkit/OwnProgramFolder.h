// A program folder of the test program's own: a link to every entry of the
// build's program folder but those left out, so that a test can change what
// is there (stand-ins, a missing companion, a folder of its own) without
// touching what other test programs read meanwhile. While the object lives,
// the folder is the program folder.
//
// The program keeps its folder once it has asked for it, so a test program
// that uses this makes it before its first test, in a global test
// environment (OwnProgramFolderEnvironment).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/TestFolders.h"

namespace testkit {

class OwnProgramFolder {
 public:
  explicit OwnProgramFolder(const std::vector<std::string>& leftOut = {});
  ~OwnProgramFolder();  // the program folder as it was
  OwnProgramFolder(const OwnProgramFolder&) = delete;
  OwnProgramFolder& operator=(const OwnProgramFolder&) = delete;

  // Native path, no trailing '/'.
  const std::string& path() const { return folder_; }

 private:
  TempDir dir_;
  std::string folder_;
  std::string savedFolder_;
};

// Gives the whole test program a folder of its own without the entries left out.
class OwnProgramFolderEnvironment : public ::testing::Environment {
 public:
  explicit OwnProgramFolderEnvironment(std::vector<std::string> leftOut) : leftOut_(std::move(leftOut)) {}
  void SetUp() override { folder_ = std::make_unique<OwnProgramFolder>(leftOut_); }
  void TearDown() override { folder_.reset(); }
  const OwnProgramFolder* Folder() const { return folder_.get(); }

 private:
  std::vector<std::string> leftOut_;
  std::unique_ptr<OwnProgramFolder> folder_;
};

}  // namespace testkit
