// The cloud sync between two installations of one person, run through the
// program's own parts: the diary edit page's save command, a new start of
// the program over the same data folder, and the sync worker on its thread
// against a WebDAV server on 127.0.0.1. A page edited on both installations
// keeps both versions, here and on the disk; a changed-list entry whose
// page is gone neither fails the run nor holds back the pages after it, and
// a page that cannot be sent is reported with its reason and sent later.
// A table of sequences (kills in a save and in a run, server cuts, an open
// editor, a delete against an edit, conflicts) ends, once both installations
// have synced again, with every saved line on both and on the disk, and
// every page kept twice told. A page or an edit whose photo did not go up
// (refused, too large, the program killed) is finished in place by the next
// run, on rclone, Apache httpd and nginx.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "EditPageFixture.h"
#include "DiskFront.h"
#include "SyncFixture.h"
#include "online/NetDiskDBInfo.h"
#include "store/FileMoveStore.h"

namespace syncreliability {
namespace {

using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Native;
using synctest::Upload;
using Messages = std::vector<synctest::Posted>;
using Texts = std::vector<std::wstring>;

constexpr int kPage = synctest::kPage1;

// Writes a whole file anew.
void Overwrite(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

class SyncReliabilityTest : public editpagetest::EditPageTest {
 protected:
  void SetUp() override {
    EditPageTest::SetUp();
    synctest::ForgetAccounts();
    cloud_ = std::make_unique<synctest::CloudDisk>();
  }
  void TearDown() override {
    ClosePage();
    cloud_.reset();
    synctest::ForgetAccounts();
    EditPageTest::TearDown();
  }

  // A page as the editor stores it: a background and one text.
  void WritePage(Installation& who, int serial, const std::wstring& text) {
    who.Activate();
    CDiaryPageDoc page(serial);
    ASSERT_EQ(page.SetBackground(Picture(L"bk.png", 400, 300)), 1);
    page.GetIndexRecord().DiaryName = L"同一天";
    auto* words = new CTextObj;
    words->SetRect(RECT{40, 40, 360, 120});
    words->TextContent = text;
    page.AppendObject(words);
    ASSERT_EQ(page.Save(), 1);
  }

  // The person opens the page in the edit page, changes its text (and its
  // background, when one is given) and saves with the save command; the page
  // is closed afterwards.
  void EditText(Installation& who, int serial, const std::wstring& text, const std::wstring& background = L"") {
    who.Activate();
    OpenPage(serial, 0);
    ASSERT_NE(Doc(), nullptr);
    CTextObj* words = nullptr;
    for (CBaseObj* object : Doc()->GetObjects())
      if (object->GetKind() == OBJ_KIND_TEXT) words = static_cast<CTextObj*>(object);
    ASSERT_NE(words, nullptr);
    words->TextContent = text;
    if (!background.empty()) {
      ASSERT_EQ(Doc()->SetBackground(background), 1);
    }
    Doc()->SetModified(1);
    HRESULT hr = E_FAIL;
    EXPECT_TRUE(uitest::CollectBoxes([&] { hr = page_->ExecCmd(ID_SAVE_DIARY, 0, 0); }).empty());
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(page_->IsSavedByCommand());
    ClosePage();
  }

  // The second installation takes the account from the disk, as the import does.
  static void Import(Installation& who) {
    CPerson::SetCurrent(nullptr);
    CXKliveDisk importer;
    NetDiskRecord record;
    ASSERT_EQ(importer.Authorize(record), 0);
    ASSERT_EQ(importer.DownloadUserInfo(Narrow(who.user()), Narrow(who.folder())), 0) << Narrow(importer.m_strError);
  }

  static Texts TextsOf(Installation& who, int serial) {
    std::vector<CTextObj> rows;
    who.db()->LoadTextObjects(&rows, serial);
    Texts out;
    for (const CTextObj& row : rows) out.push_back(row.TextContent);
    return out;
  }
  static std::string Thumbnail(Installation& who, int serial) {
    return testkit::ReadFileBytes(Native(Narrow(who.store()->ThumbnailPath(serial))));
  }
  // A, new on the disk with the page P and its first line, then B taking
  // the account from the disk: both synced.
  void StartBoth(Installation& a, Installation& b) {
    a.Activate();
    a.MakeProfile();
    WritePage(a, kPage, L"原来的字");
    ASSERT_EQ(a.SyncOnWorker().back(), Finished());
    Import(b);
    ASSERT_EQ(b.SyncOnWorker().back(), Finished());
  }

  // The texts of a page's package on the disk.
  Texts DiskTexts(const std::wstring& user, int serial) {
    testkit::TempDir copy;
    copy.Write("Diary.db", testkit::ReadFileBytes(cloud_->Path(user, std::to_string(serial) + "/diary.db")));
    CNetDiskDBInfo package;
    std::vector<CTextObj> rows;
    package.ReadPackageTexts(copy.wpath(), rows, serial);
    Texts out;
    for (const CTextObj& row : rows) out.push_back(row.TextContent);
    return out;
  }

  // This program again, in a process of its own, running the tests the
  // filter names with the settings given, until it ends; it must end killed
  // (the test sees to that). running holds its process id meanwhile.
  static void RunUntilKilled(const std::string& tests, const std::vector<std::pair<std::string, std::string>>& settings,
                             std::atomic<pid_t>* running = nullptr) {
    const pid_t child = synctest::StartThisProgram(tests, settings);
    ASSERT_GT(child, 0);
    if (running) running->store(child);
    const bool killed = synctest::EndedKilled(child, 40);
    if (running) running->store(0);
    ASSERT_TRUE(killed) << "the process of " << tests << " ended by itself, or not at all";
  }

  std::unique_ptr<synctest::CloudDisk> cloud_;
};

TEST_F(SyncReliabilityTest, APageEditedOnTwoInstallationsKeepsBothVersions) {
  const std::wstring user = L"两地编辑";
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;
  ASSERT_EQ(TextsOf(b, kPage), Texts{L"原来的字"});

  // A edits the page and is closed without a sync.
  EditText(a, kPage, L"A-edit");
  const std::string thumbOfA = Thumbnail(a, kPage);
  a.Restart();
  // B edits the same text, and the background, and syncs.
  EditText(b, kPage, L"B-edit", Picture(L"bk-b.png", 300, 400));
  ASSERT_EQ(b.SyncOnWorker(), (Messages{Upload(1, 1), Finished()}));
  const std::string thumbOfB = Thumbnail(b, kPage);
  ASSERT_FALSE(thumbOfB.empty());
  ASSERT_TRUE(thumbOfA != thumbOfB) << "the two versions' pictures differ";

  // A starts again and syncs: the page is B's, and A's version stays as a
  // page of its own a second later, with its own picture.
  a.Activate();
  EXPECT_EQ(a.SyncOnWorker().back(), Finished());
  const int kept = kPage + 1;
  EXPECT_EQ(a.Pages(), (std::vector<int>{kPage, kept}));
  EXPECT_EQ(TextsOf(a, kPage), Texts{L"B-edit"});
  EXPECT_EQ(TextsOf(a, kept), Texts{L"A-edit"});
  EXPECT_TRUE(Thumbnail(a, kPage) == thumbOfB) << "the page's picture is B's";
  EXPECT_TRUE(Thumbnail(a, kept) == thumbOfA) << "the kept page's picture is A's";
  // That one run put A's version on the disk and left B's there.
  EXPECT_TRUE(a.Changed().empty());
  EXPECT_EQ(DiskTexts(user, kPage), Texts{L"B-edit"});
  EXPECT_EQ(DiskTexts(user, kept), Texts{L"A-edit"});

  // B's next sync brings A's version; B's own stays as it was.
  b.Activate();
  EXPECT_EQ(b.SyncOnWorker().back(), Finished());
  EXPECT_EQ(b.Pages(), (std::vector<int>{kPage, kept}));
  EXPECT_EQ(TextsOf(b, kPage), Texts{L"B-edit"});
  EXPECT_EQ(TextsOf(b, kept), Texts{L"A-edit"});
}

// A's photo file of the page goes missing (a partial restore, a cleaner);
// the person opens the page in the edit page, changes its text and saves.
// The saved page still names the picture and keeps the thumbnail that
// shows it: A's run sends the edit, the picture the disk holds in the
// page's own version comes back to A, and B gets the edit with its photo
// and thumbnail kept.
TEST_F(SyncReliabilityTest, APhotoMissingHereSurvivesAnEditInTheEditPage) {
  const std::wstring user = L"缺照片";
  Installation a(user);
  Installation b(user);
  a.Activate();
  a.MakeProfile();
  {
    CDiaryPageDoc page(kPage);
    ASSERT_EQ(page.SetBackground(Picture(L"bk.png", 400, 300)), 1);
    auto* words = new CTextObj;
    words->SetRect(RECT{40, 40, 360, 120});
    words->TextContent = L"原来的字";
    page.AppendObject(words);
    auto* photo = new CPhotoObj;
    photo->SetRect(RECT{10, 150, 330, 390});
    ASSERT_EQ(photo->SetImage(Picture(L"photo.jpg", 320, 240)), 0);
    page.AppendObject(photo);
    ASSERT_EQ(page.Save(), 1);
  }
  ASSERT_EQ(a.SyncOnWorker().back(), Finished());
  Import(b);
  ASSERT_EQ(b.SyncOnWorker().back(), Finished());
  const auto photoPath = [](Installation& who) {
    std::vector<CPhotoObj*> photos;
    who.db()->LoadPhotoObjects(&photos, kPage);
    std::string path;
    for (CPhotoObj* photo : photos) {
      if (path.empty()) path = Native(Narrow(photo->ImagePath));
      delete photo;
    }
    return path;
  };
  const std::string onA = photoPath(a);
  const std::string onB = photoPath(b);
  ASSERT_FALSE(onA.empty());
  ASSERT_FALSE(onB.empty());
  const std::string picture = testkit::ReadFileBytes(onB);
  ASSERT_FALSE(picture.empty());
  const std::string name = onA.substr(onA.rfind('/') + 1);

  const auto thumbnailOf = [](Installation& who) {
    return testkit::ReadFileBytes(Native(Narrow(who.store()->ThumbnailPath(kPage))));
  };
  const std::string thumbnail = thumbnailOf(a);
  ASSERT_FALSE(thumbnail.empty());
  ASSERT_EQ(thumbnailOf(b), thumbnail);

  std::filesystem::remove(onA);
  EditText(a, kPage, L"A-edit");
  EXPECT_EQ(thumbnailOf(a), thumbnail) << "no thumbnail drawn without the picture";
  a.Activate();
  EXPECT_EQ(photoPath(a), onA) << "the page saved in the edit page still names its picture";
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  // The disk holds it in the page's own version: it comes back here, and
  // there is nothing to tell.
  EXPECT_TRUE(a.job().m_vecMissing.empty());
  EXPECT_TRUE(testkit::ReadFileBytes(onA) == picture) << "A's photo is back";

  b.Activate();
  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_EQ(TextsOf(b, kPage), Texts{L"A-edit"});
  EXPECT_EQ(photoPath(b), onB);
  EXPECT_TRUE(testkit::ReadFileBytes(onB) == picture) << "B keeps its photo";
  EXPECT_EQ(thumbnailOf(b), thumbnail) << "and the thumbnail that shows it";
}

TEST_F(SyncReliabilityTest, AStaleEntryIsDroppedAndAFailedPageHoldsBackNoOther) {
  const std::wstring user = L"旧条目";
  Installation here(user);
  here.Activate();
  here.MakeProfile();
  WritePage(here, kPage, L"第一页");
  ASSERT_EQ(here.SyncOnWorker().back(), Finished());

  // A page the model saved and the store then deleted leaves its entry.
  const int gone = kPage + 600;
  WritePage(here, gone, L"删掉的");
  DiaryIndexRecord record;
  record.SerialNumber = gone;
  ASSERT_EQ(here.store()->DeleteDiaryFiles(record), 0);
  // A page whose folder on the disk is taken by a file cannot be sent.
  const int blocked = kPage + 1200;
  WritePage(here, blocked, L"发不出去");
  const std::string blocker = cloud_->Path(user, std::to_string(blocked));
  {
    FILE* out = std::fopen(blocker.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
  }
  // And the page edited after them.
  EditText(here, kPage, L"改过");
  ASSERT_EQ(here.Changed(), (std::vector<int>{gone, blocked, kPage}));

  here.Activate();
  EXPECT_EQ(here.SyncOnWorker(), (Messages{Upload(1, 3), Upload(2, 3), Upload(3, 3), Finished(1)}));
  EXPECT_EQ(DiskTexts(user, kPage), Texts{L"改过"});
  EXPECT_EQ(here.Changed(), std::vector<int>{blocked});
  EXPECT_EQ(here.job().m_strError, L"upload diary.db failed, when uploading diary");
  EXPECT_EQ(here.Disk().m_strError, here.job().m_strError) << "the reason, not the log's outcome";

  // With the disk right again, the next run sends it and reports nothing.
  ASSERT_EQ(std::remove(blocker.c_str()), 0);
  EXPECT_EQ(here.SyncOnWorker(), (Messages{Upload(1, 1), Finished()}));
  EXPECT_TRUE(here.Changed().empty());
  EXPECT_TRUE(here.job().m_strError.empty());
  EXPECT_EQ(DiskTexts(user, blocked), Texts{L"发不出去"});
}

// ---- a run that fails in part -------------------------------------------------

// What goes wrong before B's (or A's) run, and what puts it right again.
enum class Harm {
  kCutPackage,     // A's new page's package on the disk cut in half
  kFolderInPage,   // a folder where a file of A's new page belongs on the disk
  kLinkedMonth,    // A's new page's month folder here is a link
  kSeenTooHigh,    // B's "netdiary.seen" names a key far above the disk's
  kFileMissing,    // a file A's new page's package names missing on the disk (a cut upload or removal)
};
struct PartialCase {
  const char* name;
  Harm harm;
  bool failsOnA;  // the run that fails is A's (sending), else B's (fetching)
};

TEST_F(SyncReliabilityTest, APartFailedRunNamesItsPagesAndALaterRunBringsThem) {
  const int fresh = kPage + 7 * synctest::kDay;
  const PartialCase cases[] = {
      {"a cut package on the disk", Harm::kCutPackage, false},
      {"a folder among the page's files", Harm::kFolderInPage, false},
      {"a month folder that is a link", Harm::kLinkedMonth, true},
      {"a seen key above the disk's highest", Harm::kSeenTooHigh, false},
      {"a file the package names missing on the disk", Harm::kFileMissing, false},
  };
  int number = 0;
  for (const PartialCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = L"部分" + std::to_wstring(++number);
    Installation a(user);
    Installation b(user);
    StartBoth(a, b);
    if (HasFatalFailure()) return;

    WritePage(a, fresh, L"新的一页");
    namespace fs = std::filesystem;
    const fs::path month = fs::path(a.DateFile(fresh, "")).parent_path().parent_path();
    const fs::path real = month.string() + ".real";
    if (c.harm == Harm::kLinkedMonth) {
      fs::rename(month, real);
      fs::create_directory_symlink(real, month);
    }
    if (c.harm == Harm::kSeenTooHigh) {
      // B sees the first page's row; the seen key is damaged afterwards.
      Overwrite(Native(b.File("netdiary.seen")), "999999");
    }
    const Messages first = a.SyncOnWorker();
    const std::string package = cloud_->Path(user, std::to_string(fresh) + "/diary.db");
    // The thumbnail's place taken by a folder.
    const std::string blocker = cloud_->Path(user, std::to_string(fresh) + "/" + std::to_string(fresh) + "ss.jpg");
    const std::string blockedBytes = synctest::Exists(blocker) ? testkit::ReadFileBytes(blocker) : std::string();
    if (c.harm == Harm::kCutPackage) {
      const std::string bytes = testkit::ReadFileBytes(package);
      Overwrite(package, bytes.substr(0, bytes.size() / 2));
    }
    if (c.harm == Harm::kFolderInPage) {
      ASSERT_FALSE(blockedBytes.empty());
      fs::remove(blocker);
      fs::create_directory(blocker);
    }
    // The background picture, which the package names (not the thumbnail).
    std::string missing, missingBytes;
    if (c.harm == Harm::kFileMissing) {
      for (const auto& entry : fs::directory_iterator(fs::path(package).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name != "diary.db" && name.find("ss.jpg") == std::string::npos) missing = entry.path().string();
      }
      ASSERT_FALSE(missing.empty());
      missingBytes = testkit::ReadFileBytes(missing);
      fs::remove(missing);
    }
    // Changed behind the server's back: a server started anew lists it.
    const auto serveAnew = [&] {
      cloud_->Restart();
      a.NewClient();
      b.NewClient();
    };
    if (c.harm == Harm::kCutPackage || c.harm == Harm::kFolderInPage || c.harm == Harm::kFileMissing) serveAnew();

    if (c.failsOnA) {
      // The page does not go up without its files: it stays listed and named.
      EXPECT_EQ(first.back(), Finished(1));
      EXPECT_EQ(a.job().m_vecFailed, std::vector<int>{fresh});
      EXPECT_EQ(a.Changed(), std::vector<int>{fresh});
      EXPECT_FALSE(cloud_->Has(user, std::to_string(fresh) + "/diary.db"));
      fs::remove(month);
      fs::rename(real, month);
      EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
      EXPECT_TRUE(a.Changed().empty());
    } else {
      ASSERT_EQ(first.back(), Finished()) << Narrow(a.job().m_strError);
      const Messages second = b.SyncOnWorker();
      if (c.harm == Harm::kSeenTooHigh) {
        // The damaged key is passed over: the page comes at once.
        EXPECT_EQ(second.back(), Finished()) << Narrow(b.job().m_strError);
      } else if (c.harm == Harm::kFolderInPage || c.harm == Harm::kFileMissing) {
        // The files there are not all those the package names: the page is
        // not stored without them, and waits for the next run without a
        // word while its sender may still be at work.
        EXPECT_EQ(second.back(), Finished()) << Narrow(b.job().m_strError);
        EXPECT_TRUE(b.job().m_vecFailed.empty());
        EXPECT_TRUE(b.Rows(fresh).empty());
        // Put right on the disk, the next run brings the page whole.
        if (c.harm == Harm::kFolderInPage) {
          fs::remove(blocker);
          Overwrite(blocker, blockedBytes);
        } else {
          Overwrite(missing, missingBytes);
        }
        serveAnew();
        EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
      } else {
        EXPECT_EQ(second.back(), Finished(1)) << Narrow(b.job().m_strError);
        EXPECT_EQ(b.job().m_vecFailed, std::vector<int>{fresh}) << Narrow(b.job().m_strError);
        EXPECT_NE(b.job().m_strError, L"No error");
        // Put right on the disk, the next run brings the page whole.
        if (c.harm == Harm::kCutPackage) {
          EditText(a, fresh, L"新的一页");
          ASSERT_EQ(a.SyncOnWorker().back(), Finished());
        }
        EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
      }
      EXPECT_TRUE(b.job().m_vecFailed.empty());
      EXPECT_EQ(TextsOf(b, fresh), Texts{L"新的一页"});
      EXPECT_TRUE(testkit::ReadFileBytes(Native(Narrow(b.store()->ThumbnailPath(fresh)))).size() > 0);
    }
    EXPECT_EQ(DiskTexts(user, fresh), Texts{L"新的一页"});
  }
}

// A page whose row the disk's log lost (an older log went over the one that
// recorded it) is looked for on the disk at the next run; when that look
// fails (one HTTP 500 on its listing), the run says so, naming the page, and
// the record stays: a later run sends the page again and it reaches the
// other installation.
TEST_F(SyncReliabilityTest, ARecheckThatCouldNotBeMadeKeepsThePageComing) {
  const std::wstring user = L"复查";
  synctest::DiskFront front(synctest::PortOf(cloud_->Url()), synctest::Condition::kLocks, 0);
  platform::SaveServiceSetting(L"CloudDisk", L"Url", synctest::Wide(front.Url()).c_str());
  Installation a(user);
  Installation b(user);
  StartBoth(a, b);
  if (HasFatalFailure()) return;

  const std::string log = cloud_->Path(user, "netdiary.db");
  const std::string older = testkit::ReadFileBytes(log);
  const int fresh = kPage + 2 * synctest::kDay;
  WritePage(a, fresh, L"丢了行的一页");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  const std::string sent = Native(a.File("netdiary.sent"));
  ASSERT_TRUE(synctest::Exists(sent));
  struct stat st;
  ASSERT_EQ(stat(sent.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the person's alone";
  Overwrite(log, older);

  // The one listing of the page's folder fails.
  std::atomic<int> faults{1};
  const std::string folder = "/" + std::to_string(fresh) + "/";
  front.SetFault([&](const synctest::DiskFront::Request& r) {
    const bool listing = r.method == "PROPFIND" && r.path.size() >= folder.size() &&
                         r.path.compare(r.path.size() - folder.size(), folder.size(), folder) == 0;
    return listing && faults.fetch_sub(1) > 0 ? 500 : 0;
  });
  EXPECT_EQ(a.SyncOnWorker().back(), Finished(1));
  EXPECT_EQ(faults.load(), 0) << "the listing was asked for";
  EXPECT_EQ(a.job().m_vecFailed, std::vector<int>{fresh});
  EXPECT_EQ(a.job().m_strError, CXKliveDisk::kRecheckFailed);
  EXPECT_TRUE(synctest::Exists(sent)) << "the record stays for the next run";

  // The next run looks again, sends the page, and B gets it.
  EXPECT_EQ(a.SyncOnWorker().back(), Finished()) << Narrow(a.job().m_strError);
  EXPECT_EQ(b.SyncOnWorker().back(), Finished()) << Narrow(b.job().m_strError);
  EXPECT_EQ(TextsOf(b, fresh), Texts{L"丢了行的一页"});
  EXPECT_EQ(b.Pages(), a.Pages());
  EXPECT_TRUE(a.Changed().empty());
}

// Two diaries written on two computers in the same second are two diaries:
// the one that meets the other's on its sync (in the log it fetched, or
// holding the page's folder when its own package goes up) moves to the next
// free second, under its own title, goes up in that run, and both end on
// both and on the disk. The same page changed on both is kept twice.
std::function<void()> g_afterLogFetched;

TEST_F(SyncReliabilityTest, TwoDiariesOfOneSecondStayTwoDiaries) {
  struct Case {
    const char* name;
    bool between;  // A's run goes between B's fetch of the log and B's upload
    bool samePage; // the page P changed on both, rather than a new page each
  };
  const Case cases[] = {
      {"the other's page in the log", false, false},
      {"the other's page there when the package goes up", true, false},
      {"the same page changed on both, there when the package goes up", true, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring user = L"同一秒" + std::to_wstring(++number);
    Installation a(user);
    Installation b(user);
    StartBoth(a, b);
    if (HasFatalFailure()) return;

    const int second = c.samePage ? kPage : kPage + 5 * synctest::kDay;
    if (c.samePage) {
      EditText(a, second, L"A写的");
      EditText(b, second, L"B写的");
    } else {
      WritePage(a, second, L"A写的");
      WritePage(b, second, L"B写的");
    }
    Messages posted;
    if (c.between) {
      g_afterLogFetched = [&] {
        EXPECT_EQ(a.Sync().back(), Finished());
        b.Activate();
      };
      THREAD::CSynNetDiskThread::SetStepProc([](THREAD::CSynNetDiskThread::Step step) {
        if (step != THREAD::CSynNetDiskThread::kLogFetched || !g_afterLogFetched) return;
        const std::function<void()> run = std::move(g_afterLogFetched);
        g_afterLogFetched = nullptr;
        run();
      });
      posted = b.Sync();
      THREAD::CSynNetDiskThread::SetStepProc(nullptr);
    } else {
      ASSERT_EQ(a.SyncOnWorker().back(), Finished());
      posted = b.SyncOnWorker();
    }
    ASSERT_EQ(posted.back(), Finished()) << Narrow(b.job().m_strError);
    const std::vector<int> apart{second + 1};
    EXPECT_EQ(b.job().m_vecMoved, c.samePage ? std::vector<int>{} : apart);
    EXPECT_EQ(b.job().m_vecKept, c.samePage ? apart : std::vector<int>{});
    // An editor open on B's own page follows it where it went; a page kept
    // as a copy beside the other version is not followed.
    EXPECT_EQ(b.store()->MovedTo(second, 0), c.samePage ? 0 : second + 1);
    // B's page went up in that run, under its new number; A's stayed.
    EXPECT_EQ(DiskTexts(user, second + 1), Texts{L"B写的"});
    EXPECT_EQ(DiskTexts(user, second), Texts{L"A写的"});
    EXPECT_TRUE(b.Changed().empty());
    ASSERT_EQ(a.SyncOnWorker().back(), Finished());
    for (Installation* who : {&a, &b}) {
      const std::vector<int> pages =
          c.samePage ? std::vector<int>{kPage, kPage + 1} : std::vector<int>{kPage, second, second + 1};
      EXPECT_EQ(who->Pages(), pages);
      EXPECT_EQ(TextsOf(*who, second), Texts{L"A写的"});
      EXPECT_EQ(TextsOf(*who, second + 1), Texts{L"B写的"});
      if (c.samePage)
        EXPECT_NE(who->Title(second + 1).find(CDiaryStore::kCopyMark), std::wstring::npos) << "marked as kept twice";
      else
        EXPECT_EQ(who->Title(second + 1), L"同一天") << "its own title, unmarked";
    }
  }
}

// ---- a table of sequences ------------------------------------------------------

// What one step of a sequence does. A and B are two installations of one
// person that both hold the page P, with its first line, and have synced.
enum class Do {
  kLineA,      // the person adds a line to P in A's edit page, saves it and closes it
  kLineB,      // the same on B
  kPageQB,     // B writes a new page Q with one line
  kSyncA,      // a whole run on A's worker
  kSyncB,
  kKillSyncA,  // A's run; the program is killed at `step` and starts again
  kCutSyncA,   // A's run; the disk goes away at `step` and comes back after the run
  kKillSaveA,  // A adds a line and saves; the program is killed at the save's
               // store step `step` (0: right after the save) and starts again
  kOpenA,      // A opens P in the edit page and leaves it open
  kLineOpenA,  // a line added in A's open edit page, saved with the save command
  kSyncEndA,   // the host's word after a sync reaches A's open edit page
  kCloseA,     // A's edit page closes
  kDeleteA,    // A deletes P from the diary list
  kKeepLog,    // a copy of the disk's change log is kept aside
  kOldLog,     // the disk's change log is put back to that copy
  kBigKey,     // the disk's change log gets a row of P keyed 2^31 + 10
};
struct Act {
  Do what;
  int step = 0;
};
struct Sequence {
  const char* name;
  std::vector<Act> acts;
  int copies;  // pages kept twice at the end
  // Pages stored from the disk on either installation while both sync
  // until level; -1: not counted.
  int settleFetches = -1;
};

using Step = THREAD::CSynNetDiskThread::Step;
struct Killed {};
Step g_killAt = static_cast<Step>(0);
Step g_cutAt = static_cast<Step>(0);
synctest::CloudDisk* g_cloud = nullptr;
int g_saveStepsLeft = 0;

// A line of text added to the page that the edit page shows.
void AddLineTo(CDiaryPageDoc* doc, const std::wstring& text) {
  int lines = 0;
  for (CBaseObj* object : doc->GetObjects())
    if (object->GetKind() == OBJ_KIND_TEXT) ++lines;
  auto* words = new CTextObj;
  words->SetRect(RECT{40, 40 + 40 * lines, 360, 70 + 40 * lines});
  words->TextContent = text;
  doc->AppendObject(words);
  doc->SetModified(1);
}

class SequenceTest : public SyncReliabilityTest {
 protected:
  // Every line of every page of an installation.
  static std::set<std::wstring> Lines(Installation& who) {
    std::set<std::wstring> out;
    for (int serial : who.Pages())
      for (const std::wstring& text : TextsOf(who, serial)) out.insert(text);
    return out;
  }
  // The pages on the disk and every line of them.
  std::set<std::wstring> DiskLines(const std::wstring& user, std::set<int>* pages) {
    std::set<std::wstring> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user), error)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_directory() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      pages->insert(std::stoi(name));
      for (const std::wstring& text : DiskTexts(user, std::stoi(name))) out.insert(text);
    }
    return out;
  }
  // The pages whose titles mark them as kept twice.
  static std::set<int> Copies(Installation& who) {
    std::set<int> out;
    for (const DiaryIndexRecord& row : who.Rows(0))
      if (row.DiaryName.find(CDiaryStore::kCopyMark) != std::wstring::npos) out.insert(row.SerialNumber);
    return out;
  }

  // A run on the worker; the pages it kept twice are counted as told.
  Messages SyncOnWorker(Installation& who) {
    const Messages posted = who.SyncOnWorker();
    told_ += static_cast<int>(who.job().m_vecKept.size());
    return posted;
  }
  // The edit page's save command; a box that names a kept page counts as told.
  void SaveOpenPage() {
    HRESULT hr = E_FAIL;
    for (const std::wstring& box : uitest::CollectBoxes([&] { hr = page_->ExecCmd(ID_SAVE_DIARY, 0, 0); }))
      if (box.find(CDiaryStore::kCopyMark) != std::wstring::npos) ++told_;
    EXPECT_EQ(hr, S_OK);
  }

  // A adds a line in a process of its own (this program again, running
  // SaveInAProcessOfItsOwn) that is killed during or right after the save;
  // the line counts only when it was stored.
  void KillSave(Installation& a, int step, const std::wstring& text) {
    a.Activate();
    RunUntilKilled("SaveInAProcessOfItsOwn.*", {{"OVELLE_SAVE_FOLDER", Narrow(a.folder())},
                                                {"OVELLE_SAVE_LINE", Narrow(text)},
                                                {"OVELLE_SAVE_STEP", std::to_string(step)}});
    if (HasFatalFailure()) return;
    a.Restart();
    const Texts stored = TextsOf(a, kPage);
    if (std::find(stored.begin(), stored.end(), text) != stored.end()) made_.insert(text);
  }

  void Run(Installation& a, Installation& b, const Act& act, const std::wstring& line) {
    switch (act.what) {
      case Do::kLineA:
      case Do::kLineB: {
        Installation& who = act.what == Do::kLineA ? a : b;
        who.Activate();
        OpenPage(kPage, 0);
        ASSERT_NE(Doc(), nullptr);
        AddLineTo(Doc(), line);
        SaveOpenPage();
        ClosePage();
        made_.insert(line);
        break;
      }
      case Do::kPageQB:
        WritePage(b, kPage + 3600, line);
        made_.insert(line);
        break;
      case Do::kSyncA:
        SyncOnWorker(a);
        break;
      case Do::kSyncB:
        SyncOnWorker(b);
        break;
      case Do::kKillSyncA: {
        g_killAt = static_cast<Step>(act.step);
        THREAD::CSynNetDiskThread::SetStepProc([](Step step) {
          if (step == g_killAt) throw Killed{};
        });
        bool killed = false;
        try {
          a.Sync();
        } catch (const Killed&) {
          killed = true;
        }
        THREAD::CSynNetDiskThread::SetStepProc(nullptr);
        EXPECT_TRUE(killed) << "the run passed the point";
        a.Restart();
        break;
      }
      case Do::kCutSyncA: {
        g_cutAt = static_cast<Step>(act.step);
        g_cloud = cloud_.get();
        THREAD::CSynNetDiskThread::SetStepProc([](Step step) {
          if (step == g_cutAt) g_cloud->Stop();
        });
        const Messages posted = a.Sync();
        THREAD::CSynNetDiskThread::SetStepProc(nullptr);
        // A run the cut broke off says so.
        EXPECT_EQ(posted.back(), synctest::Finished(1));
        cloud_->Restart();
        a.NewClient();
        b.NewClient();
        break;
      }
      case Do::kKillSaveA:
        KillSave(a, act.step, line);
        break;
      case Do::kOpenA:
        a.Activate();
        OpenPage(kPage, 0);
        ASSERT_NE(Doc(), nullptr);
        break;
      case Do::kLineOpenA:
        AddLineTo(Doc(), line);
        SaveOpenPage();
        made_.insert(line);
        break;
      case Do::kSyncEndA: {
        LRESULT answer = 0;
        page_->OnPageMessage(UWM_MONTH_SELECTED, 0, 0, &answer);
        break;
      }
      case Do::kCloseA:
        ClosePage();
        break;
      case Do::kDeleteA: {
        a.Activate();
        DiaryIndexRecord record;
        record.SerialNumber = kPage;
        ASSERT_EQ(a.store()->DeleteDiaryFiles(record, true), 0);
        break;
      }
      case Do::kKeepLog:
        keptLog_ = testkit::ReadFileBytes(cloud_->Path(a.user(), "netdiary.db"));
        ASSERT_FALSE(keptLog_.empty());
        break;
      case Do::kOldLog:
        Overwrite(cloud_->Path(a.user(), "netdiary.db"), keptLog_);
        break;
      case Do::kBigKey: {
        RawDatabase raw(cloud_->Path(a.user(), "netdiary.db"));
        ASSERT_TRUE(raw.Exec("insert into DiaryLogTable(Key,SerialNumber,Resrv1) values(" +
                             std::to_string((1LL << 31) + 10) + "," + std::to_string(kPage) + ",0)"));
        break;
      }
    }
  }

  // Pages the sync stored from the disk on an installation while it ran.
  static int Fetched(Installation& who) {
    int count = 0;
    for (int serial : who.Pages()) count += who.store()->ReplacedCount(serial);
    return count;
  }

  std::set<std::wstring> made_;
  int told_ = 0;
  std::string keptLog_;
};

// The save that KillSave runs in a process of its own: a line added to the
// installation's page, saved, and the process killed at the save's store
// step OVELLE_SAVE_STEP (0: right after the save). Without that setting
// (an ordinary run of this program) it has nothing to do.
class SaveInAProcessOfItsOwn : public editpagetest::EditPageTest {};

TEST_F(SaveInAProcessOfItsOwn, AddsALineAndIsKilled) {
  const char* folder = std::getenv("OVELLE_SAVE_FOLDER");
  if (!folder) GTEST_SKIP() << "run by the sequences only";
  CPerson person(synctest::Wide(folder));
  CPerson::SetCurrent(&person);
  CDiaryPageDoc page(kPage);
  ASSERT_EQ(page.LoadFromDB(), 1);
  AddLineTo(&page, synctest::Wide(std::getenv("OVELLE_SAVE_LINE")));
  g_saveStepsLeft = std::atoi(std::getenv("OVELLE_SAVE_STEP"));
  CFileMoveStore::SetSaveStepProc([](int) {
    if (--g_saveStepsLeft == 0) kill(getpid(), SIGKILL);
  });
  page.Save();
  kill(getpid(), SIGKILL);
}

TEST_F(SequenceTest, EveryEditEndsOnBothInstallationsAndTheDiskOrAsAToldCopy) {
  const Step logFetched = THREAD::CSynNetDiskThread::kLogFetched;
  const Step pagesFetched = THREAD::CSynNetDiskThread::kPagesFetched;
  const Step pageSent = THREAD::CSynNetDiskThread::kPageSent;
  const Sequence sequences[] = {
      {"a sync under an open editor, then a line added in it",
       {{Do::kLineB}, {Do::kSyncB}, {Do::kOpenA}, {Do::kSyncA}, {Do::kLineOpenA}, {Do::kCloseA}},
       1},
      {"a sync under an open editor that the host's word shows anew",
       {{Do::kLineB}, {Do::kSyncB}, {Do::kOpenA}, {Do::kSyncA}, {Do::kSyncEndA}, {Do::kLineOpenA}, {Do::kCloseA}},
       0},
      {"a run killed after a page went up", {{Do::kLineA}, {Do::kKillSyncA, pageSent}}, 0},
      {"a run killed after a page went up while the other sends",
       {{Do::kLineA}, {Do::kKillSyncA, pageSent}, {Do::kPageQB}, {Do::kSyncB}},
       0},
      {"a run killed after its fetch", {{Do::kLineB}, {Do::kSyncB}, {Do::kKillSyncA, pagesFetched}}, 0},
      {"the disk cut after a page went up", {{Do::kLineA}, {Do::kCutSyncA, pageSent}}, 0},
      {"the disk cut after the log came, both changed",
       {{Do::kLineB}, {Do::kSyncB}, {Do::kLineA}, {Do::kCutSyncA, logFetched}},
       1},
      {"a save killed at its first store step", {{Do::kKillSaveA, 1}}, 0},
      {"a save killed at its second store step", {{Do::kKillSaveA, 2}}, 0},
      {"a save killed at its third store step", {{Do::kKillSaveA, 3}}, 0},
      {"the program killed right after a save", {{Do::kKillSaveA, 0}}, 0},
      {"a delete against an edit", {{Do::kLineB}, {Do::kSyncB}, {Do::kDeleteA}}, 0},
      {"a conflict", {{Do::kLineA}, {Do::kLineB}, {Do::kSyncB}}, 1},
      // An older log on the disk is no edit: B's own edit of a page nobody
      // else touched stays on it, and the page B sends again (its row was
      // lost) is not fetched again by A, which has that version.
      {"the disk's log put back to an older copy",
       {{Do::kKeepLog}, {Do::kPageQB}, {Do::kSyncB}, {Do::kSyncA}, {Do::kOldLog}, {Do::kLineB}, {Do::kSyncB}},
       0,
       1},
      {"a log row keyed past 32 bits",
       {{Do::kLineB}, {Do::kBigKey}, {Do::kSyncB}, {Do::kSyncA}, {Do::kLineA}, {Do::kSyncA}},
       0,
       1},
  };
  int number = 0;
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    made_.clear();
    told_ = 0;
    const std::wstring user = L"序列" + std::to_wstring(++number);
    Installation a(user);
    Installation b(user);
    StartBoth(a, b);
    if (HasFatalFailure()) return;
    made_.insert(L"原来的字");

    int lines = 0;
    for (const Act& act : sequence.acts) {
      Run(a, b, act, L"第" + std::to_wstring(number) + L"行" + std::to_wstring(++lines));
      if (HasFatalFailure()) return;
    }
    ClosePage();
    // Both installations sync until they are level; then a run of each
    // has nothing to fetch or send.
    const int fetchedBefore = Fetched(a) + Fetched(b);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(SyncOnWorker(a).back(), Finished()) << Narrow(a.job().m_strError);
      EXPECT_EQ(SyncOnWorker(b).back(), Finished()) << Narrow(b.job().m_strError);
    }
    if (sequence.settleFetches >= 0) {
      EXPECT_EQ(Fetched(a) + Fetched(b) - fetchedBefore, sequence.settleFetches);
      EXPECT_EQ(SyncOnWorker(a), Messages{Finished()});
      EXPECT_EQ(SyncOnWorker(b), Messages{Finished()});
    }

    std::set<int> diskPages;
    const std::set<std::wstring> onA = Lines(a), onB = Lines(b), onDisk = DiskLines(user, &diskPages);
    for (const std::wstring& line : made_) {
      EXPECT_TRUE(onA.count(line)) << Narrow(line) << " on A";
      EXPECT_TRUE(onB.count(line)) << Narrow(line) << " on B";
      EXPECT_TRUE(onDisk.count(line)) << Narrow(line) << " on the disk";
    }
    const std::vector<int> pages = a.Pages();
    EXPECT_EQ(pages, b.Pages());
    EXPECT_EQ(std::set<int>(pages.begin(), pages.end()), diskPages);
    EXPECT_TRUE(a.Changed().empty());
    EXPECT_TRUE(b.Changed().empty());
    // Every page kept twice is marked on both, and the person was told.
    const std::set<int> copies = Copies(a);
    EXPECT_EQ(static_cast<int>(copies.size()), sequence.copies);
    EXPECT_EQ(Copies(b), copies);
    EXPECT_EQ(told_, sequence.copies);
    std::printf("[sequence] %-60s lines %zu, pages %zu, kept twice %zu, told %d\n", sequence.name, made_.size(),
                pages.size(), copies.size(), told_);
  }
}

// ---- a page whose files did not all go up --------------------------------------

using Server = testkit::WebDavServer::Kind;

// How the page's new photo fails to go up, or how its folder's listing is
// broken on the other installation.
enum class Cut {
  kRefused,   // the photo's PUT answered 503 once
  kTooLarge,  // answered 413 once (a server's body limit, raised since)
  kKilled,    // the sync worker's process killed as the photo's PUT arrives
  kListing,   // B's listing of the page's folder broken off once, as rclone
              // answers while a file of the folder is being written
};
struct CutCase {
  const char* name;
  Cut cut;
  bool edit;  // a new photo added to the page both hold, else a new page
};

// The sync that a page's cut runs in a process of its own (this program
// again): A's installation over its data folder, one run, which the front
// kills. Without the settings (an ordinary run of this program) it has
// nothing to do.
class SyncInAProcessOfItsOwn : public synctest::InAProcessOfItsOwn {};

TEST_F(SyncInAProcessOfItsOwn, RunsUntilKilled) {
  const char* folder = std::getenv("OVELLE_SYNC_FOLDER");
  if (!folder) GTEST_SKIP() << "run by the cut pages only";
  synctest::CloudDisk::SignInAt(std::getenv("OVELLE_SYNC_URL"));
  Installation a(synctest::Wide(std::getenv("OVELLE_SYNC_USER")), synctest::Wide(folder));
  a.Activate();
  a.SyncOnWorker();
  _exit(3);  // not killed: the parent says so
}

class CutUploadTest : public SyncReliabilityTest, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override {
    SyncReliabilityTest::SetUp();
    const std::string missing = testkit::WebDavServer::Missing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    if (GetParam() != Server::kRclone) {
      cloud_.reset();
      cloud_ = std::make_unique<synctest::CloudDisk>(GetParam());
    }
    front_ = std::make_unique<synctest::DiskFront>(synctest::PortOf(cloud_->Url()), synctest::Condition::kLocks, 0);
    synctest::CloudDisk::SignInAt(front_->Url());
  }
  void TearDown() override {
    if (front_) {
      front_->SetFault(nullptr);
      front_->SetRewrite(nullptr);
    }
    SyncReliabilityTest::TearDown();
    front_.reset();
  }

