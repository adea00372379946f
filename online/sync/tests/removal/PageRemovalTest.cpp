// A page removed on one installation while the other edits it, and a
// removal cut half-way, on rclone, Apache httpd and nginx as they are (with
// their locks) and on rclone through a front that honours If-Match without
// locks, or no condition at all: another computer's edit is never taken off
// the disk, the disk never shows a page's package without its files, and no
// installation stores a page without them.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "DiskFront.h"
#include "SyncFixture.h"
#include "objects/PhotoObj.h"
#include "online/NetDiskDBInfo.h"

namespace pageremoval {
namespace {

using synctest::CloudDisk;
using synctest::Condition;
using synctest::DiskFront;
using synctest::Exists;
using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Native;
using synctest::NamedFiles;
using synctest::Setting;
using synctest::UseDisk;
using synctest::Wide;
using Messages = std::vector<synctest::Posted>;
using Server = testkit::WebDavServer::Kind;
using Step = THREAD::CSynNetDiskThread::Step;

constexpr int kPage = synctest::kPage1;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The page here has its photo and its background, with their files.
void ExpectWhole(Installation& who, int serial) {
  const std::vector<std::string> files = NamedFiles(who, serial);
  EXPECT_EQ(files.size(), 2u) << "a photo and a background";
  for (const std::string& file : files) EXPECT_TRUE(Exists(file)) << file;
}

// The other installation, in a process of its own: one sync of the
// installation in OVELLE_SYNC_FOLDER, which the test kills on the way.
// Without the settings (an ordinary run of this program) it has nothing to do.
class SyncInAProcessOfItsOwn : public synctest::InAProcessOfItsOwn {};

TEST_F(SyncInAProcessOfItsOwn, SyncsOnce) {
  if (!synctest::SyncOnceAsTold()) GTEST_SKIP() << "run by the removal tests only";
}

Installation* g_editor = nullptr;  // the installation whose run goes as the removal begins
Installation* g_remover = nullptr;

class PageRemovalTest : public synctest::ThroughAFrontTest {
 protected:
  void TearDown() override {
    THREAD::CSynNetDiskThread::SetStepProc(nullptr);
    synctest::ThroughAFrontTest::TearDown();
  }

  // The page changed here as the editor saves it: a new title, a new photo
  // and a new background.
  void Edit(Installation& who, int serial, const std::string& what) {
    who.Activate();
    std::vector<DiaryIndexRecord> rows = who.Rows(serial);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].DiaryName = Wide(what);
    ASSERT_EQ(who.db()->UpdateDiary(rows[0]), 1);
    auto* photo = new CPhotoObj;
    photo->ImagePath = Wide(pictures_.Write(what + ".jpg", "photo: " + what));
    photo->SerialNumber = serial;
    std::vector<CPhotoObj*> photos{photo};
    ASSERT_EQ(who.db()->SavePhotoObjects(photos, serial), 0);
    delete photo;
    std::wstring background = Wide(pictures_.Write("bk-" + what + ".png", "background: " + what));
    ASSERT_EQ(who.db()->SaveBackground(background, L"", serial), 0);
    ASSERT_EQ(who.db()->AddLocalDiary({serial}), 0);
  }
  static void Delete(Installation& who, int serial) { who.DeletePage(serial); }

  // A makes the account with the page ("first"), B takes it from the disk;
  // both synced.
  void StartBoth(Installation& a, Installation& b) {
    a.Activate();
    a.MakeProfile();
    a.AddPage(kPage, L"first");
    Edit(a, kPage, "first");
    ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    CPerson::SetCurrent(nullptr);
    {
      CXKliveDisk importer;
      NetDiskRecord record;
      ASSERT_EQ(importer.Authorize(record), 0);
      ASSERT_EQ(importer.DownloadUserInfo(Narrow(b.user()), Narrow(b.folder())), 0) << Narrow(importer.m_strError);
    }
    ASSERT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
    ASSERT_EQ(b.Title(kPage), L"first");
  }

