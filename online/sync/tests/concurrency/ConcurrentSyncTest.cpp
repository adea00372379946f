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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "SyncFixture.h"
#include "online/NetDiskDBInfo.h"
#include "DiskFront.h"

namespace syncconcurrency {
namespace {

using synctest::CloudDisk;
using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Wide;
using synctest::Condition;
using synctest::DiskFront;
using synctest::PortOf;
using synctest::Setting;
using synctest::UseDisk;

// ---- the other installation, in a process of its own ----------------------------

// Orders to the peer, one byte each; it answers each with one byte: '0' plus
// 1 when the run ended told of a failure, plus twice the number of pages it
// moved away from the second of another installation's page (the person was
// told of them).
constexpr char kWriteAndSync = 'w';
constexpr char kWriteInTheSameSecondAndSync = 'o';  // a page of A's second
constexpr char kSync = 's';

// A page of round `round` written by installation `who` (0 or 1).
int PageOf(int who, int round) { return synctest::kPage1 + round * 600 + who * 60; }

class Peer {
 public:
  // `name` begins the titles of the pages it writes.
  Peer(const std::string& folder, const std::wstring& user, const std::string& url, const std::string& name = "B") {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      setenv("OVELLE_PEER_FOLDER", folder.c_str(), 1);
      setenv("OVELLE_PEER_USER", Narrow(user).c_str(), 1);
      setenv("OVELLE_PEER_URL", url.c_str(), 1);
      setenv("OVELLE_PEER_NAME", name.c_str(), 1);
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
  // Killed where it stands, as a machine turned off would stop it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  void Order(char what) { ASSERT_EQ(write(to_, &what, 1), 1); }
  // The peer's answer to the last order: true when its run finished well.
  bool Answer() {
    char got = 0;
    if (read(from_, &got, 1) != 1 || got < '0') return false;
    moved_ += (got - '0') >> 1;
    return ((got - '0') & 1) == 0;
  }
  // The pages its runs told the person were moved.
  int moved() const { return moved_; }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  int moved_ = 0;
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
  const std::wstring name = Wide(std::getenv("OVELLE_PEER_NAME") ? std::getenv("OVELLE_PEER_NAME") : "B");
  b.Activate();
  int round = 0;
  char order = 0;
  while (read(in, &order, 1) == 1) {
    if (order == kWriteAndSync || order == kWriteInTheSameSecondAndSync) {
      b.AddPage(PageOf(order == kWriteAndSync ? 1 : 0, round), name + L"的第" + std::to_wstring(round + 1) + L"篇");
      ++round;
    }
    const std::vector<synctest::Posted> posted = b.SyncOnWorker();
    const char answer = static_cast<char>('0' + (!posted.empty() && posted.back() == Finished() ? 0 : 1) +
                                          2 * static_cast<int>(std::min<size_t>(b.job().m_vecMoved.size(), 30)));
    if (write(out, &answer, 1) != 1) break;
  }
}

// ---- the rounds ------------------------------------------------------------------

using Server = testkit::WebDavServer::Kind;

class ConcurrentSyncTest : public synctest::OnEachServerTest {
 protected:
  // The account taken from the disk into `folder`, as the import does.
  static void ImportInto(const std::wstring& user, const std::wstring& folder) {
    CXKliveDisk importer;
    NetDiskRecord record;
    ASSERT_EQ(importer.Authorize(record), 0);
    ASSERT_EQ(importer.DownloadUserInfo(Narrow(user), Narrow(folder)), 0) << Narrow(importer.m_strError);
  }

  // Through a front that slows each request by 40 ms, A makes the account
  // with one page and syncs; B, in folderB_, takes the account from the disk
  // and syncs once.
  void StartBoth(Installation& a) {
    front_ = std::make_unique<DiskFront>(PortOf(cloud_->Url()), GetParam().condition, 40);
    UseDisk(front_->Url());
    a.Activate();
    a.MakeProfile();
    a.AddPage(synctest::kPage1 - 60, L"第一篇");
    ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    CPerson::SetCurrent(nullptr);
    ImportInto(a.user(), folderB_);
    if (HasFatalFailure()) return;
    Installation b(a.user(), folderB_);
    ASSERT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
    a.Activate();
  }

