// Temporary folders for tests. Every test program runs with HOME and the XDG
// folders pointed at a private temporary tree, removed when it ends.
#pragma once

#include <string>

namespace testkit {

// The private tree of this test run (native path, no trailing '/').
const std::string& RunRoot();

// A fresh, empty folder under the run's tree; removed with it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::wstring wpath() const;  // as a wide path with a trailing '/'
  // Writes bytes to path()/name (creating folders) and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The folder where tests leave the pictures a person may want to look at
// (captured windows): $OVELLE_TEST_CAPTURES when set, so they outlive the
// run, else a folder in the run's tree. Created on first use.
std::string CaptureFolder();

// Reads a whole file; empty when missing.
std::string ReadFileBytes(const std::string& path);

}  // namespace testkit
