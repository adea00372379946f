// Several threads on one store object at once, as the application has them:
// the UI thread and workers on the one account store, the modules' workers on
// the current person's cached stores. No operation may take another's
// connection; every write that reports success is in the file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/AntivirusDBInfo.h"
#include "store/BasicInfoStore.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "store/PersonInfoStore.h"
#include "store/PhotoDBInfo.h"
#include "store/TrackDBInfo.h"
#include "store/VideoDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

// Thread numbers run from 0 to 7 and go into names, ids and row numbers, so that each thread
// writes rows of its own.
const int kThreads = 8;
// Seconds in a day: the times made below are whole days apart.
const int kDay = 86400;
const int kBase = 1300000000;

// What one thread tried and what succeeded, by store kind.
struct Tally {
  // Counts rounds, not calls. A round makes one try for each success counter, so without failures
  // each of them ends equal to this.
  int attempts = 0;
  int accounts = 0, netDisks = 0, profiles = 0, personDisks = 0, pages = 0, listed = 0, photos = 0,
      videos = 0, growth = 0, vaccinations = 0, failedReads = 0;
};

// The person and the temporary folder are members, so every thread of a test reaches the same
// objects through the fixture.
class SharedStoreThreadsTest : public ::testing::Test {
 protected:
  // The person is already constructed when this runs, with a path to a folder that is created only
  // here. The process lock must exist before a test first uses a store.
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::filesystem::create_directories(dir.path() + "/宝宝 的 数据");
  }
  std::wstring folder() const { return dir.wpath() + L"宝宝 的 数据"; }
  std::string native(const std::string& name) const { return dir.path() + "/宝宝 的 数据/" + name; }

  // Gives null when the person cannot supply the store, so a worker can count a failure instead of
  // crashing. The cast is unchecked: T must be the very type that the person hands out for this
  // kind.
  template <class T>
  T* Store(int kind) {
    void* object = nullptr;
    return person.GetDBObject(&object, kind) == S_OK ? static_cast<T*>(object) : nullptr;
  }

  // Must stay above the person, whose initializer calls folder() and so reads this member. It is
  // also destroyed after the person, in reverse order.
  testkit::TempDir dir;
  CPerson person{folder()};
};