  // C, in folderC_, takes the account from the disk (as on a computer of
  // its own) and syncs once.
  void StartThird() {
    CPerson::SetCurrent(nullptr);
    synctest::ForgetAccounts();
    ImportInto(user_, folderC_);
    if (HasFatalFailure()) return;
    Installation c(user_, folderC_);
    ASSERT_EQ(c.SyncOnWorker().back(), Finished()) << Narrow(c.job().m_strError);
  }

  // Both sync one after the other until level, each run finishing well;
  // the pages A's runs told the person were moved are added to movedA.
  static void Settle(Installation& a, Peer& b, int* movedA = nullptr) {
    for (int settle = 0; settle < 2; ++settle) {
      EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
      if (movedA) *movedA += static_cast<int>(a.job().m_vecMoved.size());
      b.Order(kSync);
      EXPECT_TRUE(b.Answer());
    }
  }

  // Every page of `made` on both, on the disk and once in the disk's log;
  // nothing left to send.
  void ExpectLevel(Installation& a, Installation& b, const std::set<int>& made) {
    const std::vector<int> pagesA = a.Pages(), pagesB = b.Pages();
    EXPECT_EQ(std::set<int>(pagesA.begin(), pagesA.end()), made);
    EXPECT_EQ(std::set<int>(pagesB.begin(), pagesB.end()), made);
    EXPECT_TRUE(a.Changed().empty());
    EXPECT_TRUE(b.Changed().empty());
    std::set<int> logged;
    for (const auto& row : synctest::LogRows(cloud_->Path(a.user(), "netdiary.db"))) {
      if (row.second == 0) continue;
      EXPECT_TRUE(logged.insert(static_cast<int>(row.second)).second) << row.second << " twice";
    }
    EXPECT_EQ(logged, made);
    for (int page : made) EXPECT_TRUE(cloud_->Has(a.user(), std::to_string(page) + "/diary.db")) << page;
  }

  std::unique_ptr<DiskFront> front_;
  testkit::TempDir place_;
  const std::wstring folderB_ = place_.wpath() + L"B";
  const std::wstring folderC_ = place_.wpath() + L"C";
  std::wstring user_;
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
  Installation a(user);
  StartBoth(a);
  if (HasFatalFailure()) return;
  std::set<int> made = {synctest::kPage1 - 60};

