/*
 * Puts a scripted xdg-open in a temporary folder, points PATH at it and reads back the log the
 * script can append to through $OPENED; the destructor restores PATH.
 */
#include "testkit/FakeOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace testkit {

FakeOpener::FakeOpener(const char* script) : log_(dir_.path() + "/opened") {
  const char* path = std::getenv("PATH");
  hadPath_ = path != nullptr;
  savedPath_ = path ? path : "";
  const std::string folder = dir_.path() + "/bin";
  mkdir(folder.c_str(), 0755);
  if (script) {
    const std::string opener = dir_.Write(
        "bin/xdg-open", "#!/bin/sh\nOPENED='" + log_ + "'\n" + std::string(script) + "\n");
    chmod(opener.c_str(), 0755);
    // The shell and the tools a script may call stay within reach.
    setenv("PATH", (folder + ":/bin:/usr/bin").c_str(), 1);
  } else {
    // Without a script the empty folder is the whole PATH, so a lookup of xdg-open finds nothing.
    setenv("PATH", folder.c_str(), 1);
  }
}

FakeOpener::~FakeOpener() {
  if (hadPath_) {
    setenv("PATH", savedPath_.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
}

std::string FakeOpener::Opened(size_t lines) const {
  std::string text;
  // Polls for at most about two seconds, then returns whatever is there, even with fewer lines.
  for (int i = 0; i < 200; ++i) {
    text = ReadFileBytes(log_);
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    usleep(10 * 1000);
  }
  return text;
}

}  // namespace testkit
