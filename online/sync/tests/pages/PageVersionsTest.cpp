// A page's versions on the disk, on each server and way: an edit whose
// upload is cut at any of its requests and edited again reaches every
// installation whole (never a package with a picture of another version,
// never a conflict copy of the person's own edit, never a page blocked);
// pages of one second with packages of the same bytes and different photos
// stay two pages; a picture missing on one computer is never taken from the
// others, and the person is told.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "DiskFront.h"
#include "testkit/HttpServer.h"
#include "SyncFixture.h"
#include "objects/PhotoObj.h"
#include "online/NetDiskDBInfo.h"

namespace pageversions {
namespace {

using synctest::DiskFront;
using synctest::Exists;
using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Native;
using synctest::NamedFiles;
using synctest::UseDisk;
using synctest::Wide;

constexpr int kPage = synctest::kPage1;
constexpr int kSameSecond = synctest::kPage2;
// The disk's account, "ovelle:disk-secret" (CloudDisk::kUser, kPass), in Base64.
const std::string kDiskSignIn = "b3ZlbGxlOmRpc2stc2VjcmV0";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Read(const std::string& path) { return Exists(path) ? testkit::ReadFileBytes(path) : "<missing>"; }

void Write(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The bytes of each file of a page edited as `title`.
std::string PhotoOf(const std::wstring& title) { return "photo: " + Narrow(title); }
std::string BackgroundOf(const std::wstring& title) { return "background: " + Narrow(title); }
std::string ThumbnailOf(const std::wstring& title) { return "thumbnail: " + Narrow(title); }

// The other installation's run, in a process of its own: one sync of the
// installation in OVELLE_SYNC_FOLDER, which the test kills on the way.
// Without the settings (an ordinary run of this program) it has nothing to do.
class SyncInAProcessOfItsOwn : public synctest::InAProcessOfItsOwn {};

TEST_F(SyncInAProcessOfItsOwn, SyncsOnce) {
  if (!synctest::SyncOnceAsTold()) GTEST_SKIP() << "run by the page version tests only";
}

class PageVersionTest : public synctest::ThroughAFrontTest {
 protected:

  // A user of this test and server alone.
  std::wstring User(const std::string& test) const { return Wide(test + "-" + GetParam().name); }

  // A page with a title, a photo (the photo's bytes given, from a file of
  // the name given), a background and a thumbnail.
  void MakePage(Installation& who, int serial, const std::wstring& title, const std::string& photoName,
                const std::string& photoBytes) {
    who.Activate();
    who.AddPage(serial, title);
    auto* photo = new CPhotoObj;
    // One source path for every page (the page keeps where a photo came
    // from): pages made alike differ only in their photos' bytes.
    photo->ImagePath = Wide(pictures_.Write(photoName, photoBytes));
    photo->SerialNumber = serial;
    photo->SelfSerialNumber = 7;  // as a template's photo frame names it
    std::vector<CPhotoObj*> photos{photo};
    ASSERT_EQ(who.db()->SavePhotoObjects(photos, serial), 0);
    delete photo;
  }

  // The page edited as the editor saves it: a new title, and new bytes in
  // its photo, background and thumbnail under the names they had.
  static void EditInPlace(Installation& who, int serial, const std::wstring& title) {
    who.Activate();
    std::vector<DiaryIndexRecord> rows = who.Rows(serial);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].DiaryName = title;
    ASSERT_EQ(who.db()->UpdateDiary(rows[0]), 1);
    const std::vector<std::string> files = NamedFiles(who, serial);
    ASSERT_EQ(files.size(), 2u);
    Write(files[0], PhotoOf(title));
    Write(files[1], BackgroundOf(title));
    Write(Native(Narrow(who.store()->ThumbnailPath(serial))), ThumbnailOf(title));
    ASSERT_EQ(who.db()->AddLocalDiary({serial}), 0);
  }

  // The page here as edited under its title: its files hold that edit's bytes.
  static void ExpectWhole(Installation& who, int serial, const std::wstring& title) {
    SCOPED_TRACE(Narrow(who.folder()));
    EXPECT_EQ(who.Title(serial), title);
    const std::vector<std::string> files = NamedFiles(who, serial);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Read(files[0]), PhotoOf(title));
    EXPECT_EQ(Read(files[1]), BackgroundOf(title));
    EXPECT_EQ(Read(Native(Narrow(who.store()->ThumbnailPath(serial)))), ThumbnailOf(title));
  }

