// The photo time line over a real photo store and generated pictures: years
// and months from the store (December's range included), the tiles' places,
// hit tests and clicks, scrolling to the last row, the import section filed
// by the date taken (also from the import worker's thread), counts and
// covers after a delete, a whole import, and how it looks.
#include <QColor>
#include <QImage>
#include <QString>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExifDate.h"
#include "PhotoLibrary.h"
#include "ProgramWindowTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "media/PhotoManagerView.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using testkit::LocalSerial;

constexpr int kViewId = 10790;

using phototest::JpegBytes;

bool Near(COLORREF pixel, QColor colour) {
  return std::abs(GetRValue(pixel) - colour.red()) < 24 && std::abs(GetGValue(pixel) - colour.green()) < 24 &&
         std::abs(GetBValue(pixel) - colour.blue()) < 24;
}

class PhotoTimeLineTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    ASSERT_TRUE(host_.CreateMainBackdrop(800, 620));
    folder_ = data_.wpath();
    if (!folder_.empty() && folder_.back() == L'/') folder_.pop_back();
    person_ = std::make_unique<CPerson>(folder_);
    CPerson::SetCurrent(person_.get());
    void* object = nullptr;
    ASSERT_EQ(person_->GetDBObject(&object, kPhotoDB), S_OK);
    store_ = static_cast<CPhotoDBInfo*>(object);
    kit::MoveMouse(host_.m_hWnd, POINT{799, 619});
    kit::RunUntilIdle(100);
  }

  void TearDown() override {
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    view_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    person_.reset();
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  // A photo taken at local noon of that day, stored with its file under the
  // month's folder; its PhotoPath.
  std::wstring AddPhoto(int year, int month, int day, QColor colour, int w = 400, int h = 300) {
    wchar_t folder[16], name[48];
    std::swprintf(folder, 16, L"%04d%02d", year, month);
    std::swprintf(name, 48, L"p%d_%02d_%02d_%d.jpg", year, month, day, serial_++);
    const std::wstring relative = std::wstring(L"\\PersonalPhoto\\") + folder + L"\\" + name;
    const std::string path = platform::NativePath(folder_ + relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << JpegBytes(w, h, colour);
    std::vector<BYTE> thumb(CPhotoDBInfo::kThumbBytes, 0xFF);
    PhotoRecord record;
    record.PhotoDay = LocalSerial(year, month, day, 0);
    wchar_t time[32];
    std::swprintf(time, 32, L"%04d:%02d:%02d 12:00:00", year, month, day);
    record.PhotoTime = time;
    record.PhotoPath = relative;
    record.PhotoName = name;
    record.PhotoThumb = thumb.data();
    EXPECT_EQ(store_->AddPhoto(record), 0);
    store_has_photos_ = true;
    return relative;
  }

  // The view over the host, its first reload done (timer 1).
  void MakeView(int width = 760, int height = 580) {
    view_ = std::make_unique<CPhotoManagerView>(&uitest::CBackdropHost::BkDC);
    ASSERT_EQ(view_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
    ASSERT_EQ(view_->m_listPhoto.size(), 6u);
    ASSERT_TRUE(view_->Create(nullptr, L"PhotoManagerView", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                              CRect(20, 20, 20 + width, 20 + height), &host_, kViewId));
    // The library is read on the first tick of timer 1, 200 ms later.
    kit::RunFor(250);
    if (store_has_photos_) {
      EXPECT_TRUE(kit::RunUntil([&] { return !view_->m_vecYears.empty(); }, 5000));
    }
    kit::RunUntilIdle(100);
  }

  void Paint() {
    view_->Invalidate(FALSE);
    view_->UpdateWindow();
    kit::RunUntilIdle(100);
  }

  int ClientWidth() const {
    CRect client;
    view_->GetClientRect(&client);
    return client.Width();
  }
  int ClientHeight() const {
    CRect client;
    view_->GetClientRect(&client);
    return client.Height();
  }

  std::vector<std::wstring> Keys() const {
    std::vector<std::wstring> keys;
    for (const PhotoYearGroup* year : view_->m_vecYears)
      for (const PhotoMonthGroup* month : year->vecMonths) keys.push_back(month->strKey);
    return keys;
  }
  PhotoMonthGroup* Month(const std::wstring& key) const {
    for (PhotoYearGroup* year : view_->m_vecYears)
      for (PhotoMonthGroup* month : year->vecMonths)
        if (month->strKey == key) return month;
    return nullptr;
  }

  // The grid's delete as the page does it: row, file, then the time line.
  void DeleteInGrid(const std::wstring& photoPath) {
    ASSERT_EQ(store_->DeletePhotoByPath(photoPath), 0);
    std::filesystem::remove(platform::NativePath(folder_ + photoPath));
    std::wstring path = photoPath;
    view_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path));
  }

  static POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

  CWinApp app_;
  testkit::TempDir data_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
  CPhotoDBInfo* store_ = nullptr;
  uitest::CProgramMessageHost host_;
  std::unique_ptr<CPhotoManagerView> view_;
  int serial_ = 0;
  bool store_has_photos_ = false;
};

