// The utility singleton: folders, per-date folders, file services, text and
// date conversions, the fitting arithmetic and the singleton's life.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

using testkit::LocalMoment;
using testkit::ScopedTimeZone;

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(ToolsFolders, DateFolderIsLocalDateWithoutLeadingZeros) {
  const __time64_t moment = LocalMoment(2012, 9, 5, 23, 59);
  EXPECT_EQ(CTools::GetDateFolder(L"/data/", moment), L"/data/y_2012/m_9/d_5/");
  // A root written without its separator still gives a well-formed path.
  EXPECT_EQ(CTools::GetDateFolder(L"/data", moment), L"/data/y_2012/m_9/d_5/");
  EXPECT_EQ(CTools::GetDateFolder(L"/data/", LocalMoment(2013, 12, 31, 0, 0)),
            L"/data/y_2013/m_12/d_31/");

  // 4 September 2012, 20:00 UTC is already the 5th eight hours east.
  ScopedTimeZone east("CST-8");
  EXPECT_EQ(CTools::GetDateFolder(L"/data/", 1346788800), L"/data/y_2012/m_9/d_5/");
}

TEST(ToolsFolders, PersonFolderWithSpacesAndChineseNames) {
  testkit::TempDir temp;
  const std::wstring person = temp.wpath() + L"家庭 数据/宝宝 一号/";
  ASSERT_TRUE(CTools::CreateFolder(person.c_str()));
  EXPECT_TRUE(IsFolder(person));

  const __time64_t moment = LocalMoment(2012, 9, 5);
  EXPECT_EQ(CTools::CreateDateFolder(person, moment), 0);
  const std::wstring day = CTools::GetDateFolder(person, moment);
  EXPECT_EQ(day, person + L"y_2012/m_9/d_5/");
  EXPECT_TRUE(IsFolder(day));
  // Making it again is fine: every level exists already.
  EXPECT_EQ(CTools::CreateDateFolder(person, moment), 0);

  EXPECT_EQ(CTools::CreateEmptyFile((day + L"1346803200ss.jpg").c_str(), FALSE), 0u);
  EXPECT_TRUE(CTools::FolderExists((day + L"1346803200ss.jpg").c_str()));
  EXPECT_TRUE(CTools::IsFolderWritable(day.c_str()));

  ASSERT_TRUE(CTools::CreateThumbCacheFiles((person + L"Theme").c_str()));
  EXPECT_TRUE(CTools::FolderExists((person + L"Theme/ovthumbs.db").c_str()));
  EXPECT_TRUE(CTools::FolderExists((person + L"Theme/ovuserthumbs.db").c_str()));
  // A person's photo folder and its caches are the owner's alone, also where
  // an earlier build made them open to all.
  const mode_t oldMask = ::umask(022);
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    const std::string photos = platform::NativePath(person + L"UserPhoto");
    if (existed) {
      ::chmod(photos.c_str(), 0755);
      for (const char* name : {"/ovthumbs.db", "/ovuserthumbs.db"}) ::chmod((photos + name).c_str(), 0644);
    }
    ASSERT_TRUE(CTools::CreateThumbCacheFiles((person + L"UserPhoto").c_str()));
    struct stat st {};
    ASSERT_EQ(0, ::stat(photos.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    for (const char* name : {"/ovthumbs.db", "/ovuserthumbs.db"}) {
      ASSERT_EQ(0, ::stat((photos + name).c_str(), &st));
      EXPECT_EQ(0600u, st.st_mode & 0777) << name;
    }
  }
  ::umask(oldMask);

  CTools::DeleteFolder(person.c_str());
  EXPECT_FALSE(CTools::FolderExists(person.c_str()));
  EXPECT_TRUE(IsFolder(temp.wpath() + L"家庭 数据"));
}

TEST(ToolsFiles, CreateFolderAndParentFolders) {
  testkit::TempDir temp;
  const std::wstring deep = temp.wpath() + L"a/b/c";
  EXPECT_TRUE(CTools::CreateFolder(deep.c_str()));
  EXPECT_TRUE(IsFolder(deep));
  EXPECT_TRUE(CTools::CreateFolder(deep.c_str()));  // already there and writable
  // Windows-style separators in the same call work too.
  EXPECT_TRUE(CTools::CreateFolder((temp.wpath() + L"x\\y\\").c_str()));
  EXPECT_TRUE(IsFolder(temp.wpath() + L"x/y"));
  // A drive does not exist here; neither do empty paths.
  EXPECT_FALSE(CTools::CreateFolder(L"Q:\\Family\\Users"));
  EXPECT_FALSE(CTools::CreateFolder(L""));
  EXPECT_FALSE(CTools::CreateFolder(nullptr));

  EXPECT_EQ(CTools::CreateParentFolders((deep + L"/file.db").c_str()), 0u);
  EXPECT_EQ(CTools::CreateParentFolders((temp.wpath() + L"p/q/file.db").c_str()), 0u);
  EXPECT_TRUE(IsFolder(temp.wpath() + L"p/q"));
  EXPECT_EQ(CTools::CreateParentFolders(L"file.db"), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CTools::CreateParentFolders(nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A file standing where a folder is needed is an error, not success.
  temp.Write("plain", "x");
  EXPECT_NE(CTools::CreateParentFolders((temp.wpath() + L"plain/inner.db").c_str()), 0u);
}

// Workers that open stores at the same moment all create the same data folder:
// the ones that lose the race still have their folder.
TEST(ToolsFiles, CreateFolderRacedByOtherThreadsSucceedsEverywhere) {
  testkit::TempDir temp;
  for (int round = 0; round < 20; ++round) {
    const std::wstring deep = temp.wpath() + L"r" + std::to_wstring(round) + L"/a/b/c";
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        if (!CTools::CreateFolder(deep.c_str())) ++failures;
      });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0) << "round " << round;
    EXPECT_TRUE(IsFolder(deep));
  }
}