  // The package on the disk of page `serial`, read: its title and the names
  // of its photo and background.
  struct DiskPage {
    std::wstring title;
    std::vector<std::string> names;
  };
  DiskPage OnDisk(const std::wstring& user, int serial) {
    DiskPage page;
    const std::string package = cloud_->Path(user, std::to_string(serial) + "/diary.db");
    if (!Exists(package)) return page;
    testkit::TempDir copy;
    copy.Write("Diary.db", testkit::ReadFileBytes(package));
    CNetDiskDBInfo info;
    DiaryIndexRecord index;
    info.ReadPackageIndex(copy.wpath(), index);
    page.title = index.DiaryName;
    std::vector<CPhotoObj*> photos;
    std::wstring background;
    info.ReadPackagePhotos(copy.wpath(), photos, serial);
    info.ReadPackageBackground(copy.wpath(), background, serial);
    for (CPhotoObj* photo : photos) {
      page.names.push_back(Narrow(photo->ImagePath));
      delete photo;
    }
    if (!background.empty()) page.names.push_back(Narrow(background));
    return page;
  }
  void ExpectWholeOnDisk(const std::wstring& user, int serial, const std::wstring& title) {
    const DiskPage page = OnDisk(user, serial);
    EXPECT_EQ(page.title, title);
    ASSERT_EQ(page.names.size(), 2u);
    const std::string folder = cloud_->Path(user, std::to_string(serial)) + "/";
    EXPECT_EQ(Read(folder + page.names[0]), PhotoOf(title));
    EXPECT_EQ(Read(folder + page.names[1]), BackgroundOf(title));
    EXPECT_EQ(Read(folder + std::to_string(serial) + "ss.jpg"), ThumbnailOf(title));
  }

  // The account made by `first` with page kPage as "first", the others
  // taking it from the disk; all synced.
  void StartAll(Installation& first, const std::vector<Installation*>& others) {
    first.Activate();
    first.MakeProfile();
    MakePage(first, kPage, L"first", "photo.jpg", "");
    EditInPlace(first, kPage, L"first");
    ASSERT_EQ(first.SyncOnWorker().back(), Finished()) << Narrow(first.job().m_strError);
    for (Installation* other : others) Join(*other);
  }
  // Takes the account from the disk and syncs (as on a computer of its
  // own: the accounts this one knows are forgotten first).
  void Join(Installation& who) {
    CPerson::SetCurrent(nullptr);
    synctest::ForgetAccounts();
    {
      CXKliveDisk importer;
      NetDiskRecord record;
      ASSERT_EQ(importer.Authorize(record), 0);
      ASSERT_EQ(importer.DownloadUserInfo(Narrow(who.user()), Narrow(who.folder())), 0)
          << Narrow(importer.m_strError);
    }
    ASSERT_EQ(who.SyncOnWorker().back(), Finished()) << Narrow(who.job().m_strError);
  }