TEST_F(SharedStoreThreadsTest, EveryStoreKindTakesEightThreadsAtOnce) {
  CBasicInfoStore accounts(dir.wpath() + L"用户");
  ASSERT_NE(nullptr, accounts.m_pBasicInfo);
  // One vaccination row per thread, which only that thread updates.
  CAntivirusDBInfo* vaccines = Store<CAntivirusDBInfo>(kAntivirusDB);
  ASSERT_NE(nullptr, vaccines);
  // The raw inserts below need the table to exist, so one update goes through the store first.
  ASSERT_EQ(0, vaccines->UpdateVaccination(VaccinationRecord{}));
  {
    RawDatabase raw(native("UserBaccine.db"));
    // Rows 1 to 8 start with PersistTm 0, which matches a tally that has no successful update yet.
    for (int t = 0; t < kThreads; ++t)
      ASSERT_TRUE(raw.Exec("insert into AntibirusInfoTable(nAntivirusID, PersistTm) values (" +
                           std::to_string(t + 1) + ", 0)"));
  }

  // Holds the threads back until all have been started, so that their work overlaps.
  std::atomic<bool> go{false};
  // Each thread writes only its own element and the totals are taken after the joins, so plain
  // integers are enough.
  Tally tallies[kThreads];
  // Captures locals by reference, which holds because the threads are joined before the test ends.
  // The worker only counts; the main thread does the checking.
  auto work = [&](int t) {
    Tally& tally = tallies[t];
    while (!go.load()) std::this_thread::yield();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // At least two rounds each, however loaded the machine.
    for (int k = 0; k < 2 || std::chrono::steady_clock::now() < end; ++k) {
      ++tally.attempts;
      const std::wstring name = L"t" + std::to_wstring(t) + L"-" + std::to_wstring(k);
      // Thread 3 in round 12 gets 300012. Ids stay apart while a thread makes fewer than 100000
      // rounds.
      const int id = t * 100000 + k;  // unique per thread and round

      IBasicInfo* users = accounts.m_pBasicInfo;
      if (users->SaveUser(UserRecord{name, L"pw", L"1", L"/data/" + name, 1}) == 0) ++tally.accounts;
      NetDiskRecord disk;
      disk.UserName = name;
      disk.NetDiskType = 1;
      disk.NetDiskSid = "sid";
      if (users->SaveNetDisk(disk) == 0) ++tally.netDisks;
      // This thread has just saved an account, so an empty list counts as a failed read even in
      // the first round.
      std::vector<UserRecord> loaded;
      if (accounts.LoadUsers(loaded) != 0 || loaded.empty()) ++tally.failedReads;

      // The holder is asked for again in every round, so the person's own lookup runs on several
      // threads at once too.
      CPersonInfoStore* holder = Store<CPersonInfoStore>(kPersonInfoStore);
      IBasicPersonInfo* profiles = holder ? holder->m_pPersonInfo : nullptr;
      PersonRecord profile;
      profile.UserName = name;
      profile.NickName = L"昵称 " + name;
      if (profiles && profiles->SavePerson(profile) == 0) ++tally.profiles;
      // The record saved to the account store goes to the person's store as well, now with a type
      // no other round uses.
      disk.NetDiskType = id;
      if (profiles && profiles->SaveNetDisk(disk) == 0) ++tally.personDisks;
      PersonRecord cached;
      // Another thread may replace the profile between these two calls. The check therefore looks
      // only for the prefix that all the nicknames share, not for this thread's own name.
      person.SaveBasicInfo(profile);  // the person's cache is shared too
      person.GetBasicInfo(cached);
      if (cached.NickName.rfind(L"昵称 ", 0) != 0) ++tally.failedReads;

      CDiaryStore* diary = Store<CDiaryStore>(kDiaryStore);
      DiaryIndexRecord page;
      // Each thread has its own block of 1000 days, and a second is added after every 1000 rounds.
      // Thread 2 in round 1005 gets day 2005 plus one second. The largest day, 7999, still fits in
      // an int.
      page.SerialNumber = kBase + (t * 1000 + k % 1000) * kDay + k / 1000;
      page.Time = page.SerialNumber;
      page.DiaryName = name;
      if (diary && diary->m_pDiaryDB->AddDiary(page) == 0) ++tally.pages;
      if (diary && diary->m_pDiaryDB->AddLocalDiary({id}) == 0) ++tally.listed;

      CPhotoDBInfo* photos = Store<CPhotoDBInfo>(kPhotoDB);
      PhotoRecord photo;
      // Days repeat after 400 rounds and are shared between threads; the name keeps the photos
      // apart.
      photo.PhotoDay = kBase + (k % 400) * kDay;
      photo.PhotoName = name + L".jpg";
      photo.PhotoPath = folder() + L"\\PersonalPhoto\\" + photo.PhotoName;
      if (photos && photos->AddPhoto(photo) == 0) ++tally.photos;
      // Starts at -1 so that a count which was never filled in fails the test below.
      int count = -1;
      if (!photos || photos->CountPhotos(&count, 0, 0) != 0 || count < 1) ++tally.failedReads;

      CVideoDBInfo* videos = Store<CVideoDBInfo>(kVideoDB);
      VideoRecord video;
      video.VideoDay = kBase + (k % 400) * kDay;
      video.VideoPath = folder() + L"\\PersonalVideo\\" + name + L".mp4";
      if (videos && videos->AddVideo(video) == 0) ++tally.videos;

      CTrackDBInfo* growth = Store<CTrackDBInfo>(kTrackDB);
      // The month stays within 0 to 60: thread 2 in round 50 gives 64 % 61 = 3. Threads meet on
      // the same months on purpose.
      if (growth && growth->SaveGrowthRecords(L"", {GrowthRecord{50 + t, (t * 7 + k) % 61, 30}}) == 0)
        ++tally.growth;
      std::vector<GrowthRecord> months;
      // The range 0 to 60 must give 61 rows even in the first round, when few months have been
      // saved.
      if (!growth || growth->LoadGrowthRecords(L"", 0, 60, months) != 0 || months.size() != 61)
        ++tally.failedReads;

      // The thread's own row holds how many of its updates succeeded.
      VaccinationRecord dose;
      dose.nAntivirusID = t + 1;
      // The next number is written, but the tally grows only on success. After a failed update the
      // row and the tally both keep the old number, so the read below can compare them either way.
      dose.PersistTm = tally.vaccinations + 1;
      dose.InoculateAddress = name;
      CAntivirusDBInfo* doses = Store<CAntivirusDBInfo>(kAntivirusDB);
      if (doses && doses->UpdateVaccination(dose) == 0) ++tally.vaccinations;
      VaccinationRecord back;
      back.nAntivirusID = t + 1;
      if (!doses || doses->GetVaccination(back) != 0 || back.PersistTm != tally.vaccinations)
        ++tally.failedReads;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  // Released only after the last thread has been created.
  go.store(true);
  for (std::thread& thread : threads) thread.join();

  // Vaccinations are left out of the totals, because each thread's count is compared with its own
  // row at the end.
  Tally sum;
  for (const Tally& t : tallies) {
    sum.attempts += t.attempts;
    sum.accounts += t.accounts;
    sum.netDisks += t.netDisks;
    sum.profiles += t.profiles;
    sum.personDisks += t.personDisks;
    sum.pages += t.pages;
    sum.listed += t.listed;
    sum.photos += t.photos;
    sum.videos += t.videos;
    sum.growth += t.growth;
    sum.failedReads += t.failedReads;
  }
  // Operations of one process never get in each other's way: all succeed.
  EXPECT_EQ(sum.attempts, sum.accounts);
  EXPECT_EQ(sum.attempts, sum.netDisks);
  EXPECT_EQ(sum.attempts, sum.profiles);
  EXPECT_EQ(sum.attempts, sum.personDisks);
  EXPECT_EQ(sum.attempts, sum.pages);
  EXPECT_EQ(sum.attempts, sum.listed);
  EXPECT_EQ(sum.attempts, sum.photos);
  EXPECT_EQ(sum.attempts, sum.videos);
  EXPECT_EQ(sum.attempts, sum.growth);
  EXPECT_EQ(0, sum.failedReads);

  // And the files hold exactly what was reported written.
  RawDatabase users(dir.path() + "/用户/Ovelle.db");
  // Names are unique per thread and round, so each successful save must have left one row of its
  // own.
  EXPECT_EQ(sum.accounts, users.Int("select count(*) from UserGroupTable"));
  EXPECT_EQ(sum.netDisks, users.Int("select count(*) from NetDiskTable"));
  RawDatabase data(native("UserData.db"));
  EXPECT_EQ(sum.profiles, data.Int("select count(*) from BasicPersonTable"));
  EXPECT_EQ(sum.personDisks, data.Int("select count(*) from NetDiskTable"));
  EXPECT_EQ(sum.pages, data.Int("select count(*) from DiaryIndexTable"));
  EXPECT_EQ(sum.listed, data.Int("select count(*) from LocalDiaryTable"));
  // Repeated saves fall on the same 61 months, so this number does not grow with the rounds.
  EXPECT_EQ(61, data.Int("select count(*) from SelfBodyTable"));
  EXPECT_EQ(sum.photos, RawDatabase(native("PersonalPhoto/Photo.db")).Int("select count(*) from PhotoIndexTable"));
  EXPECT_EQ(sum.videos, RawDatabase(native("PersonalVideo/Video.db")).Int("select count(*) from VideoIndexTable"));
  RawDatabase doses(native("UserBaccine.db"));
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(tallies[t].vaccinations,
              doses.Int("select PersistTm from AntibirusInfoTable where nAntivirusID = " + std::to_string(t + 1)))
        << "thread " << t;
}

// The person's cached profile is replaced by one thread while others copy it:
// every copy is one whole profile, never a mix of two.
TEST_F(SharedStoreThreadsTest, TheCachedProfileIsNeverSeenHalfReplaced) {
  // Readers go on until this reaches zero, so they copy for as long as either writer is still
  // saving.
  std::atomic<int> writersLeft{2};
  std::atomic<int> torn{0}, copies{0};
  auto write = [&](int w) {
    for (int i = 0; i < 150; ++i) {
      // Nickname and hobby are built from the user name, so a copy that mixes two profiles shows
      // itself without knowing which save it came from.
      PersonRecord profile;
      profile.UserName = L"writer " + std::to_wstring(w) + L" profile " + std::to_wstring(i);
      profile.NickName = L"nickname of " + profile.UserName;
      profile.Hobby = profile.UserName + L" likes drawing";
      person.SaveBasicInfo(profile);
    }
    --writersLeft;
  };
  auto read = [&] {
    while (writersLeft.load() > 0) {
      PersonRecord copy;
      person.GetBasicInfo(copy);
      ++copies;
      if (copy.UserName.empty()) continue;  // before the first save
      if (copy.NickName != L"nickname of " + copy.UserName || copy.Hobby != copy.UserName + L" likes drawing")
        ++torn;
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w) threads.emplace_back(write, w);
  for (int r = 0; r < 4; ++r) threads.emplace_back(read);
  for (std::thread& thread : threads) thread.join();
  // With no copies made, the check for torn ones would pass without having tested anything.
  EXPECT_GT(copies.load(), 0);
  EXPECT_EQ(0, torn.load());
  PersonRecord last;
  person.GetBasicInfo(last);
  // With all threads joined, the profile left in the cache must be a whole one too.
  EXPECT_EQ(L"nickname of " + last.UserName, last.NickName);
}

}  // namespace
