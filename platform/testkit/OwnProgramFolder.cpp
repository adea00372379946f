/*
 * Fills a temporary folder with links to the current program folder's entries, except the names in
 * leftOut, and makes it the program folder until destruction.
 */
#include "testkit/OwnProgramFolder.h"

#include <algorithm>
#include <filesystem>

#include "kernel/ProgramFolder.h"

namespace fs = std::filesystem;

namespace testkit {

OwnProgramFolder::OwnProgramFolder(const std::vector<std::string>& leftOut)
    : folder_(dir_.path() + "/bin"), savedFolder_(platform::ProgramFolder()) {
  fs::create_directories(folder_);
  std::error_code ec;
  // If the folder cannot be opened, ec is set and the loop has no rounds; the failure is reported
  // after it.
  for (const fs::directory_entry& entry : fs::directory_iterator(savedFolder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end()) continue;
    std::error_code linkError;
    fs::create_symlink(entry.path(), fs::path(folder_) / name, linkError);
    if (linkError) ADD_FAILURE() << "cannot link " << name << " into " << folder_ << ": " << linkError.message();
  }
  if (ec) ADD_FAILURE() << "cannot read the program folder " << savedFolder_ << ": " << ec.message();
  platform::SetProgramFolder(folder_);
}

OwnProgramFolder::~OwnProgramFolder() { platform::SetProgramFolder(savedFolder_); }

}  // namespace testkit
