// A page's versions on the disk, on each server and way: an edit whose
// upload is cut at any of its requests and edited again reaches every
// installation whole (never a package with a picture of another version,
// never a conflict copy of the person's own edit, never a page blocked);
// pages of one second with packages of the same bytes and different photos
// stay two pages; a picture missing on one computer is never taken from the
// others, and the person is told.
#include <set>

#include "PageFixture.h"

namespace pageversions {
namespace {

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

// A's photo file of the page goes missing (a partial restore, a cleaner),
// and the thumbnail made there since shows the page without it; the
// person edits the page's text there and syncs. The disk holds the photo
// in the version A's own package names: it comes back to A, and the disk
// and B keep the photo and the thumbnail that shows it. Where the disk has
// lost it too, the page still goes (a new installation gets the edit) and
// the person is told which page lacks which picture.
TEST_P(PageVersionTest, APhotoMissingHereComesBackAndStaysOnTheOthers) {
  const std::wstring user = User("missing");
  Installation a(user), b(user), d(user);
  StartAll(a, {&b});
  if (HasFatalFailure()) return;
  const std::string photo = NamedFiles(a, kPage)[0];
  const std::string name = BaseName(photo);
  const std::string onDisk = cloud_->Path(user, std::to_string(kPage) + "/" + name);
  const std::string thumbnail = Native(Narrow(a.store()->ThumbnailPath(kPage)));
  const std::string thumbnailOnDisk = cloud_->Path(user, std::to_string(kPage) + "/" + BaseName(thumbnail));
  ASSERT_EQ(Read(onDisk), PhotoOf(L"first"));

  std::filesystem::remove(photo);
  Write(thumbnail, "thumbnail without its photo");
  a.Retitle(kPage, L"second");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_TRUE(a.job().m_vecMissing.empty()) << "the photo is back: nothing to tell";
  EXPECT_EQ(Read(photo), PhotoOf(L"first"));
  EXPECT_EQ(Read(thumbnailOnDisk), ThumbnailOf(L"first"));
  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_EQ(b.Title(kPage), L"second");
  EXPECT_EQ(Read(NamedFiles(b, kPage)[0]), PhotoOf(L"first"));
  EXPECT_EQ(Read(Native(Narrow(b.store()->ThumbnailPath(kPage)))), ThumbnailOf(L"first"));
  EXPECT_EQ(Read(onDisk), PhotoOf(L"first"));
  EXPECT_EQ(OnDisk(user, kPage).names.size(), 2u);
  EXPECT_TRUE(b.job().m_vecMissing.empty());

  // Gone from here and from the disk as well: the edit goes without it.
  std::filesystem::remove(photo);
  const std::string gone = "DELETE /" + Narrow(user) + "/" + std::to_string(kPage) + "/" + name +
                           " HTTP/1.0\r\nAuthorization: Basic " + kDiskSignIn + "\r\n\r\n";
  testkit::LoopbackExchange(synctest::PortOf(cloud_->Url()), gone);
  ASSERT_FALSE(Exists(onDisk));
  a.Retitle(kPage, L"third");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(a.job().m_vecMissing, (std::vector<std::pair<int, std::wstring>>{{kPage, Wide(name)}}));
  Join(d);
  EXPECT_EQ(d.Title(kPage), L"third");
  EXPECT_TRUE(d.Changed().empty());
}

// A's run is killed at a new picture's PUT: the package is up and names
// the new picture, the disk holds the old one under its name. The picture
// then goes missing on A, and the person edits the text there. The package
// names the picture only as the disk really holds it: B and a new
// installation take the edit (with the picture the disk holds), A gets
// that picture back and its person is told which picture is missing (the
// new one is lost), and no run fails.
TEST_P(PageVersionTest, APictureCutOnItsWayThenMissingOnTheSenderReachesEveryone) {
  const std::wstring user = User("cut-missing");
  Installation a(user), b(user), d(user);
  StartAll(a, {&b});
  if (HasFatalFailure()) return;
  const std::string photo = NamedFiles(a, kPage)[0];
  const std::string name = BaseName(photo);
  EditInPlace(a, kPage, L"cut");
  const std::string inPage = "/" + std::to_string(kPage) + "/" + name;
  ASSERT_TRUE(SyncKilled(a, [&](const DiskFront::Request& r) { return r.method == "PUT" && EndsWith(r.path, inPage); }));
  ASSERT_EQ(OnDisk(user, kPage).title, L"cut");
  std::filesystem::remove(photo);
  a.Retitle(kPage, L"retold");
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(a.job().m_vecMissing, (std::vector<std::pair<int, std::wstring>>{{kPage, Wide(name)}}));
  EXPECT_TRUE(a.Changed().empty());
  EXPECT_EQ(Read(photo), PhotoOf(L"first")) << "the page's picture as the disk holds it";
  Join(d);
  for (Installation* who : {&b, &d}) {
    SCOPED_TRACE(Narrow(who->folder()));
    const auto run = who->SyncOnWorker();
    EXPECT_EQ(run.back(), Finished()) << Narrow(who->job().m_strError);
    EXPECT_TRUE(who->job().m_vecFailed.empty());
    EXPECT_EQ(who->Title(kPage), L"retold");
    const std::vector<std::string> files = NamedFiles(*who, kPage);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Read(files[0]), PhotoOf(L"first")) << "the picture the disk holds";
    EXPECT_EQ(Read(files[1]), BackgroundOf(L"cut"));
    EXPECT_TRUE(who->Changed().empty());
  }
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_TRUE(a.job().m_vecMissing.empty()) << "told once";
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
