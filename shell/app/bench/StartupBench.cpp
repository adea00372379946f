// startup_bench: how long the program takes to show its first window, and
// how much memory it holds then, against a plain Qt window.
//
// Two private data folders: one with no account, where the program opens on
// its login page, and one whose one account logs in by itself and has seen
// the home page's guide, where it opens on its main window. Each round (after
// one warm-up round) starts <program folder>/Ovelle in each folder and this
// program in its "plain window" role: a 1216 × 700 Qt main window with one
// Chinese label. A start is timed from the spawn until FindWindowW finds the
// window ("#32770" / "MyOvelle" for the login page, "OvelleWndClass" /
// "MyOvelle" for the main window) and it answers SendMessageTimeout, when its
// resident memory is read and the window is closed; the plain window is timed
// until its first idle after painting, when it reports its own resident
// memory. Prints the medians and, for the login page and for the main window,
// the ratios to the plain window; the targets are for the login page.
// Offscreen unless QT_QPA_PLATFORM says otherwise.
//
// Usage: startup_bench [runs]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "kernel/ProgramFolder.h"
#include "store/BasicInfo.h"
#include "store/Person.h"
#include "user/TestKit.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHomeGuidePage = 11;
constexpr int kReadyTimeoutMs = 20000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A private tree for HOME and the XDG folders under root, so the bench never
// touches the person's own data.
bool MakePrivateTree(const std::string& base) {
  if (mkdir(base.c_str(), 0700) != 0) return false;
  for (const char* sub : {"/home", "/data", "/config", "/cache", "/run", "/tmp"}) mkdir((base + sub).c_str(), 0700);
  return true;
}

