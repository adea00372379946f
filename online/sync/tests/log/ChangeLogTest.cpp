// The shared change log read at a bad moment or made again, on rclone (as
// it is, with If-Match only, with no condition), Apache httpd and nginx:
// a log missing or empty for a moment (another installation moving its new
// log over it), or gone for good, never sends a page again, never makes a
// conflict copy and never undoes a removal; a damaged log made again by any
// installation hides no edit and brings back no removed page, and neither
// does an older installation's removal, which drops the page's rows and
// leaves a placeholder row of serial number 0 that names no page.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "DiskFront.h"
#include "RawDatabase.h"
#include "SyncFixture.h"
#include "online/NetDiskDBInfo.h"

namespace synclog {
namespace {

using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Wide;
using Request = testkit::HttpServer::Request;
using Response = testkit::HttpServer::Response;

constexpr int kS1 = synctest::kPage1;
constexpr int kS2 = synctest::kPage2;
constexpr int kS3 = synctest::kPage3;
constexpr int kS4 = synctest::kPage4;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool IsLog(const Request& r) { return EndsWith(r.path, "/netdiary.db"); }
// The page a write goes to ("/<account>/<serial>/<file>"), or 0.
int PageWritten(const Request& r) {
  if (r.method != "PUT" && r.method != "MOVE") return 0;
  const size_t first = r.path.find('/', 1);
  return first == std::string::npos ? 0 : std::atoi(r.path.c_str() + first + 1);
}

class ChangeLogTest : public synctest::ThroughAFrontTest {
 protected:
  void SetUp() override {
    synctest::ThroughAFrontTest::SetUp();
    if (IsSkipped()) return;
    // Every request passes the front's watch: the pages written noted.
    front_->SetFault([this](const Request& r) {
      if (const int page = PageWritten(r)) {
        std::lock_guard<std::mutex> hold(writtenLock_);
        written_.insert(page);
      }
      return 0;
    });
  }

  static void Import(Installation& who) { synctest::Import(who); }

  // One run of `who`, which must end as `expected`; tells of a conflict
  // copy, and counts the runs that made the log again.
  void Sync(Installation& who, int expected = 0) {
    who.Activate();
    const std::vector<synctest::Posted> posted = who.SyncOnWorker();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), Finished(expected)) << Narrow(who.job().m_strError);
    EXPECT_TRUE(who.job().m_vecKept.empty()) << "a conflict copy";
    if (who.job().m_bLogRebuilt) ++rebuiltTold_;
    for (int serial : who.job().m_vecKeptHere) keptHere_.insert(serial);
  }

  // The title of a page's package on the disk ("" when there is none).
  std::wstring DiskTitle(const std::wstring& user, int serial) { return cloud_->Title(user, serial); }

