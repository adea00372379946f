/*
 * Tests CPerson as the owner of the stores for one data folder, as the cache of the profile, and
 * as the current person behind the free growth functions. Stores are asked for by a kind number
 * and come back as untyped pointers, so identity is checked by comparing addresses and behaviour
 * by casting and writing. The profile tests follow one photo buffer from the caller into the
 * cache, and then read the file through a second CPerson that has an empty cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/AntivirusDBInfo.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "store/TrackDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

class PersonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::filesystem::create_directories(dir.path() + "/宝宝 的 数据");
  }
  // The current person is a local of the test body, so the static pointer has to be cleared or the
  // next test would find one that is gone. TearDown also runs when an ASSERT leaves the body
  // early.
  void TearDown() override { CPerson::SetCurrent(nullptr); }
  std::wstring folder() const { return dir.wpath() + L"宝宝 的 数据"; }
  testkit::TempDir dir;
};

TEST_F(PersonTest, StoresAreMadeOnceAndRemadeForANewFolder) {
  CPerson person(folder());
  void* first = nullptr;
  void* again = nullptr;
  for (int kind : {0, 1, 3, 4, 5, 6}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(S_OK, person.GetDBObject(&first, kind));
    ASSERT_EQ(S_OK, person.GetDBObject(&again, kind));
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(first, again);
  }
  // Starts non-null, so the null check after the failed call proves that GetDBObject cleared it.
  void* none = &first;
  EXPECT_EQ(E_FAIL, person.GetDBObject(&none, 7));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(E_FAIL, person.GetDBObject(&none, -1));

  void* growth = nullptr;
  ASSERT_EQ(S_OK, person.GetDBObject(&growth, kTrackDB));
  // Neither an empty folder name nor the folder already in use may drop the stores, since callers
  // can still hold pointers to them.
  person.SetDataFolder(L"");
  person.SetDataFolder(folder());
  ASSERT_EQ(S_OK, person.GetDBObject(&again, kTrackDB));
  EXPECT_EQ(growth, again);  // nothing was deleted

  testkit::TempDir moved;
  std::filesystem::create_directories(moved.path() + "/新");
  person.SetDataFolder(moved.wpath() + L"新");
  ASSERT_EQ(S_OK, person.GetDBObject(&again, kTrackDB));
  // A new store could land at the old address, so comparing pointers would prove nothing. Writing
  // through it and finding the rows in the new folder does. The empty list still yields 61 rows.
  ASSERT_EQ(0, static_cast<CTrackDBInfo*>(again)->SaveGrowthRecords(L"", {}));
  EXPECT_EQ(61, RawDatabase(moved.path() + "/新/UserData.db").Int("select count(*) from SelfBodyTable"));
}

TEST_F(PersonTest, ThreadsAskingAtOnceShareOneStore) {
  CPerson person(folder());
  // Each thread writes its own slot, and the slots are read after both joins, so the test needs no
  // lock of its own.
  void* seen[2] = {nullptr, nullptr};
  std::thread a([&] { person.GetDBObject(&seen[0], kAntivirusDB); });
  std::thread b([&] { person.GetDBObject(&seen[1], kAntivirusDB); });
  a.join();
  b.join();
  EXPECT_NE(nullptr, seen[0]);
  EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(PersonTest, ProfileCacheFollowsCreateSaveAndLoad) {
  CPerson person(folder());
  PersonRecord profile;
  profile.UserName = L"小明";
  profile.PassWord = L"pw";
  profile.NickName = L"明明";
  profile.Declaration = L"新宣言";
  profile.PhotoW = 1;
  profile.PhotoH = 1;
  // One pixel of four bytes, matching PhotoW and PhotoH. The test never frees it, because the save
  // below hands it over.
  profile.UserPhoto = new unsigned char[4]{1, 2, 3, 4};
  ASSERT_EQ(0, person.CreateBasicInfo(profile));
  PersonRecord cached;
  person.GetBasicInfo(&cached);
  EXPECT_EQ(L"明明", cached.NickName);
  EXPECT_EQ(L"", cached.Declaration);  // not taken by the creation
  EXPECT_EQ(nullptr, cached.UserPhoto);

  // The record's buffer passes to the person with the save.
  ASSERT_EQ(0, person.SaveBasicInfo(profile));
  person.GetBasicInfo(cached);
  EXPECT_EQ(L"新宣言", cached.Declaration);
  // The cache returns the very pointer that was saved, not a copy, so whoever calls GetBasicInfo
  // must not delete it.
  EXPECT_EQ(profile.UserPhoto, cached.UserPhoto);

  // A second person on the same folder has cached nothing yet, so what it loads must come from the
  // file.
  CPerson other(folder());
  PersonRecord loaded;
  ASSERT_EQ(0, other.LoadBasicInfo(loaded));
  EXPECT_EQ(L"小明", loaded.UserName);
  ASSERT_NE(nullptr, loaded.UserPhoto);
  EXPECT_EQ(4, loaded.UserPhoto[3]);
  other.GetBasicInfo(cached);
  // The loaded record and the cache share one buffer, which is why the test frees neither.
  EXPECT_EQ(loaded.UserPhoto, cached.UserPhoto);
}

TEST_F(PersonTest, AProfileTheStoreCannotTakeIsReportedNotSaved) {
  // A folder where the database file should be: no store can open it.
  std::filesystem::create_directories(dir.path() + "/blocked/UserData.db");
  CPerson person(dir.wpath() + L"blocked");
  PersonRecord profile;
  profile.UserName = L"小明";
  profile.PassWord = L"new'pw";
  // Only the return value is checked here; the test says nothing about what the cache holds after
  // a failed save.
  EXPECT_EQ(-1, person.SaveBasicInfo(profile));
}

TEST_F(PersonTest, GrowthEntriesUseTheCurrentPerson) {
  std::vector<GrowthRecord> rows;
  EXPECT_EQ(-1, LoadPersonGrowth(L"", 0, 60, rows));
  EXPECT_EQ(-1, SavePersonGrowth(L"", {}));

  CPerson person(folder());
  CPerson::SetCurrent(&person);
  // With a current person the error changes from -1 to -3, as no growth has been saved in this
  // folder yet.
  EXPECT_EQ(-3, LoadPersonGrowth(L"小明", 0, 60, rows));
  // Static, because a lambda without captures cannot reach an ordinary local. The separate reset
  // keeps the count right when the test is repeated in one process.
  static int cursorCalls;
  cursorCalls = 0;
  SetBusyCursorProc([](bool) { ++cursorCalls; });
  ASSERT_EQ(0, SavePersonGrowth(L"小明", {GrowthRecord{50, 0, 33}}));
  SetBusyCursorProc(nullptr);
  // One save calls the hook twice. The lambda ignores its argument, so the order of on and off is
  // not checked.
  EXPECT_EQ(2, cursorCalls);
  // The range 0 to 0 still returns a row, so the upper bound is included, unlike the photo ranges.
  ASSERT_EQ(0, LoadPersonGrowth(L"小明", 0, 0, rows));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(50, rows[0].Height);
}

}  // namespace