// Points this process, and the programs it starts from now on, at a tree.
void UseTree(const std::string& base) {
  setenv("HOME", (base + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
  setenv("TMPDIR", (base + "/tmp").c_str(), 1);
}

// One account that logs in by itself, its profile, and the home guide seen.
bool PrepareAccount() {
  CAppConfig config;
  config.Load();
  config.m_strGuideFlag.Format(L"%02d", kHomeGuidePage);
  config.Save();

  const std::wstring folder = CTools::GetUsersFolder() + L"宝宝";
  CPerson person(folder);
  person.m_strUserName = L"宝宝";
  PersonRecord profile;
  profile.UserName = L"宝宝";
  profile.PassWord = L"1234";
  profile.NickName = L"宝宝";
  profile.Sex = L"XY";
  person.CreateBasicInfo(profile);

  CBasicInfo accounts(CAppConfig::GetUsersRoot() + L"/");
  UserRecord row;
  row.UserName = L"宝宝";
  row.Password = L"1234";
  row.Time = L"1000";
  row.Path = folder;
  row.LoginSetting = 3;
  return accounts.SaveUser(row) == 0;
}

// Resident memory of a process in KiB (VmRSS), or -1.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// One start: milliseconds until the window was ready (negative when it
// never was) and the resident memory then.
struct Start {
  double ms = -1;
  long rssKiB = -1;
};

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int stdoutFd = -1) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  // The platform plugins' notes would bury the table.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

bool WaitEnded(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    usleep(5000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

// One start of the program: until its window of that class answers.
Start TimeProgram(const std::string& program, const wchar_t* windowClass) {
  Start result;
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(program, {});
  if (!pid) return result;
  while (Ms(Clock::now() - start) < kReadyTimeoutMs) {
    HWND main = FindWindowW(windowClass, L"MyOvelle");
    DWORD_PTR answer = 0;
    if (main && SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer)) {
      result.ms = Ms(Clock::now() - start);
      result.rssKiB = ResidentKiB(pid);
      PostMessageW(main, WM_CLOSE, 0, 0);
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return result;  // it ended without a window
    usleep(1000);
  }
  if (!WaitEnded(pid, 10000)) std::fprintf(stderr, "startup_bench: Ovelle did not end after its close\n");
  return result;
}

// One start of the plain window: until it reports its first idle after
// painting, with its resident memory then.
Start TimePlainWindow(const std::string& self) {
  Start result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(self, {"--plain-window"}, fds[1]);
  close(fds[1]);
  if (!pid) {
    close(fds[0]);
    return result;
  }
  long rss = -1;
  const bool ready = read(fds[0], &rss, sizeof rss) == sizeof rss;
  const double took = Ms(Clock::now() - start);
  close(fds[0]);
  WaitEnded(pid, 10000);
  if (ready) {
    result.ms = took;
    result.rssKiB = rss;
  }
  return result;
}

// The plain window's role: show, paint, and at the first idle after the
// first paint tell its resident memory on stdout and end.
class PaintWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, [] {
        const long rss = ResidentKiB(0);
        if (write(STDOUT_FILENO, &rss, sizeof rss) != sizeof rss) std::_Exit(1);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(object, event);
  }

 private:
  bool painted_ = false;
};

int PlainWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(1216, 700);
  QLabel* label = new QLabel(QStringLiteral("我的成长日记"));
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  PaintWatch watch;
  label->installEventFilter(&watch);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc > 1 && std::string(argv[1]) == "--plain-window") return PlainWindow(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

  char pattern[] = "/tmp/ovelle-startup-bench-XXXXXX";
  const char* root = mkdtemp(pattern);
  const std::string tree = root ? root : "";
  const std::string loginTree = tree + "/login", mainTree = tree + "/main";
  if (tree.empty() || !MakePrivateTree(loginTree) || !MakePrivateTree(mainTree)) {
    std::fprintf(stderr, "startup_bench: cannot make a private folder\n");
    return 1;
  }
  // The program folder: the build's bin/, next to this program's tests/.
  std::string bin = platform::ProgramFolder();
  if (const char* folder = std::getenv("OVELLE_TEST_PROGRAM_FOLDER")) {
    bin = folder;
  } else {
    const size_t tests = bin.rfind("/tests/");
    if (tests != std::string::npos && tests + 7 == bin.size()) bin = bin.substr(0, tests) + "/bin/";
  }
  if (!bin.empty() && bin.back() != '/') bin += '/';
  platform::SetProgramFolder(bin);
  const std::string program = bin + "Ovelle";
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "startup_bench: %s is not there\n", program.c_str());
    return 1;
  }
  UseTree(mainTree);
  platform::user::test::EnsureApplication();
  if (!PrepareAccount()) {
    std::fprintf(stderr, "startup_bench: cannot prepare the account\n");
    return 1;
  }

  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return 1;

  struct Kind {
    const char* name;
    const std::string* tree;
    const wchar_t* windowClass;
    std::vector<double> ms, mib;
  };
  Kind kinds[] = {{"login page", &loginTree, L"#32770", {}, {}},
                  {"main window", &mainTree, L"OvelleWndClass", {}, {}}};
  std::vector<double> plain, plainMib;
  // One warm-up round: the first start pays for cold caches and, in the
  // folder without an account, for laying out the data folder.
  for (int i = 0; i <= runs; ++i) {
    std::string line;
    for (Kind& kind : kinds) {
      UseTree(*kind.tree);
      const Start a = TimeProgram(program, kind.windowClass);
      if (a.ms < 0 || a.rssKiB <= 0) {
        std::fprintf(stderr, "startup_bench: Ovelle showed no %s that answered\n", kind.name);
        return 1;
      }
      kind.ms.push_back(a.ms);
      kind.mib.push_back(a.rssKiB / 1024.0);
      char part[128];
      std::snprintf(part, sizeof part, "%s %7.1f ms %6.1f MiB   ", kind.name, a.ms, a.rssKiB / 1024.0);
      line += part;
    }
    const Start b = TimePlainWindow(self);
    if (b.ms < 0 || b.rssKiB <= 0) {
      std::fprintf(stderr, "startup_bench: the plain window did not show\n");
      return 1;
    }
    plain.push_back(b.ms);
    plainMib.push_back(b.rssKiB / 1024.0);
    if (i == 0) {
      for (Kind& kind : kinds) {
        kind.ms.clear();
        kind.mib.clear();
      }
      plain.clear();
      plainMib.clear();
      continue;
    }
    std::printf("run %2d: %splain window %7.1f ms %6.1f MiB\n", i, line.c_str(), b.ms, b.rssKiB / 1024.0);
  }
  const double mp = Median(plain), rp = Median(plainMib);
  std::printf("median: plain Qt window %.1f ms %.1f MiB\n", mp, rp);
  for (const Kind& kind : kinds) {
    const double mo = Median(kind.ms), ro = Median(kind.mib);
    const bool target = &kind == &kinds[0];
    std::printf("median: Ovelle to its %s %.1f ms %.1f MiB\n", kind.name, mo, ro);
    std::printf("start time to the %s: ours / peer = %.2f×%s\n", kind.name, mo / mp,
                target ? " (target: within 2.5)" : "");
    std::printf("resident memory at the %s: ours / peer = %.2f×%s\n", kind.name, ro / rp,
                target ? " (target: within 1.8)" : "");
  }
  std::string cleanup = "rm -rf '" + tree + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "startup_bench: %s failed\n", cleanup.c_str());
  return 0;
}