  {
    Peer b(Narrow(folderB_), user, front_->Url());
    ASSERT_TRUE(b.Started());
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
    Settle(a, b);
  }
  Installation b(user, folderB_);
  ExpectLevel(a, b, made);
}

// Two installations each make a page in the same second and sync at once:
// they are two pages, under two numbers, on both and on the disk, never one
// written over the other; the installation whose page moved tells the person.
TEST_P(ConcurrentSyncTest, PagesOfOneSecondOnBothSyncedAtOnceStayTwoPages) {
  constexpr int kRounds = 3;
  const std::wstring user = L"同一秒同时";
  Installation a(user);
  StartBoth(a);
  if (HasFatalFailure()) return;
  std::set<std::wstring> titles = {L"第一篇"};
  int told = 0;
  {
    Peer b(Narrow(folderB_), user, front_->Url());
    ASSERT_TRUE(b.Started());
    for (int round = 0; round < kRounds; ++round) {
      b.Order(kWriteInTheSameSecondAndSync);
      a.AddPage(PageOf(0, round), L"A的第" + std::to_wstring(round + 1) + L"篇");
      titles.insert(L"A的第" + std::to_wstring(round + 1) + L"篇");
      titles.insert(L"B的第" + std::to_wstring(round + 1) + L"篇");
      a.SyncOnWorker();
      told += static_cast<int>(a.job().m_vecMoved.size());
      b.Answer();
    }
    Settle(a, b, &told);
    told += b.moved();
  }
  Installation b(user, folderB_);
  // Each page once, under one number, the same on both and on the disk.
  std::map<int, std::wstring> onA, onB;
  for (int page : a.Pages()) onA[page] = a.Title(page);
  for (int page : b.Pages()) onB[page] = b.Title(page);
  EXPECT_EQ(onA, onB);
  std::set<std::wstring> seen;
  for (const auto& [page, title] : onA) EXPECT_TRUE(seen.insert(title).second) << Narrow(title) << " twice";
  EXPECT_EQ(seen, titles);
  std::set<int> made;
  for (const auto& [page, title] : onA) {
    made.insert(page);
    DiaryIndexRecord index;
    EXPECT_EQ(CNetDiskDBInfo().ReadPackageIndex(Wide(cloud_->Path(user, std::to_string(page))), index), 0) << page;
    EXPECT_EQ(index.DiaryName, title) << page << " on the disk";
  }
  ExpectLevel(a, b, made);
  // Each page not under the second it was made in was moved, and the person
  // was told where.
  int moved = 0;
  for (int page : made)
    if (page != synctest::kPage1 - 60 && (page - synctest::kPage1) % 600 != 0) ++moved;
  EXPECT_GE(moved, kRounds);
  EXPECT_EQ(told, moved);
}

// Three installations each make a page in the same second and sync at once,
// twice, then all settle: every page arrives once on all three and on the
// disk, under its own title: the pages of one second were moved, never kept
// as conflict copies (nobody changed a page twice). A run that meets a page
// whose files another computer is still sending says nothing of it. (Entries
// of their own in the test list, to keep each short.)
class ThreeComputersTest : public ConcurrentSyncTest {};

TEST_P(ThreeComputersTest, PagesOfOneSecondAreMovedNeverCopied) {
  constexpr int kRounds = 2;
  user_ = L"三台同一秒";
  Installation a(user_);
  StartBoth(a);
  if (HasFatalFailure()) return;
  StartThird();
  if (HasFatalFailure()) return;
  a.Activate();
  std::set<std::wstring> titles = {L"第一篇"};
  {
    Peer b(Narrow(folderB_), user_, front_->Url(), "B");
    Peer c(Narrow(folderC_), user_, front_->Url(), "C");
    ASSERT_TRUE(b.Started() && c.Started());
    const auto runOfA = [&] {
      a.SyncOnWorker();
      EXPECT_NE(a.job().m_strError, CXKliveDisk::kPageFilesMissing);
      EXPECT_TRUE(a.job().m_vecKept.empty());
    };
    for (int round = 0; round < kRounds; ++round) {
      b.Order(kWriteInTheSameSecondAndSync);
      c.Order(kWriteInTheSameSecondAndSync);
      a.AddPage(PageOf(0, round), L"A的第" + std::to_wstring(round + 1) + L"篇");
      for (const char* who : {"A", "B", "C"})
        titles.insert(Wide(who) + L"的第" + std::to_wstring(round + 1) + L"篇");
      runOfA();
      b.Answer();
      c.Answer();
    }
    // Then one after the other, until level.
    for (int settle = 0; settle < 2; ++settle) {
      runOfA();
      for (Peer* peer : {&b, &c}) {
        peer->Order(kSync);
        EXPECT_TRUE(peer->Answer());
      }
    }
  }
  Installation b(user_, folderB_), c(user_, folderC_);
  std::map<int, std::wstring> onA;
  for (int page : a.Pages()) onA[page] = a.Title(page);
  std::set<std::wstring> seen;
  for (const auto& [page, title] : onA) {
    EXPECT_TRUE(seen.insert(title).second) << Narrow(title) << " twice";
    DiaryIndexRecord index;
    EXPECT_EQ(CNetDiskDBInfo().ReadPackageIndex(Wide(cloud_->Path(user_, std::to_string(page))), index), 0) << page;
    EXPECT_EQ(index.DiaryName, title) << page << " on the disk";
  }
  EXPECT_EQ(seen, titles) << "no conflict copy, every page once";
  for (Installation* who : {&b, &c}) {
    std::map<int, std::wstring> pages;
    for (int page : who->Pages()) pages[page] = who->Title(page);
    EXPECT_EQ(pages, onA) << Narrow(who->folder());
    EXPECT_TRUE(who->Changed().empty());
  }
  EXPECT_TRUE(a.Changed().empty());
}

// ---- a run killed while it held the page's folder -------------------------------

struct Kill {
  const char* name;
  Condition condition;
  int nth;           // the request on the page's files held: 1 the first, 2 the next
  bool afterAnswer;  // held once the server answered it (else before it is passed on)
};

class KilledSyncTest : public synctest::SyncTest, public ::testing::WithParamInterface<Kill> {
 protected:
  testkit::TempDir place_;
};

// An installation in `folder` makes the account with one page and syncs,
// then lets the folder go to the run that is killed in it.
void MakeTheAccount(const std::wstring& user, const std::wstring& folder) {
  Installation a(user, folder);
  a.Activate();
  a.MakeProfile();
  a.AddPage(synctest::kPage1 - 60, L"第一篇");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  CPerson::SetCurrent(nullptr);
}

// A run in a process of its own writes a page and syncs through the front,
// and is killed once the front holds the request its hold names.
void KillWhereHeld(DiskFront& front, const std::wstring& user, const std::wstring& folder) {
  {
    Peer killed(Narrow(folder), user, front.Url());
    ASSERT_TRUE(killed.Started());
    killed.Order(kWriteAndSync);
    ASSERT_TRUE(front.WaitHeld(30000)) << "the run never got there";
    killed.Kill();
  }
  front.Release();
}

// The sync worker's process is killed while a request of its claim on a new
// page is held, against a server that keeps locks for half an hour: the
// next run sends the page. Where the server honours If-Match, no lock is
// taken that a kill could leave behind; where it honours only locks, the
// lock the killed run was granted was noted and is released first.
TEST_P(KilledSyncTest, TheNextRunSendsThePage) {
  const Kill& row = GetParam();
  const std::wstring user = L"断电之后";
  const std::wstring folder = place_.wpath() + L"A";
  DiskFront front(PortOf(cloud_->Url()), row.condition, 0);
  front.SetLockTimeout("Second-1800");
  UseDisk(front.Url());
  MakeTheAccount(user, folder);
  if (HasFatalFailure()) return;
  const int page = PageOf(1, 0);
  const std::string pagePath = "/" + std::to_string(page) + "/";
  auto seen = std::make_shared<int>(0);
  front.SetHold([=](const DiskFront::Request& r, bool answered) {
    if (r.path.find(pagePath) == std::string::npos || r.method == "MKCOL" || r.method == "PROPFIND") return false;
    if (!answered) ++*seen;
    return *seen == row.nth && answered == row.afterAnswer;
  });
  KillWhereHeld(front, user, folder);
  if (HasFatalFailure()) return;
  Installation again(user, folder);
  ASSERT_EQ(again.SyncOnWorker().back(), Finished()) << Narrow(again.job().m_strError);
  EXPECT_TRUE(again.Changed().empty());
  EXPECT_TRUE(cloud_->Has(user, std::to_string(page) + "/diary.db"));
  std::set<int> logged;
  for (const auto& row : synctest::LogRows(cloud_->Path(user, "netdiary.db"))) logged.insert(static_cast<int>(row.second));
  EXPECT_TRUE(logged.count(page));
  // No lock is left noted.
  EXPECT_FALSE(synctest::Exists(Narrow(folder) + "/netdiary.locks"));
}

// A run killed while the probe of how the server holds a file was there,
// or while the log's copy was up beside the log or being moved over it,
// leaves those on the disk with the locks it held: the next run of the same
// installation removes and releases them (noted as its locks are), and
// sends what the killed run did not.
class LeftoversTest : public ConcurrentSyncTest {};

// A request on the log's side copy (not the probe's).
bool LogCopy(const DiskFront::Request& r) {
  const std::string end = ".netdiary.db.part";
  return r.path.size() > end.size() && r.path.compare(r.path.size() - end.size(), end.size(), end) == 0;
}

TEST_P(LeftoversTest, WhatAKilledRunLeftIsGoneAfterTheNext) {
  const bool locks = GetParam().condition == Condition::kLocks;
  const struct {
    const char* what;
    std::function<bool(const DiskFront::Request&, bool)> hold;
  } stages[] = {
      {"probe", [locks](const DiskFront::Request& r, bool answered) {
         // Locked (and noted), or written where no lock is taken.
         return r.path.find("/.xlive-probe-") != std::string::npos &&
                (locks ? !answered && r.method == "UNLOCK" : answered && r.method == "PUT");
       }},
      {"copy", [](const DiskFront::Request& r, bool answered) { return answered && r.method == "PUT" && LogCopy(r); }},
      {"move", [](const DiskFront::Request& r, bool answered) { return !answered && r.method == "MOVE" && LogCopy(r); }},
  };
  for (const auto& stage : stages) {
    // Where the server takes no locks, the log goes up in place.
    if (!locks && std::string(stage.what) != "probe") continue;
    SCOPED_TRACE(stage.what);
    // A front of its own: the next run reaches the disk at the same address.
    front_ = std::make_unique<DiskFront>(PortOf(cloud_->Url()), GetParam().condition, 0);
    UseDisk(front_->Url());
    const std::wstring user = Wide(std::string("leftovers-") + stage.what);
    const std::wstring folder = place_.wpath() + Wide(stage.what);
    MakeTheAccount(user, folder);
    if (HasFatalFailure()) return;
    front_->SetHold(stage.hold);
    KillWhereHeld(*front_, user, folder);
    if (HasFatalFailure()) return;
    Installation again(user, folder);
    ASSERT_EQ(again.SyncOnWorker().back(), Finished()) << Narrow(again.job().m_strError);
    EXPECT_TRUE(again.Changed().empty());
    std::set<int> logged;
    for (const auto& row : synctest::LogRows(cloud_->Path(user, "netdiary.db"))) logged.insert(static_cast<int>(row.second));
    EXPECT_TRUE(logged.count(PageOf(1, 0)));
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user))) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".xlive-probe-"), std::string::npos) << name;
      EXPECT_NE(entry.path().extension(), ".part") << name;
    }
    EXPECT_FALSE(synctest::Exists(Narrow(folder) + "/netdiary.locks")) << "nothing left noted";
  }
}

