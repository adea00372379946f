/*
 * Checks the profile and cloud-disk rows of UserData.db from two sides: a store writes and reads
 * records, and a RawDatabase opened on the same file counts rows and columns or plants awkward
 * data. A test first sees the store answer -1 while a table is absent, then makes the table and
 * repeats the call. Records are filled with a marker such as "keep" beforehand, so that an
 * untouched field can be told from one that was loaded. Every fixture has its own temporary
 * folder, so no rows pass between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NetDisk.h"
#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "kernel/Paths.h"
#include "store/BasicPersonDBInfo.h"
#include "store/PersonInfoStore.h"
#include "testkit/TestFolders.h"

namespace {

// folder() and dbPath() must name the same place. wpath() already ends in a separator, while
// path() needs the slash added, so the two are joined differently.
class PersonStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  std::wstring folder() const { return dir.wpath() + L"宝宝 小明"; }
  std::string dbPath() const { return dir.path() + "/宝宝 小明/UserData.db"; }
  // The quote, backslashes and double quotes in these values would break SQL built by plain
  // pasting, and the negative LowBirthday shows whether the sign survives the round trip.
  static PersonRecord Profile(const std::wstring& name) {
    PersonRecord r;
    r.UserName = name;
    r.PassWord = L"pa'ss\\";
    r.NickName = L"小明 \"明明\"";
    r.Sex = L"XY";
    r.HighBirthday = 30000000;
    r.LowBirthday = -123456789;
    r.Hobby = L"画画";
    r.Introduction = L"intro";
    r.RegTime = L"2011-03-13";
    r.CurrentUser = L"1";
    r.Declaration = L"宣言";
    r.Blood = 5;
    r.Animal = 11;
    r.Star = 3;
    r.BirthPlace = L"北京";
    return r;
  }
  testkit::TempDir dir;
};

TEST_F(PersonStoreTest, ProfileRoundTripsWithItsPhoto) {
  // The test borrows the interface pointer from the holder and never deletes it, so the holder has
  // to stay in scope as long as store is used.
  CPersonInfoStore holder(folder());
  IBasicPersonInfo* store = holder.m_pPersonInfo;
  ASSERT_NE(nullptr, store);
  PersonRecord untouched;
  untouched.NickName = L"keep";
  EXPECT_EQ(-1, store->LoadPerson(untouched));
  EXPECT_EQ(L"keep", untouched.NickName);

  // Creating the table adds no row for the record passed in: the load below still finds nothing,
  // and the final count includes just the saved names.
  ASSERT_EQ(0, store->CreatePersonTable(PersonRecord{}));
  RawDatabase db(dbPath());
  EXPECT_EQ((std::vector<std::string>{"UserName", "PassWord", "NickName", "Sex", "HighBirthday", "LowBirthday",
                                      "Hobby", "RegTime", "Introduction", "CurrentUser", "Blood", "Animal", "Star",
                                      "BirthPlace", "Declaration", "PhotoW", "PhotoH", "UserPhoto"}),
            db.Columns("BasicPersonTable"));
  EXPECT_EQ(0, store->LoadPerson(untouched));  // empty table: record unchanged
  EXPECT_EQ(L"keep", untouched.NickName);

  // A photo takes four bytes a pixel, so 2 x 3 pixels need 24 bytes. The largest value, 23 * 7 =
  // 161, still fits a byte, so each position holds a different value.
  unsigned char pixels[24];
  for (int i = 0; i < 24; ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  PersonRecord saved = Profile(L"小明");
  saved.UserPhoto = pixels;
  saved.PhotoW = 2;
  saved.PhotoH = 3;
  ASSERT_EQ(0, store->SavePerson(saved));
  PersonRecord loaded;
  ASSERT_EQ(0, store->LoadPerson(loaded));
  EXPECT_EQ(saved.PassWord, loaded.PassWord);
  EXPECT_EQ(saved.NickName, loaded.NickName);
  EXPECT_EQ(saved.LowBirthday, loaded.LowBirthday);
  EXPECT_EQ(saved.RegTime, loaded.RegTime);
  EXPECT_EQ(saved.Introduction, loaded.Introduction);
  EXPECT_EQ(saved.Declaration, loaded.Declaration);
  EXPECT_EQ(saved.BirthPlace, loaded.BirthPlace);
  EXPECT_EQ(11, loaded.Animal);
  ASSERT_NE(nullptr, loaded.UserPhoto);
  // The loaded photo is a new buffer that belongs to the caller, who frees it with delete[]. The
  // stack array given to the save stays the test's own.
  ASSERT_NE(pixels, loaded.UserPhoto);
  EXPECT_EQ(0, std::memcmp(pixels, loaded.UserPhoto, 24));
  delete[] loaded.UserPhoto;

  // Saved again without a photo, and under another name: two rows, the last
  // saved one loads, and without a photo the pointer stays null.
  ASSERT_EQ(0, store->SavePerson(Profile(L"小明")));
  ASSERT_EQ(0, store->SavePerson(Profile(L"other")));
  EXPECT_EQ(2, db.Int("select count(*) from BasicPersonTable"));
  PersonRecord last;
  ASSERT_EQ(0, store->LoadPerson(last));
  EXPECT_EQ(L"other", last.UserName);
  EXPECT_EQ(nullptr, last.UserPhoto);
}

TEST_F(PersonStoreTest, AShortPhotoBlobIsNoPicture) {
  CBasicPersonDBInfo store(folder());
  ASSERT_EQ(0, store.CreatePersonTable(PersonRecord{}));
  ASSERT_EQ(0, store.SavePerson(Profile(L"a")));
  // The blob planted below has 8 bytes. A 10 x 10 photo would need 400, the negative width gives
  // no usable size, and 100000 * 100000 is beyond a 32-bit int, so a careless size check could
  // wrap round and accept it.
  for (const char* sizes : {"PhotoW=10, PhotoH=10", "PhotoW=-2, PhotoH=3", "PhotoW=100000, PhotoH=100000"}) {
    SCOPED_TRACE(sizes);
    // The temporary RawDatabase closes at the end of this statement, before the store reads the
    // file. Without a where clause the update hits the one row there is.
    ASSERT_TRUE(RawDatabase(dbPath()).Exec(std::string("update BasicPersonTable set ") + sizes +
                                           ", UserPhoto=x'0102030405060708'"));
    PersonRecord loaded;
    ASSERT_EQ(0, store.LoadPerson(loaded));
    EXPECT_EQ(nullptr, loaded.UserPhoto);
    // The sizes are cleared together with the pointer, so a caller never sees a width and height
    // without pixels.
    EXPECT_EQ(0, loaded.PhotoW);
    EXPECT_EQ(0, loaded.PhotoH);
  }
}

TEST_F(PersonStoreTest, AnInsertThatCannotBePreparedKeepsTheOldRow) {
  // A table of another layout: the insert names columns it does not have.
  testkit::TempDir other;
  // RawDatabase opens files without creating them, so an empty file is put there first. SQLite
  // takes a file of zero length as an empty database.
  other.Write("UserData.db", "");
  {
    RawDatabase db(other.path() + "/UserData.db");
    ASSERT_TRUE(db.Exec("create table BasicPersonTable(UserName); insert into BasicPersonTable values('a')"));
  }
  CBasicPersonDBInfo store(other.wpath());
  // The saved name equals that of the stored row. A save that removed the old row and then failed
  // on the insert would leave the table empty, and the count below would be 0.
  EXPECT_EQ(-1, store.SavePerson(Profile(L"a")));
  EXPECT_EQ(nullptr, store.GetDBHandle());
  EXPECT_EQ(1, RawDatabase(other.path() + "/UserData.db").Int("select count(*) from BasicPersonTable"));
}

// NetDiskType is the key here, not the user name: the second save of type 1 replaces the first
// although their UserName values differ, while type 2 gets its own row.
TEST_F(PersonStoreTest, CloudDiskRowsByKind) {
  CBasicPersonDBInfo store(folder());
  ASSERT_EQ(0, store.CreatePersonTable(PersonRecord{}));
  NetDiskRecord probe;
  EXPECT_EQ(-1, store.LoadNetDisk(probe));  // no table yet
  // No call creates this table beforehand; the first save makes it, after the load above has
  // failed for want of it.
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"ignored", 1, "first")));
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"", 1, "second", "sid", "secret'\\")));
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"", 2, "two")));
  RawDatabase db(dbPath());
  EXPECT_EQ(12u, db.Columns("NetDiskTable").size());
  EXPECT_EQ(1, db.Int("select count(*) from NetDiskTable where NetDiskType=1"));
  NetDiskRecord loaded;
  loaded.NetDiskType = 1;
  ASSERT_EQ(0, store.LoadNetDisk(loaded));
  EXPECT_EQ("second", loaded.NetDiskUserName);
  EXPECT_EQ("secret'\\", loaded.NetDiskSecret);
  NetDiskRecord none;
  none.NetDiskType = 9;
  none.NetDiskSid = "keep";
  // A type without a row is no error once the table exists: the load returns 0 and leaves the
  // record as it was.
  ASSERT_EQ(0, store.LoadNetDisk(none));
  EXPECT_EQ("keep", none.NetDiskSid);
}

}  // namespace
