// The desktop's opener (xdg-open, found on PATH) as a test arranges it: for
// the object's life PATH leads to a folder of the test's own whose xdg-open
// runs the given script, or that holds none.
#pragma once

#include <string>

#include "testkit/TestFolders.h"

namespace testkit {

class FakeOpener {
 public:

  // Writes each target it is asked to open as a line that Opened() reads.
  static constexpr const char* kRecords = "echo \"$1\" >> \"$OPENED\"";
  // Ends with the failure of an opener that finds no program for the target.
  static constexpr const char* kFails = "exit 1";
  // The desktops a user may have: an opener that opens, one that fails, none.
  struct Desktop {
    const char* script;  // for the constructor
    bool opens;
  };
  static constexpr Desktop kDesktops[] = {{kRecords, true}, {kFails, false}, {nullptr, false}};

  // script: the body of the folder's xdg-open ($OPENED names the file that
  // Opened() reads); null: the folder holds no xdg-open, and nothing else
  // can be found on PATH either.
  explicit FakeOpener(const char* script);
  ~FakeOpener();  // PATH as it was
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  // What the opener was asked to open, one line each; waits up to two
  // seconds for `lines` lines to be there.
  std::string Opened(size_t lines = 1) const;

 private:
  TempDir dir_;
  std::string log_;
  std::string savedPath_;
  bool hadPath_ = false;
};

}  // namespace testkit