TEST_F(PhotoTimeLineTest, EmptyStoreShowsNothingAndNoBar) {
  MakeView();
  EXPECT_TRUE(view_->m_vecYears.empty());
  EXPECT_EQ(view_->ContentHeight(), 0);
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(view_->HitTest(POINT{100, 100}), nullptr);
}

TEST(PhotoTimeLineRanges, MonthsRunFromTheirFirstMidnightToTheNextMonths) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  struct Case {
    int year, month;
    int from[3], to[3];
  } cases[] = {
      {2012, 12, {2012, 12, 1}, {2013, 1, 1}},
      {2012, 2, {2012, 2, 1}, {2012, 3, 1}},
      {2013, 1, {2013, 1, 1}, {2013, 2, 1}},
  };
  for (const Case& c : cases) {
    int from = 0, to = 0;
    CPhotoManagerView::MonthRange(c.year, c.month, &from, &to);
    EXPECT_EQ(from, LocalSerial(c.from[0], c.from[1], c.from[2], 0)) << c.year << "-" << c.month;
    EXPECT_EQ(to, LocalSerial(c.to[0], c.to[1], c.to[2], 0)) << c.year << "-" << c.month;
  }
}

TEST_F(PhotoTimeLineTest, YearsAndMonthsNewestFirstWithCountsAndCovers) {
  // December's last day and first midnight count for December; New Year's
  // photo is the next year's.
  AddPhoto(2012, 12, 1, Qt::red);
  AddPhoto(2012, 12, 31, Qt::green, 400, 100);
  AddPhoto(2013, 1, 1, Qt::blue);
  AddPhoto(2012, 3, 5, Qt::yellow);
  const std::wstring broken = AddPhoto(2011, 7, 9, Qt::cyan);
  std::ofstream(platform::NativePath(folder_ + broken), std::ios::binary | std::ios::trunc) << "not a picture";
  MakeView();
  ASSERT_EQ(view_->m_vecYears.size(), 3u);
  EXPECT_EQ(view_->m_vecYears[0]->nYear, 2013);
  EXPECT_EQ(view_->m_vecYears[1]->nYear, 2012);
  EXPECT_EQ(view_->m_vecYears[2]->nYear, 2011);
  EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"201301", L"201212", L"201203", L"201107"}));
  struct Expect {
    const wchar_t* key;
    int count;
    int coverWidth, coverHeight;
  } expects[] = {
      {L"201301", 1, 120, 90},
      {L"201212", 2, 120, 30},  // the newest photo (400 × 100) is the cover
      {L"201203", 1, 120, 90},
      {L"201107", 1, 0, 0},  // an unreadable file: a tile without cover
  };
  for (const Expect& e : expects) {
    PhotoMonthGroup* month = Month(e.key);
    ASSERT_NE(month, nullptr) << e.key;
    EXPECT_EQ(month->nCount, e.count);
    if (e.coverWidth == 0) {
      EXPECT_EQ(month->pCover, nullptr);
      continue;
    }
    ASSERT_NE(month->pCover, nullptr);
    EXPECT_EQ(static_cast<int>(month->pCover->GetWidth()), e.coverWidth);
    EXPECT_EQ(static_cast<int>(month->pCover->GetHeight()), e.coverHeight);
  }
}

