/*
 * Exercises CVideoDBInfo on a database file in a temporary folder: adding, listing, counting,
 * replacing and deleting videos, and the failures of a new or locked library. The fixture supplies
 * the store and ready-made records, while RawDatabase opens the same file beside it to inspect
 * columns, shorten a thumbnail, plant a trigger or hold a lock. Calls return 0 on success and -1
 * on failure, except ReplaceVideo, which returns 1 once it has replaced a row. On failure the
 * caller's output variables keep their values, which the tests check by presetting them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/VideoDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

// Seconds in a day; the tests space their VideoDay values by it.
const int kVideoDay = 86400;
const int kVideoBase = 1400000000;

class VideoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  std::wstring folder() const { return dir.wpath() + L"视频 库"; }
  std::string dbPath() const { return dir.path() + "/视频 库/PersonalVideo/Video.db"; }

  // Only the day, name and path vary, so the order and the ranges under test depend on VideoDay
  // and the key. No thumbnail is set, and such a record reads back with a null VideoThumb.
  VideoRecord Video(int day, const std::wstring& name) {
    VideoRecord r;
    r.VideoDay = day;
    r.VideoTime = L"2014:05:13 10:00:00";
    r.VideoName = name;
    r.VideoPath = L"\\PersonalVideo\\" + name;
    return r;
  }
  // Query results own their thumbnails.
  struct Rows : std::vector<VideoRecord> {
    // The store allocates a buffer for each thumbnail it returns and leaves freeing it to the
    // caller. Null entries are harmless to delete[].
    ~Rows() {
      for (VideoRecord& r : *this) delete[] r.VideoThumb;
    }
  };

  // Must stay declared before store, whose initializer calls folder() and so reads dir. Both are
  // built before SetUp runs, so the process lock is created after the store but before its first
  // call in a test.
  testkit::TempDir dir;
  CVideoDBInfo store{folder()};
};

}  // namespace

TEST_F(VideoStoreTest, NewLibraryReadersFail) {
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/视频 库/PersonalVideo"));
  Rows rows;
  int count = 3, latest = 4, earliest = 5;
  std::wstring path = L"kept";
  // The folder exists by now, but nothing has been added, so reading and replacing both fail
  // instead of reporting an empty library.
  EXPECT_EQ(-1, store.QueryVideos(&rows, 0, INT32_MAX));
  EXPECT_EQ(-1, store.CountVideos(&count, 0, 0));
  EXPECT_EQ(-1, store.GetNearestVideo(&rows, 0, INT32_MAX));
  EXPECT_EQ(-1, store.GetVideoPath(&path, 1));
  VideoRecord v = Video(kVideoBase, L"a.mp4");
  EXPECT_EQ(-1, store.ReplaceVideo(&v));
  store.GetDayRange(&latest, &earliest);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(3, count);
  EXPECT_EQ(4, latest);
  EXPECT_EQ(L"kept", path);
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

TEST_F(VideoStoreTest, AddedVideoRoundTripsWithACopiedThumbnail) {
  std::vector<BYTE> thumb(CVideoDBInfo::kThumbBytes);
  // The period of 251 does not divide 256, so data shifted by a 256-byte block shows up: byte 0 is
  // 0, while byte 256 is 5.
  for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = static_cast<BYTE>(i % 251);
  VideoRecord video = Video(kVideoBase, L"第一次 'swim' \\ .mp4");
  video.VideoThumb = thumb.data();
  video.VideoHint = L"h";
  video.Reserv3 = 3;
  video.Reserv6 = L"r6";
  ASSERT_EQ(0, store.AddVideo(video));
  // Added second but a day earlier, so it must be listed first. The other video keeps key 1 and
  // moves to rows[1].
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase - kVideoDay, L"earlier.mp4")));

  RawDatabase raw(dbPath());
  EXPECT_EQ((std::vector<std::string>{"PriKey", "VideoDay", "VideoTime", "VideoPath", "VideoName",
                                      "VideoThumb", "VideoHint", "VideoGroup", "VideoType",
                                      "VideoDuration", "HasThumb", "Reserv1", "Reserv2", "Reserv3",
                                      "Reserv4", "Reserv5", "Reserv6"}),
            raw.Columns("VideoIndexTable"));

  Rows rows;
  ASSERT_EQ(0, store.QueryVideos(&rows, kVideoBase - kVideoDay, kVideoBase + kVideoDay));
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(L"earlier.mp4", rows[0].VideoName);
  EXPECT_EQ(nullptr, rows[0].VideoThumb);
  const VideoRecord& got = rows[1];
  EXPECT_EQ(1, got.PriKey);
  EXPECT_EQ(video.VideoName, got.VideoName);
  EXPECT_EQ(video.VideoPath, got.VideoPath);
  EXPECT_EQ(video.VideoTime, got.VideoTime);
  EXPECT_EQ(L"h", got.VideoHint);
  EXPECT_EQ(3, got.Reserv3);
  EXPECT_EQ(L"r6", got.Reserv6);
  // Still 0 although a thumbnail was stored: the column holds what the caller set and is not
  // derived from VideoThumb.
  EXPECT_EQ(0, got.HasThumb);
  EXPECT_TRUE(got.VideoDuration.empty());
  ASSERT_NE(nullptr, got.VideoThumb);
  // The result must be a buffer of its own, because Rows frees it while the vector still owns the
  // original.
  EXPECT_NE(thumb.data(), got.VideoThumb);
  EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), got.VideoThumb));

  // A stored thumbnail shorter than a picture reads as none.
  ASSERT_TRUE(raw.Exec("update VideoIndexTable set VideoThumb = x'0102030405' where PriKey = 1"));
  Rows again;
  // The upper bound is left out of the listing, so this range picks exactly the day kVideoBase.
  ASSERT_EQ(0, store.QueryVideos(&again, kVideoBase, kVideoBase + 1));
  ASSERT_EQ(1u, again.size());
  EXPECT_EQ(nullptr, again[0].VideoThumb);

  std::wstring path;
  ASSERT_EQ(0, store.GetVideoPath(&path, 1));
  EXPECT_EQ(video.VideoPath, path);
}

TEST_F(VideoStoreTest, ReplaceGivesANewKeyOrKeepsTheOldRow) {
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase, L"a.mp4")));
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase, L"b.mp4")));
  VideoRecord grabbed = Video(kVideoBase, L"a.mp4");
  grabbed.PriKey = 1;
  grabbed.VideoDay = 0;
  // A record with day 0 is turned away with 0, which is neither success nor failure. The key 3
  // found below shows that this call stored nothing.
  EXPECT_EQ(0, store.ReplaceVideo(&grabbed));

  std::vector<BYTE> frame(CVideoDBInfo::kThumbBytes, 0xAB);
  grabbed.VideoDay = kVideoBase;
  grabbed.VideoThumb = frame.data();
  grabbed.VideoDuration = L"00:01:05";
  grabbed.HasThumb = 1;
  EXPECT_EQ(1, store.ReplaceVideo(&grabbed));
  Rows rows;
  ASSERT_EQ(0, store.QueryVideos(&rows, kVideoBase, kVideoBase + 1));
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(L"b.mp4", rows[0].VideoName);  // the replaced row moved to the end
  EXPECT_EQ(3, rows[1].PriKey);
  EXPECT_EQ(L"00:01:05", rows[1].VideoDuration);
  EXPECT_EQ(1, rows[1].HasThumb);

  // An insert that fails keeps the row it was to replace.
  {
    RawDatabase raw(dbPath());
    // The trigger aborts each insert, so the old row survives only if ReplaceVideo undoes its
    // removal together with the failed insert. The count of 2 below checks that.
    ASSERT_TRUE(raw.Exec("create trigger refuse before insert on VideoIndexTable "
                         "begin select raise(abort, 'refused'); end"));
  }
  VideoRecord second = rows[0];
  second.VideoThumb = nullptr;
  EXPECT_EQ(-1, store.ReplaceVideo(&second));
  int count = 0;
  // With both bounds at 0 the count covers the whole table.
  ASSERT_EQ(0, store.CountVideos(&count, 0, 0));
  EXPECT_EQ(2, count);
}

TEST_F(VideoStoreTest, BoundsOfCountQueryAndNearest) {
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase, L"a.mp4")));
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase + kVideoDay, L"b.mp4")));
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase + 2 * kVideoDay, L"c.mp4")));

  int count = 0;
  ASSERT_EQ(0, store.CountVideos(&count, kVideoBase, kVideoBase + kVideoDay));
  EXPECT_EQ(2, count);  // the upper bound counts
  Rows rows;
  ASSERT_EQ(0, store.QueryVideos(&rows, kVideoBase, kVideoBase + kVideoDay));
  EXPECT_EQ(1u, rows.size());  // but is not listed

  Rows nearest;
  // Both bounds are left out: of the three days only the middle one lies strictly between them.
  // Narrowing the range to the first two days leaves nothing, which is still a success with an
  // empty result.
  ASSERT_EQ(0, store.GetNearestVideo(&nearest, kVideoBase, kVideoBase + 2 * kVideoDay));
  ASSERT_EQ(1u, nearest.size());
  EXPECT_EQ(L"b.mp4", nearest[0].VideoName);
  Rows none;
  ASSERT_EQ(0, store.GetNearestVideo(&none, kVideoBase, kVideoBase + kVideoDay));
  EXPECT_TRUE(none.empty());

  int latest = 0, earliest = 0;
  store.GetDayRange(&latest, &earliest);
  EXPECT_EQ(kVideoBase + 2 * kVideoDay, latest);
  EXPECT_EQ(kVideoBase, earliest);
}

TEST_F(VideoStoreTest, DeletesByKeyAndPath) {
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase, L"it's.mp4")));
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase, L"b.mp4")));
  VideoRecord ghost;
  ghost.PriKey = 42;
  // Deleting a key or a path that matches no row also returns 0, so the result does not tell
  // whether a row went.
  EXPECT_EQ(0, store.DeleteVideo(ghost));
  EXPECT_EQ(0, store.DeleteVideoByPath(L"' or '1'='1"));
  EXPECT_EQ(0, store.DeleteVideoByPath(L"\\PersonalVideo\\it's.mp4"));
  VideoRecord second;
  second.PriKey = 2;
  EXPECT_EQ(0, store.DeleteVideo(second));
  int count = -1;
  ASSERT_EQ(0, store.CountVideos(&count, 0, 0));
  EXPECT_EQ(0, count);
}

TEST_F(VideoStoreTest, LockedFileFailsAndRecovers) {
  ASSERT_EQ(0, store.AddVideo(Video(kVideoBase, L"a.mp4")));
  RawDatabase other(dbPath());
  ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
  // The exclusive transaction on the other connection keeps the store from writing and from
  // reading. After the rollback the same store object works again without being rebuilt, and the
  // count of 1 shows that the refused video was not added later.
  EXPECT_EQ(-1, store.AddVideo(Video(kVideoBase, L"b.mp4")));
  int count = 9;
  EXPECT_EQ(-1, store.CountVideos(&count, 0, 0));
  EXPECT_EQ(9, count);
  EXPECT_EQ(nullptr, store.GetDBHandle());
  ASSERT_TRUE(other.Exec("ROLLBACK"));
  ASSERT_EQ(0, store.CountVideos(&count, 0, 0));
  EXPECT_EQ(1, count);
}