  // A run of `who` in a process of its own, killed as the front meets the
  // first request `at` is true of. With `reached` (the disk's file the
  // request writes), the request goes on to the server after the kill (its
  // answer is lost), and the disk is looked at once that file changed; else
  // it never reaches the server. True when the run was killed there.
  bool SyncKilled(Installation& who, const std::function<bool(const DiskFront::Request&)>& at,
                  const std::string& reached = std::string()) {
    CPerson::SetCurrent(nullptr);
    const std::string was = reached.empty() ? std::string() : Read(reached);
    std::atomic<pid_t> child{0};
    std::atomic<bool> met{false};
    front_->SetFault([&](const DiskFront::Request& r) {
      if (!at(r) || met.exchange(true)) return 0;
      while (child.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      kill(child.load(), SIGKILL);
      return reached.empty() ? 503 : 0;
    });
    child = synctest::StartThisProgram("SyncInAProcessOfItsOwn.*", {{"OVELLE_SYNC_FOLDER", Narrow(who.folder())},
                                                                     {"OVELLE_SYNC_USER", Narrow(who.user())},
                                                                     {"OVELLE_SYNC_URL", front_->Url()}});
    const bool killed = child.load() > 0 && synctest::EndedKilled(child.load());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (killed && !reached.empty() && Read(reached) == was && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    front_->SetFault(nullptr);
    who.Restart();
    return killed && met.load();
  }

  testkit::TempDir pictures_;
};

// A request of an edit's upload at which the run is killed.
struct Cut {
  const char* name;
  const char* method;
  const char* file;  // "package", "photo", "background" or "thumbnail"
  bool reached;      // the server got it, its answer was lost
};

// A edits the page and its run is killed at one request of the upload; the
// person edits the page again; C, which has not fetched A's edit before
// this one yet, syncs meanwhile; then everyone syncs in turn. Every
// installation and the disk end with the last edit whole, no conflict copy,
// and no run of the settling fails.
TEST_P(PageVersionTest, AnEditCutAtAnyRequestAndEditedAgainReachesEveryoneWhole) {
  const Cut cuts[] = {{"package", "PUT", "package", false},   {"answer-lost", "PUT", "package", true},
                      {"photo", "PUT", "photo", false},       {"background", "PUT", "background", false},
                      {"thumbnail", "PUT", "thumbnail", false}, {"unlock", "UNLOCK", "package", false}};
  const std::wstring user = User("cut-edit");
  Installation a(user), b(user), c(user);
  StartAll(a, {&b, &c});
  if (HasFatalFailure()) return;
  const std::vector<std::string> files = NamedFiles(a, kPage);
  ASSERT_EQ(files.size(), 2u);
  const std::string inPage = "/" + std::to_string(kPage) + "/";
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const std::string file = std::string(cut.file) == "package"      ? "diary.db"
                             : std::string(cut.file) == "photo"      ? BaseName(files[0])
                             : std::string(cut.file) == "background" ? BaseName(files[1])
                                                                     : std::to_string(kPage) + "ss.jpg";
    const std::wstring before = Wide(std::string(cut.name) + " before");
    const std::wstring cutEdit = Wide(std::string(cut.name) + " cut");
    const std::wstring last = Wide(std::string(cut.name) + " last");
    // An edit that goes whole, which C does not fetch yet.
    EditInPlace(a, kPage, before);
    ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    EditInPlace(a, kPage, cutEdit);
    const bool killed = SyncKilled(
        a,
        [&](const DiskFront::Request& r) {
          return r.method == cut.method && r.path.find(inPage) != std::string::npos && EndsWith(r.path, "/" + file);
        },
        cut.reached ? cloud_->Path(user, std::to_string(kPage) + "/" + file) : std::string());
    if (!killed) {
      // This way sends no such request (no lock, so no UNLOCK).
      std::printf("[cut] %-8s %-12s never asked for\n", GetParam().name, cut.name);
      ASSERT_NE(GetParam().condition, synctest::Condition::kLocks) << "the server takes locks";
      continue;
    }
    EditInPlace(a, kPage, last);
    // C's run in the middle: never a page with a file of another version.
    const auto middle = c.SyncOnWorker();
    EXPECT_EQ(middle.back(), Finished()) << Narrow(c.job().m_strError);
    const std::wstring seen = c.Title(kPage);
    EXPECT_NE(seen, last);
    ExpectWhole(c, kPage, seen);
    // Then everyone, in turn, twice.
    for (int round = 0; round < 2; ++round)
      for (Installation* who : {&a, &b, &c}) {
        EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
        EXPECT_TRUE(who->job().m_vecKept.empty() && who->job().m_vecMoved.empty());
      }
    for (Installation* who : {&a, &b, &c}) {
      EXPECT_EQ(who->Pages(), std::vector<int>{kPage});
      ExpectWhole(*who, kPage, last);
      EXPECT_TRUE(who->Changed().empty());
    }
    ExpectWholeOnDisk(user, kPage, last);
    if (HasFailure()) return;
  }
}

// A and B each make a page in the same second, with the same title and
// background, each with its own photo under the same name: their packages
// but for the photo are the same bytes. Whether A's run went whole or was
// killed at its photo before B's run, they are two pages on every
// installation and on the disk, and B, whose page moved, is told.
TEST_P(PageVersionTest, PagesOfOneSecondWithDifferentPhotosStayTwoPages) {
  for (const bool cutFirst : {false, true}) {
    SCOPED_TRACE(cutFirst ? "A killed at its photo" : "A's run whole");
    const std::wstring user = User(cutFirst ? "twins-cut" : "twins");
    Installation a(user), b(user), c(user);
    StartAll(a, {&b});
    if (HasFatalFailure()) return;
    MakePage(a, kSameSecond, L"早安", "same.jpg", "A's own photo");
    MakePage(b, kSameSecond, L"早安", "same.jpg", "B's own photo");
    if (HasFatalFailure()) return;
    if (cutFirst) {
      const std::string photo = "/" + std::to_string(kSameSecond) + "/" + BaseName(NamedFiles(a, kSameSecond)[0]);
      ASSERT_TRUE(SyncKilled(a, [&](const DiskFront::Request& r) { return r.method == "PUT" && EndsWith(r.path, photo); }));
      // B meets A's page with its photo still on the way: it waits, and
      // says nothing of it.
      EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
    } else {
      EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
    }
    int moved = 0;
    for (int round = 0; round < 2; ++round)
      for (Installation* who : {&a, &b}) {
        EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
        EXPECT_TRUE(who->job().m_vecKept.empty());
        moved += static_cast<int>(who->job().m_vecMoved.size());
      }
    Join(c);
    EXPECT_EQ(moved, 1) << "the person whose page moved is told";
    for (Installation* who : {&a, &b, &c}) {
      SCOPED_TRACE(Narrow(who->folder()));
      std::multiset<std::string> photos;
      for (int page : who->Pages()) {
        if (page == kPage) continue;
        EXPECT_EQ(who->Title(page), L"早安");
        const std::vector<std::string> files = NamedFiles(*who, page);
        ASSERT_EQ(files.size(), 2u);
        photos.insert(Read(files[0]));
        const DiskPage there = OnDisk(user, page);
        ASSERT_EQ(there.names.size(), 2u) << page;
        EXPECT_EQ(Read(cloud_->Path(user, std::to_string(page) + "/" + there.names[0])), Read(files[0])) << page;
      }
      EXPECT_EQ(photos, (std::multiset<std::string>{"A's own photo", "B's own photo"}));
      EXPECT_TRUE(who->Changed().empty());
    }
  }
}

// A's photo file of the page goes missing (a partial restore, a cleaner);
// the person edits the page's text there and syncs. The disk and B keep
// the photo, and A's person is told which page lacks which picture. Where
// the disk has lost it too, the page still goes (a new installation gets
// the edit) and the person is told the same.
TEST_P(PageVersionTest, APhotoMissingHereStaysOnTheOthersAndIsTold) {
  const std::wstring user = User("missing");
  Installation a(user), b(user), d(user);
  StartAll(a, {&b});
  if (HasFatalFailure()) return;
  const std::string photo = NamedFiles(a, kPage)[0];
  const std::string name = BaseName(photo);
  const std::string onDisk = cloud_->Path(user, std::to_string(kPage) + "/" + name);
  ASSERT_EQ(Read(onDisk), PhotoOf(L"first"));
  const std::vector<std::pair<int, std::wstring>> told{{kPage, Wide(name)}};

  std::filesystem::remove(photo);
  a.Retitle(kPage, L"second");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(a.job().m_vecMissing, told);
  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_EQ(b.Title(kPage), L"second");
  EXPECT_EQ(Read(NamedFiles(b, kPage)[0]), PhotoOf(L"first"));
  EXPECT_EQ(Read(onDisk), PhotoOf(L"first"));
  EXPECT_EQ(OnDisk(user, kPage).names.size(), 2u);
  EXPECT_TRUE(b.job().m_vecMissing.empty());

  // Gone from the disk as well: the edit goes without it.
  const std::string gone = "DELETE /" + Narrow(user) + "/" + std::to_string(kPage) + "/" + name +
                           " HTTP/1.0\r\nAuthorization: Basic " + kDiskSignIn + "\r\n\r\n";
  testkit::LoopbackExchange(synctest::PortOf(cloud_->Url()), gone);
  ASSERT_FALSE(Exists(onDisk));
  a.Retitle(kPage, L"third");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(a.job().m_vecMissing, told);
  Join(d);
  EXPECT_EQ(d.Title(kPage), L"third");
  EXPECT_TRUE(d.Changed().empty());
}

// B makes a page in the second of one of A's that B has not fetched yet;
// A's edit of that page is cut at its photo before B's run. B meets A's
// page with its files still arriving (its own page waits, nothing is told),
// and once A's edit is whole, B's page moves to the next free second: it
// was never on the disk, so it is another page, never a conflict copy.
TEST_P(PageVersionTest, APageOfOneSecondMetWhileItsFilesArriveIsMovedNeverCopied) {
  const std::wstring user = User("arriving");
  Installation a(user), b(user);
  StartAll(a, {&b});
  if (HasFatalFailure()) return;
  MakePage(a, kSameSecond, L"A's", "a.jpg", "");
  EditInPlace(a, kSameSecond, L"A's");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  MakePage(b, kSameSecond, L"B's", "b.jpg", "B's photo");
  EditInPlace(a, kSameSecond, L"A's edit");
  const std::string photo = "/" + std::to_string(kSameSecond) + "/" + BaseName(NamedFiles(a, kSameSecond)[0]);
  ASSERT_TRUE(SyncKilled(a, [&](const DiskFront::Request& r) { return r.method == "PUT" && EndsWith(r.path, photo); }));

  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_TRUE(b.job().m_vecFailed.empty());
  EXPECT_EQ(b.Title(kSameSecond), L"B's");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  int moved = 0;
  for (int round = 0; round < 2; ++round)
    for (Installation* who : {&b, &a}) {
      EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
      EXPECT_TRUE(who->job().m_vecKept.empty()) << "no conflict copy";
      moved += static_cast<int>(who->job().m_vecMoved.size());
    }
  EXPECT_EQ(moved, 1);
  for (Installation* who : {&a, &b}) {
    SCOPED_TRACE(Narrow(who->folder()));
    std::multiset<std::wstring> titles;
    for (int page : who->Pages()) titles.insert(who->Title(page));
    EXPECT_EQ(titles, (std::multiset<std::wstring>{L"first", L"A's edit", L"B's"}));
    ExpectWhole(*who, kSameSecond, L"A's edit");
    EXPECT_TRUE(who->Changed().empty());
  }
}

// B makes a page and deletes it before any sync of it; A makes another
// page in that same second and sends it. B takes A's page, and is not told
// of a deleted page brought back: it never sent one.
TEST_P(PageVersionTest, APageDeletedBeforeItWasSentIsNotToldAsBroughtBack) {
  const std::wstring user = User("never-sent");
  Installation a(user), b(user);
  StartAll(a, {&b});
  if (HasFatalFailure()) return;
  MakePage(b, kSameSecond, L"B's", "b.jpg", "B's photo");
  DiaryIndexRecord record;
  record.SerialNumber = kSameSecond;
  ASSERT_EQ(b.store()->DeleteDiaryFiles(record, true), 0);
  ASSERT_EQ(b.Deleted(), std::vector<int>{kSameSecond});
  MakePage(a, kSameSecond, L"A's", "a.jpg", "A's photo");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);

  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_TRUE(b.job().m_vecRestored.empty());
  EXPECT_TRUE(b.Deleted().empty());
  EXPECT_EQ(b.Title(kSameSecond), L"A's");
  EXPECT_EQ(Read(NamedFiles(b, kSameSecond)[0]), "A's photo");
  EXPECT_EQ(OnDisk(user, kSameSecond).title, L"A's");
}

INSTANTIATE_TEST_SUITE_P(Servers, PageVersionTest, ::testing::ValuesIn(synctest::EachServer()),
                         synctest::SettingName);

}  // namespace
}  // namespace pageversions