// A month row whose time names no month of the library (before 1970, text,
// far beyond the photos) is passed over; the good months show as ever.
TEST_F(PhotoTimeLineTest, AMonthRowOfAnAbsurdTimeLeavesTheOthersShown) {
  AddPhoto(2013, 1, 1, Qt::blue);
  AddPhoto(2012, 3, 5, Qt::yellow);
  const std::string db = platform::NativePath(folder_ + L"\\PersonalPhoto\\Photo.db");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  for (const char* time : {"-1", "0", "-2147483648", "'garbage'", "2147483647", "4000000000"}) {
    const std::string sql = std::string("insert into PhotoGroupTable(GroupTime) values (") + time + ")";
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << time;
  }
  sqlite3_close(raw);
  MakeView();
  ASSERT_EQ(view_->m_vecYears.size(), 2u);
  EXPECT_EQ(view_->m_vecYears[0]->nYear, 2013);
  EXPECT_EQ(view_->m_vecYears[1]->nYear, 2012);
  EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"201301", L"201203"}));
}

TEST_F(PhotoTimeLineTest, TilesSitAtTheirPlacesAndWrapAfterFour) {
  for (int m = 1; m <= 5; ++m) AddPhoto(2012, m, 10, QColor::fromHsv(m * 60, 150, 220));
  struct Case {
    int width;
    int lefts[5];
  } cases[] = {
      {480, {0, 120, 240, 360, 0}},  // no gap
      {760, {56, 232, 408, 584, 56}},  // gap (760 - 480) / 5
  };
  for (const Case& c : cases) {
    MakeView(c.width, 580);
    ASSERT_EQ(ClientWidth(), c.width);
    Paint();
    ASSERT_EQ(Keys().size(), 5u);
    const auto& months = view_->m_vecYears[0]->vecMonths;
    for (int i = 0; i < 5; ++i) {
      const int top = i < 4 ? 60 : 210;  // the fifth tile 150 px below, first column
      EXPECT_EQ(months[i]->rcTile.left, c.lefts[i]) << c.width << " tile " << i;
      EXPECT_EQ(months[i]->rcTile.top, top) << c.width << " tile " << i;
      EXPECT_EQ(months[i]->rcTile.right - months[i]->rcTile.left, 120);
      EXPECT_EQ(months[i]->rcTile.bottom - months[i]->rcTile.top, 90);
    }
    view_->DestroyWindow();
  }
}

TEST_F(PhotoTimeLineTest, HitTestsHoverAndClicksAskThePageForTheMonth) {
  AddPhoto(2012, 9, 11, Qt::red);
  AddPhoto(2012, 8, 1, Qt::blue);
  MakeView();
  Paint();
  PhotoMonthGroup* september = Month(L"201209");
  ASSERT_NE(september, nullptr);
  const RECT tile = september->rcTile;  // (56, 60, 176, 150)
  ASSERT_EQ(tile.left, 56);
  ASSERT_EQ(tile.top, 60);
  struct Case {
    POINT pt;
    bool hits;
  } cases[] = {
      {{56, 60}, true},   {{175, 149}, true}, {{100, 179}, true},  // the texts under it count
      {{100, 180}, false}, {{55, 100}, false}, {{176, 100}, false}, {{100, 59}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view_->HitTest(c.pt) == september, c.hits) << c.pt.x << "," << c.pt.y;

  // Hovered, the tile grows 10 px upwards and the hand shows.
  kit::MoveMouse(view_->m_hWnd, Centre(tile));
  kit::RunUntilIdle(100);
  ASSERT_EQ(view_->m_pHoverGroup, september);
  EXPECT_EQ(september->rcTile.top, 50);
  EXPECT_EQ(september->rcTile.bottom, 160);
  EXPECT_EQ(view_->m_hCursor, ::LoadCursor(nullptr, IDC_HAND));
  EXPECT_EQ(view_->HitTest(POINT{100, 52}), september);

  kit::Click(view_->m_hWnd, Centre(tile));
  kit::RunUntilIdle(100);
  const auto asked = host_.Only(UWM_PHOTOVIEW_SELECT);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(september));
  EXPECT_EQ(asked[0].lParam, 0);  // a library month
  EXPECT_EQ(view_->m_pSelGroup, september);

  // Off the tiles: the arrow.
  kit::MoveMouse(view_->m_hWnd, POINT{10, 400});
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverGroup, nullptr);
  EXPECT_EQ(view_->m_hCursor, ::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(PhotoTimeLineTest, ScrollingReachesTheLastRow) {
  // Four years of five months: 4 × (60 + 300) = 1440 px of content.
  for (int y = 2009; y <= 2012; ++y)
    for (int m = 1; m <= 5; ++m) AddPhoto(y, m, 3, QColor::fromHsv((y * 5 + m) * 17 % 360, 140, 220));
  MakeView(760, 400);
  EXPECT_EQ(view_->ContentHeight(), 1440);
  ASSERT_TRUE(view_->GetStyle() & WS_VSCROLL);

  view_->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 150);
  view_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 0);
  view_->SetScrollPos(SB_VERT, 100, FALSE);
  view_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 0);  // not below 0

  kit::Wheel(view_->m_hWnd, POINT{300, 200}, -120);
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 150);

  // An import section above the years: its bar and the 20 px under it count.
  const std::string picture = data_.Write("in/a.jpg", JpegBytes(320, 240, Qt::red));
  PhotoRecord record;
  CPhotoManagerView::AddImportedPhoto(view_.get(), QString::fromStdString(picture).toStdWString().c_str(), record);
  view_->UpdateScrollBar();
  EXPECT_EQ(view_->ContentHeight(), 201 + 1440);

  for (int i = 0; i < 20; ++i) view_->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  Paint();
  // The oldest year's second row, with its texts, lies inside the client
  // area, and the content ends where that row's 150 px end.
  const PhotoMonthGroup* last = view_->m_vecYears.back()->vecMonths.back();
  EXPECT_GE(last->rcTile.top, 0);
  EXPECT_LE(last->rcTile.bottom + 30, ClientHeight());
  EXPECT_EQ(last->rcTile.top + view_->GetScrollPos(SB_VERT) + 150, view_->ContentHeight());
}