// ---- lighttpd, whose locks never lapse ------------------------------------------

// lighttpd keeps every lock it granted until it is released, whatever
// timeout it named, also across a restart of the server: a run killed while
// it held one would hold that file off every installation for good. A's run
// is killed at each step of the log's replacement and of a page's; then B
// syncs (a lock met for the first time is respected: it may be a live
// run's; at the first step, again with its clock set an hour forward: no
// time passed for the lock), then A; and again once the killed run's lock outlived any run's
// hold (their notes of when they first met it made older, as the minutes
// that pass would): every run goes on, and both end level, nothing lost or
// doubled, nothing of the killed run's left on the disk.
class LighttpdKillTest : public ConcurrentSyncTest {
 protected:
  struct Step {
    const char* what;
    DiskFront::Hold hold;
    bool blocksTheLog;  // the killed run's lock holds the log: B's run at once fails
  };
  void KillAtEachStep(const std::vector<Step>& steps);
  // Through a front of its own, A (in folderA) makes the account with one
  // page, and B (in folderB) takes it from the disk and syncs once; then
  // neither is the current person.
  void StartAAndB(const std::wstring& user, const std::wstring& folderA, const std::wstring& folderB) {
    front_ = std::make_unique<DiskFront>(PortOf(cloud_->Url()), GetParam().condition, 0);
    UseDisk(front_->Url());
    MakeTheAccount(user, folderA);
    if (HasFatalFailure()) return;
    ImportInto(user, folderB);
    if (HasFatalFailure()) return;
    Installation b(user, folderB);
    ASSERT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
    CPerson::SetCurrent(nullptr);
  }
};