  // A request made to the server itself, as another program there would
  // (the server's own view of its files changes with it): its status.
  // lockToken, when given, takes the reply's Lock-Token.
  int ToServer(const std::string& method, const std::string& path, const std::string& headers = "",
               const std::string& body = "", std::string* lockToken = nullptr) {
    const int port = synctest::PortOf(cloud_->Url());
    const std::string reply = testkit::LoopbackExchange(
        port, method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nAuthorization: Basic b3ZlbGxlOmRpc2stc2VjcmV0\r\n" + headers +
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    if (lockToken) *lockToken = synctest::Parse(reply).Header("lock-token");
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
  }
  // The account's folder on the server ("/<user>/"; the tests' names need
  // no escaping).
  static std::string Remote(const std::wstring& user, const std::string& rest = "") {
    return "/" + Narrow(user) + "/" + rest;
  }

  // A makes the account with `pages`; each of `others` imports it and syncs.
  void Start(Installation& a, const std::vector<int>& pages, const std::vector<Installation*>& others) {
    a.Activate();
    a.MakeProfile();
    for (int serial : pages) a.AddPage(serial, L"第" + std::to_wstring(serial % 1000) + L"篇");
    Sync(a);
    for (Installation* who : others) {
      Import(*who);
      if (HasFatalFailure()) return;
      Sync(*who);
    }
  }

  // The pages written to the disk since the last call.
  std::set<int> TakeWritten() {
    std::lock_guard<std::mutex> hold(writtenLock_);
    return std::exchange(written_, {});
  }

  std::mutex writtenLock_;
  std::set<int> written_;
  int rebuiltTold_ = 0;
  std::set<int> keptHere_;
};

// A edits page 1, removes page 2 and syncs; B's next run reads the log in
// the moment it is missing, empty or refused (the front answers its GET so), or finds
// it gone for good. B sends no page, keeps no copy, brings back no page: a
// moment's absence is looked through; an absence for good ends the run told
// of it, and the next run makes the log again from the pages on the disk
// (telling the person once).
TEST_P(ChangeLogTest, ALogMissingOrEmptyWhenReadSendsNothingAgain) {
  struct Case {
    const char* name;
    int passedReads;   // GETs of the log passed on first
    int missingReads;  // then GETs of the log answered so, in a row
    int status;        // the answer: 404, 403 or 200
    const char* body;  // with a 200: these bytes
    bool gone;         // the log deleted on the disk
    bool newPage;      // B has a new page to send (and the log to write)
  };
  const Case cases[] = {{"one 404", 0, 1, 404, "", false, false},
                        {"one empty answer", 0, 1, 200, "", false, false},
                        {"one refusal", 0, 1, 403, "", false, false},
                        // Made again from what B has, then put on top of the
                        // disk's own, which went up instead: nothing to tell.
                        {"one damaged answer", 0, 1, 200, "no change log", false, false},
                        {"one 404 as the log is written", 1, 1, 404, "", false, true},
                        {"one empty answer as the log is written", 1, 1, 200, "", false, true},
                        {"missing through every look", 0, 100, 404, "", false, false},
                        // Refused through every look: told as missing for
                        // the moment, never made again over a log not read.
                        {"refused through every look", 0, 100, 403, "", false, false},
                        {"gone for good", 0, 0, 404, "", true, false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = User("missing" + std::to_string(++number));
    Installation a(user);
    Installation b(user);
    Start(a, {kS1, kS2}, {&b});
    if (HasFatalFailure()) return;
    a.Retitle(kS1, L"A改过");
    a.DeletePage(kS2);
    Sync(a);
    ASSERT_FALSE(cloud_->Has(user, std::to_string(kS2)));

    if (c.newPage) b.AddPage(kS3, L"B的新一篇");
    std::atomic<int> passed{c.passedReads}, left{c.missingReads};
    front_->SetAnswerer([&](const Request& r, Response* response) {
      if (r.method != "GET" || !IsLog(r) || passed.fetch_sub(1) > 0 || left.fetch_sub(1) <= 0) return false;
      response->status = c.status;
      response->body = c.body;
      return true;
    });
    if (c.gone) {
      ASSERT_EQ(ToServer("DELETE", Remote(user, "netdiary.db")) / 100, 2);
    }
    TakeWritten();
    rebuiltTold_ = 0;
    const bool fails = c.missingReads > 1 || c.gone;
    Sync(b, fails ? 1 : 0);
    if (fails) {
      EXPECT_EQ(b.job().m_strError, CXKliveDisk::kLogMissing);
    }
    front_->SetAnswerer(nullptr);
    // Found again (or made again by the next run, which says so once).
    if (fails) Sync(b);
    EXPECT_EQ(rebuiltTold_, c.gone ? 1 : 0);
    EXPECT_EQ(TakeWritten(), c.newPage ? std::set<int>{kS3} : std::set<int>{}) << "no page sent again";
    EXPECT_TRUE(b.Changed().empty());
    EXPECT_FALSE(cloud_->Has(user, std::to_string(kS2))) << "the removal stays";
    EXPECT_EQ(b.Title(kS1), L"A改过");
    Sync(a);
    EXPECT_EQ(a.Pages(), c.newPage ? (std::vector<int>{kS1, kS3}) : std::vector<int>{kS1});
    EXPECT_EQ(DiskTitle(user, kS1), L"A改过");
    EXPECT_TRUE(TakeWritten().empty());
  }
}

// The account's folder made anew on the server with the profile alone (no
// log, no page): a loss, not a moment's absence. The first run after it
// says the log is missing and sends nothing; the next sends again every
// page held here, and the other installation still has them all.
TEST_P(ChangeLogTest, AnAccountFolderMadeAnewGetsThePagesAgain) {
  const std::wstring user = User("anew");
  Installation a(user);
  Installation b(user);
  Start(a, {kS1, kS2}, {&b});
  if (HasFatalFailure()) return;
  const std::string profile = testkit::ReadFileBytes(cloud_->Path(user, "netuser.db"));
  ASSERT_EQ(ToServer("DELETE", Remote(user)) / 100, 2);
  ASSERT_EQ(ToServer("MKCOL", Remote(user)) / 100, 2);
  ASSERT_EQ(ToServer("PUT", Remote(user, "netuser.db"), "", profile) / 100, 2);
  TakeWritten();
  Sync(b, 1);
  EXPECT_EQ(b.job().m_strError, CXKliveDisk::kLogMissing);
  EXPECT_TRUE(TakeWritten().empty());
  Sync(b);
  EXPECT_EQ(TakeWritten(), (std::set<int>{kS1, kS2}));
  Sync(a);
  EXPECT_EQ(a.Pages(), (std::vector<int>{kS1, kS2}));
  for (int page : {kS1, kS2}) EXPECT_TRUE(cloud_->Has(user, std::to_string(page) + "/diary.db")) << page;
  EXPECT_EQ(rebuiltTold_, 0);
}

// Another client moves a copy of the log over it again and again (rclone
// and Apache httpd delete it before such a move) while B, which changed
// nothing, syncs: B sends no page and keeps no copy, whatever it read.
TEST_P(ChangeLogTest, ALogMovedOverItselfMeanwhileSendsNothing) {
  const std::wstring user = User("moved");
  Installation a(user);
  Installation b(user);
  Start(a, {kS1, kS2}, {&b});
  if (HasFatalFailure()) return;
  const std::string bytes = testkit::ReadFileBytes(cloud_->Path(user, "netdiary.db"));
  std::atomic<bool> going{true};
  std::atomic<int> moves{0};
  std::thread mover([&] {
    while (going) {
      ToServer("PUT", Remote(user, "race.part"), "", bytes);
      const int moved = ToServer("MOVE", Remote(user, "race.part"),
                                 "Destination: " + cloud_->Url() + Remote(user, "netdiary.db") + "\r\nOverwrite: T\r\n");
      if (moved / 100 == 2) ++moves;
    }
  });
  TakeWritten();
  for (int run = 0; run < 6; ++run) {
    b.Activate();
    const std::vector<synctest::Posted> posted = b.SyncOnWorker();
    ASSERT_FALSE(posted.empty());
    // A run that could not read the log through every look says so; none
    // sends.
    if (posted.back() != Finished()) {
      EXPECT_TRUE(b.job().m_strError == CXKliveDisk::kLogMissing || b.job().m_strError == L"download netdiary failed")
          << Narrow(b.job().m_strError);
    }
    EXPECT_TRUE(b.job().m_vecKept.empty());
  }
  going = false;
  mover.join();
  EXPECT_GT(moves.load(), 0);
  EXPECT_TRUE(TakeWritten().empty()) << "no page sent again";
  EXPECT_TRUE(b.Changed().empty());
  Sync(b);
  EXPECT_EQ(b.Pages(), (std::vector<int>{kS1, kS2}));
}

// A server that takes locks but refuses every move under one (the probe
// learns it): the log is written in place under its lock, as a page's
// package is, and the sync works as anywhere: each side's page reaches the
// other and the log, nothing is sent again, no side copy is left.
TEST_P(ChangeLogTest, WhereNoMoveIsTakenUnderALockTheLogIsWrittenUnderIt) {
  if (GetParam().condition != synctest::Condition::kLocks) GTEST_SKIP() << "the server takes no locks here";
  std::mutex seenLock;
  std::vector<std::string> seen;  // "<method> <path>" of the writes on the log
  front_->SetFault([&](const Request& r) {
    if (r.method == "MOVE" && !r.Header("if").empty()) return 412;
    if (const int page = PageWritten(r)) {
      std::lock_guard<std::mutex> hold(writtenLock_);
      written_.insert(page);
    }
    if (IsLog(r) && (r.method == "PUT" || r.method == "MOVE")) {
      std::lock_guard<std::mutex> hold(seenLock);
      seen.push_back(r.method + " " + r.Header("if"));
    }
    return 0;
  });
  const std::wstring user = User("no-move");
  Installation a(user);
  Installation b(user);
  Start(a, {kS1}, {&b});
  if (HasFatalFailure()) return;
  a.AddPage(kS2, L"A的");
  b.AddPage(kS3, L"B的");
  TakeWritten();
  for (Installation* who : {&a, &b, &a}) Sync(*who);
  EXPECT_EQ(TakeWritten(), (std::set<int>{kS2, kS3}));
  EXPECT_EQ(a.Pages(), (std::vector<int>{kS1, kS2, kS3}));
  EXPECT_EQ(b.Pages(), (std::vector<int>{kS1, kS2, kS3}));
  std::set<long long> logged;
  for (const auto& row : synctest::LogRows(cloud_->Path(user, "netdiary.db"))) logged.insert(row.second);
  EXPECT_EQ(logged, (std::set<long long>{kS1, kS2, kS3}));
  std::lock_guard<std::mutex> hold(seenLock);
  ASSERT_FALSE(seen.empty());
  for (const std::string& write : seen) EXPECT_EQ(write.compare(0, 6, "PUT (<"), 0) << "under the lock: " << write;
  for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user)))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// The log made again while B's edit of page 1, A's removal of page 2 and an
