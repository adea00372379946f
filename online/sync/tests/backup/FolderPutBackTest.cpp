// The account's folder put back on the server from a backup taken before an
// edit, with its change log or without it, on each server and way: an older
// version never replaces a newer one without a word. An installation that
// had the older version before its own sends its own up again over it; one
// that cannot tell which is newer keeps both (the disk's as the page, its
// own as a marked copy) and is told; and in the end every installation and
// the disk hold the newer version whole.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "DiskFront.h"
#include "SyncFixture.h"
#include "objects/PhotoObj.h"
#include "online/NetDiskDBInfo.h"
#include "store/DiaryStore.h"

namespace putback {
namespace {

using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Wide;

constexpr int kPage = synctest::kPage1;

std::string Read(const std::string& path) {
  return synctest::Exists(path) ? testkit::ReadFileBytes(path) : "<missing>";
}

class FolderPutBackTest : public synctest::ThroughAFrontTest {
 protected:
  // A photo of the page, from a file of its own.
  void AddPhoto(Installation& who, int serial, const std::string& name, const std::string& bytes, int self) {
    std::vector<CPhotoObj*> photos;
    who.db()->LoadPhotoObjects(&photos, serial);  // none yet: no table
    auto* photo = new CPhotoObj;
    photo->ImagePath = Wide(pictures_.Write(name, bytes));
    photo->SerialNumber = serial;
    photo->SelfSerialNumber = self;
    photos.push_back(photo);
    EXPECT_EQ(who.db()->SavePhotoObjects(photos, serial), 0);
    for (CPhotoObj* each : photos) delete each;
  }

  // One run, which must end as `expected`; the copies it kept beside a
  // fetched version are counted.
  void Sync(Installation& who, int expected = 0) {
    const std::vector<synctest::Posted> posted = who.SyncOnWorker();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), Finished(expected)) << Narrow(who.job().m_strError);
    kept_ += static_cast<int>(who.job().m_vecKept.size());
  }

  // The bytes of the photos and the background a page names, here.
  static std::multiset<std::string> FilesHere(Installation& who, int serial) {
    std::multiset<std::string> bytes;
    for (const std::string& file : synctest::NamedFiles(who, serial)) bytes.insert(Read(file));
    return bytes;
  }
  // The title of page `serial`'s package on the disk and the bytes of the
  // files it names there.
  std::multiset<std::string> FilesOnDisk(const std::wstring& user, int serial, std::wstring& title) {
    std::multiset<std::string> bytes;
    const std::string package = cloud_->Path(user, std::to_string(serial) + "/diary.db");
    if (!synctest::Exists(package)) return bytes;
    testkit::TempDir copy;
    copy.Write("Diary.db", testkit::ReadFileBytes(package));
    CNetDiskDBInfo info;
    DiaryIndexRecord index;
    info.ReadPackageIndex(copy.wpath(), index);
    title = index.DiaryName;
    std::vector<CPhotoObj*> photos;
    std::wstring background;
    info.ReadPackagePhotos(copy.wpath(), photos, serial);
    info.ReadPackageBackground(copy.wpath(), background, serial);
    const std::string folder = cloud_->Path(user, std::to_string(serial)) + "/";
    for (CPhotoObj* photo : photos) {
      bytes.insert(Read(folder + Narrow(photo->ImagePath)));
      delete photo;
    }
    if (!background.empty()) bytes.insert(Read(folder + Narrow(background)));
    return bytes;
  }