  // The page saved as the editor saves it, with its one text set and a photo
  // of the picture added (a new page gets a background too); the new
  // photo's file name in the page's folder.
  std::string SavePhoto(Installation& who, int serial, const std::wstring& text, const std::wstring& picture,
                        bool fresh) {
    who.Activate();
    const std::map<std::string, std::string> before = Photos(who, serial);
    CDiaryPageDoc page(serial);
    CTextObj* words = nullptr;
    if (fresh) {
      EXPECT_EQ(page.SetBackground(Picture(L"bk.png", 400, 300)), 1);
      page.GetIndexRecord().DiaryName = L"同一天";
      words = new CTextObj;
      words->SetRect(RECT{40, 40, 360, 120});
      page.AppendObject(words);
    } else {
      EXPECT_EQ(page.LoadFromDB(), 1);
      for (CBaseObj* object : page.GetObjects())
        if (object->GetKind() == OBJ_KIND_TEXT) words = static_cast<CTextObj*>(object);
    }
    if (!words) {
      ADD_FAILURE() << "no text on the page";
      return std::string();
    }
    words->TextContent = text;
    auto* photo = new CPhotoObj;
    photo->SetRect(RECT{10, 150, 330, 390});
    EXPECT_EQ(photo->SetImage(picture), 0);
    page.AppendObject(photo);
    page.SetModified(1);
    EXPECT_EQ(page.Save(), 1);
    for (const auto& [name, bytes] : Photos(who, serial))
      if (!before.count(name)) return name;
    ADD_FAILURE() << "the photo was not stored";
    return std::string();
  }
  // The page's photos here: file name → bytes.
  static std::map<std::string, std::string> Photos(Installation& who, int serial) {
    std::vector<CPhotoObj*> photos;
    who.db()->LoadPhotoObjects(&photos, serial);
    std::map<std::string, std::string> out;
    for (CPhotoObj* photo : photos) {
      const std::string path = Native(Narrow(photo->ImagePath));
      if (!path.empty()) out[path.substr(path.rfind('/') + 1)] = testkit::ReadFileBytes(path);
      delete photo;
    }
    return out;
  }
  static std::multiset<std::string> Pictures(const std::map<std::string, std::string>& photos) {
    std::multiset<std::string> out;
    for (const auto& [name, bytes] : photos) out.insert(bytes);
    return out;
  }
  // The pages on the disk: the account's numbered folders.
  std::vector<int> DiskPages(const std::wstring& user) {
    std::vector<int> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user), error)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory() && name.find_first_not_of("0123456789") == std::string::npos)
        out.push_back(std::stoi(name));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // A run on the worker; what it moved or kept twice is counted.
  Messages Sync(Installation& who) {
    const Messages posted = who.SyncOnWorker();
    apart_ += static_cast<int>(who.job().m_vecMoved.size() + who.job().m_vecKept.size());
    return posted;
  }
  // A's run in a process of its own, which the front kills; A starts again.
  void KilledSync(Installation& a) {
    RunUntilKilled("SyncInAProcessOfItsOwn.*", {{"OVELLE_SYNC_FOLDER", Narrow(a.folder())},
                                                {"OVELLE_SYNC_USER", Narrow(a.user())},
                                                {"OVELLE_SYNC_URL", front_->Url()}},
                   &child_);
    if (HasFatalFailure()) return;
    a.Restart();
  }

  std::unique_ptr<synctest::DiskFront> front_;
  std::atomic<pid_t> child_{0};
  int apart_ = 0;  // pages moved or kept twice by the runs
};