// older installation's removal of page 3 (its rows dropped, a placeholder
// row under a new key, its folder gone) are on the disk; made again by A (which never
// fetched the edit), by C (which had every row) or by D (imported after
// the damage), or not damaged at all. After everyone synced twice, every
// installation and the disk hold B's edit, neither removed page is on the
// disk or back where it was removed, no run sent a page again, and the
// person was told of the log made again once.
TEST_P(ChangeLogTest, ALogMadeAgainHidesNoEditAndUndoesNoRemoval) {
  enum Who { kNobody, kA, kC, kD };
  struct Case {
    const char* name;
    Who rebuilder;
  };
  const Case cases[] = {{"the log stays whole", kNobody},
                        {"made again by the one that never fetched the edit", kA},
                        {"made again by one that had every row", kC},
                        {"made again by one imported after the damage", kD}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = User("rebuilt" + std::to_string(++number));
    Installation a(user), b(user), cc(user), d(user);
    Start(a, {kS1, kS2, kS3, kS4}, {&b, &cc});
    if (HasFatalFailure()) return;
    a.DeletePage(kS2);
    Sync(a);
    b.Retitle(kS1, L"B改过");
    Sync(b);
    // An older installation removes page 3 its way: its rows dropped (a
    // placeholder row left), then its folder.
    {
      testkit::TempDir scratch;
      const std::string copy = scratch.Write("netdiary.db", testkit::ReadFileBytes(cloud_->Path(user, "netdiary.db")));
      {
        RawDatabase raw(copy);
        ASSERT_TRUE(raw.ok());
        ASSERT_TRUE(raw.Exec("delete from DiaryLogTable where SerialNumber = " + std::to_string(kS3)));
        ASSERT_TRUE(raw.Exec("insert into DiaryLogTable(SerialNumber) values(0)"));
      }
      ASSERT_EQ(ToServer("PUT", Remote(user, "netdiary.db"), "", testkit::ReadFileBytes(copy)) / 100, 2);
    }
    ASSERT_EQ(ToServer("DELETE", Remote(user, std::to_string(kS3) + "/")) / 100, 2);
    if (c.rebuilder == kC) Sync(cc);
    rebuiltTold_ = 0;
    TakeWritten();
    keptHere_.clear();
    if (c.rebuilder != kNobody) {
      ASSERT_EQ(ToServer("PUT", Remote(user, "netdiary.db"), "", "not a change log at all") / 100, 2);
    }
    if (c.rebuilder == kD) {
      Import(d);
      if (HasFatalFailure()) return;
    }
    Installation* first = c.rebuilder == kA ? &a : c.rebuilder == kC ? &cc : c.rebuilder == kD ? &d : &a;
    Sync(*first);
    EXPECT_EQ(first->job().m_bLogRebuilt, c.rebuilder != kNobody);
    std::vector<Installation*> everyone = {&a, &b, &cc};
    if (c.rebuilder == kD) everyone.push_back(&d);
    for (int round = 0; round < 2; ++round)
      for (Installation* who : everyone) Sync(*who);

    EXPECT_EQ(rebuiltTold_, c.rebuilder == kNobody ? 0 : 1) << "told once";
    EXPECT_TRUE(TakeWritten().empty()) << "no page sent again";
    EXPECT_EQ(DiskTitle(user, kS1), L"B改过");
    for (Installation* who : everyone) {
      EXPECT_EQ(who->Title(kS1), L"B改过");
      EXPECT_TRUE(who->Changed().empty());
    }
    for (int removed : {kS2, kS3}) EXPECT_FALSE(cloud_->Has(user, std::to_string(removed))) << removed;
    EXPECT_TRUE(cloud_->Has(user, std::to_string(kS4) + "/diary.db"));
    const std::vector<int> onA = a.Pages();
    EXPECT_EQ(std::count(onA.begin(), onA.end(), kS2), 0) << "back where it was removed";
    // Told as kept here only: a removed page some installation still holds.
    for (int serial : keptHere_) EXPECT_TRUE(serial == kS2 || serial == kS3) << serial;
  }
}