  // A request made to the server itself, as the server's own restore
  // would write (so the server's view of its files changes with them): its
  // status.
  int ToServer(const std::string& method, const std::string& path, const std::string& body = "") {
    const int port = synctest::PortOf(cloud_->Url());
    const std::string reply = testkit::LoopbackExchange(
        port, method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nAuthorization: Basic b3ZlbGxlOmRpc2stc2VjcmV0\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
  }
  // The account's folder on the server made again from the copy: the home
  // server's snapshot rolled back.
  void PutBack(const std::wstring& user, const std::filesystem::path& saved) {
    const std::string remote = "/" + Narrow(user) + "/";
    ASSERT_EQ(ToServer("DELETE", remote) / 100, 2);
    ASSERT_EQ(ToServer("MKCOL", remote) / 100, 2);
    for (auto it = std::filesystem::recursive_directory_iterator(saved); it != decltype(it)(); ++it) {
      const auto& entry = *it;
      // The server's own (Apache httpd's properties) are no files of the account.
      if (entry.path().filename() == ".DAV") {
        it.disable_recursion_pending();
        continue;
      }
      const std::string path = remote + std::filesystem::relative(entry.path(), saved).string();
      if (entry.is_directory())
        ASSERT_EQ(ToServer("MKCOL", path + "/") / 100, 2) << path;
      else
        ASSERT_EQ(ToServer("PUT", path, testkit::ReadFileBytes(entry.path().string())) / 100, 2) << path;
    }
  }

  // A makes page 1 ("v1", a photo and a background) and B takes it; the
  // account's folder is copied (`saved`, with its change log or without
  // it); then A edits the page ("v2", a new photo) and B takes the edit.
  // A makes page 1 ("v1" with a photo) and sends it; b takes it.
  void FirstVersionTaken(Installation& a, Installation& b) {
    a.Activate();
    a.MakeProfile();
    a.AddPage(kPage, L"v1");
    AddPhoto(a, kPage, "first.jpg", "picture of v1", 7);
    if (HasFatalFailure()) return;
    Sync(a);
    synctest::Import(b);
    if (HasFatalFailure()) return;
    Sync(b);
  }

  void EditAfterABackup(Installation& a, Installation& b, bool withLog, std::filesystem::path& saved) {
    FirstVersionTaken(a, b);
    if (HasFatalFailure()) return;
    saved = std::filesystem::path(backups_.path()) / Narrow(a.user());
    std::filesystem::copy(cloud_->Path(a.user()), saved, std::filesystem::copy_options::recursive);
    if (!withLog) std::filesystem::remove(saved / "netdiary.db");
    a.Retitle(kPage, L"v2");
    AddPhoto(a, kPage, "second.jpg", "picture of v2", 8);
    if (HasFatalFailure()) return;
    Sync(a);
    Sync(b);
  }

  testkit::TempDir pictures_;
  testkit::TempDir backups_;
  int kept_ = 0;
};

// A makes page 1 ("v1", a photo and a background), B takes it; a backup of
// the account's folder is taken; A edits the page ("v2", a new photo), B
// takes the edit, and C imports the account then (it never had v1). The
// folder is put back from the backup, with its change log or without it,
// and A (which had v1 before) or C (which cannot tell) syncs first; then
// everyone syncs twice. Every installation and the disk end with v2 whole;
// only where C synced first is a marked copy kept (C's own v2 beside the
// disk's v1, which the page then was until A sent v2 again), and C is told.
TEST_P(FolderPutBackTest, AnOlderFolderNeverReplacesANewerPageWithoutAWord) {
  struct Case {
    const char* name;
    bool withLog;     // the backup holds the change log
    bool cFirst;      // C syncs first, else A
  };
  const Case cases[] = {{"without the log, A first", false, false},
                        {"without the log, C first", false, true},
                        {"with the log, A first", true, false},
                        {"with the log, C first", true, true}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = User("backup" + std::to_string(++number));
    Installation a(user), b(user), cc(user);
    std::filesystem::path saved;
    EditAfterABackup(a, b, c.withLog, saved);
    if (HasFatalFailure()) return;
    synctest::Import(cc);
    if (HasFatalFailure()) return;
    Sync(cc);
    const std::multiset<std::string> v2 = FilesHere(a, kPage);
    ASSERT_EQ(v2.size(), 3u);
    ASSERT_EQ(FilesHere(cc, kPage), v2);

    PutBack(user, saved);
    if (HasFatalFailure()) return;
    kept_ = 0;
    Installation& first = c.cFirst ? cc : a;
    if (!c.withLog) {
      // The log is missing: the first run says so and does nothing; the
      // next makes it again, and says so.
      Sync(first, 1);
      EXPECT_EQ(first.job().m_strError, CXKliveDisk::kLogMissing);
      EXPECT_EQ(kept_, 0);
    }
    Sync(first);
    EXPECT_EQ(first.job().m_bLogRebuilt, !c.withLog);
    // C cannot tell v1 from a newer version: both stay, and it is told.
    EXPECT_EQ(kept_, c.cFirst ? 1 : 0);
    const std::vector<int> copies = c.cFirst ? first.job().m_vecKept : std::vector<int>{};
    if (c.cFirst) {
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(cc.Title(kPage), L"v1") << "the disk's version is the page";
      EXPECT_EQ(cc.Title(copies[0]), std::wstring(L"v2") + CDiaryStore::kCopyMark);
      EXPECT_EQ(FilesHere(cc, copies[0]), v2);
    }
    for (int round = 0; round < 2; ++round)
      for (Installation* who : {&a, &b, &cc}) Sync(*who);
    EXPECT_EQ(kept_, c.cFirst ? 1 : 0) << "no other copy";

    std::vector<int> pages{kPage};
    pages.insert(pages.end(), copies.begin(), copies.end());
    for (Installation* who : {&a, &b, &cc}) {
      SCOPED_TRACE(Narrow(who->folder()));
      EXPECT_EQ(who->Pages(), pages);
      EXPECT_EQ(who->Title(kPage), L"v2");
      EXPECT_EQ(FilesHere(*who, kPage), v2);
      for (int copy : copies) EXPECT_EQ(FilesHere(*who, copy), v2);
      EXPECT_TRUE(who->Changed().empty());
    }
    std::wstring title;
    EXPECT_EQ(FilesOnDisk(user, kPage, title), v2);
    EXPECT_EQ(title, L"v2");
    for (int copy : copies) EXPECT_EQ(FilesOnDisk(user, copy, title), v2);
    if (HasFailure()) return;
  }
}

// B deletes page 1 (held at v2) and, before its removal went, the folder is
// put back with its log: B's run does not bring v1 back as a page another
// computer changed; the removal goes on, and the page's folder leaves the
// disk.
TEST_P(FolderPutBackTest, APageDeletedHereStaysDeletedWhenAnOlderCopyComesBack) {
  const std::wstring user = User("deleted");
  Installation a(user), b(user);
  std::filesystem::path saved;
  EditAfterABackup(a, b, true, saved);
  if (HasFatalFailure()) return;
  b.DeletePage(kPage);
  PutBack(user, saved);
  if (HasFatalFailure()) return;
  Sync(b);
  EXPECT_TRUE(b.job().m_vecRestored.empty()) << "told it came back";
  EXPECT_TRUE(b.Pages().empty());
  EXPECT_TRUE(b.Deleted().empty()) << "the removal went";
  EXPECT_FALSE(cloud_->Has(user, std::to_string(kPage)));
  EXPECT_EQ(kept_, 0);
}

// The folder put back while A's run sends a new page, after it read the log:
// A's run puts nothing of its own on the older log and says so; its next run
// compares page by page and sends its edit and its new page again, and B
// takes both. (A server that drops every condition lets that write go over
// the older log whole: no row for it.)
TEST_P(FolderPutBackTest, AFolderPutBackWhileARunSendsIsKnownByItsNextRun) {
  if (GetParam().condition == synctest::Condition::kIgnored) GTEST_SKIP() << "the log is written over unread";
  constexpr int kNew = synctest::kPage2;
  const std::wstring user = User("during");
  Installation a(user), b(user);
  std::filesystem::path saved;
  EditAfterABackup(a, b, true, saved);
  if (HasFatalFailure()) return;
  const std::multiset<std::string> v2 = FilesHere(a, kPage);
  a.Activate();
  a.AddPage(kNew, L"new");
  if (HasFatalFailure()) return;
  const std::string folder = "/" + Narrow(user) + "/" + std::to_string(kNew);
  std::atomic<bool> putBack{false};
  front_->SetFault([&](const testkit::HttpServer::Request& r) {
    if (r.path.compare(0, folder.size(), folder) == 0 && !putBack.exchange(true)) PutBack(user, saved);
    return 0;
  });
  Sync(a, 1);
  front_->SetFault(nullptr);
  EXPECT_TRUE(putBack);
  EXPECT_EQ(a.job().m_strError, CXKliveDisk::kLogWentBack);
  Sync(a);
  std::wstring title;
  EXPECT_EQ(FilesOnDisk(user, kPage, title), v2) << "A's edit up again by A itself";
  Sync(b);
  EXPECT_EQ(kept_, 0);
  for (Installation* who : {&a, &b}) {
    SCOPED_TRACE(Narrow(who->folder()));
    EXPECT_EQ(who->Pages(), (std::vector<int>{kPage, kNew}));
    EXPECT_EQ(who->Title(kPage), L"v2");
    EXPECT_EQ(FilesHere(*who, kPage), v2);
    EXPECT_EQ(who->Title(kNew), L"new");
    EXPECT_TRUE(who->Changed().empty());
  }
  EXPECT_EQ(FilesOnDisk(user, kPage, title), v2);
  EXPECT_EQ(title, L"v2");
  EXPECT_EQ(cloud_->Title(user, kNew), L"new");
}

// A backup taken while A's run sent its edit: the page's package is v2 but
// the log the one before (no row of the edit). Put back, A's run knows the
// log for an older copy and records the page again, so that C, which holds
// v1 and saw only that older log, and a new installation take v2.
TEST_P(FolderPutBackTest, AnEditWhoseRowTheBackupLacksReachesEveryone) {
  const std::wstring user = User("unrecorded");
  Installation a(user), cc(user), d(user);
  FirstVersionTaken(a, cc);
  if (HasFatalFailure()) return;
  const std::string log = testkit::ReadFileBytes(cloud_->Path(user, "netdiary.db"));
  a.Retitle(kPage, L"v2");
  AddPhoto(a, kPage, "second.jpg", "picture of v2", 8);
  if (HasFatalFailure()) return;
  Sync(a);
  Sync(a);  // its log read back: nothing is left to look at from the run before
  const std::multiset<std::string> v2 = FilesHere(a, kPage);
  const std::filesystem::path saved = std::filesystem::path(backups_.path()) / Narrow(user);
  std::filesystem::copy(cloud_->Path(user), saved, std::filesystem::copy_options::recursive);
  std::filesystem::remove(saved / "netdiary.db");
  backups_.Write(Narrow(user) + "/netdiary.db", log);
  PutBack(user, saved);
  if (HasFatalFailure()) return;
  Sync(a);
  Sync(cc);
  synctest::Import(d);
  if (HasFatalFailure()) return;
  Sync(d);
  EXPECT_EQ(kept_, 0);
  for (Installation* who : {&a, &cc, &d}) {
    SCOPED_TRACE(Narrow(who->folder()));
    EXPECT_EQ(who->Pages(), std::vector<int>{kPage});
    EXPECT_EQ(who->Title(kPage), L"v2");
    EXPECT_EQ(FilesHere(*who, kPage), v2);
  }
}

// The account's folder put back with its log while an installation was
// away: one that holds only the older version syncs first, its edits of the
// page edited since and of another page going up over the put-back copy.
class StaleInstallationTest : public FolderPutBackTest {
 protected:
  using Page = std::pair<std::wstring, std::multiset<std::string>>;  // a title and the bytes of its files
  std::multiset<Page> Contents(Installation& who) {
    std::multiset<Page> pages;
    for (int serial : who.Pages()) pages.insert({who.Title(serial), FilesHere(who, serial)});
    return pages;
  }
  std::multiset<Page> DiskContents(const std::wstring& user) {
    std::multiset<Page> pages;
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user))) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_directory() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::wstring title;
      std::multiset<std::string> files = FilesOnDisk(user, std::stoi(name), title);
      if (!title.empty()) pages.insert({title, files});
    }
    return pages;
  }
  // One run, which must end well and never tell of a page it keeps only
  // here as probably removed elsewhere.
  void SyncWell(Installation& who) {
    Sync(who);
    EXPECT_TRUE(who.job().m_vecKeptHere.empty()) << "told a page nobody removed was removed";
  }
};

