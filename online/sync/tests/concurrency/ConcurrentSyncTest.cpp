// Two installations of one person that sync at the same moment, again and
// again, against a WebDAV server whose requests are slowed so that the runs
// overlap: every page written on either ends on both and in the disk's
// change log. The server takes locks (rclone, Apache httpd and nginx, as
// they are), or honours If-Match without locks, or honours no condition at
// all (a front in between makes the last two of rclone). The second installation runs in a process of its own
// (the sync works for the process's current person), started from this
// program and told through pipes when to write and sync.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "SyncFixture.h"
#include "online/NetDiskDBInfo.h"
#include "testkit/HttpServer.h"

namespace syncconcurrency {
namespace {

using synctest::CloudDisk;
using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Wide;

// ---- the front: slowed requests, and the conditions a server honours ----------

enum class Condition {
  kLocks,    // the server as it is: it takes locks, and ignores If-Match
  kIfMatch,  // no locks; If-Match and If-None-Match honoured on a write
  kIgnored,  // no locks, and every condition dropped
};

// The first header line of a reply ("HTTP/1.1 207 ...") and what follows.
struct Reply {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string Header(const std::string& name) const {
    for (const auto& h : headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return std::string();
  }
};

Reply Parse(const std::string& raw) {
  Reply reply;
  const size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return reply;
  size_t line = raw.find("\r\n");
  const std::string first = raw.substr(0, line);
  const size_t space = first.find(' ');
  if (space != std::string::npos) reply.status = std::atoi(first.c_str() + space + 1);
  for (size_t pos = line + 2; pos < end; pos = line + 2) {
    line = raw.find("\r\n", pos);
    const std::string text = raw.substr(pos, line - pos);
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    size_t v = colon + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    reply.headers.push_back({text.substr(0, colon), text.substr(v)});
  }
  reply.body = raw.substr(end + 4);
  return reply;
}

class DiskFront {
 public:
  DiskFront(int upstream, Condition condition, int delayMs)
      : upstream_(upstream), condition_(condition), delay_(delayMs) {
    server_.ServeOthers([this](const testkit::HttpServer::Request& r) { return Answer(r); });
  }
  std::string Url() const { return server_.Root(); }

 private:
  using Request = testkit::HttpServer::Request;

  // The request passed on as HTTP/1.0, so the reply ends with the connection.
  Reply Pass(const Request& r, const std::string& method, bool withConditions) const {
    std::string out = method + " " + r.path + " HTTP/1.0\r\n";
    for (const auto& h : r.headers) {
      const std::string& name = h.first;
      if (name == "connection" || name == "expect" || name == "content-length" || name == "keep-alive" ||
          name == "transfer-encoding")
        continue;
      if (!withConditions && (name == "if" || name == "if-match" || name == "if-none-match")) continue;
      out += name + ": " + h.second + "\r\n";
    }
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" + r.body;
    return Parse(testkit::LoopbackExchange(upstream_, out));
  }

  testkit::HttpServer::Response Answer(const Request& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_));
    testkit::HttpServer::Response response;
    if (condition_ != Condition::kLocks && (r.method == "LOCK" || r.method == "UNLOCK")) {
      response.status = 405;
      return response;
    }
    Reply reply;
    if (condition_ == Condition::kIfMatch && r.method == "PUT" &&
        (!r.Header("if-match").empty() || !r.Header("if-none-match").empty())) {
      // Compared and written as one, as a server does.
      std::lock_guard<std::mutex> hold(writes_);
      Request get = r;
      get.body.clear();
      const Reply now = Pass(get, "GET", false);
      const std::string tag = now.status == 200 ? now.Header("etag") : std::string();
      const std::string match = r.Header("if-match");
      const bool fits = !match.empty() ? !tag.empty() && tag == match : now.status == 404;
      if (!fits) {
        response.status = 412;
        return response;
      }
      reply = Pass(r, r.method, false);
    } else {
      reply = Pass(r, r.method, condition_ == Condition::kLocks);
    }
    response.status = reply.status == 0 ? 502 : reply.status;
    for (const auto& h : reply.headers) {
      const std::string name = h.first;
      if (strcasecmp(name.c_str(), "content-length") == 0 || strcasecmp(name.c_str(), "connection") == 0 ||
          strcasecmp(name.c_str(), "transfer-encoding") == 0)
        continue;
      response.headers.push_back(h);
    }
    response.body = reply.body;
    return response;
  }