  static std::string PageOnDisk(const std::string& rest = "") {
    return std::to_string(kPage) + (rest.empty() ? "" : "/" + rest);
  }
  // The title of the page's package on the disk ("" when there is none).
  std::wstring DiskTitle(const std::wstring& user) { return cloud_->Title(user, kPage); }
  // Where the disk has the page's package, every file it names is beside it.
  void ExpectDiskWhole(const std::wstring& user) {
    const std::string folder = cloud_->Path(user, PageOnDisk());
    if (!Exists(folder + "/diary.db")) return;
    testkit::TempDir copy;
    copy.Write("Diary.db", testkit::ReadFileBytes(folder + "/diary.db"));
    CNetDiskDBInfo package;
    std::vector<CPhotoObj*> photos;
    std::wstring background;
    package.ReadPackagePhotos(copy.wpath(), photos, kPage);
    package.ReadPackageBackground(copy.wpath(), background, kPage);
    std::vector<std::wstring> names{background};
    for (CPhotoObj* photo : photos) {
      names.push_back(photo->ImagePath);
      delete photo;
    }
    EXPECT_EQ(names.size(), 2u);
    for (const std::wstring& name : names) EXPECT_TRUE(Exists(folder + "/" + Narrow(name))) << Narrow(name);
  }

  // B, with the page edited and sent, deletes it.
  void EditSentAndDeleted(Installation& b) {
    Edit(b, kPage, "edit-b");
    ASSERT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
    Delete(b, kPage);
  }

