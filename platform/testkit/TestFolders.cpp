/*
 * Gives a test run its own folder tree and points HOME, the XDG folders and TMPDIR into it, so
 * that tests stay off the user's files. InitRunRoot must come first, because the temporary folders
 * and the default capture folder are built on g_root. Each TempDir removes itself, and
 * RemoveRunRoot takes the rest, unless the captures setting asks to keep everything.
 */
#include "testkit/TestFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testkit {

namespace {
std::string g_root;
// With OVELLE_TEST_CAPTURES set, the run's private tree is made under that
// folder and kept whole, so what a test left behind can be looked at.
bool g_keep = false;

const char* CapturesSetting() {
  const char* keep = std::getenv("OVELLE_TEST_CAPTURES");
  // A variable set to nothing counts as unset.
  return keep && *keep ? keep : nullptr;
}
}  // namespace

void InitRunRoot() {
  std::string base = fs::temp_directory_path().string();
  if (const char* keep = CapturesSetting()) {
    std::error_code ec;
    fs::create_directories(keep, ec);
    base = fs::absolute(keep, ec).string();
    g_keep = true;
  }
  std::random_device rd;
  for (;;) {
    std::ostringstream name;
    name << base << "/ovelle-test-" << std::hex << rd() << rd();
    std::error_code ec;
    // False for a name that already exists, so a clash draws a new name instead of sharing another
    // run's folder.
    if (fs::create_directory(name.str(), ec)) {
      g_root = name.str();
      break;
    }
  }
  std::error_code ec_ignored;
  const std::string home = g_root + "/home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_root + "/run").c_str(), 1);
  fs::create_directories(g_root + "/run");
  // A runtime folder is private to its user, as the desktop's own is.
  fs::permissions(g_root + "/run", fs::perms::owner_all, fs::perm_options::replace, ec_ignored);
  fs::create_directories(g_root + "/tmp");
  setenv("TMPDIR", (g_root + "/tmp").c_str(), 1);
}

void RemoveRunRoot() {
  if (g_root.empty() || g_keep) return;
  std::error_code ec;
  fs::remove_all(g_root, ec);
}

const std::string& RunRoot() { return g_root; }

// With the setting, captures go straight into the named folder, not into the run's tree below it.
std::string CaptureFolder() {
  const char* keep = CapturesSetting();
  const std::string folder = keep ? std::string(keep) : g_root + "/captures";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

TempDir::TempDir() {
  static int counter = 0;
  // Numbers are not reused within a run, so kept folders do not overwrite each other: t1, t2 and
  // so on.
  path_ = g_root + "/t" + std::to_string(++counter);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  if (g_keep) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::wstring TempDir::wpath() const {
  std::wstring w;
  // Test paths are ASCII or UTF-8 made by the tests themselves.
  std::mbstate_t st{};
  const char* src = path_.c_str();
  // The first pass counts the wide characters and the second fills them in. Bytes the current
  // locale cannot decode leave w empty, so the result is just "/".
  size_t n = std::mbsrtowcs(nullptr, &src, 0, &st);
  if (n != static_cast<size_t>(-1)) {
    w.resize(n);
    src = path_.c_str();
    st = std::mbstate_t{};
    std::mbsrtowcs(w.data(), &src, n, &st);
  }
  return w + L"/";
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return p.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testkit
