#include "testkit/FakePosters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace testkit {

namespace {
const char kPosters[][8] = {"Kestrix", "Plovan"};
}

FakePosters::FakePosters() : log_(dir_.path() + "/starts"), folder_({kPosters[0], kPosters[1]}) {
  // One line per start: the poster's name, then each argument, separated by
  // the unit separator (no argument of a share holds it). The line is made
  // first and written at once, so that posters started together cannot mix
  // their lines.
  for (const char* poster : kPosters) {
    const std::string program = folder_.path() + "/" + poster;
    std::ofstream(program) << "#!/bin/sh\nsep=$(printf '\\037')\nline='" << poster
                           << "'\nfor a in \"$@\"; do line=\"$line$sep$a\"; done\nprintf '%s\\n' \"$line\" >> '" << log_
                           << "'\n";
    chmod(program.c_str(), 0755);
  }
}

std::vector<FakePosters::Start> FakePosters::Starts(size_t count) const {
  std::vector<Start> starts;
  // Generous: a poster is a process of its own, slow to start on a busy machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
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
    if (starts.size() >= count || std::chrono::steady_clock::now() >= deadline) break;
    usleep(10 * 1000);
  }
  return starts;
}

}  // namespace testkit