  testkit::TempDir pictures_;
};

// B deletes the page while A edits it; A's run sends the edit in full as B's
// removal begins (B has read the log before). B's removal finds the edit on
// the disk: it comes to B, B's removal is undone and named to the person in
// a run that ends well; the edit stays on the disk and on both.
TEST_P(PageRemovalTest, AnEditSentAsTheRemovalBeginsWins) {
  const std::wstring user = User("edit-wins");
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;
  Delete(b, kPage);
  Edit(a, kPage, "edit-a");
  if (HasFatalFailure()) return;

  g_editor = &a;
  g_remover = &b;
  THREAD::CSynNetDiskThread::SetStepProc([](Step step) {
    if (step != THREAD::CSynNetDiskThread::kRemoving || !g_editor) return;
    Installation* editor = g_editor;
    g_editor = nullptr;
    EXPECT_EQ(editor->Sync().back(), Finished()) << Narrow(editor->job().m_strError);
    g_remover->Activate();
  });
  const Messages posted = b.Sync();
  THREAD::CSynNetDiskThread::SetStepProc(nullptr);
  EXPECT_EQ(g_editor, nullptr) << "A's run went as the removal began";
  EXPECT_EQ(posted.back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_EQ(b.job().m_vecRestored, std::vector<int>{kPage});
  EXPECT_TRUE(b.job().m_vecFailed.empty());
  EXPECT_TRUE(b.Deleted().empty());
  EXPECT_EQ(b.Title(kPage), L"edit-a");
  ExpectWhole(b, kPage);
  EXPECT_EQ(DiskTitle(user), L"edit-a");
  ExpectDiskWhole(user);

  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  }
  for (Installation* who : {&a, &b}) {
    EXPECT_EQ(who->Pages(), std::vector<int>{kPage});
    EXPECT_EQ(who->Title(kPage), L"edit-a");
    EXPECT_TRUE(who->Changed().empty());
    EXPECT_TRUE(who->Deleted().empty());
  }
  EXPECT_EQ(DiskTitle(user), L"edit-a");
}

// B edits the page, sends it, deletes it; its removal is cut once the
// package went (the next file's DELETE refused). The files left are no page:
// A, which has not fetched the edit yet, stores nothing from them and keeps
// its own page whole; B's next run finishes the removal.
TEST_P(PageRemovalTest, ARemovalCutAfterItsPackageLeavesNoPage) {
  const std::wstring user = User("cut");
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  EditSentAndDeleted(b);
  if (HasFatalFailure()) return;

  std::atomic<int> faults{1};
  const std::string inPage = "/" + std::to_string(kPage) + "/";
  front_->SetFault([&](const DiskFront::Request& r) {
    const bool file = r.method == "DELETE" && r.path.find(inPage) != std::string::npos && !EndsWith(r.path, "/diary.db");
    return file && faults.fetch_sub(1) > 0 ? 503 : 0;
  });
  EXPECT_EQ(b.SyncOnWorker().back(), Finished(1));
  front_->SetFault(nullptr);
  EXPECT_LE(faults.load(), 0) << "a file's removal was asked for";
  EXPECT_EQ(b.job().m_vecFailed, std::vector<int>{kPage});
  EXPECT_EQ(b.Deleted(), std::vector<int>{kPage});
  EXPECT_FALSE(cloud_->Has(user, PageOnDisk("diary.db"))) << "the package went first";
  EXPECT_FALSE(std::filesystem::is_empty(cloud_->Path(user, PageOnDisk()))) << "the other files stay";

  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(a.Title(kPage), L"first");
  ExpectWhole(a, kPage);

  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_TRUE(b.Deleted().empty());
  EXPECT_FALSE(cloud_->Has(user, PageOnDisk()));
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(a.Title(kPage), L"first");
  ExpectWhole(a, kPage);
}

// B edits the page, sends it, deletes it; B's process is killed as its
// DELETE of the package reaches the server, which then removes it or never
// gets it. Either way the disk shows the package with all its files or not
// at all, and A stores the edit whole or keeps its own page whole. B's next
// run releases the lock the killed run noted and finishes the removal.
TEST_P(PageRemovalTest, AKillDuringThePackagesRemovalLeavesNoPageWithoutItsFiles) {
  for (const bool reached : {false, true}) {
    SCOPED_TRACE(reached ? "the server removed the package" : "the server never got the removal");
    const std::wstring user = User(reached ? "killed-after" : "killed-before");
    Installation a(user);
    Installation b(user);
    StartBoth(a, b);
    EditSentAndDeleted(b);
    if (HasFatalFailure()) return;
    CPerson::SetCurrent(nullptr);

    std::atomic<pid_t> child{0};
    std::atomic<bool> met{false};
    const std::string package = "/" + std::to_string(kPage) + "/diary.db";
    front_->SetFault([&](const DiskFront::Request& r) {
      if (r.method != "DELETE" || !EndsWith(r.path, package) || met.exchange(true)) return 0;
      while (child.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      kill(child.load(), SIGKILL);
      return reached ? 0 : 503;
    });
    child = synctest::StartThisProgram("SyncInAProcessOfItsOwn.*", {{"OVELLE_SYNC_FOLDER", Narrow(b.folder())},
                                                                     {"OVELLE_SYNC_USER", Narrow(b.user())},
                                                                     {"OVELLE_SYNC_URL", front_->Url()}});
    ASSERT_GT(child.load(), 0);
    EXPECT_TRUE(synctest::EndedKilled(child.load())) << "the run was killed at its removal";
    front_->SetFault(nullptr);
    EXPECT_TRUE(met.load());
    // The front passes a removal that reached it on to the server after the
    // kill: the disk is looked at once that is done.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reached && cloud_->Has(user, PageOnDisk("diary.db")) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b.Restart();

    EXPECT_EQ(cloud_->Has(user, PageOnDisk("diary.db")), !reached);
    ExpectDiskWhole(user);
    EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    EXPECT_EQ(a.Title(kPage), reached ? L"first" : L"edit-b");
    ExpectWhole(a, kPage);

    const std::string notes = Narrow(b.folder()) + "/netdiary.locks";
    const bool noted = Exists(notes);
    EXPECT_EQ(noted, GetParam().condition == Condition::kLocks) << "the killed run's lock is noted";
    EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
    EXPECT_FALSE(cloud_->Has(user, PageOnDisk())) << "the removal is done";
    EXPECT_TRUE(b.Deleted().empty());
    EXPECT_FALSE(Exists(notes)) << "the noted lock is released";
    ExpectDiskWhole(user);
  }
}

// A writes a page and deletes it before any sync, and writes another. Its
// removal finds nothing on the disk (no package, no files, no folder) and is
// done at once: every run ends well, the page never reaches B, and the log
// still goes up under its lock where the server takes locks (the LOCK of the
// package the disk never had says nothing of how the server holds a file).
TEST_P(PageRemovalTest, APageWrittenAndDeletedBetweenSyncsIsRemovedAtOnce) {
  const std::wstring user = User("never-sent");
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;
  a.Activate();
  a.AddPage(synctest::kPage2, L"written and deleted");
  Delete(a, synctest::kPage2);
  a.AddPage(synctest::kPage3, L"kept");
  if (HasFatalFailure()) return;

  std::mutex seenLock;
  std::vector<std::string> seen;  // "<method> <path>" of the requests on the log
  front_->SetFault([&](const DiskFront::Request& r) {
    // The log, and its side copy beside it.
    if (r.path.find("netdiary.db") != std::string::npos) {
      std::lock_guard<std::mutex> hold(seenLock);
      seen.push_back(r.method + " " + r.path);
    }
    return 0;
  });
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    {
      std::lock_guard<std::mutex> hold(seenLock);
      seen.clear();
    }
    if (run == 1) a.AddPage(synctest::kPage4, L"later");
    EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    EXPECT_TRUE(a.job().m_vecFailed.empty());
    EXPECT_TRUE(a.Deleted().empty()) << "the removal is done";
    if (GetParam().condition != Condition::kLocks) continue;
    std::lock_guard<std::mutex> hold(seenLock);
    if (run == 2) continue;  // nothing new to write
    const auto has = [&](const std::string& method, bool exact) {
      return std::any_of(seen.begin(), seen.end(), [&](const std::string& line) {
        return line.compare(0, method.size() + 1, method + " ") == 0 && (!exact || EndsWith(line, "/netdiary.db"));
      });
    };
    EXPECT_TRUE(has("LOCK", true)) << "the log is held by a lock";
    EXPECT_TRUE(has("MOVE", false)) << "the log is moved over under its lock";
    EXPECT_FALSE(has("PUT", true)) << "no write straight over the log";
  }
  front_->SetFault(nullptr);
  EXPECT_FALSE(cloud_->Has(user, std::to_string(synctest::kPage2)));
  EXPECT_TRUE(cloud_->Has(user, std::to_string(synctest::kPage3) + "/diary.db"));
  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_EQ(b.Pages(), (std::vector<int>{kPage, synctest::kPage3, synctest::kPage4}));
}

// A and B both delete the page; B's run removes it from the disk first. A's
// removal then finds nothing there and is done at once, as is one of a page
// the disk never had, whatever the server answers a LOCK in a missing folder.
TEST_P(PageRemovalTest, APageRemovedOnBothIsRemovedOnceWithoutFailure) {
  const std::wstring user = User("both");
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;
  Delete(b, kPage);
  Delete(a, kPage);
  if (HasFatalFailure()) return;
  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_FALSE(cloud_->Has(user, PageOnDisk()));
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    EXPECT_TRUE(a.job().m_vecFailed.empty());
    EXPECT_TRUE(a.Deleted().empty());
  }
  EXPECT_TRUE(a.Pages().empty());
  EXPECT_TRUE(b.Pages().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, PageRemovalTest, ::testing::ValuesIn(synctest::EachServer()),
                         synctest::SettingName);

}  // namespace
}  // namespace pageremoval