TEST_F(PhotoTimeLineTest, ImportedPicturesAreFiledByTheirDateTaken) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  MakeView();
  const std::string september =
      data_.Write("in/sep.jpg", uitest::WithDateTaken(JpegBytes(640, 480, Qt::red), "2012:09:11 08:30:00"));
  const std::string march =
      data_.Write("in/mar.jpg", uitest::WithDateTaken(JpegBytes(640, 480, Qt::blue), "2013:03:02 10:00:00"));
  const std::string plain = data_.Write("in/plain.jpg", JpegBytes(300, 200, Qt::green));
  // A picture without a date goes under its file's month.
  const std::filesystem::file_time_type stamp =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(plain, stamp);
  const std::time_t plainTime = std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(std::filesystem::last_write_time(plain)));
  std::tm local = {};
  localtime_r(&plainTime, &local);
  wchar_t plainKey[16];
  std::swprintf(plainKey, 16, L"%04d%02d", local.tm_year + 1900, local.tm_mon + 1);

  PhotoRecord record;
  record.PhotoPath = L"\\PersonalPhoto\\201209\\sep.jpg";
  CPhotoManagerView::AddImportedPhoto(view_.get(), QString::fromStdString(september).toStdWString().c_str(), record);
  // The worker files from its own thread; the groups change on the view's.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    PhotoRecord other;
    other.PhotoPath = L"\\PersonalPhoto\\201303\\mar.jpg";
    CPhotoManagerView::AddImportedPhoto(view_.get(), QString::fromStdString(march).toStdWString().c_str(), other);
    other.PhotoPath = L"\\PersonalPhoto\\201209\\sep_Copy.jpg";
    CPhotoManagerView::AddImportedPhoto(view_.get(), QString::fromStdString(september).toStdWString().c_str(),
                                        other);
    done = true;
  });
  EXPECT_TRUE(kit::RunUntil([&] { return done.load(); }, 10000));
  worker.join();
  record.PhotoPath = L"\\PersonalPhoto\\x\\plain.jpg";
  CPhotoManagerView::AddImportedPhoto(view_.get(), QString::fromStdString(plain).toStdWString().c_str(), record);

  const auto& groups = view_->m_vecImportGroups;
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->strKey, L"201209");
  EXPECT_EQ(groups[0]->nCount, 2);
  EXPECT_EQ(groups[0]->vecPhotos.size(), 2u);
  EXPECT_EQ(groups[1]->strKey, L"201303");
  EXPECT_EQ(groups[1]->nCount, 1);
  EXPECT_EQ(groups[2]->strKey, plainKey);
  ASSERT_NE(groups[0]->pCover, nullptr);
  EXPECT_EQ(static_cast<int>(groups[0]->pCover->GetWidth()), 120);
  EXPECT_EQ(static_cast<int>(groups[0]->pCover->GetHeight()), 90);

  // The import section: bar, 20 px, then its tiles; a click asks with lParam 1.
  view_->UpdateScrollBar();
  Paint();
  EXPECT_EQ(groups[0]->rcTile.top, 51);
  EXPECT_EQ(groups[0]->rcTile.left, 56);
  EXPECT_EQ(groups[2]->rcTile.left, 408);
  EXPECT_EQ(view_->ContentHeight(), 150 + 51);
  kit::MoveMouse(view_->m_hWnd, Centre(groups[1]->rcTile));
  kit::RunUntilIdle(100);
  kit::Click(view_->m_hWnd, Centre(groups[1]->rcTile));
  kit::RunUntilIdle(100);
  const auto asked = host_.Only(UWM_PHOTOVIEW_SELECT);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(groups[1]));
  EXPECT_EQ(asked[0].lParam, 1);
}