using synctest::MetEarlier;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void LighttpdKillTest::KillAtEachStep(const std::vector<Step>& steps) {
  int n = 0;
  bool clockSet = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::wstring user = L"lighttpd-" + std::to_wstring(++n);
    const std::wstring folderA = place_.wpath() + L"A" + std::to_wstring(n);
    const std::wstring folderB = place_.wpath() + L"B" + std::to_wstring(n);
    StartAAndB(user, folderA, folderB);
    if (HasFatalFailure()) return;
    Installation b(user, folderB);
    front_->SetHold(step.hold);
    KillWhereHeld(*front_, user, folderA);
    if (HasFatalFailure()) return;
    Installation a(user, folderA);
    b.Activate();
    b.AddPage(PageOf(0, 1), L"B写的");
    EXPECT_EQ(b.SyncOnWorker().back(), Finished(step.blocksTheLog ? 1 : 0)) << Narrow(b.job().m_strError);
    // At the first step whose lock holds the log, B's clock set an hour
    // forward: no time passed for the lock.
    if (step.blocksTheLog && !clockSet) {
      clockSet = true;
      MetEarlier(folderB, 3600, 0);
      EXPECT_EQ(b.SyncOnWorker().back(), Finished(1)) << "a clock set forward releases nothing";
    }
    a.SyncOnWorker();
    // A minute and a half later.
    MetEarlier(folderA, 100);
    MetEarlier(folderB, 100);
    for (Installation* who : {&b, &a, &b}) {
      EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
    }
    ExpectLevel(a, b, {synctest::kPage1 - 60, PageOf(1, 0), PageOf(0, 1)});
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user))) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".xlive-probe-"), std::string::npos) << name;
      EXPECT_NE(entry.path().extension(), ".part") << name;
    }
    CPerson::SetCurrent(nullptr);
  }
}

