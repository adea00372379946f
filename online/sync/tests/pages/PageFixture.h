// The fixture of the page tables: installations of one account on each
// server and way, pages of a photo, a background and a thumbnail whose
// bytes name the edit they are of, a run killed at a request of the
// front's choosing, and a way past the wait for files that never arrive.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DiskFront.h"
#include "SyncFixture.h"
#include "objects/PhotoObj.h"
#include "online/NetDiskDBInfo.h"
#include "testkit/HttpServer.h"

namespace pageversions {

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

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline std::string Read(const std::string& path) { return Exists(path) ? testkit::ReadFileBytes(path) : "<missing>"; }

inline void Write(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

inline std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The bytes of each file of a page edited as `title`.
inline std::string PhotoOf(const std::wstring& title) { return "photo: " + Narrow(title); }
inline std::string BackgroundOf(const std::wstring& title) { return "background: " + Narrow(title); }
inline std::string ThumbnailOf(const std::wstring& title) { return "thumbnail: " + Narrow(title); }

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

  // The wait for files that never arrive passed for who: each page it found
  // so (noted in its "netdiary.arriving") was first found three runs and an
  // hour ago (by the wall clock and by the clock that never steps alike).
  // True when a page was noted.
  static bool PassTheWait(Installation& who) { return AgeTheWait(who, 3600, 3600); }
  // Each page's wait noted by who made older: by `wall` seconds on the wall
  // clock's note and `steady` on the never-stepping clock's (a wall clock set
  // forward between runs: steady 0), and found in three runs. True when a
  // page was noted.
  static bool AgeTheWait(Installation& who, long long wall, long long steady) {
    const std::string note = Narrow(who.folder()) + "/netdiary.arriving";
    std::istringstream in(Read(note));
    std::string text;
    std::string serial, digest, since, runs;
    bool aged = false;
    while (in >> serial >> digest >> since >> runs) {
      if (serial[0] == '~') {
        // "~<serial> <boot id>@<seconds> <folder> <version>"
        const size_t at = digest.find('@');
        if (at != std::string::npos)
          digest = digest.substr(0, at + 1) + std::to_string(std::atoll(digest.c_str() + at + 1) - steady);
      } else if (runs != "0") {
        since = std::to_string(std::atoll(since.c_str()) - wall);
        runs = "3";
        aged = true;
      }
      text += serial + " " + digest + " " + since + " " + runs + "\n";
    }
    if (!aged) return false;
    Write(note, text);
    return true;
  }

  testkit::TempDir pictures_;
};

}  // namespace pageversions