TEST_F(PhotoTimeLineTest, DeletesKeepCountsAndCoversRight) {
  AddPhoto(2012, 9, 3, Qt::red);
  const std::wstring newest = AddPhoto(2012, 9, 20, Qt::blue);
  const std::wstring august = AddPhoto(2012, 8, 1, Qt::green);
  AddPhoto(2012, 7, 2, Qt::red);
  const std::wstring july = AddPhoto(2012, 7, 9, Qt::blue);
  const std::wstring lonely = AddPhoto(2010, 5, 5, Qt::yellow);
  MakeView();
  Paint();
  auto select = [&](const wchar_t* key) {
    PhotoMonthGroup* month = Month(key);
    ASSERT_NE(month, nullptr);
    kit::MoveMouse(view_->m_hWnd, Centre(month->rcTile));
    kit::RunUntilIdle(100);
    kit::Click(view_->m_hWnd, Centre(month->rcTile));
    kit::RunUntilIdle(100);
    ASSERT_EQ(view_->m_strSelKey, key);
  };
  auto coverPixel = [&](const wchar_t* key) -> COLORREF {
    auto* cover = static_cast<Gdiplus::Bitmap*>(Month(key)->pCover);
    if (!cover) return 0;
    Gdiplus::Color colour;
    cover->GetPixel(cover->GetWidth() / 2, cover->GetHeight() / 2, &colour);
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
  };

  // The newest photo of the year's newest month goes: one fewer, the cover
  // is the month's newest left.
  select(L"201209");
  EXPECT_TRUE(Near(coverPixel(L"201209"), Qt::blue));
  DeleteInGrid(newest);
  ASSERT_NE(Month(L"201209"), nullptr);
  EXPECT_EQ(Month(L"201209")->nCount, 1);
  EXPECT_TRUE(Near(coverPixel(L"201209"), Qt::red));

  // A later month of the year loses its newest photo: its cover was that
  // photo and is made again from the month's newest left.
  Paint();
  select(L"201207");
  EXPECT_TRUE(Near(coverPixel(L"201207"), Qt::blue));
  DeleteInGrid(july);
  EXPECT_TRUE(Near(coverPixel(L"201207"), Qt::red));

  // A month's only photo: its tile goes, the year stays.
  Paint();
  select(L"201208");
  DeleteInGrid(august);
  EXPECT_EQ(Month(L"201208"), nullptr);
  EXPECT_EQ(view_->m_pSelGroup, nullptr);
  EXPECT_EQ(view_->m_pHoverGroup, nullptr);

  // A year's only photo: the year goes, and the content shrinks with it.
  Paint();
  select(L"201005");
  DeleteInGrid(lonely);
  ASSERT_EQ(view_->m_vecYears.size(), 1u);
  EXPECT_EQ(view_->m_vecYears[0]->nYear, 2012);
  EXPECT_EQ(view_->ContentHeight(), 60 + 150);
}