TEST(ToolsFiles, CreateEmptyFileWritesOnlyTheMark) {
  testkit::TempDir temp;
  EXPECT_EQ(CTools::CreateEmptyFile(L"", TRUE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CTools::CreateEmptyFile(nullptr, TRUE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  const std::string unicodePath = temp.path() + "/new/LocalSetting.ini";
  EXPECT_EQ(CTools::CreateEmptyFile(platform::FromNativePath(unicodePath).c_str(), TRUE), 0u);
  EXPECT_EQ(testkit::ReadFileBytes(unicodePath), std::string("\xFF\xFE"));

  // An existing file is emptied.
  const std::string plain = temp.Write("old.db", "old content");
  EXPECT_EQ(CTools::CreateEmptyFile(platform::FromNativePath(plain).c_str(), FALSE), 0u);
  EXPECT_TRUE(CTools::FolderExists(platform::FromNativePath(plain).c_str()));
  EXPECT_EQ(testkit::ReadFileBytes(plain), std::string());
}

TEST(ToolsFiles, ExistenceAndWritableProbe) {
  testkit::TempDir temp;
  const std::wstring folder = temp.wpath();
  const std::string file = temp.Write("a.txt", "x");
  EXPECT_TRUE(CTools::FolderExists(folder.c_str()));
  EXPECT_TRUE(CTools::FolderExists(platform::FromNativePath(file).c_str()));
  EXPECT_FALSE(CTools::FolderExists(L""));
  EXPECT_FALSE(CTools::FolderExists(nullptr));
  EXPECT_FALSE(CTools::FolderExists((folder + L"missing").c_str()));

  // The probe is removed again; one that was already there keeps its content.
  EXPECT_TRUE(CTools::IsFolderWritable(folder.c_str()));
  EXPECT_FALSE(CTools::FolderExists((folder + L"$$$$$$$$.$$$").c_str()));
  const std::string probe = temp.Write("$$$$$$$$.$$$", "keep me");
  EXPECT_TRUE(CTools::IsFolderWritable(folder.c_str()));
  EXPECT_EQ(testkit::ReadFileBytes(probe), "keep me");
  EXPECT_FALSE(CTools::IsFolderWritable((folder + L"missing").c_str()));
}

TEST(ToolsFiles, DeleteFolderRemovesTheWholeTreeOnly) {
  testkit::TempDir temp;
  temp.Write("tree/one.txt", "1");
  temp.Write("tree/sub/two.txt", "2");
  temp.Write("tree/sub/deeper/three.txt", "3");
  temp.Write("beside.txt", "stays");
  CTools::DeleteFolder((temp.wpath() + L"tree").c_str());
  EXPECT_FALSE(CTools::FolderExists((temp.wpath() + L"tree").c_str()));
  EXPECT_EQ(testkit::ReadFileBytes(temp.path() + "/beside.txt"), "stays");
  CTools::DeleteFolder(L"");  // nothing to do, and nothing else goes
  CTools::DeleteFolder(nullptr);
  EXPECT_TRUE(CTools::FolderExists(temp.wpath().c_str()));
}

// Names in the tree that the file functions would read as paths name what
// lies outside it: the beside file and the folder above stay whole; the
// rest of the tree goes.
TEST(ToolsFiles, DeleteFolderNeverFollowsANameOutOfTheTree) {
  testkit::TempDir temp;
  temp.Write("update/..\\beside.txt", "x");
  temp.Write("update/plain.txt", "goes");
  std::filesystem::create_directories(temp.path() + "/update/..\\..");
  temp.Write("beside.txt", "stays");
  temp.Write("other/kept.txt", "stays");
  CTools::DeleteFolder((temp.wpath() + L"update").c_str());
  EXPECT_EQ(testkit::ReadFileBytes(temp.path() + "/beside.txt"), "stays");
  EXPECT_EQ(testkit::ReadFileBytes(temp.path() + "/other/kept.txt"), "stays");
  EXPECT_FALSE(std::filesystem::exists(temp.path() + "/update/plain.txt"));
  EXPECT_TRUE(std::filesystem::exists(temp.path() + "/update/..\\beside.txt"));
}

TEST(ToolsFiles, DiskFreeSpace) {
  testkit::TempDir temp;
  const int free = CTools::GetDiskFreeKB(temp.wpath().c_str());
  EXPECT_GT(free, 0);
  // A folder still to be made lies on the volume of its nearest parent.
  EXPECT_GT(CTools::GetDiskFreeKB((temp.wpath() + L"not/yet/made").c_str()), 0);
  EXPECT_EQ(CTools::GetDiskFreeKB(nullptr), -1);
  EXPECT_EQ(CTools::GetDiskFreeKB(L""), -1);
}

TEST(ToolsText, Conversions) {
  const std::wstring wide = L"宝宝日记 2012";
  const std::string narrow = "\xE5\xAE\x9D\xE5\xAE\x9D\xE6\x97\xA5\xE8\xAE\xB0 2012";
  EXPECT_EQ(CTools::WideToAnsi(wide), narrow);
  EXPECT_EQ(CTools::AnsiToWide(narrow), wide);
  EXPECT_EQ(WideToAnsi(wide), narrow);
  EXPECT_EQ(Utf8ToWide(narrow), wide);
  EXPECT_EQ(Utf8ToWide(""), L"");

  char buffer[64];
  EXPECT_STREQ(CTools::WideToAnsiBuf(L"宝宝", buffer, sizeof(buffer), CP_UTF8),
               "\xE5\xAE\x9D\xE5\xAE\x9D");
  EXPECT_EQ(CTools::WideToAnsiBuf(nullptr, buffer, sizeof(buffer), CP_ACP), nullptr);
  EXPECT_EQ(CTools::WideToAnsiBuf(L"x", nullptr, 4, CP_ACP), nullptr);
  char tiny[3];
  EXPECT_EQ(CTools::WideToAnsiBuf(L"宝宝", tiny, sizeof(tiny), CP_ACP), nullptr);

  std::string number;
  EXPECT_EQ(CTools::IntToString(-2012, number), 1);
  EXPECT_EQ(number, "-2012");
}

TEST(ToolsText, BadNameCharacters) {
  for (const wchar_t* bad : {L"a\\b", L"a/b", L"c:", L"a*", L"a?", L"say\"", L"<a", L"a>", L"a|b",
                             L"two words"}) {
    EXPECT_TRUE(CTools::HasBadNameChar(bad)) << bad;
  }
  for (const wchar_t* good : {L"宝宝", L"Tom_2012", L"a.b-c", L""}) {
    EXPECT_FALSE(CTools::HasBadNameChar(good)) << good;
  }
  EXPECT_FALSE(CTools::HasBadNameChar(nullptr));
}

TEST(ToolsText, MimeTypeByExtension) {
  const struct { const wchar_t* path; const wchar_t* mime; } cases[] = {
      {L"a.JPG", L"image/jpeg"},   {L"a.jpeg", L"image/jpeg"}, {L"dir.v2/a.Png", L"image/png"},
      {L"a.bmp", L"image/bmp"},    {L"a.gif", L"image/gif"},   {L"a.tif", L"image/tiff"},
      {L"a.tiff", L""},            {L"noextension", L""},      {L"a.", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::wstring(CTools::GetMimeType(CString(c.path)).GetString()), c.mime) << c.path;
  }
}

TEST(ToolsDates, StarSigns) {
  const struct { int month, day, sign; } cases[] = {
      {1, 19, 11}, {1, 20, 0}, {2, 18, 0}, {2, 19, 1}, {3, 20, 1}, {3, 21, 2},
      {10, 23, 8}, {10, 24, 9}, {12, 21, 10}, {12, 22, 11}, {12, 31, 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CTools::GetStarSign(c.month, c.day), c.sign) << c.month << "-" << c.day;
  }
  EXPECT_EQ(CTools::GetStarSign(0, 5), -1);
  EXPECT_EQ(CTools::GetStarSign(13, 5), -1);
}

TEST(ToolsDates, DurationAndTimeTexts) {
  EXPECT_EQ(std::wstring(CTools::FormatDuration(123456).GetString()), L"00:02:03");
  EXPECT_EQ(std::wstring(CTools::FormatDuration(3723000).GetString()), L"01:02:03");
  EXPECT_EQ(std::wstring(CTools::FormatDuration(0).GetString()), L"00:00:00");
  // Long videos are not cut at 7 minutes, as 100-ns units in 32 bits would be.
  EXPECT_EQ(std::wstring(CTools::FormatDuration(2u * 3600u * 1000u).GetString()), L"02:00:00");

  // File times are shown as they stand, whatever the zone.
  ScopedTimeZone east("CST-8");
  SYSTEMTIME utc = {2012, 9, 0, 5, 14, 3, 22, 0};
  FILETIME stamp;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &stamp));
  std::wstring year, month, day, hour, minute;
  CTools::FileTimeToTexts(stamp, year, month, day, hour, minute);
  EXPECT_EQ(year + L"|" + month + L"|" + day + L"|" + hour + L"|" + minute, L"2012|9|5|14|3");

  SYSTEMTIME local = {};
  const __time64_t moment = LocalMoment(2012, 9, 5, 14, 3, 22);
  ASSERT_TRUE(CTools::TimeToSystemTime(&moment, &local));
  EXPECT_EQ(local.wYear, 2012);
  EXPECT_EQ(local.wMonth, 9);
  EXPECT_EQ(local.wDay, 5);
  EXPECT_EQ(local.wDayOfWeek, 3);  // a Wednesday
  EXPECT_EQ(local.wHour, 14);
  EXPECT_EQ(local.wMinute, 3);
  EXPECT_EQ(local.wSecond, 22);
  EXPECT_EQ(local.wMilliseconds, 0);
  EXPECT_FALSE(CTools::TimeToSystemTime(nullptr, &local));
}

namespace {

// The 100-ns units of a FILETIME since 1601.
ULONGLONG Units(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

TEST(ToolsDates, PickedFileTimeReadsThroughItsLocalFields) {
  const struct {
    const char* zone;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {"CST-8", 2014, 3, 5, 14, 25, 36},
      {"CST-8", 1971, 1, 1, 0, 0, 0},
      // A summer day read in winter keeps its summer offset, both ways.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2013, 7, 1, 9, 30, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2013, 12, 1, 9, 30, 0},
      {"EST5EDT,M3.2.0,M11.1.0", 2037, 12, 31, 23, 59, 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.year << "-" << c.month << "-" << c.day);
    ScopedTimeZone zone(c.zone);
    FILETIME picked = testkit::UtcOfLocal(c.year, c.month, c.day, c.hour, c.minute, c.second);
    const __time64_t expected = LocalMoment(c.year, c.month, c.day, c.hour, c.minute, c.second);
    SYSTEMTIME local = {};
    EXPECT_EQ(CTools::FileTimeToTime(picked, &local), expected);
    EXPECT_EQ(local.wYear, c.year);
    EXPECT_EQ(local.wMonth, c.month);
    EXPECT_EQ(local.wDay, c.day);
    EXPECT_EQ(local.wHour, c.hour);
    EXPECT_EQ(local.wMinute, c.minute);
    EXPECT_EQ(local.wSecond, c.second);
    EXPECT_EQ(CTools::FileTimeToSerial(picked), static_cast<int>(expected));
    EXPECT_EQ(Units(CTools::TimeToFileTime(expected)), Units(picked));
    // The fraction of a second is dropped, never rounded up.
    const ULONGLONG later = Units(picked) + 9999999;
    picked.dwLowDateTime = static_cast<DWORD>(later);
    picked.dwHighDateTime = static_cast<DWORD>(later >> 32);
    EXPECT_EQ(CTools::FileTimeToTime(picked), expected);
  }
}

TEST(ToolsDates, FileTimesBeyondTheSerialNumbersAreRefused) {
  ScopedTimeZone zone("CST-8");
  EXPECT_EQ(Units(CTools::TimeToFileTime(0)), 116444736000000000ULL);
  EXPECT_EQ(Units(CTools::TimeToFileTime(1368201600)), 130126752000000000ULL);
  EXPECT_EQ(CTools::FileTimeToSerial(CTools::TimeToFileTime(0)), 0);
  EXPECT_EQ(CTools::FileTimeToSerial(CTools::TimeToFileTime(INT_MAX)), INT_MAX);
  // One second past the 32-bit numbers is a time value, but no serial number.
  const __time64_t past = static_cast<__time64_t>(INT_MAX) + 1;
  EXPECT_EQ(CTools::FileTimeToTime(CTools::TimeToFileTime(past)), past);
  EXPECT_EQ(CTools::FileTimeToSerial(CTools::TimeToFileTime(past)), -1);
  EXPECT_EQ(CTools::FileTimeToSerial(CTools::TimeToFileTime(-3600)), -1);
  // Midnight of 1 January 1601 UTC has no local fields west of Greenwich:
  // no time, and the caller's fields are left alone.
  ScopedTimeZone west("EST5");
  SYSTEMTIME local = {};
  local.wYear = 7;
  EXPECT_EQ(CTools::FileTimeToTime(FILETIME{0, 0}, &local), -1);
  EXPECT_EQ(CTools::FileTimeToSerial(FILETIME{0, 0}, &local), -1);
  EXPECT_EQ(local.wYear, 7);
}

TEST(ToolsDates, FileTimeTextIsLocalWithPaddedFields) {
  ScopedTimeZone east("CST-8");
  testkit::TempDir temp;
  const std::wstring path = platform::FromNativePath(temp.Write("clip.avi", "x"));
  SYSTEMTIME local = {2012, 9, 0, 5, 14, 3, 22, 0};
  FILETIME localStamp, stamp;
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localStamp));
  ASSERT_TRUE(LocalFileTimeToFileTime(&localStamp, &stamp));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
  CloseHandle(file);
  EXPECT_EQ(std::wstring(CTools::GetFileTimeText(path.c_str()).GetString()), L"2012:09:05 14:03:22");
  // The same instant in UTC is six in the morning.
  std::wstring year, month, day, hour, minute;
  CTools::FileTimeToTexts(stamp, year, month, day, hour, minute);
  EXPECT_EQ(hour, L"6");
  EXPECT_TRUE(CTools::GetFileTimeText((temp.wpath() + L"missing.avi").c_str()).IsEmpty());
}

TEST(ToolsPictures, FitRect) {
  const struct { int boxW, boxH, imgW, imgH; RECT expected; } cases[] = {
      {100, 100, 50, 50, {25, 25, 75, 75}},     // smaller: kept, centred
      {100, 100, 200, 100, {0, 25, 100, 75}},   // wider: scaled by the width
      {100, 100, 100, 50, {0, 25, 100, 75}},    // equal width: scale 1
      {100, 50, 400, 400, {25, 0, 75, 50}},     // taller: scaled by the height
      {120, 90, 1600, 1200, {0, 0, 120, 90}},   // same shape: fills the box
      {101, 100, 50, 50, {25, 25, 75, 75}},     // odd margin truncated
      {100, 100, 0, 0, {50, 50, 50, 50}},       // no picture size: nothing to scale
  };
  for (const auto& c : cases) {
    const RECT r = CTools::CalcFitRect(c.boxW, c.boxH, c.imgW, c.imgH);
    EXPECT_EQ(r.left, c.expected.left) << c.boxW << "x" << c.boxH << " " << c.imgW << "x" << c.imgH;
    EXPECT_EQ(r.top, c.expected.top) << c.boxW << "x" << c.boxH << " " << c.imgW << "x" << c.imgH;
    EXPECT_EQ(r.right, c.expected.right) << c.boxW << "x" << c.boxH << " " << c.imgW << "x" << c.imgH;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.boxW << "x" << c.boxH << " " << c.imgW << "x" << c.imgH;
  }
}

TEST(ToolsPictures, ScaledFitRectKeepsTheShapeBothWays) {
  const struct { int boxW, boxH, imgW, imgH; RECT expected; } cases[] = {
      {800, 600, 640, 480, {0, 0, 800, 600}},      // same shape, smaller: enlarged to fill
      {800, 600, 4000, 3000, {0, 0, 800, 600}},    // same shape, larger: reduced to fill
      {800, 600, 3000, 4000, {175, 0, 625, 600}},  // upright: columns beside it
      {800, 600, 1920, 1080, {0, 75, 800, 525}},   // wide: rows above and below
      {936, 596, 800, 600, {70, 0, 865, 596}},     // a 4:3 page in a wider play area
      {402, 414, 800, 600, {0, 56, 402, 358}},     // and in a taller one
      {100, 100, 0, 0, {50, 50, 50, 50}},          // no picture size: nothing to place
  };
  for (const auto& c : cases) {
    const RECT r = CTools::CalcScaledFitRect(c.boxW, c.boxH, c.imgW, c.imgH);
    const std::string what = std::to_string(c.boxW) + "x" + std::to_string(c.boxH) + " " + std::to_string(c.imgW) +
                             "x" + std::to_string(c.imgH);
    EXPECT_EQ(r.left, c.expected.left) << what;
    EXPECT_EQ(r.top, c.expected.top) << what;
    EXPECT_EQ(r.right, c.expected.right) << what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << what;
  }
}

TEST(ToolsLists, FreeUpdateListEmptiesTheHead) {
  UpdateListNode* head = nullptr;
  for (const char* name : {"Ovelle.exe", "Res/XML/Frame.xml", "OvelleRes.dll"}) {
    UpdateListNode* node = new UpdateListNode;
    node->strFileName = name;
    node->strMD5 = "d41d8cd98f00b204e9800998ecf8427e";
    node->pNext = head;
    head = node;
  }
  CTools::FreeUpdateList(&head);
  EXPECT_EQ(head, nullptr);
  CTools::FreeUpdateList(&head);  // an empty list, and no list at all
  CTools::FreeUpdateList(nullptr);
}

namespace {
std::vector<int> g_steps;
void StepPopups() { g_steps.push_back(CTools::kReleasePopups); }
void StepCalendar() { g_steps.push_back(CTools::kReleaseCalendar); }
void StepFonts() { g_steps.push_back(CTools::kReleaseFontManager); }
void StepCreate() { g_steps.push_back(100); }
}  // namespace

TEST(ToolsLife, InstanceLockAndReleaseOrder) {
  g_steps.clear();
  CTools::SetCreateStep(StepCreate);
  CTools::SetReleaseStep(CTools::kReleaseFontManager, StepFonts);
  CTools::SetReleaseStep(CTools::kReleasePopups, StepPopups);
  CTools::SetReleaseStep(CTools::kReleaseCalendar, StepCalendar);

  CTools* tools = CTools::GetInstance();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(CTools::GetInstance(), tools);
  EXPECT_EQ(tools->m_request.nState, -1);  // the download request's third word

  CTools::Release();
  CTools::Release();  // a second call does nothing
  EXPECT_EQ(g_steps, (std::vector<int>{100, CTools::kReleasePopups, CTools::kReleaseCalendar,
                                       CTools::kReleaseFontManager}));

  CTools::SetCreateStep(nullptr);
  for (int step = 0; step < CTools::kReleaseStepCount; ++step) {
    CTools::SetReleaseStep(static_cast<CTools::ReleaseStep>(step), nullptr);
  }
}

TEST(ToolsFolders, ProgramAndDataFolders) {
  wchar_t buffer[MAX_PATH * 4];
  const int length = CTools::GetExeFolder(buffer, MAX_PATH * 4);
  ASSERT_GT(length, 0);
  EXPECT_EQ(std::wstring(buffer), CTools::ExeFolder());
  EXPECT_EQ(buffer[length - 1], L'/');
  EXPECT_EQ(CTools::GetExeFolder(buffer, length), 0);  // no room for the terminator
  EXPECT_EQ(CTools::GetExeFolder(nullptr, 100), 0);

  const std::wstring data = CTools::GetDataFolder();
  EXPECT_EQ(data.substr(data.size() - 8), L"/Ovelle/");
  EXPECT_EQ(std::wstring(CTools::GetLocalSettingPath()), data + L"LocalSetting.ini");
  EXPECT_EQ(CTools::GetUsersFolder(), data + L"Users/");
  EXPECT_EQ(CTools::GetThemeFolder(L""), CTools::ExeFolder() + L"Theme/");
  EXPECT_EQ(CTools::GetThemeFolder(L"1346803200"), CTools::ExeFolder() + L"Theme/1346803200/");
  const std::wstring pictures = CTools::GetMyPicturesFolder();
  EXPECT_EQ(pictures.back(), L'/');
}