// Each case ends, once both installations synced again, with the page once
// and whole (its text and every photo) on both and on the disk, no page
// moved or kept twice, and a run of each with nothing left to do. Until A's
// page is whole on the disk, B never takes it.
TEST_P(CutUploadTest, APageWhoseFilesDidNotAllGoUpIsFinishedInPlace) {
  const CutCase cases[] = {
      {"a new page's photo refused once", Cut::kRefused, false},
      {"a new page's photo too large once", Cut::kTooLarge, false},
      {"the program killed during a new page's photo", Cut::kKilled, false},
      {"an edit's new photo refused once", Cut::kRefused, true},
      {"the program killed during an edit's new photo", Cut::kKilled, true},
      {"the page's folder listed cut short once", Cut::kListing, false},
  };
  int number = 0;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    apart_ = 0;
    const std::wstring user = L"半途" + std::to_wstring(++number);
    Installation a(user);
    Installation b(user);
    a.Activate();
    a.MakeProfile();
    SavePhoto(a, kPage, L"原来的字", Picture(L"first.jpg", 640, 480), true);
    ASSERT_EQ(Sync(a).back(), Finished()) << Narrow(a.job().m_strError);
    Import(b);
    ASSERT_EQ(Sync(b).back(), Finished()) << Narrow(b.job().m_strError);

    const int serial = c.edit ? kPage : kPage + 7 * synctest::kDay;
    const std::wstring text = c.edit ? L"改过的字，又一张照片" : L"新的一页";
    const std::string photo = SavePhoto(a, serial, text, Picture(L"second.jpg", 800, 600), !c.edit);
    ASSERT_FALSE(photo.empty());
    const std::string photoPut = "/" + std::to_string(serial) + "/" + photo;
    const std::string folderListed = "/" + std::to_string(serial) + "/";
    const auto endsWith = [](const std::string& path, const std::string& end) {
      return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    // A listing is cut for B's fetch (A reads the page's folder as it sends).
    std::atomic<int> faults{c.cut == Cut::kListing ? 0 : 1};
    front_->SetFault([&](const synctest::DiskFront::Request& r) {
      if (c.cut == Cut::kListing || r.method != "PUT" || !endsWith(r.path, photoPut) || faults.fetch_sub(1) <= 0)
        return 0;
      if (c.cut == Cut::kKilled && child_.load() > 0) kill(child_.load(), SIGKILL);
      return c.cut == Cut::kTooLarge ? 413 : 503;
    });
    front_->SetRewrite([&](const synctest::DiskFront::Request& r, testkit::HttpServer::Response& answer) {
      if (c.cut != Cut::kListing || r.method != "PROPFIND" || !endsWith(r.path, folderListed) ||
          faults.fetch_sub(1) <= 0)
        return;
      // The folder itself, the listing's end, and the server's error text.
      std::smatch end;
      if (std::regex_search(answer.body, end, std::regex("</([A-Za-z0-9]*:)?response>")))
        answer.body = answer.body.substr(0, end.position(0) + end.length(0)) + "</" + end[1].str() +
                      "multistatus>Internal Server Error";
    });

    if (c.cut == Cut::kKilled) {
      KilledSync(a);
      if (HasFatalFailure()) return;
    } else {
      const Messages first = Sync(a);
      if (c.cut == Cut::kListing) {
        EXPECT_EQ(first.back(), Finished()) << Narrow(a.job().m_strError);
      } else {
        EXPECT_EQ(first.back(), Finished(1));
        EXPECT_EQ(a.job().m_vecFailed, std::vector<int>{serial});
        EXPECT_EQ(a.Changed(), std::vector<int>{serial});
      }
    }
    // B meanwhile: a page not whole on the disk is not taken; a listing cut
    // short fails the page's fetch, which stays for the next run.
    if (c.cut == Cut::kListing) faults = 1;
    const Messages meanwhile = Sync(b);
    if (c.cut == Cut::kListing) {
      EXPECT_EQ(meanwhile.back(), Finished(1));
      EXPECT_EQ(b.job().m_vecFailed, std::vector<int>{serial});
      EXPECT_EQ(b.job().m_strError, L"ls dir failed,when download diary") << "not read as an empty folder";
    } else {
      EXPECT_EQ(meanwhile.back(), Finished()) << Narrow(b.job().m_strError);
      EXPECT_EQ(TextsOf(b, serial), c.edit ? Texts{L"原来的字"} : Texts{});
    }
    EXPECT_EQ(faults.load(), 0) << "the cut was made";

    // The next runs: A finishes the page in place, B takes it whole.
    const Messages again = Sync(a);
    EXPECT_EQ(again.back(), Finished()) << Narrow(a.job().m_strError);
    EXPECT_TRUE(a.Changed().empty());
    EXPECT_EQ(Sync(b).back(), Finished()) << Narrow(b.job().m_strError);
    EXPECT_EQ(Sync(a), Messages{Finished()}) << Narrow(a.job().m_strError);
    EXPECT_EQ(Sync(b), Messages{Finished()}) << Narrow(b.job().m_strError);

    const std::vector<int> pages = c.edit ? std::vector<int>{kPage} : std::vector<int>{kPage, serial};
    EXPECT_EQ(a.Pages(), pages);
    EXPECT_EQ(b.Pages(), pages);
    EXPECT_EQ(DiskPages(user), pages);
    EXPECT_EQ(apart_, 0) << "no page moved or kept twice";
    const std::map<std::string, std::string> onA = Photos(a, serial);
    EXPECT_EQ(onA.size(), c.edit ? 2u : 1u);
    EXPECT_TRUE(onA.count(photo));
    EXPECT_TRUE(Pictures(Photos(b, serial)) == Pictures(onA)) << "B has every photo, whole";
    for (const auto& [name, bytes] : onA) {
      EXPECT_FALSE(bytes.empty()) << name;
      EXPECT_TRUE(testkit::ReadFileBytes(cloud_->Path(user, std::to_string(serial) + "/" + name)) == bytes)
          << name << " on the disk";
    }
    for (Installation* who : {&a, &b}) EXPECT_EQ(TextsOf(*who, serial), Texts{text});
    EXPECT_EQ(DiskTexts(user, serial), Texts{text});
    front_->SetFault(nullptr);
    front_->SetRewrite(nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, CutUploadTest, synctest::EachServerAsItIs(), synctest::ServerName);

}  // namespace
}  // namespace syncreliability
