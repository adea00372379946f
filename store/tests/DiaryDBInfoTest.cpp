/*
 * Checks the page index of CDiaryDBInfo: adding, updating, querying, counting and deleting pages,
 * and the tables these calls create. The handle is expected to be null after a call, so the store
 * opens and closes a connection for each operation, and RawDatabase can look into the same file in
 * between. Results differ by method: a successful AddDiary gives 0, a completed UpdateDiary gives
 * 1, and a failure gives -1. Closing tests cover unusable files and two threads on one store.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "store/DiaryDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

const int kDay = 86400;
const int kBase = 1300000000;  // a page moment in 2011

// A person's data folder on a path with blanks and Chinese characters.
class DiaryStoreTest : public ::testing::Test {
 protected:
  // The store member is built before SetUp runs, when its folder does not exist yet, so the folder
  // has to be made here before the first call.
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::filesystem::create_directories(nativeFolder());
  }
  std::string nativeFolder() const { return dir.path() + "/宝宝 的 数据"; }
  std::wstring folder() const { return dir.wpath() + L"宝宝 的 数据"; }
  std::string dbPath() const { return nativeFolder() + "/UserData.db"; }

  // Time is 60 seconds past the serial number, so Page(kBase) has 1300000060. The gap shows which
  // of the two a query compares, and Page(0) still has a Time other than 0.
  DiaryIndexRecord Page(int serial, const std::wstring& name = L"page", int editer = 1) {
    DiaryIndexRecord r;
    r.SerialNumber = serial;
    r.Time = serial + 60;
    r.DiaryName = name;
    r.Editer = editer;
    return r;
  }
  std::vector<int> Serials(const std::vector<DiaryIndexRecord>& rows) {
    std::vector<int> serials;
    for (const DiaryIndexRecord& r : rows) serials.push_back(r.SerialNumber);
    return serials;
  }

  testkit::TempDir dir;
  // Must stay below dir: folder() reads dir, and members are built in the order of declaration.
  CDiaryDBInfo store{folder()};
};

}  // namespace

TEST_F(DiaryStoreTest, CreatesTablesWithTheirStoredColumns) {
  DiaryIndexRecord page = Page(kBase);
  ASSERT_EQ(0, store.AddDiary(page));
  ASSERT_EQ(0, store.AddLocalDiary({kBase}));
  ASSERT_EQ(0, store.AddLocalDeleteDiary(kBase));
  ASSERT_EQ(0, store.SaveEverydayMode(EverydayModeRecord{kBase, 1, L"d", 2, 0}));

  RawDatabase raw(dbPath());
  ASSERT_TRUE(raw.ok());
  using Cols = std::vector<std::string>;
  // Flag1, Flag2 and SpareText have no columns of their own: the flags travel inside ReservInt1
  // and SpareText is not stored.
  EXPECT_EQ((Cols{"PriKey", "DiaryName", "SerialNumber", "Time", "Editer", "Weather", "Mood",
                  "DiaryType", "DiaryHintContent", "ReservInt1", "ReservInt2", "ReservInt3",
                  "ReservStr1", "ReservStr2", "ReservStr3"}),
            raw.Columns("DiaryIndexTable"));
  EXPECT_EQ((Cols{"TimesNo", "SerialNumber"}), raw.Columns("LocalDiaryTable"));
  EXPECT_EQ((Cols{"TimesNo", "SerialNumber"}), raw.Columns("LocalDeleteDiaryTable"));
  EXPECT_EQ((Cols{"TimesNo", "SerialNumber", "WeiboNum", "Declaration", "ModeID"}),
            raw.Columns("DiaryEverydayModeTable"));
  // The stored texts are the ones other programs of the family expect.
  EXPECT_NE(std::string::npos,
            raw.CreateText("DiaryIndexTable").find("DiaryIndexTable(PriKey INTEGER PRIMARY KEY, "
                                                   "DiaryName,SerialNumber INTEGER,Time INTEGER"));
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

TEST_F(DiaryStoreTest, PageRoundTripsWithQuotesBackslashesAndChinese) {
  DiaryIndexRecord page = Page(kBase, L"宝宝's \"first\" step \\ 100%");
  page.DiaryHintContent = L"line 1\nline 2 'quoted' \\n 中文";
  page.Weather = 3;
  page.Mood = 4;
  page.DiaryType = 6;
  page.SpareText = L"not stored";
  // Flag1 is stored as one bit, so 5 comes back as 1, and the packed word replaces the 12 put into
  // ReservInt1. AddDiary also writes that word back into the record it is given.
  page.Flag1 = 5;
  page.ReservInt1 = 12;  // replaced by the packed flags
  page.ReservInt2 = 1;
  page.ReservInt3 = 77;
  page.ReservStr1 = L"r1'";
  page.ReservStr3 = L"r3";
  ASSERT_EQ(0, store.AddDiary(page));
  EXPECT_EQ(1, page.ReservInt1);

  std::vector<DiaryIndexRecord> rows;
  ASSERT_EQ(0, store.QueryDiaries(&rows, 0, 0, 0, 0, nullptr));
  ASSERT_EQ(1u, rows.size());
  const DiaryIndexRecord& got = rows[0];
  EXPECT_EQ(1, got.PriKey);
  EXPECT_EQ(page.DiaryName, got.DiaryName);
  EXPECT_EQ(page.DiaryHintContent, got.DiaryHintContent);
  EXPECT_EQ(page.Time, got.Time);
  EXPECT_EQ(6, got.DiaryType);
  EXPECT_EQ(1, got.ReservInt1);
  EXPECT_EQ(1, got.Flag1);
  EXPECT_EQ(0, got.Flag2);
  EXPECT_EQ(1, got.ReservInt2);
  EXPECT_EQ(77, got.ReservInt3);
  EXPECT_EQ(L"r1'", got.ReservStr1);
  EXPECT_EQ(L"r3", got.ReservStr3);
  EXPECT_TRUE(got.SpareText.empty());

  // The page's date folder exists once its row does.
  const std::wstring dateFolder = CTools::GetDateFolder(folder() + L"\\", kBase);
  EXPECT_TRUE(std::filesystem::is_directory(platform::NativePath(dateFolder)));

  // A stored flags word of 3 loads as both flags.
  RawDatabase raw(dbPath());
  ASSERT_TRUE(raw.Exec("update DiaryIndexTable set ReservInt1 = 3"));
  rows.clear();
  ASSERT_EQ(0, store.QueryDiaries(&rows, 0, 0, 0, kBase, nullptr));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(1, rows[0].Flag1);
  EXPECT_EQ(1, rows[0].Flag2);
}

// Without a file the readers fail and leave their outputs as they were; GetSerialRange returns
// nothing, so the unchanged 7 and 8 are its sign.
TEST_F(DiaryStoreTest, ReadersOfAPersonWithoutPagesFail) {
  std::vector<DiaryIndexRecord> rows(1);
  int count = 5, latest = 7, earliest = 8;
  EXPECT_EQ(-1, store.QueryDiaries(&rows, 0, 0, 0, 0, nullptr));
  EXPECT_EQ(-1, store.QueryAdjacentDiaries(&rows, kBase, 3, TRUE));
  EXPECT_EQ(-1, store.CountDiaries(&count, 0, 0));
  store.GetSerialRange(&latest, &earliest);
  EXPECT_EQ(1u, rows.size());
  EXPECT_EQ(5, count);
  EXPECT_EQ(7, latest);
  EXPECT_EQ(8, earliest);
  EXPECT_EQ(-1, store.UpdateDiary(Page(kBase)));
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

TEST_F(DiaryStoreTest, UpdateWithoutTimeOrSerialTouchesNothing) {
  DiaryIndexRecord page = Page(kBase);
  page.Time = 0;
  // A Time or serial number of 0 is turned down before the file is opened, hence 0 and no file,
  // where a complete record gives -1 when the file is missing.
  EXPECT_EQ(0, store.UpdateDiary(page));
  page = Page(0);
  EXPECT_EQ(0, store.UpdateDiary(page));
  EXPECT_FALSE(std::filesystem::exists(dbPath()));
}

TEST_F(DiaryStoreTest, QueryFiltersCombine) {
  // Added out of time order, so the ascending order in the expected lists has to come from the
  // query.
  DiaryIndexRecord pages[] = {Page(kBase + 3 * kDay, L"walk", 2), Page(kBase, L"O'Neil day", 1),
                              Page(kBase + kDay, L"first tooth", 2),
                              Page(kBase + 40 * kDay, L"walking", 1)};
  for (DiaryIndexRecord& p : pages) ASSERT_EQ(0, store.AddDiary(p));

  // The range applies to SerialNumber with both ends included: the page at kBase + 3 * kDay has a
  // Time 60 seconds past the upper end and is still expected. A start of 0 turns the range off, so
  // {0, kBase + kDay} gives four pages. A name matches as part of the title, so walk also finds
  // walking, and the quoted text matches nothing.
  struct Case {
    int from, to, editer, serial;
    const wchar_t* name;
    std::vector<int> expected;
  } cases[] = {
      {0, 0, 0, 0, nullptr, {kBase, kBase + kDay, kBase + 3 * kDay, kBase + 40 * kDay}},
      {kBase, kBase + 3 * kDay, 0, 0, nullptr, {kBase, kBase + kDay, kBase + 3 * kDay}},
      {0, kBase + kDay, 0, 0, nullptr, {kBase, kBase + kDay, kBase + 3 * kDay, kBase + 40 * kDay}},
      {0, 0, 2, 0, nullptr, {kBase + kDay, kBase + 3 * kDay}},
      {0, 0, 0, 0, L"walk", {kBase + 3 * kDay, kBase + 40 * kDay}},
      {0, 0, 0, 0, L"O'Neil", {kBase}},
      {0, 0, 0, 0, L"' or '1'='1", {}},
      {kBase, kBase + 50 * kDay, 1, kBase + 40 * kDay, L"", {kBase + 40 * kDay}},
      {kBase, kBase + 50 * kDay, 2, kBase + 40 * kDay, nullptr, {}},
  };
  for (const Case& c : cases) {
    std::vector<DiaryIndexRecord> rows;
    // A null name and an empty one both mean no name filter, so the two are passed on as they are
    // and not merged into one form.
    std::wstring name = c.name ? c.name : L"";
    ASSERT_EQ(0, store.QueryDiaries(&rows, c.from, c.to, c.editer, c.serial, c.name ? &name : nullptr));
    EXPECT_EQ(c.expected, Serials(rows)) << c.from << " " << c.to << " " << c.editer;
  }

  int count = 0;
  ASSERT_EQ(0, store.CountDiaries(&count, kBase, kBase + kDay));
  EXPECT_EQ(2, count);
  ASSERT_EQ(0, store.CountDiaries(&count, 0, kBase));
  EXPECT_EQ(4, count);

  // Lists are appended to, never emptied.
  std::vector<DiaryIndexRecord> rows(1);
  ASSERT_EQ(0, store.QueryDiaries(&rows, 0, 0, 0, kBase, nullptr));
  EXPECT_EQ(2u, rows.size());
}

TEST_F(DiaryStoreTest, AdjacentPagesComeNearestFirst) {
  for (int i = 0; i < 5; ++i) {
    DiaryIndexRecord p = Page(kBase + i * kDay);
    ASSERT_EQ(0, store.AddDiary(p));
  }
  std::vector<DiaryIndexRecord> rows;
  // TRUE looks at later pages and FALSE at earlier ones, without the starting page itself. The
  // third argument is an upper limit: asking for 5 before kBase + 3 * kDay gives the three there
  // are.
  ASSERT_EQ(0, store.QueryAdjacentDiaries(&rows, kBase + 2 * kDay, 2, TRUE));
  EXPECT_EQ((std::vector<int>{kBase + 3 * kDay, kBase + 4 * kDay}), Serials(rows));
  rows.clear();
  ASSERT_EQ(0, store.QueryAdjacentDiaries(&rows, kBase + 3 * kDay, 5, FALSE));
  EXPECT_EQ((std::vector<int>{kBase + 2 * kDay, kBase + kDay, kBase}), Serials(rows));
  rows.clear();
  EXPECT_EQ(0, store.QueryAdjacentDiaries(&rows, kBase, 5, FALSE));
  EXPECT_TRUE(rows.empty());

  int latest = 0, earliest = 0;
  store.GetSerialRange(&latest, &earliest);
  EXPECT_EQ(kBase + 4 * kDay, latest);
  EXPECT_EQ(kBase, earliest);
}

// An update writes the header fields and ReservInt2 but leaves ReservInt1, ReservInt3 and
// ReservStr2 as inserted. Flag2 lives in ReservInt1 as the value 2, so clearing it in the edit has
// no effect on the row.
TEST_F(DiaryStoreTest, UpdateRewritesTheHeaderAndKeepsInsertOnlyColumns) {
  DiaryIndexRecord page = Page(kBase, L"old");
  page.Flag2 = 1;
  page.ReservInt3 = 9;
  page.ReservStr2 = L"kept";
  ASSERT_EQ(0, store.AddDiary(page));
  EXPECT_EQ(2, page.ReservInt1);

  DiaryIndexRecord edit = page;
  edit.DiaryName = L"new 'title' \\ 新";
  edit.DiaryHintContent = L"h'";
  edit.Time = kBase + 999;
  edit.Editer = 16;
  edit.Weather = 5;
  edit.Mood = 6;
  edit.DiaryType = 7;
  edit.ReservInt2 = 1;
  edit.Flag2 = 0;
  edit.ReservInt1 = 0;
  edit.ReservInt3 = 0;
  edit.ReservStr2 = L"";
  EXPECT_EQ(1, store.UpdateDiary(edit));

  std::vector<DiaryIndexRecord> rows;
  ASSERT_EQ(0, store.QueryDiaries(&rows, 0, 0, 0, kBase, nullptr));
  ASSERT_EQ(1u, rows.size());
  // The edit and the row differ in ReservInt1, ReservInt3, Flag2 and ReservStr2, so a result of 1
  // also shows that IsSameHeader leaves these out.
  EXPECT_EQ(1, DiaryIndexRecord::IsSameHeader(edit, rows[0]));
  EXPECT_EQ(7, rows[0].DiaryType);
  EXPECT_EQ(1, rows[0].ReservInt2);
  EXPECT_EQ(2, rows[0].ReservInt1);
  EXPECT_EQ(1, rows[0].Flag2);
  EXPECT_EQ(9, rows[0].ReservInt3);
  EXPECT_EQ(L"kept", rows[0].ReservStr2);

  // An update of a page without a row completes and changes nothing.
  EXPECT_EQ(1, store.UpdateDiary(Page(kBase + kDay)));
  int count = 0;
  ASSERT_EQ(0, store.CountDiaries(&count, 0, 0));
  EXPECT_EQ(1, count);
}

TEST_F(DiaryStoreTest, DeleteRemovesIndexAndContentRowsButNotThumbnails) {
  DiaryIndexRecord page = Page(kBase), other = Page(kBase + kDay);
  ASSERT_EQ(0, store.AddDiary(page));
  ASSERT_EQ(0, store.AddDiary(other));
  // Without any object table the index row still goes.
  EXPECT_EQ(0, store.DeleteDiary(other));

  {
    RawDatabase raw(dbPath());
    // The rows use the value of kBase, plus one text row of page 5 that must survive. After the
    // delete one text row is left, the photo and background tables are empty, and the thumbnail
    // stays. These tables are made by hand with just the columns the test needs.
    ASSERT_TRUE(raw.Exec("create table DiaryTextObjectTable(TextNo INTEGER PRIMARY KEY,SerialNumber INTEGER);"
                         "create table DiaryPhotoObjectTable(PhotoNo INTEGER PRIMARY KEY,SerialNumber INTEGER);"
                         "create table DiaryBKGTable(BKGPath,EffectPath,SerialNumber INTEGER);"
                         "create table DiaryThumbsTable(SerialNumber INTEGER,Img blob);"
                         "insert into DiaryTextObjectTable(SerialNumber) values (1300000000),(5);"
                         "insert into DiaryPhotoObjectTable(SerialNumber) values (1300000000);"
                         "insert into DiaryBKGTable values ('b.png',NULL,1300000000);"
                         "insert into DiaryThumbsTable values (1300000000, x'00');"));
  }
  EXPECT_EQ(0, store.DeleteDiary(page));
  RawDatabase raw(dbPath());
  EXPECT_EQ(0, raw.Int("select count(*) from DiaryIndexTable"));
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryTextObjectTable"));
  EXPECT_EQ(0, raw.Int("select count(*) from DiaryPhotoObjectTable"));
  EXPECT_EQ(0, raw.Int("select count(*) from DiaryBKGTable"));
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryThumbsTable"));

  // An existing but empty table gives 0 for both ends of the range.
  int latest = 5, earliest = 5;
  // With a table but no rows both values become 0, whereas a missing file left them untouched in
  // the earlier test.
  store.GetSerialRange(&latest, &earliest);
  EXPECT_EQ(0, latest);
  EXPECT_EQ(0, earliest);
}

// These methods work on a connection that is already open and do not open one themselves, so on a
// store at rest they fail with -1.
TEST_F(DiaryStoreTest, RowDeletesNeedAnOpenConnection) {
  EXPECT_EQ(-1, store.DeleteTextRows(kBase));
  EXPECT_EQ(-1, store.DeletePhotoRows(kBase));
  EXPECT_EQ(-1, store.DeleteBackgroundRow(kBase));
  EXPECT_EQ(-1, store.DeleteThumbRow(kBase));
  EXPECT_EQ(-1, store.RemoveLocalDeleteRow(kBase));
  EXPECT_EQ(-1, store.DeleteEverydayMode(kBase));
}

// A file that is not a database, a damaged one and one locked by another
// connection: every operation fails, leaves nothing open and the file as it was.
TEST_F(DiaryStoreTest, BadFilesFailWithoutDamage) {
  const std::string junk = "this is a photo album, not a database\n" + std::string(5000, 'x');
  dir.Write("宝宝 的 数据/UserData.db", junk);
  DiaryIndexRecord page = Page(kBase);
  std::vector<DiaryIndexRecord> rows;
  int count = 3;
  EXPECT_EQ(-1, store.AddDiary(page));
  EXPECT_EQ(-1, store.QueryDiaries(&rows, 0, 0, 0, 0, nullptr));
  EXPECT_EQ(-1, store.CountDiaries(&count, 0, 0));
  EXPECT_EQ(-1, store.AddLocalDiary({kBase}));
  EXPECT_EQ(-1, store.DeleteDiary(page));
  EXPECT_EQ(nullptr, store.GetDBHandle());
  EXPECT_EQ(junk, testkit::ReadFileBytes(dbPath()));
  EXPECT_EQ(3, count);

  // A real file cut short in the middle of its pages.
  std::filesystem::remove(dbPath());
  ASSERT_EQ(0, store.AddDiary(page));
  {
    RawDatabase raw(dbPath());
    // Adds 300 pages, each with a name of 600 letters, which is over 180000 bytes in all. Cutting
    // that in half takes away many of the table's pages while the header stays readable, so the
    // damage is met during the work.
    ASSERT_TRUE(raw.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                         "insert into DiaryIndexTable(DiaryName, SerialNumber) "
                         "select printf('%.*c', 600, 'x'), 1300000000 + i * 86400 from n"));
  }
  const auto size = std::filesystem::file_size(dbPath());
  std::filesystem::resize_file(dbPath(), size / 2);
  const std::string truncated = testkit::ReadFileBytes(dbPath());
  rows.clear();
  EXPECT_EQ(-1, store.QueryDiaries(&rows, 0, 0, 0, 0, nullptr));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(-1, store.CountDiaries(&count, 0, 0));
  // Its serial number lies beyond the 300 added days, so the failure comes from the file and not
  // from an existing page.
  DiaryIndexRecord late = Page(kBase + 999 * kDay);
  EXPECT_EQ(-1, store.AddDiary(late));
  EXPECT_EQ(nullptr, store.GetDBHandle());
  EXPECT_EQ(truncated, testkit::ReadFileBytes(dbPath()));

  // Another connection holding the write lock.
  std::filesystem::remove(dbPath());
  ASSERT_EQ(0, store.AddDiary(page));
  RawDatabase other(dbPath());
  // In SQLite's default journal mode an exclusive transaction shuts out readers as well as
  // writers, so the query below has to fail like the writes.
  ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
  DiaryIndexRecord second = Page(kBase + kDay);
  EXPECT_EQ(-1, store.AddDiary(second));
  EXPECT_EQ(-1, store.QueryDiaries(&rows, 0, 0, 0, 0, nullptr));
  EXPECT_EQ(-1, store.AddLocalDiary({kBase}));
  EXPECT_EQ(-1, store.DeleteDiary(page));
  EXPECT_EQ(nullptr, store.GetDBHandle());
  ASSERT_TRUE(other.Exec("ROLLBACK"));
  // With the lock gone the count is 1: the second page was not added and the first was not
  // deleted.
  ASSERT_EQ(0, store.CountDiaries(&count, 0, 0));
  EXPECT_EQ(1, count);
}

// Two threads sharing one store object: the lock keeps their connections
// apart, and every page and list entry arrives.
TEST_F(DiaryStoreTest, TwoThreadsShareOneStore) {
  const int perThread = 20;
  // Each thread counts into an int of its own, which is read after the joins, so the counters need
  // no lock. Counting also keeps ASSERT, which would only leave the lambda, out of the threads.
  auto work = [&](int first, int* failures) {
    for (int i = 0; i < perThread; ++i) {
      DiaryIndexRecord p = Page(first + i * kDay);
      if (store.AddDiary(p) != 0) ++*failures;
      if (store.AddLocalDiary({p.SerialNumber}) != 0) ++*failures;
      std::vector<DiaryIndexRecord> rows;
      // The serial number is unique to this step, so exactly one row shows that the thread sees
      // its own page.
      if (store.QueryDiaries(&rows, 0, 0, 0, p.SerialNumber, nullptr) != 0 || rows.size() != 1)
        ++*failures;
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(work, kBase, &failuresA);
  // Starts 1000 days after the first thread, which uses 20 days, so the two never write the same
  // serial number.
  std::thread b(work, kBase + 1000 * kDay, &failuresB);
  a.join();
  b.join();
  EXPECT_EQ(0, failuresA);
  EXPECT_EQ(0, failuresB);
  int count = 0;
  ASSERT_EQ(0, store.CountDiaries(&count, 0, 0));
  EXPECT_EQ(2 * perThread, count);
  std::vector<int> local;
  ASSERT_EQ(0, store.GetLocalDiaries(&local));
  EXPECT_EQ(static_cast<size_t>(2 * perThread), local.size());
}