// A request on the log itself.
bool OnTheLog(const DiskFront::Request& r) { return EndsWith(r.path, "/netdiary.db"); }
// A request on the killed run's page's package, or on one of its other files.
bool OnThePackage(const DiskFront::Request& r) {
  return r.path.find("/" + std::to_string(PageOf(1, 0)) + "/diary.db") != std::string::npos;
}
bool OnAPicture(const DiskFront::Request& r) {
  return r.path.find("/" + std::to_string(PageOf(1, 0)) + "/") != std::string::npos && !OnThePackage(r);
}

TEST_P(LighttpdKillTest, AKillAtAnyStepOfTheLogsReplacementStopsNobodyForLong) {
  const auto moves = std::make_shared<int>(0);
  KillAtEachStep({
      {"the side copy up", [](const DiskFront::Request& r, bool answered) {
         return answered && r.method == "PUT" && LogCopy(r);
       }, false},
      {"the log's lock granted, its answer lost", [](const DiskFront::Request& r, bool answered) {
         return answered && r.method == "LOCK" && OnTheLog(r);
       }, true},
      {"the move asked", [](const DiskFront::Request& r, bool answered) {
         return !answered && r.method == "MOVE" && LogCopy(r);
       }, true},
      {"the side copy's lock granted, its answer lost", [](const DiskFront::Request& r, bool answered) {
         return answered && r.method == "LOCK" && LogCopy(r);
       }, true},
      {"the second move done, its answer lost", [moves](const DiskFront::Request& r, bool answered) {
         if (r.method != "MOVE" || !LogCopy(r)) return false;
         if (!answered) ++*moves;
         return answered && *moves == 2;
       }, true},
      {"the log's release asked", [](const DiskFront::Request& r, bool answered) {
         return !answered && r.method == "UNLOCK" && OnTheLog(r);
       }, true},
  });
}

TEST_P(LighttpdKillTest, AKillAtAnyStepOfAPagesReplacementStopsNobodyForLong) {
  KillAtEachStep({
      {"the package's lock granted, its answer lost", [](const DiskFront::Request& r, bool answered) {
         return answered && r.method == "LOCK" && OnThePackage(r);
       }, false},
      {"the package written", [](const DiskFront::Request& r, bool answered) {
         return answered && r.method == "PUT" && OnThePackage(r);
       }, false},
      {"the package's release asked", [](const DiskFront::Request& r, bool answered) {
         return !answered && r.method == "UNLOCK" && OnThePackage(r);
       }, false},
      {"a picture written", [](const DiskFront::Request& r, bool answered) {
         return answered && r.method == "PUT" && OnAPicture(r);
       }, false},
  });
}

