/*
 * Checks the lists of changed and deleted pages that CDiaryDBInfo keeps beside the page index, and
 * its one-row-per-page everyday mode table. Tests change the lists through the store and read them
 * back in order; triggers planted through RawDatabase make a chosen insert fail, to show that a
 * call takes effect whole or not at all. The last test puts unusable files in place and expects
 * failure from the list calls that would succeed on a missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "LockingProcess.h"
#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/DiaryDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

class DiaryListsTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  std::string dbPath() const { return dir.path() + "/UserData.db"; }

  testkit::TempDir dir;
  // wpath() ends with a separator, which is cut off here. The member has to stay below dir,
  // because members are built in the order of declaration and this initialiser reads dir.
  CDiaryDBInfo store{dir.wpath().substr(0, dir.wpath().size() - 1)};
};

}  // namespace

// With no file, reading a list fails with -1, while removing from it or clearing it succeeds with
// 0, since there is nothing to take out.
TEST_F(DiaryListsTest, EmptyListWritesNothingAndMissingTablesRead) {
  EXPECT_EQ(0, store.AddLocalDiary({}));
  EXPECT_FALSE(std::filesystem::exists(dbPath()));

  std::vector<int> list;
  EXPECT_EQ(-1, store.GetLocalDiaries(&list));
  EXPECT_EQ(-1, store.GetLocalDeleteDiaries(&list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(0, store.DeleteLocalDiary(5));
  EXPECT_EQ(0, store.DeleteLocalDeleteDiary(5));
  EXPECT_EQ(0, store.ClearLocalDiaries());
  EXPECT_EQ(0, store.ClearLocalDeleteDiaries());
}

TEST_F(DiaryListsTest, ASavedPageMovesToTheEndOnce) {
  ASSERT_EQ(0, store.AddLocalDiary({100, 200, 300}));
  ASSERT_EQ(0, store.AddLocalDiary({100}));
  ASSERT_EQ(0, store.AddLocalDiary({100}));
  // A page listed twice in one call still ends with one row.
  ASSERT_EQ(0, store.AddLocalDiary({200, 400, 200}));
  // From 100, 200, 300 the two saves of 100 give 200, 300, 100; saving 200, 400, 200 then gives
  // 300, 100, 400, 200. The 7 stays because entries are appended to the caller's list.
  std::vector<int> list{7};
  ASSERT_EQ(0, store.GetLocalDiaries(&list));
  EXPECT_EQ((std::vector<int>{7, 300, 100, 400, 200}), list);

  RawDatabase raw(dbPath());
  EXPECT_EQ((std::vector<long long>{300, 100, 400, 200}),
            raw.Ints("select SerialNumber from LocalDiaryTable order by TimesNo"));
}

TEST_F(DiaryListsTest, APageSavedAgainSinceItsEntryWasReadStaysListed) {
  ASSERT_EQ(0, store.AddLocalDiary({100, 200, 300}));
  // An entry pairs the page with a value that marks this one save of it. Saving 200 again makes a
  // new entry, so deleting by the pairs read earlier takes out 100 and 300 and passes over the
  // newer 200.
  std::vector<std::pair<int, int>> sent;
  ASSERT_EQ(0, store.GetLocalDiaryEntries(&sent));
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(100, sent[0].first);
  EXPECT_EQ(300, sent[2].first);
  // Page 200 is saved again while its earlier version is on its way.
  ASSERT_EQ(0, store.AddLocalDiary({200}));
  ASSERT_EQ(0, store.DeleteLocalDiaryEntries(sent));
  std::vector<int> list;
  ASSERT_EQ(0, store.GetLocalDiaries(&list));
  EXPECT_EQ(std::vector<int>{200}, list);
  EXPECT_EQ(0, store.DeleteLocalDiaryEntries({}));
}

TEST_F(DiaryListsTest, DeletingAPageMovesItToTheDeleteList) {
  ASSERT_EQ(0, store.AddLocalDiary({100, 200}));
  ASSERT_EQ(0, store.DeleteLocalDiary(100));
  ASSERT_EQ(0, store.AddLocalDeleteDiary(100));
  ASSERT_EQ(0, store.AddLocalDeleteDiary(300));
  ASSERT_EQ(0, store.AddLocalDeleteDiary(100));

  std::vector<int> local, deleted;
  ASSERT_EQ(0, store.GetLocalDiaries(&local));
  ASSERT_EQ(0, store.GetLocalDeleteDiaries(&deleted));
  EXPECT_EQ((std::vector<int>{200}), local);
  EXPECT_EQ((std::vector<int>{300, 100}), deleted);

  ASSERT_EQ(0, store.DeleteLocalDeleteDiary(300));
  deleted.clear();
  ASSERT_EQ(0, store.GetLocalDeleteDiaries(&deleted));
  EXPECT_EQ((std::vector<int>{100}), deleted);

  ASSERT_EQ(0, store.ClearLocalDeleteDiaries());
  ASSERT_EQ(0, store.ClearLocalDiaries());
  local.clear();
  deleted.clear();
  EXPECT_EQ(0, store.GetLocalDiaries(&local));
  EXPECT_EQ(0, store.GetLocalDeleteDiaries(&deleted));
  EXPECT_TRUE(local.empty() && deleted.empty());
}

// The user's delete: the page's rows and both lists change together, or
// nothing does; so no kill or failure leaves a gone page that the sync still
// tries to send, or a removal that never reaches the disk.
TEST_F(DiaryListsTest, TheUsersDeleteChangesRowsAndListsInOneStep) {
  for (int serial : {100, 200}) {
    DiaryIndexRecord page;
    page.SerialNumber = serial;
    page.Time = serial;
    page.DiaryName = L"页";
    ASSERT_EQ(0, store.AddDiary(page));
  }
  ASSERT_EQ(0, store.AddLocalDiary({100, 200}));
  // Gathers the page rows, the changed list and the delete list into fresh vectors, so one
  // comparison covers the three that must change together.
  const auto state = [&] {
    std::vector<DiaryIndexRecord> rows;
    store.QueryDiaries(&rows, 0, 0, 0, 0, nullptr);
    std::vector<int> pages, local, deleted;
    for (const DiaryIndexRecord& row : rows) pages.push_back(row.SerialNumber);
    store.GetLocalDiaries(&local);
    store.GetLocalDeleteDiaries(&deleted);
    return std::vector<std::vector<int>>{pages, local, deleted};
  };

  DiaryIndexRecord first;
  first.SerialNumber = 100;
  ASSERT_EQ(0, store.DeleteDiaryAndRecord(first));
  EXPECT_EQ(state(), (std::vector<std::vector<int>>{{200}, {200}, {100}}));

  // The delete list refuses the entry: the page and the changed list stay.
  {
    RawDatabase raw(dbPath());
    ASSERT_TRUE(raw.Exec("create trigger refuse before insert on LocalDeleteDiaryTable "
                         "when new.SerialNumber = 200 begin select raise(abort, 'refused'); end"));
  }
  DiaryIndexRecord second;
  second.SerialNumber = 200;
  // Whichever of the three changes came before the refused insert has to be undone, so the state
  // equals the one after the first delete.
  EXPECT_EQ(-1, store.DeleteDiaryAndRecord(second));
  EXPECT_EQ(state(), (std::vector<std::vector<int>>{{200}, {200}, {100}}));
  // A failed call also has to close its connection, or its lock could block the next one.
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

// A page without a row gives -1 and leaves the three outputs alone, as does page 0. Saving page
// 100 again replaces its values, so the count stays 1.
TEST_F(DiaryListsTest, EverydayModeKeepsOneRowPerPage) {
  int weibo = -1, mode = -1;
  std::wstring declaration = L"unchanged";
  EXPECT_EQ(-1, store.LoadEverydayMode(100, &weibo, &declaration, &mode));
  ASSERT_EQ(0, store.SaveEverydayMode(EverydayModeRecord{100, 3, L"first", 1, 0}));
  EXPECT_EQ(-1, store.LoadEverydayMode(200, &weibo, &declaration, &mode));
  EXPECT_EQ(-1, store.LoadEverydayMode(0, &weibo, &declaration, &mode));
  EXPECT_EQ(-1, weibo);
  EXPECT_EQ(L"unchanged", declaration);

  ASSERT_EQ(0, store.SaveEverydayMode(EverydayModeRecord{100, 8, L"宝宝's \"day\" \\", 2, 0}));
  ASSERT_EQ(0, store.LoadEverydayMode(100, &weibo, &declaration, &mode));
  EXPECT_EQ(8, weibo);
  EXPECT_EQ(L"宝宝's \"day\" \\", declaration);
  EXPECT_EQ(2, mode);
  RawDatabase raw(dbPath());
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryEverydayModeTable"));
}

// A list entry that cannot be written in full leaves the list as it was.
TEST_F(DiaryListsTest, FailedEntryChangesNothing) {
  ASSERT_EQ(0, store.AddLocalDiary({100, 200}));
  {
    RawDatabase raw(dbPath());
    ASSERT_TRUE(raw.Exec("create trigger refuse before insert on LocalDiaryTable "
                         "when new.SerialNumber = 999 begin select raise(abort, 'refused'); end"));
  }
  // Page 200 is already listed, so the call has to replace its row before or after 999 is refused;
  // neither 100 nor 200 may end up missing or doubled.
  EXPECT_EQ(-1, store.AddLocalDiary({200, 999}));
  std::vector<int> list;
  ASSERT_EQ(0, store.GetLocalDiaries(&list));
  EXPECT_EQ((std::vector<int>{100, 200}), list);
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

// A file that cannot be read is not a file without the lists: clearing or
// deleting from it fails, as reading it does, and leaves it as it was.
TEST_F(DiaryListsTest, UnreadableFilesFailEveryListChange) {
  // Both lists long enough that their pages lie all through the file.
  ASSERT_EQ(0, store.AddLocalDiary({1}));
  ASSERT_EQ(0, store.AddLocalDeleteDiary(1));
  {
    RawDatabase raw(dbPath());
    ASSERT_TRUE(raw.Exec("BEGIN"));
    // Each round adds 1000001 to 1000100 to both tables in turn, which mixes their pages in the
    // file. One transaction around the 80 inserts spares a disk sync for each.
    for (int round = 0; round < 40; ++round)
      for (const char* table : {"LocalDiaryTable", "LocalDeleteDiaryTable"})
        ASSERT_TRUE(raw.Exec(std::string("with recursive n(i) as (select 1 union all select i + 1 from n "
                                         "where i < 100) insert into ") +
                             table + "(SerialNumber) select 1000000 + i from n"));
    ASSERT_TRUE(raw.Exec("COMMIT"));
  }
  const std::string good = testkit::ReadFileBytes(dbPath());
  ASSERT_GT(good.size(), 32768u);
  std::string noise(good.size(), '\0');
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());

  // An SQLite header is 100 bytes long, so the second case keeps a valid header with no page
  // content behind it.
  const UnusableStoreFile cases[] = {
      {"random bytes", noise, false},
      {"cut after the header", good.substr(0, 100), false},
      {"cut in half", good.substr(0, good.size() / 2), false},
      {"locked by another process", good, true},
  };
  for (const UnusableStoreFile& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LockingProcess> other = PutUnusableFile(dir, "UserData.db", c);
    // The process is looked at just in the locked case, because the test on the flag comes first
    // and cuts the expression short.
    ASSERT_TRUE(!c.lockedByAnotherProcess || other->locked());
    EXPECT_EQ(-1, store.ClearLocalDiaries());
    EXPECT_EQ(-1, store.ClearLocalDeleteDiaries());
    EXPECT_EQ(-1, store.DeleteLocalDiary(1000005));
    EXPECT_EQ(-1, store.DeleteLocalDeleteDiary(1000005));
    std::vector<int> list;
    EXPECT_EQ(-1, store.GetLocalDiaries(&list));
    EXPECT_EQ(-1, store.GetLocalDeleteDiaries(&list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(nullptr, store.GetDBHandle());
    // Ends the other process and its lock before the bytes are compared and the next file is put
    // in place.
    other.reset();
    EXPECT_EQ(c.bytes, testkit::ReadFileBytes(dbPath()));
  }

  // Once the other process lets go, the same file clears as it should.
  ASSERT_EQ(0, store.DeleteLocalDiary(1000005));
  ASSERT_EQ(0, store.ClearLocalDeleteDiaries());
  RawDatabase raw(dbPath());
  EXPECT_EQ(0, raw.Int("select count(*) from LocalDiaryTable where SerialNumber = 1000005"));
  // Each of the 40 rounds lost its row 1000005 and keeps 99; with the entry 1 from the start that
  // makes 3961.
  EXPECT_EQ(1 + 40 * 99, raw.Int("select count(*) from LocalDiaryTable"));
  EXPECT_EQ(0, raw.Int("select count(*) from LocalDeleteDiaryTable"));
}
