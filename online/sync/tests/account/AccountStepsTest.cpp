// The account-level steps of the sync, cut or misread half-way, on rclone,
// Apache httpd and nginx: the change log's upload cut (or a damaged log on
// the disk), the profile's upload refused, the account's folder renamed on
// the server, a root listing with an entry in error, and a stop while the
// disk says nothing. Each ends with every installation syncing again and a
// newly imported one getting every page.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "DiskFront.h"
#include "SyncFixture.h"
#include "foundation/AppConfig.h"
#include "store/BaseDBInterface.h"
#include "store/BasicInfoStore.h"

namespace syncaccount {
namespace {

using synctest::CloudDisk;
using synctest::Condition;
using synctest::DiskFront;
using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Wide;
using Server = testkit::WebDavServer::Kind;
using Messages = std::vector<synctest::Posted>;
using Request = testkit::HttpServer::Request;
using Response = testkit::HttpServer::Response;

constexpr int kS1 = synctest::kPage1;
constexpr int kS2 = synctest::kPage2;
constexpr int kS3 = synctest::kPage3;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A request the front holds until it is let go (or the test ends).
class Hold {
 public:
  ~Hold() { Release(); }
  // Called on the front's thread: waits until released; true once held.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  bool WaitHeld(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return held_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

class AccountStepsTest : public synctest::SyncTest, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override {
    const std::string missing = testkit::WebDavServer::Missing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    synctest::SyncTest::SetUp();
    if (GetParam() != Server::kRclone) {
      cloud_.reset();
      cloud_ = std::make_unique<CloudDisk>(GetParam());
    }
    front_ = std::make_unique<DiskFront>(synctest::PortOf(cloud_->Url()), Condition::kLocks, 0);
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(front_->Url()).c_str());
  }
  void TearDown() override {
    if (front_) {
      front_->SetAnswerer(nullptr);
      front_->SetFault(nullptr);
    }
    synctest::SyncTest::TearDown();
    front_.reset();
  }

  // Takes the account from the disk, as the import on another computer does.
  static void Import(Installation& who) { synctest::Import(who); }

  // A makes the account with pages s1 and s2; B imports it and syncs.
  void StartBoth(Installation& a, Installation& b) {
    a.Activate();
    a.MakeProfile();
    a.AddPage(kS1, L"一");
    a.AddPage(kS2, L"二");
    ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    Import(b);
    ASSERT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  }

  // Both sync twice, each run finishing well; then an installation that
  // imports the account gets every page of `pages`, as A and B hold them.
  void SettleAndImport(Installation& a, Installation& b, const std::vector<int>& pages) {
    for (int round = 0; round < 2; ++round) {
      for (Installation* who : {&a, &b}) {
        who->Activate();
        EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
      }
    }
    Installation c(a.user());
    Import(c);
    if (HasFatalFailure()) return;
    EXPECT_EQ(c.SyncOnWorker().back(), Finished()) << Narrow(c.job().m_strError);
    for (Installation* who : {&a, &b, &c}) EXPECT_EQ(who->Pages(), pages);
    EXPECT_TRUE(a.Changed().empty());
    EXPECT_TRUE(b.Changed().empty());
  }

  // A made-up answer to the root listing: the area, and the account's entry
  // with the status given.
  static Response RootListing(const std::string& account, const std::string& status) {
    Response response;
    response.status = 207;
    response.headers = {{"Content-Type", "application/xml; charset=utf-8"}};
    response.body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\">"
        "<D:response><D:href>/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype>"
        "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
        "<D:response><D:href>/" + account + "/</D:href><D:status>" + status + "</D:status></D:response>"
        "</D:multistatus>";
    return response;
  }

