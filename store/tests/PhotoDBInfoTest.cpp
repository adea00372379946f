/*
 * Tests the photo library: photos in PhotoIndexTable and one row per month in PhotoGroupTable,
 * which has to follow each add, update and delete. The store makes the changes, while Groups() and
 * other RawDatabase reads look at the file behind its back. Days are local midnights in seconds,
 * and a month row carries the first day of its month. Later tests cover range limits, failed
 * writes, a file that is no database, and two threads sharing one store.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/PhotoDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

// Local midnight of a calendar date, as the photo module computes days.
int LocalDay(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // Lets mktime work out whether summer time applies on that date. A fixed 0 would shift summer
  // dates by an hour in zones that have it, and they would no longer be midnight.
  t.tm_isdst = -1;
  // The cast to int holds for dates up to January 2038, which covers all dates used here.
  return static_cast<int>(std::mktime(&t));
}

class PhotoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  std::wstring folder() const { return dir.wpath() + L"我的 照片"; }
  std::string dbPath() const { return dir.path() + "/我的 照片/PersonalPhoto/Photo.db"; }

  // The path is derived from the name alone, so Photo(0, name).PhotoPath gives back the path of a
  // photo added earlier on whatever day.
  PhotoRecord Photo(int day, const std::wstring& name) {
    PhotoRecord r;
    r.PhotoDay = day;
    r.PhotoTime = L"2012:03:04 05:06:07";
    r.PhotoName = name;
    r.PhotoPath = folder() + L"\\PersonalPhoto\\" + name;
    return r;
  }
  // Opens the file anew for each call and closes it again, so it sees what the store has
  // committed. A missing table gives an empty list, not an error.
  std::vector<long long> Groups() {
    RawDatabase raw(dbPath());
    return raw.Ints("select GroupTime from PhotoGroupTable order by GroupTime");
  }

  testkit::TempDir dir;
  // Must stay declared after dir: its initialiser calls folder(), which reads dir, and members are
  // built in the order of declaration.
  CPhotoDBInfo store{folder()};
};

}  // namespace

TEST_F(PhotoStoreTest, NewLibraryHasAFolderAndNoTables) {
  // The fixture has done no more than construct the store, so the folder comes from the
  // constructor.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/我的 照片/PersonalPhoto"));
  std::vector<PhotoRecord> photos;
  std::vector<int> groups;
  std::wstring path = L"kept";
  // Three different markers, so a call that fails but still writes to its output is noticed, as is
  // a mix-up of latest and earliest.
  int count = 4, latest = 5, earliest = 6;
  EXPECT_EQ(-1, store.QueryPhotos(&photos, 0, INT32_MAX));
  EXPECT_EQ(-1, store.CountPhotos(&count, 0, 0));
  EXPECT_EQ(-1, store.GetLatestPhoto(&photos, 0, INT32_MAX));
  EXPECT_EQ(-1, store.GetPhotoPath(&path, 1));
  EXPECT_EQ(-1, store.LoadGroups(&groups));
  EXPECT_EQ(-1, store.UpdatePhoto(Photo(LocalDay(2012, 3, 4), L"a.jpg")));
  store.GetDayRange(&latest, &earliest);
  EXPECT_TRUE(photos.empty() && groups.empty());
  EXPECT_EQ(L"kept", path);
  EXPECT_EQ(4, count);
  EXPECT_EQ(5, latest);
  EXPECT_EQ(6, earliest);
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

TEST_F(PhotoStoreTest, AddedPhotoRoundTripsWithItsThumbnail) {
  std::vector<BYTE> thumb(CPhotoDBInfo::kThumbBytes);
  // The cast keeps the low eight bits, so the pattern wraps after 255: index 36 gives 252 and
  // index 37 gives 3.
  for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = static_cast<BYTE>(i * 7);
  PhotoRecord photo = Photo(LocalDay(2012, 3, 4), L"宝宝's \\ 照片.jpg");
  // The record only points into the vector, which keeps ownership and must outlive the AddPhoto
  // call.
  photo.PhotoThumb = thumb.data();
  ASSERT_EQ(0, store.AddPhoto(photo));
  ASSERT_EQ(0, store.AddPhoto(Photo(LocalDay(2012, 3, 5), L"no thumb.jpg")));

  RawDatabase raw(dbPath());
  using Cols = std::vector<std::string>;
  EXPECT_EQ((Cols{"PriKey", "PhotoDay", "PhotoTime", "PhotoPath", "PhotoName", "PhotoThumb",
                  "PhotoHint", "PhotoGroup", "PhotoType", "Reserv1", "Reserv2", "Reserv3",
                  "Reserv4", "Reserv5", "Reserv6"}),
            raw.Columns("PhotoIndexTable"));
  EXPECT_EQ((Cols{"PriKey", "GroupTime", "PhotoThumb", "Reserv1", "Reserv2", "Reserv3", "Reserv4",
                  "Reserv5", "Reserv6"}),
            raw.Columns("PhotoGroupTable"));
  // The -1 stands for NULL: a photo without a thumbnail is stored without a blob, as an empty blob
  // would show length 0.
  EXPECT_EQ((std::vector<long long>{CPhotoDBInfo::kThumbBytes, -1}),
            raw.Ints("select coalesce(length(PhotoThumb), -1) from PhotoIndexTable order by PriKey"));
  // substr counts from 1 in SQLite, so position 2 is thumb[1], which is 1 * 7 = 7.
  EXPECT_EQ(1, raw.Int("select count(*) from PhotoIndexTable where PriKey = 1 and "
                       "substr(PhotoThumb, 2, 1) = x'07'"));

  // The list starts with one blank record to show that QueryPhotos appends: 1 + 2 rows make 3, and
  // the first row read is at index 1.
  std::vector<PhotoRecord> photos(1);
  ASSERT_EQ(0, store.QueryPhotos(&photos, LocalDay(2012, 3, 1), LocalDay(2012, 4, 1)));
  ASSERT_EQ(3u, photos.size());
  EXPECT_EQ(1, photos[1].PriKey);
  EXPECT_EQ(photo.PhotoDay, photos[1].PhotoDay);
  EXPECT_EQ(photo.PhotoTime, photos[1].PhotoTime);
  EXPECT_EQ(photo.PhotoPath, photos[1].PhotoPath);
  EXPECT_EQ(photo.PhotoName, photos[1].PhotoName);
  // Queries leave the thumbnail out even when one is stored, so there is no buffer to free here.
  EXPECT_EQ(nullptr, photos[1].PhotoThumb);

  std::wstring path;
  ASSERT_EQ(0, store.GetPhotoPath(&path, 1));
  EXPECT_EQ(photo.PhotoPath, path);
  path = L"kept";
  // An unknown key counts as success and leaves the path alone; -1 is for a library that cannot be
  // read, as in the test above.
  ASSERT_EQ(0, store.GetPhotoPath(&path, 99));
  EXPECT_EQ(L"kept", path);
}

TEST_F(PhotoStoreTest, MonthRowsFollowThePhotos) {
  const int march = LocalDay(2012, 3, 1), april = LocalDay(2012, 4, 1);
  const int december = LocalDay(2011, 12, 31);
  // The first and last days of a month are where a wrong month start would show: this photo lies
  // exactly on the start of March, and the one of 31 December must go to 1 December.
  ASSERT_EQ(0, store.AddPhoto(Photo(march, L"first-minute.jpg")));  // day 1 at 00:00
  ASSERT_EQ(0, store.AddPhoto(Photo(LocalDay(2012, 3, 20), L"b.jpg")));
  ASSERT_EQ(0, store.AddPhoto(Photo(december, L"o'clock.jpg")));
  ASSERT_EQ(0, store.AddPhoto(Photo(april, L"c.jpg")));
  EXPECT_EQ((std::vector<long long>{LocalDay(2011, 12, 1), march, april}), Groups());
  std::vector<int> groups;
  ASSERT_EQ(0, store.LoadGroups(&groups));
  // LoadGroups gives the newest month first, while the Groups() helper sorts the oldest first.
  EXPECT_EQ((std::vector<int>{april, march, LocalDay(2011, 12, 1)}), groups);

  // One of two photos of March goes: the month stays; the last one: it goes.
  ASSERT_EQ(0, store.DeletePhotoByPath(Photo(march, L"first-minute.jpg").PhotoPath));
  EXPECT_EQ(3u, Groups().size());
  ASSERT_EQ(0, store.DeletePhotoByPath(Photo(0, L"b.jpg").PhotoPath));
  EXPECT_EQ((std::vector<long long>{LocalDay(2011, 12, 1), april}), Groups());
  // A quote in the path is data, not SQL.
  ASSERT_EQ(0, store.DeletePhotoByPath(Photo(0, L"o'clock.jpg").PhotoPath));
  EXPECT_EQ((std::vector<long long>{april}), Groups());
  // A path that is not stored changes nothing.
  EXPECT_EQ(0, store.DeletePhotoByPath(L"' or '1'='1"));
  // Only the April photo is left. Had the last path been read as SQL, its condition would have
  // been true for every row and the count would be 0.
  int count = 0;
  ASSERT_EQ(0, store.CountPhotos(&count, 0, 0));
  EXPECT_EQ(1, count);
}

TEST_F(PhotoStoreTest, DeleteAndUpdateByKeyKeepMonthRowsRight) {
  const int may = LocalDay(2013, 5, 10), june = LocalDay(2013, 6, 2);
  ASSERT_EQ(0, store.AddPhoto(Photo(may, L"a.jpg")));
  ASSERT_EQ(0, store.AddPhoto(Photo(may, L"b.jpg")));
  PhotoRecord moved = Photo(june, L"moved 'b'.jpg");
  // Keys follow the order of adding in a new file, so b.jpg has key 2.
  moved.PriKey = 2;
  moved.PhotoHint = L"提示";
  moved.Reserv2 = 4;
  moved.Reserv3 = -3;
  // UpdatePhoto reports completion with 1, where the add, delete and query calls use 0.
  EXPECT_EQ(1, store.UpdatePhoto(moved));
  // The moved photo brings in June, while May stays because a.jpg is still there.
  EXPECT_EQ((std::vector<long long>{LocalDay(2013, 5, 1), LocalDay(2013, 6, 1)}), Groups());

  PhotoRecord first;
  // Just the key is filled in, so the store has to learn from its own row which month may now be
  // empty.
  first.PriKey = 1;
  EXPECT_EQ(0, store.DeletePhoto(first));
  EXPECT_EQ((std::vector<long long>{LocalDay(2013, 6, 1)}), Groups());

  RawDatabase raw(dbPath());
  EXPECT_EQ((std::vector<std::string>{"moved 'b'.jpg"}),
            raw.Texts("select PhotoName from PhotoIndexTable"));
  EXPECT_EQ((std::vector<std::string>{"提示"}), raw.Texts("select PhotoHint from PhotoIndexTable"));
  EXPECT_EQ(4, raw.Int("select Reserv2 from PhotoIndexTable"));
  // The update stores the reserved integers as decimal text, the day as a number.
  EXPECT_EQ((std::vector<std::string>{"text 0|text 4|text -3|integer"}),
            raw.Texts("select typeof(Reserv1) || ' ' || Reserv1 || '|' || typeof(Reserv2) || ' ' || Reserv2 || "
                      "'|' || typeof(Reserv3) || ' ' || Reserv3 || '|' || typeof(PhotoDay) from PhotoIndexTable"));

  // Unknown keys complete and change nothing.
  PhotoRecord ghost = Photo(may, L"ghost.jpg");
  ghost.PriKey = 77;
  EXPECT_EQ(1, store.UpdatePhoto(ghost));
  EXPECT_EQ(0, store.DeletePhoto(ghost));
  EXPECT_EQ(1, raw.Int("select count(*) from PhotoIndexTable"));
  // The ghost's day lies in May, so an update that wrote month rows without having changed a photo
  // would bring May back and make this 2.
  EXPECT_EQ(1, raw.Int("select count(*) from PhotoGroupTable"));
}

TEST_F(PhotoStoreTest, RangesAreHalfOpen) {
  const int d1 = LocalDay(2014, 1, 1), d2 = LocalDay(2014, 1, 2), d3 = LocalDay(2014, 1, 3);
  // Added out of order on purpose, so the sorted result further down cannot come from the order of
  // insertion.
  ASSERT_EQ(0, store.AddPhoto(Photo(d2, L"b.jpg")));
  ASSERT_EQ(0, store.AddPhoto(Photo(d1, L"a.jpg")));
  ASSERT_EQ(0, store.AddPhoto(Photo(d3, L"c.jpg")));

  int count = 0;
  ASSERT_EQ(0, store.CountPhotos(&count, d1, d3));
  EXPECT_EQ(2, count);
  // An upper limit of 0 means no limit, so the photo of d3 is counted too: 3 instead of 2.
  ASSERT_EQ(0, store.CountPhotos(&count, d1, 0));
  EXPECT_EQ(3, count);

  std::vector<PhotoRecord> photos;
  ASSERT_EQ(0, store.QueryPhotos(&photos, d1, d3));
  ASSERT_EQ(2u, photos.size());
  EXPECT_EQ(L"a.jpg", photos[0].PhotoName);
  EXPECT_EQ(L"b.jpg", photos[1].PhotoName);

  photos.clear();
  ASSERT_EQ(0, store.GetLatestPhoto(&photos, d1, d3));
  ASSERT_EQ(1u, photos.size());
  // d3 has the latest photo of all, but as the upper limit it is excluded, which leaves d2.
  EXPECT_EQ(L"b.jpg", photos[0].PhotoName);
  photos.clear();
  // The range runs from 4 to 5 January, after the last photo. Finding none is a success with an
  // empty list.
  ASSERT_EQ(0, store.GetLatestPhoto(&photos, d3 + 86400, d3 + 2 * 86400));
  EXPECT_TRUE(photos.empty());

  int latest = 0, earliest = 0;
  store.GetDayRange(&latest, &earliest);
  EXPECT_EQ(d3, latest);
  EXPECT_EQ(d1, earliest);
}

// A photo whose month row cannot be written is not kept either, and a file that
// is not a database is neither read nor overwritten.
TEST_F(PhotoStoreTest, FailedAddsLeaveNothingBehind) {
  {
    ASSERT_EQ(0, store.AddPhoto(Photo(LocalDay(2015, 2, 2), L"a.jpg")));
    RawDatabase raw(dbPath());
    // The trigger is part of the schema and stays in the file after raw closes, so the store meets
    // it on its next write.
    ASSERT_TRUE(raw.Exec("create trigger refuse before insert on PhotoGroupTable "
                         "begin select raise(abort, 'refused'); end"));
  }
  // July has no month row yet, so this add must insert one and runs into the trigger. The photo
  // row has to be undone with it, which the count of 1 confirms.
  EXPECT_EQ(-1, store.AddPhoto(Photo(LocalDay(2015, 7, 7), L"b.jpg")));
  int count = 0;
  ASSERT_EQ(0, store.CountPhotos(&count, 0, 0));
  EXPECT_EQ(1, count);

  std::filesystem::remove(dbPath());
  // An empty file would be taken as a new database, so the junk needs content. It lacks the header
  // SQLite looks for, and every call has to fail on it.
  const std::string junk(3000, '\x7f');
  dir.Write("我的 照片/PersonalPhoto/Photo.db", junk);
  EXPECT_EQ(-1, store.AddPhoto(Photo(LocalDay(2015, 2, 2), L"a.jpg")));
  EXPECT_EQ(-1, store.DeletePhotoByPath(L"a.jpg"));
  std::vector<int> groups;
  EXPECT_EQ(-1, store.LoadGroups(&groups));
  EXPECT_EQ(junk, testkit::ReadFileBytes(dbPath()));
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

TEST_F(PhotoStoreTest, TwoThreadsAddToOneLibrary) {
  auto work = [&](int month, int* failures) {
    for (int i = 0; i < 30; ++i) {
      // The day stays between 1 and 28, so it exists in February as well: i = 28 gives day 1
      // again. Names run from p100 to p129 and from p200 to p229, so no two photos share a path.
      PhotoRecord p = Photo(LocalDay(2016, month, 1 + i % 28), L"p" + std::to_wstring(month * 100 + i));
      if (store.AddPhoto(p) != 0) ++*failures;
      std::vector<int> groups;
      // Reading the months between adds makes each thread read while the other may be writing; a
      // busy or locked file would count as a failure.
      if (store.LoadGroups(&groups) != 0) ++*failures;
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(work, 1, &failuresA), b(work, 2, &failuresB);
  a.join();
  b.join();
  EXPECT_EQ(0, failuresA + failuresB);
  int count = 0;
  ASSERT_EQ(0, store.CountPhotos(&count, 0, 0));
  EXPECT_EQ(60, count);
  // Thirty adds per month still leave one row for each, so the check for an existing month row
  // holds when the threads interleave.
  EXPECT_EQ((std::vector<long long>{LocalDay(2016, 1, 1), LocalDay(2016, 2, 1)}), Groups());
}
