#include "testkit/FakePosters.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "kernel/ProgramFolder.h"

namespace testkit {

namespace {
const char kPosters[][8] = {"Kestrix", "Plovan"};
}

FakePosters::FakePosters() : log_(dir_.path() + "/starts"), savedFolder_(platform::ProgramFolder()) {
  const std::string folder = dir_.path() + "/bin";
  mkdir(folder.c_str(), 0755);
  if (DIR* build = opendir(savedFolder_.c_str())) {
    while (const dirent* entry = readdir(build)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || std::find(std::begin(kPosters), std::end(kPosters), name) != std::end(kPosters))
        continue;
      const std::string target = savedFolder_ + name;
      const std::string link = folder + "/" + name;
      if (symlink(target.c_str(), link.c_str()) != 0) ADD_FAILURE() << "cannot link " << link;
    }
    closedir(build);
  }
  // One line per start: the poster's name, then each argument, separated by
  // the unit separator (no argument of a share holds it).
  for (const char* poster : kPosters) {
    const std::string program =
        dir_.Write(std::string("bin/") + poster,
                   std::string("#!/bin/sh\n{ printf '%s' '") + poster +
                       "'; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; printf '\\n'; } >> '" + log_ + "'\n");
    chmod(program.c_str(), 0755);
  }
  platform::SetProgramFolder(folder);
}

FakePosters::~FakePosters() { platform::SetProgramFolder(savedFolder_); }

std::vector<FakePosters::Start> FakePosters::Starts(size_t count) const {
  std::vector<Start> starts;
  for (int i = 0; i < 500; ++i) {
    starts.clear();
    // A start counts once its line is whole: a stand-in writes it in pieces.
    std::string whole = ReadFileBytes(log_);
    const size_t last = whole.rfind('\n');
    whole.erase(last == std::string::npos ? 0 : last + 1);
    std::istringstream in(whole);
    for (std::string line; std::getline(in, line);) {
      Start start;
      size_t from = 0;
      for (bool first = true;; first = false) {
        const size_t end = line.find('\037', from);
        const std::string part = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (first)
          start.poster = part;
        else
          start.args.push_back(part);
        if (end == std::string::npos) break;
        from = end + 1;
      }
      starts.push_back(start);
    }
    if (starts.size() >= count) break;
    usleep(10 * 1000);
  }
  return starts;
}

}  // namespace testkit