  int upstream_;
  Condition condition_;
  int delay_;
  std::mutex writes_;
  testkit::HttpServer server_;
};

int PortOf(const std::string& url) { return std::atoi(url.c_str() + url.rfind(':') + 1); }

void UseDisk(const std::string& url) {
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(url).c_str());
  platform::SaveServiceSetting(L"CloudDisk", L"User", Wide(CloudDisk::kUser).c_str());
  platform::SaveServiceSetting(L"CloudDisk", L"Password", Wide(CloudDisk::kPass).c_str());
}

// ---- the other installation, in a process of its own ----------------------------

// Orders to the peer, one byte each; it answers each with one byte: '0' when
// the run finished without a failure, '1' otherwise.
constexpr char kWriteAndSync = 'w';
constexpr char kSync = 's';

// A page of round `round` written by installation `who` (0 or 1).
int PageOf(int who, int round) { return synctest::kPage1 + round * 600 + who * 60; }

class Peer {
 public:
  Peer(const std::string& folder, const std::wstring& user, const std::string& url) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      setenv("OVELLE_PEER_FOLDER", folder.c_str(), 1);
      setenv("OVELLE_PEER_USER", Narrow(user).c_str(), 1);
      setenv("OVELLE_PEER_URL", url.c_str(), 1);
      setenv("OVELLE_PEER_IN", std::to_string(down[0]).c_str(), 1);
      setenv("OVELLE_PEER_OUT", std::to_string(up[1]).c_str(), 1);
      char self[] = "sync_concurrency_tests";
      char filter[] = "--gtest_filter=PeerInAProcessOfItsOwn.*";
      char* argv[] = {self, filter, nullptr};
      execv("/proc/self/exe", argv);
      _exit(127);
    }
    close(down[0]);
    close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~Peer() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      int status = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  bool Started() const { return pid_ > 0 && to_ >= 0; }
  void Order(char what) { ASSERT_EQ(write(to_, &what, 1), 1); }
  // The peer's answer to the last order: true when its run finished well.
  bool Answer() {
    char got = 0;
    return read(from_, &got, 1) == 1 && got == '0';
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

class PeerInAProcessOfItsOwn : public synctest::SyncTest {
 protected:
  void SetUp() override {
    synctest::kit::EnsureApplication();
    THREAD::CreateProcessLock();
  }
};

// The peer: B's installation over its data folder, writing its round's page
// and syncing whenever it is told to. Without the settings (an ordinary run
// of this program) it has nothing to do.
TEST_F(PeerInAProcessOfItsOwn, SyncsWhenTold) {
  const char* folder = std::getenv("OVELLE_PEER_FOLDER");
  if (!folder) GTEST_SKIP() << "run by the rounds only";
  UseDisk(std::getenv("OVELLE_PEER_URL"));
  const int in = std::atoi(std::getenv("OVELLE_PEER_IN"));
  const int out = std::atoi(std::getenv("OVELLE_PEER_OUT"));
  Installation b(Wide(std::getenv("OVELLE_PEER_USER")), Wide(folder));
  b.Activate();
  int round = 0;
  char order = 0;
  while (read(in, &order, 1) == 1) {
    if (order == kWriteAndSync) {
      b.AddPage(PageOf(1, round), L"B的第" + std::to_wstring(round + 1) + L"篇");
      ++round;
    }
    const std::vector<synctest::Posted> posted = b.SyncOnWorker();
    const char answer = !posted.empty() && posted.back() == Finished() ? '0' : '1';
    if (write(out, &answer, 1) != 1) break;
  }
}

// ---- the rounds ------------------------------------------------------------------

using Server = testkit::WebDavServer::Kind;

struct Setting {
  const char* name;
  Condition condition;
  Server server;
};

class ConcurrentSyncTest : public synctest::SyncTest, public ::testing::WithParamInterface<Setting> {
 protected:
  void SetUp() override {
    const std::string missing = testkit::WebDavServer::Missing(GetParam().server);
    if (!missing.empty()) GTEST_SKIP() << missing;
    synctest::SyncTest::SetUp();
    if (GetParam().server != Server::kRclone) {
      cloud_.reset();
      cloud_ = std::make_unique<CloudDisk>(GetParam().server);
    }
  }
};

// One installation alone: its first sync makes the account and the log, and
// every later one, with a new page or with nothing new, records on top of
// the log there (whatever the server tells of a file's version).
TEST_P(ConcurrentSyncTest, LaterSyncsOfOneInstallationSucceed) {
  const std::wstring user = L"一家之言";
  DiskFront front(PortOf(cloud_->Url()), GetParam().condition, 0);
  UseDisk(front.Url());
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  a.AddPage(synctest::kPage1, L"第一篇");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  std::set<int> made = {synctest::kPage1};
  for (int later = 1; later <= 3; ++later) {
    SCOPED_TRACE(later);
    a.AddPage(synctest::kPage1 + later * synctest::kDay, L"又一篇");
    made.insert(synctest::kPage1 + later * synctest::kDay);
    ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  }
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);  // nothing new
  EXPECT_TRUE(a.Changed().empty());
  std::set<int> logged;
  for (const auto& row : synctest::LogRows(cloud_->Path(user, "netdiary.db")))
    if (row.second != 0) logged.insert(static_cast<int>(row.second));
  EXPECT_EQ(logged, made);
  for (int page : made) EXPECT_TRUE(cloud_->Has(user, std::to_string(page) + "/diary.db")) << page;
}