// A makes page 1 ("v1", a photo) and page 2 ("w1"); B and C take them; the
// account's folder is copied with its log. A writes page 3 ("p3"), which C
// takes where it was away only later, and edits page 1 ("v2", a photo);
// B takes both. The folder is put back; C, which holds page 1 at v1, edits
// page 2 ("wc"), and page 1 too ("c1", a photo of its own) in some rows,
// and syncs first; then A, B, C and a new installation D sync twice. Every
// edit ends whole on the disk and on every installation: page 3 goes up
// again (nobody removed it), page 2 carries C's edit, and page 1 A's edit,
// with C's beside it where C edited it too (one of them a marked copy that
// the run that kept it told of).
TEST_P(StaleInstallationTest, EveryEditStaysWhenAnInstallationThatWasAwaySyncsFirst) {
  constexpr int kOther = synctest::kPage2;
  constexpr int kLater = synctest::kPage3;
  struct Case {
    const char* name;
    bool sawLater;  // C took page 3 before it went away
    bool editsPage;  // C edits page 1 too
  };
  const Case cases[] = {{"C away since the backup, an edit of each page", false, true},
                        {"C away since page 3, an edit of each page", true, true},
                        {"C away since the backup, an edit of page 2", false, false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = User("stale" + std::to_string(++number));
    Installation a(user), b(user), cc(user), d(user);
    a.Activate();
    a.MakeProfile();
    a.AddPage(kPage, L"v1");
    AddPhoto(a, kPage, "first.jpg", "picture of v1", 7);
    a.AddPage(kOther, L"w1");
    if (HasFatalFailure()) return;
    Sync(a);
    for (Installation* who : {&b, &cc}) {
      synctest::Import(*who);
      if (HasFatalFailure()) return;
      Sync(*who);
    }
    const std::filesystem::path saved = std::filesystem::path(backups_.path()) / Narrow(user);
    std::filesystem::copy(cloud_->Path(user), saved, std::filesystem::copy_options::recursive);
    a.Activate();
    a.AddPage(kLater, L"p3");
    if (HasFatalFailure()) return;
    Sync(a);
    if (c.sawLater) Sync(cc);
    a.Retitle(kPage, L"v2");
    AddPhoto(a, kPage, "second.jpg", "picture of v2", 8);
    if (HasFatalFailure()) return;
    Sync(a);
    Sync(b);
    const std::multiset<std::string> v2 = FilesHere(a, kPage);
    ASSERT_EQ(v2.size(), 3u);

    PutBack(user, saved);
    if (HasFatalFailure()) return;
    kept_ = 0;
    if (c.editsPage) {
      cc.Retitle(kPage, L"c1");
      AddPhoto(cc, kPage, "third.jpg", "picture of c1", 9);
    }
    cc.Retitle(kOther, L"wc");
    if (HasFatalFailure()) return;
    const std::multiset<std::string> c1 = FilesHere(cc, kPage);
    const std::multiset<std::string> w = FilesHere(cc, kOther);
    SyncWell(cc);
    for (int round = 0; round < 2; ++round) {
      for (Installation* who : {&a, &b, &cc}) SyncWell(*who);
      if (round == 0) synctest::Import(d);
      if (HasFatalFailure()) return;
      SyncWell(d);
    }

    const std::multiset<Page> disk = DiskContents(user);
    const std::wstring copy = CDiaryStore::kCopyMark;
    const auto holds = [&](const std::wstring& title, const std::multiset<std::string>& files) {
      return disk.count({title, files}) + disk.count({title + copy, files}) > 0;
    };
    EXPECT_TRUE(holds(L"v2", v2)) << "A's edit";
    if (c.editsPage) {
      EXPECT_TRUE(holds(L"c1", c1)) << "C's edit of the same page";
    } else {
      EXPECT_EQ(disk.count({L"v2", v2}), 1u) << "A's edit, the page";
    }
    EXPECT_TRUE(holds(L"wc", w)) << "C's edit of another";
    EXPECT_TRUE(holds(L"p3", {Installation::Picture(kLater)})) << "the page written after the backup";
    int copies = 0;
    for (const Page& page : disk) {
      EXPECT_NE(page.first, L"v1");
      EXPECT_NE(page.first, L"w1");
      if (page.first.size() > copy.size() && page.first.compare(page.first.size() - copy.size(), copy.size(), copy) == 0)
        ++copies;
    }
    if (c.editsPage) {
      EXPECT_GE(copies, 1) << "two edits of one page met";
    }
    EXPECT_EQ(copies, kept_) << "every copy told";
    for (Installation* who : {&a, &b, &cc, &d}) {
      SCOPED_TRACE(Narrow(who->folder()));
      EXPECT_EQ(Contents(*who), disk);
      EXPECT_TRUE(who->Changed().empty());
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, StaleInstallationTest, ::testing::ValuesIn(synctest::EachServer()),
                         synctest::SettingName);

INSTANTIATE_TEST_SUITE_P(Servers, FolderPutBackTest, ::testing::ValuesIn(synctest::EachServer()),
                         synctest::SettingName);

}  // namespace
}  // namespace putback