TEST_F(PhotoTimeLineTest, ImportRunsUnderItsProgressDialogAndRebuildsTheYears) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  AddPhoto(2010, 6, 1, Qt::gray);
  const std::wstring earlier = AddPhoto(2012, 9, 1, Qt::white);  // in the library before the import
  MakeView();
  ASSERT_EQ(Keys(), (std::vector<std::wstring>{L"201209", L"201006"}));
  std::vector<std::wstring> files;
  const char* dates[] = {"2012:09:11 08:30:00", "2012:09:12 09:00:00", "2013:03:02 10:00:00"};
  for (int i = 0; i < 3; ++i)
    files.push_back(QString::fromStdString(
                        data_.Write("in/p" + std::to_string(i) + ".jpg",
                                    uitest::WithDateTaken(JpegBytes(320, 240, QColor::fromHsv(i * 90, 150, 220)),
                                                          dates[i])))
                        .toStdWString());
  view_->StartImport(files);  // returns when the worker has closed the dialog
  kit::RunUntilIdle(100);

  const auto& groups = view_->m_vecImportGroups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->strKey, L"201209");
  EXPECT_EQ(groups[0]->nCount, 2);
  EXPECT_EQ(groups[1]->strKey, L"201303");
  EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"201303", L"201209", L"201006"}));
  EXPECT_EQ(Month(L"201209")->nCount, 3);
  EXPECT_TRUE(std::filesystem::exists(platform::NativePath(folder_ + L"/PersonalPhoto/201209/p1.jpg")));
  // Import section (one row + 51) and three years of one row each.
  EXPECT_EQ(view_->ContentHeight(), 201 + 3 * 210);

  // Deleting the imported pictures of September from the grid: both the
  // import tile and the library month count down, then go.
  Paint();
  kit::MoveMouse(view_->m_hWnd, Centre(groups[0]->rcTile));
  kit::RunUntilIdle(100);
  kit::Click(view_->m_hWnd, Centre(groups[0]->rcTile));
  kit::RunUntilIdle(100);
  ASSERT_EQ(view_->m_strSelKey, L"201209");
  // A photo of the month that was not imported leaves the import tile as it is.
  DeleteInGrid(earlier);
  EXPECT_EQ(groups[0]->nCount, 2);
  EXPECT_EQ(Month(L"201209")->nCount, 2);
  DeleteInGrid(L"\\PersonalPhoto\\201209\\p0.jpg");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->nCount, 1);
  EXPECT_EQ(groups[0]->vecPhotos.size(), 1u);
  EXPECT_EQ(Month(L"201209")->nCount, 1);
  DeleteInGrid(L"\\PersonalPhoto\\201209\\p1.jpg");
  EXPECT_EQ(groups.size(), 1u);
  EXPECT_EQ(Month(L"201209"), nullptr);
  EXPECT_EQ(view_->m_pSelGroup, nullptr);
}

TEST_F(PhotoTimeLineTest, CaptureShowsYearsTilesAndTheImportSection) {
  for (int m = 12; m >= 7; --m) AddPhoto(2012, m, 8, QColor::fromHsv(m * 29 % 360, 150, 230), 400 + m * 20, 300);
  AddPhoto(2011, 4, 1, QColor(0xE0, 0x90, 0x70));
  MakeView();
  const std::string picture =
      data_.Write("in/a.jpg", uitest::WithDateTaken(JpegBytes(640, 480, QColor(0x70, 0xA0, 0xE0)), "2012:12:08 09:00:00"));
  PhotoRecord record;
  CPhotoManagerView::AddImportedPhoto(view_.get(), QString::fromStdString(picture).toStdWString().c_str(), record);
  view_->UpdateScrollBar();
  Paint();
  // The December tile's cover shows its picture.
  const PhotoMonthGroup* december = Month(L"201212");
  ASSERT_NE(december, nullptr);
  const POINT inCover = Centre(december->rcTile);
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, inCover.x, december->rcTile.top + 20),
                   QColor::fromHsv(12 * 29 % 360, 150, 230)));
  // Hovered, the November tile lifts its cover 10 px.
  const PhotoMonthGroup* november = Month(L"201211");
  ASSERT_NE(november, nullptr);
  const RECT before = november->rcTile;
  kit::MoveMouse(view_->m_hWnd, Centre(before));
  kit::RunUntilIdle(100);
  ASSERT_EQ(view_->m_pHoverGroup, november);
  const QColor novemberColour = QColor::fromHsv(11 * 29 % 360, 150, 230);
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, Centre(before).x, before.top + 20 - 10 + 1), novemberColour));
  EXPECT_TRUE(kit::SavePng(view_->m_hWnd,
                           QString::fromStdString(testkit::CaptureFolder() + "/photo_time_line.png")));
}

}  // namespace
