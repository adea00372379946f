/*
 * Checks how CNetDiskDBInfo reads and writes the sync's databases in a data folder: the log in
 * netdiary.db, the profile in netuser.db and a page's package in Diary.db. A Folder pairs a
 * temporary folder with the object under test, while RawDatabase opens the same files directly, to
 * set up rows or to see what was really stored. Small rules run as a table of cases, each on a
 * fresh Folder; longer tests follow a round of the log, full round trips and files that cannot be
 * read. Calls answer 0 or -1, and much of what is checked is what they leave alone on -1, or on 0
 * when no row was found.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LockingProcess.h"
#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "online/NetDiskDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

// The serial number of the page in the package tests. It is not 0, which the package readers
// refuse, and kPage + 1 serves as a page that has no row.
const int kPage = 1300000000;

// True for a folder as well as a file, which the test of a missing folder relies on.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A data folder of the sync and the databases in it.
class Folder {
 public:
  // Runs for each Folder, so many times in one process: once for the fixture and once for each
  // case of the table.
  Folder() { THREAD::CreateProcessLock(); }
  // The folder as the sync hands it over: a wide path that ends with a separator.
  std::wstring folder() const { return dir.wpath() + L"网盘 数据"; }
  // The same folder as folder(), as a narrow path for stat and RawDatabase. Its name has a space
  // and Chinese characters, so a path converted wrongly between wide and narrow misses the file.
  std::string file(const char* name) const { return dir.path() + "/网盘 数据/" + name; }
  // Writing a small file brings the folder into being while leaving it without any database, so a
  // test can tell which calls create one.
  void MakeFolder() const { dir.Write("网盘 数据/.keep", ""); }
  // A log of rows {Key, SerialNumber, Resrv1}.
  void MakeLog(const std::vector<std::vector<long long>>& rows) const {
    // Emptying the file first lets a test call MakeLog again to replace the log: otherwise "create
    // table" would meet the table of the call before.
    dir.Write("网盘 数据/netdiary.db", "");  // a new, empty database
    RawDatabase raw(file("netdiary.db"));
    // Key is SQLite's own row id here, so it holds 64 bits and the rows may be given keys with
    // gaps or in any order. Resrv1 carries the mark.
    raw.Exec("create table DiaryLogTable(Key INTEGER PRIMARY KEY,SerialNumber INTEGER, Resrv1,Resrv2,Resrv3,"
             "Resrv4,Resrv5,Resrv6)");
    // Each row needs three values, as they are read by index without a check; the columns not
    // named stay null.
    for (const auto& r : rows)
      raw.Exec("insert into DiaryLogTable(Key,SerialNumber,Resrv1) values(" + std::to_string(r[0]) + "," +
               std::to_string(r[1]) + "," + std::to_string(r[2]) + ")");
  }
  // Every log row as {Key, SerialNumber}, by key.
  std::vector<std::vector<long long>> LogRows() const {
    RawDatabase raw(file("netdiary.db"));
    std::vector<std::vector<long long>> rows;
    // Two queries with the same order, so that position i in both lists is the same row.
    const auto keys = raw.Ints("select Key from DiaryLogTable order by Key");
    const auto serials = raw.Ints("select SerialNumber from DiaryLogTable order by Key");
    for (size_t i = 0; i < keys.size(); ++i) rows.push_back({keys[i], serials[i]});
    return rows;
  }
  // Keeps the order of the entries, so comparing the result checks the order the rows were read in
  // too.
  static std::vector<int> Serials(const std::vector<DiaryLogEntry>& entries) {
    std::vector<int> serials;
    for (const auto& e : entries) serials.push_back(e.SerialNumber);
    return serials;
  }

  // Declared before db, so db is destroyed first and the folder outlives the object that works in
  // it.
  testkit::TempDir dir;
  CNetDiskDBInfo db;
};

// Inherits Folder so that a test can use db, folder() and MakeLog directly; the table test below
// passes its cases a Folder of their own instead.
class NetDiskDBInfoTest : public ::testing::Test, public Folder {};

// The behaviours the sync relies on, one case each.
TEST_F(NetDiskDBInfoTest, LogAndPackageCases) {
  struct Case {
    const char* name;
    std::function<void(Folder&)> check;
  };
  // The lambdas capture nothing: all a case works on comes through its Folder, so cases can be
  // added or reordered freely.
  const std::vector<Case> cases = {
      {"a folder without a log reads nothing, leaves the key and an empty file",
       [](Folder& t) {
         t.MakeFolder();
         long long key = 17;
         std::vector<DiaryLogEntry> rows;
         // Reading opens the database, which leaves an empty file behind, but it does not make the
         // table. The -1 tells a missing log from an empty one, which answers 0 in the next case.
         EXPECT_EQ(-1, t.db.GetLastLogRow(t.folder(), key));
         EXPECT_EQ(17, key);
         EXPECT_EQ(-1, t.db.GetMarkedLogRows(t.folder(), rows));
         EXPECT_TRUE(rows.empty());
         EXPECT_TRUE(Exists(t.file("netdiary.db")));
         EXPECT_EQ("", RawDatabase(t.file("netdiary.db")).CreateText("DiaryLogTable"));
       }},
      {"the last key, and an empty log leaves the key",
       [](Folder& t) {
         t.MakeLog({});
         long long key = 5;
         // The answer is 0 although key was not set, so a caller has to give key a starting value
         // before the call.
         EXPECT_EQ(0, t.db.GetLastLogRow(t.folder(), key));
         EXPECT_EQ(5, key);
         // Key 9 is put in between the others, so 9 comes back as the highest key and not as the
         // row added last.
         t.MakeLog({{3, 30, 0}, {9, 90, 0}, {4, 40, 0}});
         EXPECT_EQ(0, t.db.GetLastLogRow(t.folder(), key));
         EXPECT_EQ(9, key);
       }},
      {"re-adding the last diary: its key is two above the old highest, no placeholder",
       [](Folder& t) {
         t.MakeLog({{1, 100, 0}, {2, 200, 0}});
         EXPECT_EQ(0, t.db.AddLogRows(t.folder(), DiaryLogEntry{0, 200, 0}));
         // The highest key is taken before the old row of 200 goes: 2 + 2 = 4. Taken afterwards it
         // would be 1 + 2 = 3. Key 3 is left unused, and no row with serial number 0 fills it.
         EXPECT_EQ((std::vector<std::vector<long long>>{{1, 100}, {4, 200}}), t.LogRows());
       }},
      {"adding to a missing log creates it",
       [](Folder& t) {
         t.MakeFolder();
         EXPECT_EQ(0, t.db.AddLogRows(t.folder(), DiaryLogEntry{0, 300, 0}));
         // The same step of two from an empty log: 0 + 2 = 2.
         EXPECT_EQ((std::vector<std::vector<long long>>{{2, 300}}), t.LogRows());
       }},
      {"adding a deleted entry drops its rows and leaves one that says it was removed",
       [](Folder& t) {
         t.MakeLog({{1, 100, 0}, {2, 200, 0}});
         EXPECT_EQ(0, t.db.AddLogRows(t.folder(), DiaryLogEntry{0, 100, 1}));
         // Page 100 moves from key 1 to key 4, so an installation that has read the log up to key
         // 2 still finds the removal among the rows after its key.
         EXPECT_EQ((std::vector<std::vector<long long>>{{2, 200}, {4, 100}}), t.LogRows());
         std::vector<DiaryLogEntry> rows;
         // Keys here start at 1, so asking for the rows after 0 gives the whole log.
         EXPECT_EQ(0, t.db.GetLogRowsAfter(t.folder(), 0, rows));
         ASSERT_EQ(rows.size(), 2u);
         EXPECT_EQ(rows[0].Deleted, 0);
         EXPECT_EQ(rows[1].Deleted, 1);
       }},
      {"removing the last diary: its removal takes a key above, and a later add one above that",
       [](Folder& t) {
         t.MakeLog({{1, 100, 0}, {2, 200, 0}});
         EXPECT_EQ(0, t.db.UpdateLogRows(t.folder(), DiaryLogEntry{0, 200, 1}));
         EXPECT_EQ((std::vector<std::vector<long long>>{{1, 100}, {4, 200}}), t.LogRows());
         EXPECT_EQ(0, t.db.AddLogRows(t.folder(), DiaryLogEntry{0, 500, 0}));
         // The row of a removal counts towards the highest key like any other, so the next add
         // takes 4 + 2 = 6.
         EXPECT_EQ((std::vector<std::vector<long long>>{{1, 100}, {4, 200}, {6, 500}}), t.LogRows());
         // Sent again, the page is no longer removed.
         EXPECT_EQ(0, t.db.AddLogRows(t.folder(), DiaryLogEntry{0, 200, 0}));
         std::vector<DiaryLogEntry> rows;
         EXPECT_EQ(0, t.db.GetLogRowsAfter(t.folder(), 0, rows));
         // Adding 200 again has to drop the row that says it was removed; if that stayed, the log
         // would hold both a removal and a page for one serial number.
         for (const DiaryLogEntry& row : rows) EXPECT_EQ(row.Deleted, 0) << row.SerialNumber;
       }},
      {"removing needs the log",
       [](Folder& t) {
         t.MakeFolder();
         // Unlike AddLogRows, UpdateLogRows does not create the log it misses.
         EXPECT_EQ(-1, t.db.UpdateLogRows(t.folder(), DiaryLogEntry{0, 200, 1}));
       }},
      {"marked rows skip placeholders; rows after a key include them",
       [](Folder& t) {
         t.MakeLog({{1, 100, 1}, {2, 200, 0}, {3, 0, 1}, {4, 400, 1}, {5, 0, 0}});
         // The entry already in the list shows that rows are appended and the list is not cleared
         // first; the round of the log further down builds on this.
         std::vector<DiaryLogEntry> marked{{9, 9, 1}}, after;
         EXPECT_EQ(0, t.db.GetMarkedLogRows(t.folder(), marked));
         EXPECT_EQ((std::vector<int>{9, 100, 400}), Serials(marked));
         // The mark in Resrv1 is not the removal flag: a marked row still reads as Deleted 0.
         EXPECT_EQ(0, marked[1].Deleted);
         EXPECT_EQ(4, marked[2].Key);
         EXPECT_EQ(0, t.db.GetLogRowsAfter(t.folder(), 2, after));
         // The key given is left out: after 2 come keys 3, 4 and 5, and the placeholders with
         // serial number 0 stay in.
         EXPECT_EQ((std::vector<int>{0, 400, 0}), Serials(after));
         EXPECT_EQ(5, after[2].Key);
       }},
      {"keys past 32 bits read whole, and rows after such a key are found",
       [](Folder& t) {
         // This is 2147483658, just past the largest 32-bit signed value, 2147483647. A key passed
         // through an int anywhere would come back changed.
         const long long big = (1LL << 31) + 10;
         t.MakeLog({{3, 300, 0}, {big, 500, 1}, {big + 1, 600, 0}});
         long long key = 0;
         EXPECT_EQ(0, t.db.GetLastLogRow(t.folder(), key));
         EXPECT_EQ(big + 1, key);
         std::vector<DiaryLogEntry> after, marked;
         EXPECT_EQ(0, t.db.GetLogRowsAfter(t.folder(), big, after));
         EXPECT_EQ((std::vector<int>{600}), Serials(after));
         EXPECT_EQ(big + 1, after[0].Key);
         EXPECT_EQ(0, t.db.GetMarkedLogRows(t.folder(), marked));
         ASSERT_EQ(1u, marked.size());
         EXPECT_EQ(big, marked[0].Key);
         // A new row goes above them all.
         EXPECT_EQ(0, t.db.AddLogRows(t.folder(), DiaryLogEntry{0, 700, 0}));
         // The highest key was big + 1, so the step of two gives big + 3.
         EXPECT_EQ((std::vector<long long>{big + 3, 700}), t.LogRows().back());
       }},
      {"marks are set and cleared by serial number; serial 0 is skipped",
       [](Folder& t) {
         t.MakeLog({{1, 100, 0}, {2, 0, 0}, {3, 300, 0}});
         // The entries carry key 0 and are not in the log's order: a row is found by its serial
         // number alone. Row 2 has serial number 0 and must stay unmarked although the list names
         // 0.
         EXPECT_EQ(0, t.db.SetLogMarks(t.folder(), {{0, 300, 0}, {0, 0, 0}, {0, 100, 0}}, 1));
         RawDatabase raw(t.file("netdiary.db"));
         EXPECT_EQ((std::vector<long long>{1, 0, 1}), raw.Ints("select ifnull(Resrv1,0) from DiaryLogTable order by Key"));
         EXPECT_EQ(0, t.db.SetLogMark(t.folder(), DiaryLogEntry{0, 100, 0}, 0));
         EXPECT_EQ((std::vector<long long>{0, 0, 1}), raw.Ints("select ifnull(Resrv1,0) from DiaryLogTable order by Key"));
       }},
      {"an empty mark list does not touch the file",
       [](Folder& t) {
         t.MakeFolder();
         EXPECT_EQ(0, t.db.SetLogMarks(t.folder(), {}, 1));
         // Opening the database would have created the file, so its absence shows that the call
         // returned before that.
         EXPECT_FALSE(Exists(t.file("netdiary.db")));
       }},
      {"package texts and photos of serial number 0 open nothing",
       [](Folder& t) {
         t.MakeFolder();
         std::vector<CTextObj> texts;
         std::vector<CPhotoObj*> photos;
         EXPECT_EQ(-1, t.db.ReadPackageTexts(t.folder(), texts, 0));
         EXPECT_EQ(-1, t.db.ReadPackagePhotos(t.folder(), photos, 0));
         EXPECT_FALSE(Exists(t.file("Diary.db")));
       }},
      {"an empty background path writes no file",
       [](Folder& t) {
         t.MakeFolder();
         EXPECT_EQ(-1, t.db.WritePackageBackground(t.folder(), L"", L"e.png", kPage));
         EXPECT_FALSE(Exists(t.file("Diary.db")));
       }},
      {"the background row: the name unchanged, no effect, no row leaves the output",
       [](Folder& t) {
         t.MakeFolder();
         EXPECT_EQ(0, t.db.WritePackageBackground(t.folder(), L"BackGround_秋天 (1).jpg", L"e.png", kPage));
         std::wstring path = L"before";
         // No row for this page still answers 0, so a caller tells a missing background by the
         // path it set beforehand.
         EXPECT_EQ(0, t.db.ReadPackageBackground(t.folder(), path, kPage + 1));
         EXPECT_EQ(L"before", path);
         EXPECT_EQ(0, t.db.ReadPackageBackground(t.folder(), path, kPage));
         EXPECT_EQ(L"BackGround_秋天 (1).jpg", path);
         // The effect name "e.png" was given to the write but is not stored: the column stays
         // null.
         EXPECT_EQ(1, RawDatabase(t.file("Diary.db")).Int("select count(*) from DiaryBKGTable where EffectPath is null"));
       }},
      {"text style, outline width and angle",
       [](Folder& t) {
         t.MakeFolder();
         CTextObj all;
         all.SerialNumber = kPage;
         all.m_bBold = all.m_bItalic = all.m_bUnderline = all.m_bOutline = all.m_bShadow = all.m_bVertical = 1;
         all.SetLocked(TRUE);
         all.m_fOutlineWidth = 1.5f;
         all.m_dAngle = -30.7;
         EXPECT_EQ(0, t.db.WritePackageTexts(t.folder(), {all}));
         RawDatabase raw(t.file("Diary.db"));
         // Six style flags and the lock, one bit each: seven bits set make 127.
         EXPECT_EQ(127, raw.Int("select Style from DiaryTextObjectTable"));
         // The outline width is kept in hundredths, 1.5 * 100 = 150.
         EXPECT_EQ(150, raw.Int("select ReservInt2 from DiaryTextObjectTable"));
         // The angle is cut towards zero to whole degrees: -30.7 becomes -30, where rounding down
         // would give -31.
         EXPECT_EQ(-30, raw.Int("select Angle from DiaryTextObjectTable"));
         // 3 is the two lowest bits, which read back as bold and italic with the rest clear, the
         // lock included.
         raw.Exec("update DiaryTextObjectTable set Style = 3");
         std::vector<CTextObj> read;
         EXPECT_EQ(0, t.db.ReadPackageTexts(t.folder(), read, kPage));
         ASSERT_EQ(1u, read.size());
         EXPECT_EQ(1, read[0].m_bBold);
         EXPECT_EQ(1, read[0].m_bItalic);
         EXPECT_EQ(0, read[0].m_bUnderline + read[0].m_bOutline + read[0].m_bShadow + read[0].m_bVertical);
         EXPECT_FALSE(read[0].IsLocked());
         EXPECT_EQ(3, read[0].Style);
         // The width has a column of its own, so it comes back even though the outline bit is now
         // off.
         EXPECT_FLOAT_EQ(1.5f, read[0].m_fOutlineWidth);
         EXPECT_DOUBLE_EQ(-30.0, read[0].m_dAngle);
       }},
      {"the shape loses its extension on the way out and is the package's own file on the way in",
       [](Folder& t) {
         t.MakeFolder();
         CPhotoObj photo;
         photo.SerialNumber = kPage;
         // The dot in the folder name "x.y" checks that the cut is made at the file's extension
         // and not at the first dot.
         photo.RgnShapeType = L"C:\\x.y\\Region\\heart.png";
         EXPECT_EQ(0, t.db.WritePackagePhotos(t.folder(), {&photo}));
         RawDatabase raw(t.file("Diary.db"));
         EXPECT_EQ("C:\\x.y\\Region\\heart", raw.Texts("select RgnShapeType from DiaryPhotoObjectTable").at(0));
         raw.Exec("update DiaryPhotoObjectTable set RgnShapeType = 'heart'");
         // The reader has to find the file but not decode it: plain text is enough for the shape
         // to be accepted.
         t.dir.Write("网盘 数据/heart.png", "not a picture, but a file");
         std::vector<CPhotoObj*> read;
         EXPECT_EQ(0, t.db.ReadPackagePhotos(t.folder(), read, kPage));
         ASSERT_EQ(1u, read.size());
         EXPECT_EQ(t.folder() + L"\\heart.png", read[0]->RgnShapeType);
         // The photos read belong to the caller, who has to delete them.
         for (CPhotoObj* p : read) delete p;
       }},
      {"the index keeps only the two flags in ReservInt1",
       [](Folder& t) {
         t.MakeFolder();
         DiaryIndexRecord r;
         r.SerialNumber = kPage;
         r.Flag2 = 1;
         // 0x7D has bit 0 and five higher bits set but not bit 1. With Flag1 clear and Flag2 set
         // the word becomes 2, so nothing of the old value survives.
         r.ReservInt1 = 0x7D;
         EXPECT_EQ(0, t.db.WritePackageIndex(t.folder(), r));
         // The write changes the caller's record too, so that it agrees with the row.
         EXPECT_EQ(2, r.ReservInt1);
         EXPECT_EQ(2, RawDatabase(t.file("Diary.db")).Int("select ReservInt1 from DiaryIndexTable"));
         DiaryIndexRecord back;
         // Set beforehand to show that the read overwrites it. The record has no serial number
         // either: the index row is found without one.
         back.Flag1 = 1;
         EXPECT_EQ(0, t.db.ReadPackageIndex(t.folder(), back));
         EXPECT_EQ(0, back.Flag1);
         EXPECT_EQ(1, back.Flag2);
       }},
      {"a profile row without a photo leaves the record's photo",
       [](Folder& t) {
         t.MakeFolder();
         PersonRecord saved;
         saved.UserName = L"xiaoming";
         EXPECT_EQ(0, t.db.SaveNetUser(t.folder(), saved));
         unsigned char pixels[4] = {1, 2, 3, 4};
         PersonRecord read;
         read.UserPhoto = pixels;
         EXPECT_EQ(0, t.db.ReadNetUser(t.folder(), read));
         EXPECT_EQ(L"xiaoming", read.UserName);
         // The pointer still leads to the array on the stack, so a caller may delete[] UserPhoto
         // only when the read has replaced it.
         EXPECT_EQ(pixels, read.UserPhoto);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder fresh;
    c.check(fresh);
    // Each call closes the database it opened, also when it fails, so no handle is left after a
    // case.
    EXPECT_EQ(nullptr, fresh.db.GetDBHandle());
  }
}

// The sync's own round of the log: pending marks first, then the new rows.
TEST_F(NetDiskDBInfoTest, LogSelectsPendingThenNewDiaries) {
  MakeLog({{1, 100, 0}, {2, 200, 1}});
  std::vector<DiaryLogEntry> pending;
  long long key = 0;
  ASSERT_EQ(0, db.GetMarkedLogRows(folder(), pending));
  // The last key, 2, has to be read before the log is replaced: it divides the rows this
  // installation knows from those that came with the cloud copy.
  ASSERT_EQ(0, db.GetLastLogRow(folder(), key));
  // The cloud copy: another installation re-uploaded 100 and added 300.
  MakeLog({{2, 200, 0}, {3, 0, 0}, {4, 100, 0}, {5, 300, 0}});
  // Rows 3, 4 and 5 are appended to the pending 200, giving 200, 0, 100, 300.
  ASSERT_EQ(0, db.GetLogRowsAfter(folder(), key, pending));
  // Marks 200, 100 and 300 in the new log, which came without marks; the placeholder 0 in the list
  // is skipped.
  ASSERT_EQ(0, db.SetLogMarks(folder(), pending, 1));
  EXPECT_EQ((std::vector<int>{200, 0, 100, 300}), Serials(pending));
  ASSERT_EQ(0, db.SetLogMark(folder(), DiaryLogEntry{0, 100, 0}, 0));
  std::vector<DiaryLogEntry> still;
  ASSERT_EQ(0, db.GetMarkedLogRows(folder(), still));
  EXPECT_EQ((std::vector<int>{200, 300}), Serials(still));
}

// The log counts its writes beside its rows: none in a log an older
// installation made, one more at each write under the word given, the
// latest kLogWritesKept kept, and the rows as they were.
TEST_F(NetDiskDBInfoTest, LogCountsItsWrites) {
  MakeLog({{1, 100, 0}, {2, 200, 1}});
  std::vector<LogWrite> writes;
  // A log without any record of writes is no failure: the answer is 0 and an empty list.
  ASSERT_EQ(0, db.GetLogWrites(folder(), writes));
  EXPECT_TRUE(writes.empty());
  // Three more than are kept, so the oldest three have to go.
  const long long many = CNetDiskDBInfo::kLogWritesKept + 3;
  for (long long n = 1; n <= many; ++n) {
    LogWrite added;
    ASSERT_EQ(0, db.AddLogWrite(folder(), L"w" + std::to_wstring(n), added));
    ASSERT_EQ(n, added.Number);
  }
  ASSERT_EQ(0, db.GetLogWrites(folder(), writes));
  ASSERT_EQ(static_cast<size_t>(CNetDiskDBInfo::kLogWritesKept), writes.size());
  // Writes 1 to 3 were dropped, so the oldest left is 4. The numbers go on counting past the
  // dropped ones and are not given out again.
  EXPECT_EQ(4, writes.front().Number);
  EXPECT_EQ(many, writes.back().Number);
  EXPECT_EQ(L"w" + std::to_wstring(many), writes.back().Word);
  EXPECT_EQ((std::vector<std::vector<long long>>{{1, 100}, {2, 200}}), LogRows());
}

// Everything a sync carries comes back as it went: texts that SQL would
// trip over, the profile photo, every field of a page's objects.
TEST_F(NetDiskDBInfoTest, RoundTrips) {
  MakeFolder();
  // The single quote would end an SQL string and the rest would run as a statement of its own if
  // the text were pasted in unescaped.
  const std::wstring odd = L"it's \"秋天\"; drop table x; --";
  // Width 3 by height 2 at four bytes a pixel, matching PhotoW and PhotoH below. The bytes run
  // from 0 to 23 * 7 = 161, all different, so a shifted or shortened photo shows.
  std::vector<unsigned char> pixels(3 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  PersonRecord person;
  person.UserName = odd;
  person.NickName = L"小明";
  person.HighBirthday = 30000000;
  person.LowBirthday = -123456789;
  person.Blood = 2;
  person.PhotoW = 3;
  person.PhotoH = 2;
  // The record only points at the vector's bytes, so the vector has to live through both saves.
  person.UserPhoto = pixels.data();
  ASSERT_EQ(0, db.SaveNetUser(folder(), person));
  person.NickName = L"明明";
  ASSERT_EQ(0, db.SaveNetUser(folder(), person));  // replaces, never adds
  EXPECT_EQ(1, RawDatabase(file("netuser.db")).Int("select count(*) from BasicPersonTable"));
  PersonRecord read;
  ASSERT_EQ(0, db.ReadNetUser(folder(), read));
  EXPECT_EQ(odd, read.UserName);
  EXPECT_EQ(L"明明", read.NickName);
  EXPECT_EQ(-123456789, read.LowBirthday);
  ASSERT_NE(nullptr, read.UserPhoto);
  // The photo read is a new array and not the one saved; the caller frees it with delete[].
  EXPECT_NE(pixels.data(), read.UserPhoto);
  EXPECT_EQ(0, memcmp(pixels.data(), read.UserPhoto, pixels.size()));
  delete[] read.UserPhoto;

  CTextObj text;
  text.SerialNumber = kPage;
  text.TextContent = odd;
  text.FontType = L"宋体";
  text.FontSize = 24;
  text.m_color = 0xFF102030;
  text.m_rect = RECT{10, 20, 110, 70};
  text.Layer = 3;
  text.Effect = 2;
  text.SelfSerialNumber = 77;
  text.ReservInt1 = 5;
  text.ReservInt3 = 6;
  text.ReservStr2 = L"r2";
  // A copy that differs in its content alone, so the order of the two and the number given to the
  // second can be told.
  CTextObj other = text;
  other.TextContent = L"第二";
  ASSERT_EQ(0, db.WritePackageTexts(folder(), {text, other}));
  std::vector<CTextObj> texts;
  ASSERT_EQ(0, db.ReadPackageTexts(folder(), texts, kPage));
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(odd, texts[0].TextContent);
  EXPECT_EQ(L"第二", texts[1].TextContent);
  // Neither text was given a number, so the 2 comes from its place in the list written.
  EXPECT_EQ(2, texts[1].TextNo);
  EXPECT_EQ(L"宋体", texts[0].FontType);
  EXPECT_EQ(0xFF102030u, static_cast<unsigned>(texts[0].m_color));
  // Right and bottom are edges, 110 and 70, not the width 100 and the height 50.
  EXPECT_EQ(110, texts[0].m_rect.right);
  EXPECT_EQ(70, texts[0].m_rect.bottom);
  EXPECT_EQ(77, texts[0].SelfSerialNumber);
  EXPECT_EQ(5, texts[0].ReservInt1);
  EXPECT_EQ(6, texts[0].ReservInt3);
  EXPECT_EQ(L"r2", texts[0].ReservStr2);

  CPhotoObj photo;
  photo.SerialNumber = kPage;
  photo.ImagePath = L"1300000000_1.jpg";
  photo.Frame = L"frame 1.png";
  photo.m_rect = RECT{5, 6, 105, 56};
  photo.m_dAngle = 12.9;
  photo.SetImageRect(RECT{1, 2, 31, 42});
  photo.ImgAngle = -4.5;
  photo.SetLocked(TRUE);
  photo.ResvInt1 = 0x41 | PHOTO_FLAG_ORNAMENT;  // the ornament flag is clear: the word loses bit 1 and bit 6
  photo.SetColorMode(1);
  photo.SetOpacity(60);
  photo.ResvStr3 = L"r3";
  ASSERT_EQ(0, db.WritePackagePhotos(folder(), {&photo}));
  // As with the index, the write puts the cleaned word back into the caller's photo, which then
  // equals its row.
  EXPECT_EQ(PHOTO_FLAG_FLIP_X | PHOTO_FLAG_LOCKED, photo.ResvInt1);
  std::vector<CPhotoObj*> photos;
  ASSERT_EQ(0, db.ReadPackagePhotos(folder(), photos, kPage));
  ASSERT_EQ(1u, photos.size());
  // Takes over the photo the reader allocated, so it is freed even when a check fails.
  std::unique_ptr<CPhotoObj> back(photos[0]);
  EXPECT_EQ(L"1300000000_1.jpg", back->ImagePath);
  EXPECT_EQ(L"frame 1.png", back->Frame);
  // An empty shape stays empty and is not turned into a path in the folder.
  EXPECT_EQ(L"", back->RgnShapeType);
  EXPECT_EQ(105, back->m_rect.right);
  // Whole degrees here too, cut towards zero: 12.9 gives 12, and -4.5 below gives -4.
  EXPECT_DOUBLE_EQ(12.0, back->m_dAngle);
  EXPECT_EQ(42, back->GetImageRect().bottom);
  EXPECT_DOUBLE_EQ(-4.0, back->ImgAngle);
  EXPECT_TRUE(back->IsLocked());
  EXPECT_EQ(PHOTO_FLAG_FLIP_X | PHOTO_FLAG_LOCKED, back->ResvInt1);
  EXPECT_EQ(1, back->GetColorMode());
  EXPECT_EQ(60, back->GetOpacity());
  EXPECT_EQ(L"r3", back->ResvStr3);

  DiaryIndexRecord index;
  index.DiaryName = odd;
  index.SerialNumber = kPage;
  index.Time = kPage + 60;
  index.Editer = 4;
  index.Weather = 2;
  index.Mood = 3;
  index.DiaryType = 1;
  index.DiaryHintContent = L"第一行\n第二行";
  index.Flag1 = 1;
  index.ReservStr1 = L"s1";
  ASSERT_EQ(0, db.WritePackageIndex(folder(), index));
  DiaryIndexRecord indexBack;
  ASSERT_EQ(0, db.ReadPackageIndex(folder(), indexBack));
  EXPECT_EQ(odd, indexBack.DiaryName);
  EXPECT_EQ(1, indexBack.PriKey);
  EXPECT_EQ(kPage + 60, indexBack.Time);
  EXPECT_EQ(4, indexBack.Editer);
  EXPECT_EQ(L"第一行\n第二行", indexBack.DiaryHintContent);
  EXPECT_EQ(1, indexBack.Flag1);
  EXPECT_EQ(L"s1", indexBack.ReservStr1);
  RawDatabase raw(file("Diary.db"));
  // The types are compared to the letter, "INTETER" included. SQLite accepts such a name and, as
  // it contains "INT", treats the column as an integer one; changing the spelling in the table's
  // definition fails this check.
  EXPECT_NE(std::string::npos, raw.CreateText("DiaryTextObjectTable").find("SelfSerialNumber INTETER"));
  EXPECT_NE(std::string::npos, raw.CreateText("DiaryIndexTable").find("Editer INTEGER"));
}

// A file that is not a database, or that another program holds locked:
// readers give nothing, writers write nothing, the file stays as it was.
TEST(NetDiskDBInfoFiles, UnreadableFilesStayUntouched) {
  // A plain TEST has no Folder to create the process lock, so it is done here before db is used.
  THREAD::CreateProcessLock();
  struct Case {
    const char* name;
    bool locked;
  };
  for (const Case& c : {Case{"not a database", false}, Case{"locked by another program", true}}) {
    SCOPED_TRACE(c.name);
    testkit::TempDir here;
    const std::wstring folder = here.wpath() + L"d";
    std::vector<std::string> files;
    // The order of the names matters: groups[i] below works on files[i], the file locked for it.
    for (const char* name : {"netuser.db", "netdiary.db", "Diary.db"}) {
      const std::string path = here.path() + "/d/" + name;
      if (c.locked) {
        here.Write(std::string("d/") + name, "");
        // A real database with a table of its own, so in this round the lock alone stands in the
        // way of the calls.
        RawDatabase raw(path);
        raw.Exec("create table Other(x)");
        raw.Exec("insert into Other values(1)");
      } else {
        // SQLite knows a database by the text its header starts with, so a file full of x is
        // refused.
        here.Write(std::string("d/") + name, std::string(3000, 'x'));
      }
      files.push_back(path);
    }
    std::vector<std::string> before;
    // Taken before db touches the files, to be compared byte for byte at the end.
    for (const auto& f : files) before.push_back(testkit::ReadFileBytes(f));
    CNetDiskDBInfo db;
    PersonRecord person;
    person.UserName = L"u";
    long long key = 8;
    std::vector<DiaryLogEntry> rows;
    std::vector<CTextObj> texts;
    std::vector<CPhotoObj*> photos;
    DiaryIndexRecord index;
    index.SerialNumber = kPage;
    std::wstring background = L"kept";
    CTextObj text;
    CPhotoObj photo;
    // One file at a time: the operations on it run while it is locked.
    const std::vector<std::function<void()>> groups = {
        [&] {
          EXPECT_EQ(-1, db.ReadNetUser(folder, person));
          EXPECT_EQ(-1, db.SaveNetUser(folder, person));
        },
        [&] {
          EXPECT_EQ(-1, db.GetLastLogRow(folder, key));
          EXPECT_EQ(-1, db.GetLogRowsAfter(folder, 0, rows));
          EXPECT_EQ(-1, db.GetMarkedLogRows(folder, rows));
          // The list must not be empty: an empty one returns 0 without opening the file.
          EXPECT_EQ(-1, db.SetLogMarks(folder, {{0, 5, 0}}, 1));
          EXPECT_EQ(-1, db.AddLogRows(folder, DiaryLogEntry{0, 5, 0}));
          EXPECT_EQ(-1, db.UpdateLogRows(folder, DiaryLogEntry{0, 5, 1}));
        },
        [&] {
          EXPECT_EQ(-1, db.ReadPackageIndex(folder, index));
          EXPECT_EQ(-1, db.WritePackageIndex(folder, index));
          EXPECT_EQ(-1, db.ReadPackageTexts(folder, texts, kPage));
          EXPECT_EQ(-1, db.WritePackageTexts(folder, {text}));
          EXPECT_EQ(-1, db.ReadPackagePhotos(folder, photos, kPage));
          EXPECT_EQ(-1, db.WritePackagePhotos(folder, {&photo}));
          EXPECT_EQ(-1, db.ReadPackageBackground(folder, background, kPage));
          EXPECT_EQ(-1, db.WritePackageBackground(folder, L"b.jpg", L"", kPage));
        },
    };
    for (size_t i = 0; i < groups.size(); ++i) {
      // Declared inside the loop, so the lock on one file is dropped before the next is taken, and
      // all are free when the bytes are read again.
      std::unique_ptr<LockingProcess> lock;
      if (c.locked) {
        lock = std::make_unique<LockingProcess>(files[i]);
        // Without this check a lock that was never taken would show up as puzzling failures in the
        // group.
        ASSERT_TRUE(lock->locked());
      }
      groups[i]();
    }
    // The outputs keep what they held before: a failed call neither clears them nor fills them in
    // part.
    EXPECT_EQ(L"u", person.UserName);
    EXPECT_EQ(8, key);
    EXPECT_TRUE(rows.empty() && texts.empty() && photos.empty());
    EXPECT_EQ(L"kept", background);
    EXPECT_EQ(nullptr, db.GetDBHandle());
    // Equal bytes also rule out a writer that made its table and then gave up.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(before[i], testkit::ReadFileBytes(files[i])) << files[i];
  }
}

// A folder that does not exist cannot hold a file: nothing is made.
TEST_F(NetDiskDBInfoTest, MissingFolderMakesNothing) {
  // Two levels are missing, so neither the folder nor its parent may appear.
  const std::wstring missing = dir.wpath() + L"没有/子";
  long long key = 3;
  PersonRecord person;
  DiaryLogEntry entry{0, 5, 0};
  EXPECT_EQ(-1, db.GetLastLogRow(missing, key));
  // AddLogRows makes a missing log in a folder that exists, but not the folder itself.
  EXPECT_EQ(-1, db.AddLogRows(missing, entry));
  EXPECT_EQ(-1, db.SaveNetUser(missing, person));
  EXPECT_EQ(3, key);
  EXPECT_FALSE(Exists(dir.path() + "/没有"));
}

}  // namespace