  std::unique_ptr<DiskFront> front_;
};

std::atomic<int> g_unreadable{0};  // damaged files the stores told of

// The change log cut half-way on the disk, as rclone keeps a PUT body cut
// off: a cut upload never leaves the log damaged, and a damaged log placed
// there never stops a sync; nothing is lost and a new installation gets
// every page.
TEST_P(AccountStepsTest, ACutOrDamagedLogNeverStopsASync) {
  struct Case {
    const char* name;
    bool cutUpload;  // B's log upload cut half-way (what came kept); else a damaged log placed on the disk
  };
  const Case cases[] = {{"the log's upload cut half-way", true}, {"a damaged log on the disk", false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = L"cutlog" + std::to_wstring(++number);
    Installation a(user);
    Installation b(user);
    StartBoth(a, b);
    if (HasFatalFailure()) return;
    const std::string log = cloud_->Path(user, "netdiary.db");
    const std::string before = testkit::ReadFileBytes(log);
    b.AddPage(kS3, L"三");
    if (c.cutUpload) {
      // Every write that carries the log: the server keeps half of it where
      // it was sent, and the connection breaks.
      std::atomic<int> cuts{0};
      const int port = synctest::PortOf(cloud_->Url());
      front_->SetAnswerer([&](const Request& r, Response* response) {
        if (r.method != "PUT" || r.path.find("netdiary.db") == std::string::npos) return false;
        const std::string half = r.body.substr(0, r.body.size() / 2);
        testkit::LoopbackExchange(port, "PUT " + r.path + " HTTP/1.0\r\nHost: " + r.Header("host") +
                                            "\r\nAuthorization: " + r.Header("authorization") +
                                            (r.Header("if").empty() ? "" : "\r\nIf: " + r.Header("if")) +
                                            "\r\nContent-Length: " + std::to_string(half.size()) + "\r\n\r\n" + half);
        ++cuts;
        response->status = 200;
        response->body = "cut";
        response->cutAfter = 0;
        return true;
      });
      EXPECT_EQ(b.SyncOnWorker().back(), Finished(1));
      front_->SetAnswerer(nullptr);
      EXPECT_EQ(cuts.load(), 1);
      EXPECT_EQ(testkit::ReadFileBytes(log), before) << "the log on the disk stays whole";
    } else {
      ASSERT_EQ(b.SyncOnWorker().back(), Finished());
      const std::string whole = testkit::ReadFileBytes(log);
      WriteBytes(log, whole.substr(0, whole.size() / 2));
    }
    // A fetches first: the log it reads is whole, or damaged and made again
    // (without a word of a damaged file of its own: the run says it once).
    a.Activate();
    g_unreadable = 0;
    CBaseDBInterface::SetUnreadableFileProc([](const std::wstring&) { ++g_unreadable; });
    EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    CBaseDBInterface::SetUnreadableFileProc(nullptr);
    EXPECT_EQ(g_unreadable.load(), 0);
    EXPECT_EQ(a.job().m_bLogRebuilt, !c.cutUpload);
    EXPECT_FALSE(synctest::LogRows(log).empty()) << "a readable log on the disk again";
    SettleAndImport(a, b, {kS1, kS2, kS3});
    // No upload left behind beside the log.
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user)))
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

// The profile's upload refused once on the first sync: that run fails, and
// the next sends it, so the account can be imported once a run said success.
TEST_P(AccountStepsTest, AProfileRefusedOnceIsSentByTheNextRun) {
  const std::wstring user = L"profile";
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  a.AddPage(kS1, L"一");
  std::atomic<int> refusals{1};
  front_->SetFault([&](const Request& r) {
    return r.method == "PUT" && EndsWith(r.path, "/netuser.db") && refusals.fetch_sub(1) > 0 ? 503 : 0;
  });
  EXPECT_EQ(a.SyncOnWorker(), Messages{Finished(1)});
  EXPECT_EQ(refusals.load(), 0);
  EXPECT_FALSE(cloud_->Has(user, "netuser.db"));
  EXPECT_EQ(a.Changed(), std::vector<int>{kS1}) << "the page waits for a run that sends the profile";

  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_TRUE(cloud_->Has(user, "netuser.db"));
  Installation c(user);
  Import(c);
  if (HasFatalFailure()) return;
  EXPECT_EQ(c.SyncOnWorker().back(), Finished());
  EXPECT_EQ(c.Pages(), std::vector<int>{kS1});
}

// The account's folder renamed on the server (a WebDAV MOVE): B's page s3,
// which A never had, goes up again from B; no page is lost.
TEST_P(AccountStepsTest, TheAccountsFolderRenamedLosesNoPage) {
  const std::wstring user = L"renamed";
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;
  b.AddPage(kS3, L"三");
  ASSERT_EQ(b.SyncOnWorker().back(), Finished());

  const int port = synctest::PortOf(cloud_->Url());
  const std::string reply = testkit::LoopbackExchange(
      port, "MOVE /renamed/ HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                "\r\nAuthorization: Basic b3ZlbGxlOmRpc2stc2VjcmV0\r\nDestination: " +
                cloud_->Url() + "/renamed-old/\r\nOverwrite: F\r\nContent-Length: 0\r\n\r\n");
  ASSERT_EQ(reply.compare(9, 1, "2"), 0) << reply;
  ASSERT_FALSE(cloud_->Has(user));

  SettleAndImport(a, b, {kS1, kS2, kS3});
  EXPECT_TRUE(cloud_->Has(user, std::to_string(kS3) + "/diary.db"));
}

// A root listing whose entry for the account carries an error: the run
// fails, the profile stays as the disk has it and the pages deleted here
// stay to be removed; only a listing without the account makes it new.
TEST_P(AccountStepsTest, ARootListingWithTheAccountInErrorFailsTheRun) {
  const std::wstring user = L"listing";
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;
  a.Activate();
  ASSERT_EQ(a.db()->AddLocalDeleteDiary(kS2), 0);
  const std::string profile = testkit::ReadFileBytes(cloud_->Path(user, "netuser.db"));
  std::atomic<int> listings{0};
  front_->SetAnswerer([&](const Request& r, Response* response) {
    if (r.method != "PROPFIND" || r.path != "/") return false;
    if (r.Header("depth") == "0") return false;  // the sign-in's look at the area
    ++listings;
    *response = RootListing("listing", "HTTP/1.1 500 Internal Server Error");
    return true;
  });
  EXPECT_EQ(a.SyncOnWorker(), Messages{Finished(1)});
  EXPECT_GE(listings.load(), 1);
  EXPECT_EQ(testkit::ReadFileBytes(cloud_->Path(user, "netuser.db")), profile) << "no profile sent";
  EXPECT_EQ(a.Deleted(), std::vector<int>{kS2}) << "the pending removal stays";
  EXPECT_TRUE(cloud_->Has(user, std::to_string(kS2)));

  // The listing right again: the removal goes.
  front_->SetAnswerer(nullptr);
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_TRUE(a.Deleted().empty());
  EXPECT_FALSE(cloud_->Has(user, std::to_string(kS2)));
}

// The folder at the disk's address is gone (removed on the server) while
// the sign-in holds: the run says that folder is missing, not that the
// network failed; with the folder there again the next run syncs.
TEST_P(AccountStepsTest, AnAddressWithoutItsFolderSaysSo) {
  const std::wstring user = L"nofolder";
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  a.AddPage(kS1, L"一");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  a.AddPage(kS2, L"二");
  front_->SetAnswerer([&](const Request& r, Response* response) {
    if (r.method != "PROPFIND" || r.path != "/") return false;
    response->status = 404;
    return true;
  });
  EXPECT_EQ(a.SyncOnWorker(), Messages{Finished(1)});
  EXPECT_EQ(a.job().m_strError, CXKliveDisk::kDiskFolderMissing);
  EXPECT_EQ(a.Changed(), std::vector<int>{kS2});

  front_->SetAnswerer(nullptr);
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_TRUE(a.Changed().empty());
  EXPECT_TRUE(cloud_->Has(user, std::to_string(kS2) + "/diary.db"));
}

// A stop while the disk answers nothing: the request under way ends at
// once, no other starts, and the run ends within a few seconds without a
// word (nothing posted, no failure told); the next run, with the disk
// answering, finishes the work.
TEST_P(AccountStepsTest, AStopDuringAHungRequestEndsTheRunAtOnce) {
  struct Case {
    const char* name;
    bool newAccount;     // the first sync, else a later one
    const char* held;    // the request held
    bool afterLogMoved;  // held only once the log was moved into place
    const char* path = nullptr;  // held only with this in its path; else the log's (or, new, any)
  };
  const Case cases[] = {{"the account's folder being made", true, "MKCOL", false},
                        {"the change log going up", false, "PUT", false},
                        {"the change log read back after its move", false, "GET", true},
                        // The first page's package claimed its folder (or is
                        // claiming it), and no log was written yet.
                        {"a page's thumbnail going up on the first sync", true, "PUT", false, "ss.jpg"},
                        {"a page's package claimed on the first sync", true, "LOCK", false, "diary.db"}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = L"silent" + std::to_wstring(++number);
    Installation a(user);
    Installation b(user);
    if (!c.newAccount) {
      StartBoth(a, b);
      if (HasFatalFailure()) return;
      a.AddPage(kS3, L"三");
    } else {
      a.Activate();
      a.MakeProfile();
      a.AddPage(kS1, L"一");
      a.AddPage(kS2, L"二");
    }
    Hold hold;
    std::atomic<int> after{0};  // requests that came once one was held
    std::atomic<bool> holding{false};
    std::atomic<bool> logMoved{false};
    front_->SetAnswerer([&](const Request& r, Response* response) {
      if (holding) {
        ++after;
        response->status = 503;
        return true;
      }
      const bool log = r.path.find("netdiary.db") != std::string::npos;
      if (r.method == "MOVE" && r.Header("destination").find("netdiary.db") != std::string::npos) logMoved = true;
      const bool other = c.path ? r.path.find(c.path) == std::string::npos : !c.newAccount && !log;
      if (r.method != c.held || other || (c.afterLogMoved && !logMoved)) return false;
      holding = true;
      hold.Wait();
      response->status = 503;
      return true;
    });
    a.Activate();
    // The host page's window, which a run that ends tells.
    CWnd owner;
    owner.Attach(::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    SyncJob job;
    job.m_pDisk = &a.Disk();
    job.m_pDiaryStore = a.store();
    job.m_pOwner = &owner;
    THREAD::CSynNetDiskThread worker;
    ASSERT_TRUE(worker.Start(&job));
    ASSERT_TRUE(hold.WaitHeld(30000)) << "the run reached the request";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    worker.Stop();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(after.load(), 0) << "no request started after the stop";
    MSG told;
    EXPECT_FALSE(::PeekMessageW(&told, owner.GetSafeHwnd(), UWM_SYNC_FINISHED, UWM_SYNC_FINISHED, PM_REMOVE))
        << "a stopped run tells no outcome, wParam " << told.wParam;
    ::DestroyWindow(owner.Detach());
    hold.Release();
    front_->SetAnswerer(nullptr);

    // Nothing half-done misleads the next runs: nothing was damaged (a log
    // never written is a new account's).
    a.Activate();
    EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    EXPECT_FALSE(a.job().m_bLogRebuilt);
    if (c.newAccount) {
      Import(b);
      if (HasFatalFailure()) return;
      EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
      EXPECT_EQ(b.Pages(), (std::vector<int>{kS1, kS2}));
    } else {
      SettleAndImport(a, b, {kS1, kS2, kS3});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, AccountStepsTest, synctest::EachServerAsItIs(), synctest::ServerName);

}  // namespace
}  // namespace syncaccount