// A's run is held, alive, at the move of the log's replacement (the log's
// own lock granted, the move asked again under the side copy's lock): B
// meets A's lock, and again once the time a lock is held seemed to pass
// (its notes made older) after A showed it is at work (its beat changed).
// B never releases the lock of a run at work nor writes the log under it;
// A, let go, replaces the log, and both end level with every page.
TEST_P(LighttpdKillTest, AReplacementHeldAtItsMoveIsNeverTakenForGone) {
  const std::wstring user = L"lighttpd-held";
  const std::wstring folderA = place_.wpath() + L"Aheld";
  const std::wstring folderB = place_.wpath() + L"Bheld";
  StartAAndB(user, folderA, folderB);
  if (HasFatalFailure()) return;
  Installation b(user, folderB);
  front_->SetHold([](const DiskFront::Request& r, bool answered) {
    return !answered && r.method == "LOCK" && LogCopy(r);
  });
  {
    Peer a(Narrow(folderA), user, front_->Url());
    ASSERT_TRUE(a.Started());
    a.Order(kWriteAndSync);
    ASSERT_TRUE(front_->WaitHeld(30000)) << "the run never got there";
    b.Activate();
    b.AddPage(PageOf(0, 1), L"B写的");
    EXPECT_EQ(b.SyncOnWorker().back(), Finished(1)) << "A's lock holds the log";
    const std::string served = cloud_->Path(user);
    const std::string before = synctest::DiskSnapshot(served);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (synctest::DiskSnapshot(served) == before && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MetEarlier(folderB, 100);
    EXPECT_EQ(b.SyncOnWorker().back(), Finished(1)) << "a run at work is never taken for gone";
    front_->Release();
    EXPECT_TRUE(a.Answer()) << "A's run";
    const std::vector<std::pair<long long, long long>> rows = synctest::LogRows(cloud_->Path(user, "netdiary.db"));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.second == PageOf(1, 0); }));
  }
  Installation a(user, folderA);
  for (Installation* who : {&b, &a, &b})
    EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
  ExpectLevel(a, b, {synctest::kPage1 - 60, PageOf(1, 0), PageOf(0, 1)});
}

// The probe of how the server holds a file meets an answer to its move that
// tells nothing of locks (507: the server out of room): nothing is learned
// from it, and the run says it failed; the next runs learn that the server
// takes a move under a lock, and the log goes up beside itself and is
// moved over under its lock.
TEST_P(LighttpdKillTest, AMoveRefusedForAnotherReasonTeachesNothing) {
  front_ = std::make_unique<DiskFront>(PortOf(cloud_->Url()), GetParam().condition, 0);
  UseDisk(front_->Url());
  std::atomic<int> refusals{1}, logMoves{0};
  front_->SetFault([&](const DiskFront::Request& r) {
    if (r.method != "MOVE") return 0;
    if (LogCopy(r)) ++logMoves;
    return r.path.find(".xlive-probe-") != std::string::npos && refusals.fetch_sub(1) > 0 ? 507 : 0;
  });
  Installation a(L"lighttpd-507", place_.wpath() + L"A507");
  a.Activate();
  a.MakeProfile();
  a.AddPage(synctest::kPage1 - 60, L"第一篇");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished(1)) << "a move refused for want of room teaches nothing";
  EXPECT_EQ(refusals.load(), 0) << "the probe's move was refused";
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  a.AddPage(PageOf(1, 0), L"第二篇");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_GT(logMoves.load(), 0) << "the log is moved over under its lock";
  EXPECT_TRUE(a.Changed().empty());
  front_->SetFault(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Servers, KilledSyncTest,
                         ::testing::Values(Kill{"IfMatchFirstAnswerHeld", Condition::kLocksAndIfMatch, 1, true},
                                           Kill{"IfMatchNextRequestHeld", Condition::kLocksAndIfMatch, 2, false},
                                           Kill{"LocksNextRequestHeld", Condition::kLocks, 2, false}),
                         [](const ::testing::TestParamInfo<Kill>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Servers, ConcurrentSyncTest, ::testing::ValuesIn(synctest::EachServer()),
                         synctest::SettingName);
INSTANTIATE_TEST_SUITE_P(Servers, ThreeComputersTest, ::testing::ValuesIn(synctest::EachServer()),
                         synctest::SettingName);
INSTANTIATE_TEST_SUITE_P(Servers, LeftoversTest, ::testing::ValuesIn(synctest::EachServer()), synctest::SettingName);
INSTANTIATE_TEST_SUITE_P(Servers, LighttpdKillTest,
                         ::testing::Values(Setting{"Lighttpd", Condition::kLocks, Server::kLighttpd}),
                         synctest::SettingName);

}  // namespace
}  // namespace syncconcurrency