TEST_P(ConcurrentSyncTest, PagesWrittenAndSyncedAtOnceReachBothAndTheLog) {
  constexpr int kRounds = 6;
  const std::wstring user = L"同时同步";
  DiskFront front(PortOf(cloud_->Url()), GetParam().condition, 40);
  UseDisk(front.Url());

  Installation a(user);
  a.Activate();
  a.MakeProfile();
  a.AddPage(synctest::kPage1 - 60, L"第一篇");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  // B takes the account from the disk and syncs once, then runs apart.
  testkit::TempDir place;
  const std::wstring folderB = place.wpath() + L"B";
  {
    CPerson::SetCurrent(nullptr);
    CXKliveDisk importer;
    NetDiskRecord record;
    ASSERT_EQ(importer.Authorize(record), 0);
    ASSERT_EQ(importer.DownloadUserInfo(Narrow(user), Narrow(folderB)), 0) << Narrow(importer.m_strError);
    Installation b(user, folderB);
    ASSERT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  }
  std::set<int> made = {synctest::kPage1 - 60};

  {
    Peer b(Narrow(folderB), user, front.Url());
    ASSERT_TRUE(b.Started());
    a.Activate();
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
      b.Order(kWriteAndSync);
      a.AddPage(PageOf(0, round), L"A的第" + std::to_wstring(round + 1) + L"篇");
      made.insert(PageOf(0, round));
      made.insert(PageOf(1, round));
      // A run may end told that it could not finish (the other held the log
      // too long); what it did not send stays listed for the next.
      if (a.SyncOnWorker().back() != Finished()) ++failures;
      if (!b.Answer()) ++failures;
    }
    std::printf("[rounds] %s: %d runs of %d told of a failure\n", GetParam().name, failures, 2 * kRounds);
    // One after the other until level.
    for (int settle = 0; settle < 2; ++settle) {
      EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
      b.Order(kSync);
      EXPECT_TRUE(b.Answer());
    }
  }

  Installation b(user, folderB);
  const std::vector<int> pagesA = a.Pages(), pagesB = b.Pages();
  EXPECT_EQ(std::set<int>(pagesA.begin(), pagesA.end()), made);
  EXPECT_EQ(std::set<int>(pagesB.begin(), pagesB.end()), made);
  EXPECT_TRUE(a.Changed().empty());
  EXPECT_TRUE(b.Changed().empty());
  // The disk's log names every page once.
  std::set<int> logged;
  for (const auto& row : synctest::LogRows(cloud_->Path(user, "netdiary.db"))) {
    if (row.second == 0) continue;
    EXPECT_TRUE(logged.insert(static_cast<int>(row.second)).second) << row.second << " twice";
  }
  EXPECT_EQ(logged, made);
  for (int page : made) EXPECT_TRUE(cloud_->Has(user, std::to_string(page) + "/diary.db")) << page;
}

INSTANTIATE_TEST_SUITE_P(Servers, ConcurrentSyncTest,
                         ::testing::Values(Setting{"Locks", Condition::kLocks, Server::kRclone},
                                           Setting{"IfMatch", Condition::kIfMatch, Server::kRclone},
                                           Setting{"NoCondition", Condition::kIgnored, Server::kRclone},
                                           Setting{"Apache", Condition::kLocks, Server::kApache},
                                           Setting{"Nginx", Condition::kLocks, Server::kNginx}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace syncconcurrency