// The disk's log damaged while a lock that never lapses (a killed run's,
// on a server that keeps it) holds it: A's run cannot put its log there,
// and says what happened rather than a failed merge. Once the lock is
// gone, the next run makes the log again and sends the page.
TEST_P(ChangeLogTest, ADamagedLogHeldByALockIsToldSo) {
  const std::wstring user = User("damaged-held");
  Installation a(user);
  Start(a, {kS1}, {});
  if (HasFatalFailure()) return;
  ASSERT_EQ(ToServer("PUT", Remote(user, "netdiary.db"), "", "not a change log at all") / 100, 2);
  const std::string lockInfo =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
      "</D:lockscope><D:locktype><D:write/></D:locktype><D:owner>killed run</D:owner></D:lockinfo>";
  std::string token;
  ASSERT_EQ(ToServer("LOCK", Remote(user, "netdiary.db"), "Timeout: Second-3600\r\nContent-Type: application/xml\r\n",
                     lockInfo, &token) / 100, 2);
  ASSERT_FALSE(token.empty());
  a.Retitle(kS1, L"改过");
  Sync(a, 1);
  EXPECT_EQ(a.job().m_strError, CXKliveDisk::kLogDamagedHeld);
  EXPECT_EQ(a.Changed(), std::vector<int>{kS1});

  ASSERT_EQ(ToServer("UNLOCK", Remote(user, "netdiary.db"), "Lock-Token: " + token + "\r\n") / 100, 2);
  Sync(a);
  EXPECT_EQ(DiskTitle(user, kS1), L"改过");
  EXPECT_TRUE(a.Changed().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, ChangeLogTest, ::testing::ValuesIn(synctest::EachServer()), synctest::SettingName);

}  // namespace
}  // namespace synclog
