// startup_bench: how long the program takes to show a main window that
// answers, against a plain Qt window.
//
// It prepares a private data folder whose one account logs in by itself and
// has seen the home page's guide, then starts <program folder>/Ovelle ten
// times (after one warm-up run) and times each start from the spawn until
// FindWindowW("OvelleWndClass", "MyOvelle") finds a window that answers
// SendMessageTimeout; the window is then closed. Beside it, the same number
// of starts of this program in its "plain window" role: a 1216 × 700 Qt main
// window with one Chinese label, timed until its first idle after painting.
// Prints both medians and their ratio. Offscreen unless QT_QPA_PLATFORM says
// otherwise.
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

// A private tree for HOME and the XDG folders, so the bench never touches
// the person's own data.
std::string MakePrivateTree() {
  char pattern[] = "/tmp/ovelle-startup-bench-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (!root) return std::string();
  const std::string base = root;
  for (const char* sub : {"/home", "/data", "/config", "/cache", "/run", "/tmp"}) mkdir((base + sub).c_str(), 0700);
  setenv("HOME", (base + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
  setenv("TMPDIR", (base + "/tmp").c_str(), 1);
  return base;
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

// One start of the program: milliseconds until its main window answers, or
// a negative number when it never did.
double TimeProgram(const std::string& program) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(program, {});
  if (!pid) return -1;
  double took = -1;
  while (Ms(Clock::now() - start) < kReadyTimeoutMs) {
    HWND main = FindWindowW(L"OvelleWndClass", L"MyOvelle");
    DWORD_PTR answer = 0;
    if (main && SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer)) {
      took = Ms(Clock::now() - start);
      PostMessageW(main, WM_CLOSE, 0, 0);
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;  // it ended without a window
    usleep(1000);
  }
  if (!WaitEnded(pid, 10000)) std::fprintf(stderr, "startup_bench: Ovelle did not end after its close\n");
  return took;
}

// One start of the plain window: milliseconds until it reports its first
// idle after painting.
double TimePlainWindow(const std::string& self) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(self, {"--plain-window"}, fds[1]);
  close(fds[1]);
  if (!pid) {
    close(fds[0]);
    return -1;
  }
  char byte = 0;
  const bool ready = read(fds[0], &byte, 1) == 1;
  const double took = Ms(Clock::now() - start);
  close(fds[0]);
  WaitEnded(pid, 10000);
  return ready ? took : -1;
}

// The plain window's role: show, paint, and at the first idle after the
// first paint say so on stdout and end.
class PaintWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, [] {
        const char ready = '!';
        if (write(STDOUT_FILENO, &ready, 1) != 1) std::_Exit(1);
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

  const std::string tree = MakePrivateTree();
  if (tree.empty()) {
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
  platform::user::test::EnsureApplication();
  if (!PrepareAccount()) {
    std::fprintf(stderr, "startup_bench: cannot prepare the account\n");
    return 1;
  }

  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return 1;

  // One warm-up each: the first start pays for cold caches.
  if (TimeProgram(program) < 0) {
    std::fprintf(stderr, "startup_bench: Ovelle showed no main window that answered\n");
    return 1;
  }
  TimePlainWindow(self);

  std::vector<double> ovelle, plain;
  for (int i = 0; i < runs; ++i) {
    const double a = TimeProgram(program);
    const double b = TimePlainWindow(self);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "startup_bench: run %d failed\n", i + 1);
      return 1;
    }
    ovelle.push_back(a);
    plain.push_back(b);
    std::printf("run %2d: Ovelle %7.1f ms   plain window %7.1f ms\n", i + 1, a, b);
  }
  const double mo = Median(ovelle), mp = Median(plain);
  std::printf("median: Ovelle %.1f ms, plain Qt window %.1f ms, ratio %.2f (target: within 4)\n", mo, mp,
              mp > 0 ? mo / mp : 0.0);
  std::string cleanup = "rm -rf '" + tree + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "startup_bench: %s failed\n", cleanup.c_str());
  return 0;
}
