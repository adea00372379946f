// The video library view over a real person folder (video rows with
// thumbnails of one colour): cell captions and durations, the year sections
// and the new imports laid out at their coordinates, hit tests, scrolling to
// the last row, hover buttons and the play request to the main window,
// deleting (row first, file after; a failing store keeps file, row and
// cell), grab results stored letterboxed and not asked for again, the play
// strip's entries, and how it looks.
#include <QColor>
#include <QString>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Thread.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/Paths.h"
#include "media/DirectShowGraph.h"
#include "media/VideoManagerView.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using testkit::LocalSerial;

constexpr int kViewId = 10760;
constexpr int kCellW = 180;  // the layout's cell frame
constexpr int kCellH = 112;

// The page and the main window in one: keeps the program messages it gets,
// and the path of each play request while the request's text still lives.
class CHost : public uitest::CRequestHost {
 public:
  struct Play {
    std::wstring path;
    LPARAM key;
  };
  std::vector<Play> plays;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_SHOW_PLAY_AREA) plays.push_back(Play{reinterpret_cast<const wchar_t*>(wParam), lParam});
    if (message >= WM_USER) {
      requests.push_back(uitest::Request{message, wParam, lParam});
      return 0;
    }
    return uitest::CRequestHost::WindowProc(message, wParam, lParam);
  }
};

// The view with its kept thumbnails in reach.
class CTestView : public CVideoManagerView {
 public:
  CTestView() : CVideoManagerView(&uitest::CBackdropHost::BkDC) {}
  const std::vector<Gdiplus::Image*>& Retired() const { return m_vecRetired; }
  void StopGrab() { StopGrabWorker(); }
};

std::vector<BYTE> ThumbBytes(QColor colour) {
  std::vector<BYTE> bytes(CVideoDBInfo::kThumbBytes);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    bytes[i] = static_cast<BYTE>(colour.blue());
    bytes[i + 1] = static_cast<BYTE>(colour.green());
    bytes[i + 2] = static_cast<BYTE>(colour.red());
    bytes[i + 3] = 255;
  }
  return bytes;
}

bool Near(COLORREF pixel, QColor colour) {
  return std::abs(GetRValue(pixel) - colour.red()) < 24 && std::abs(GetGValue(pixel) - colour.green()) < 24 &&
         std::abs(GetBValue(pixel) - colour.blue()) < 24;
}

// A rectangle as four numbers, to compare and print.
std::array<LONG, 4> Box(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }

POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

class VideoViewTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    ASSERT_TRUE(host_.CreateMainBackdrop(800, 620));
    main_ = std::make_unique<uitest::ScopedMainWnd>(&host_);
    folder_ = data_.wpath();
    while (!folder_.empty() && (folder_.back() == L'/' || folder_.back() == L'\\')) folder_.pop_back();
    person_ = std::make_unique<CPerson>(folder_);
    CPerson::SetCurrent(person_.get());
    void* object = nullptr;
    ASSERT_EQ(person_->GetDBObject(&object, kVideoDB), S_OK);
    store_ = static_cast<CVideoDBInfo*>(object);
    kit::MoveMouse(host_.m_hWnd, POINT{799, 619});
    kit::RunUntilIdle(100);
  }

  void TearDown() override {
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    view_.reset();
    main_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    person_.reset();
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  // A stored video of that day at 14:00 with a thumbnail of one colour, its
  // file under PersonalVideo\<year>\; its VideoPath.
  std::wstring AddVideo(int year, int month, int day, QColor colour, int hasThumb = 1) {
    wchar_t relative[96];
    std::swprintf(relative, 96, L"\\PersonalVideo\\%d\\v%d_%02d_%02d_%d.mp4", year, year, month, day, serial_++);
    const std::string path = platform::NativePath(folder_ + relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "not a real video";
    AddRow(relative, year, month, day, colour, hasThumb);
    return relative;
  }
  // The row alone, naming whatever the test gives.
  void AddRow(const std::wstring& videoPath, int year, int month, int day, QColor colour, int hasThumb = 1) {
    wchar_t time[32];
    std::swprintf(time, 32, L"%04d:%02d:%d 14:00:00", year, month, day);
    std::vector<BYTE> thumb = ThumbBytes(colour);
    VideoRecord record;
    record.VideoDay = LocalSerial(year, month, day, 0);
    record.VideoTime = time;
    record.VideoPath = videoPath;
    record.VideoName = std::filesystem::path(platform::NativePath(videoPath)).filename().wstring();
    record.VideoThumb = thumb.data();
    record.VideoDuration = L"00:01:00";
    record.HasThumb = hasThumb;
    EXPECT_EQ(store_->AddVideo(record), 0);
  }

  // A new-imports cell as the import worker hands it over.
  void AddImported(int year, int month, int day) {
    wchar_t relative[96], time[32];
    std::swprintf(relative, 96, L"\\PersonalVideo\\%d\\new%d.mp4", year, serial_++);
    std::swprintf(time, 32, L"%04d:%02d:%d 09:30:00", year, month, day);
    VideoRecord record;
    record.VideoTime = time;
    record.VideoPath = relative;
    record.VideoDay = LocalSerial(year, month, day, 0);
    view_->AddImportedVideo(CString(), record);
  }

  void MakeView(int width = 760, int height = 580) {
    view_ = std::make_unique<CTestView>();
    ASSERT_EQ(view_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
    ASSERT_EQ(view_->m_listPhoto.size(), 9u);
    ASSERT_TRUE(view_->Create(nullptr, L"VideoThumbview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                              CRect(20, 20, 20 + width, 20 + height), &host_, kViewId));
    ASSERT_EQ(view_->m_vecButtons.size(), 2u);
    kit::RunUntilIdle(100);
  }

  void Paint() {
    view_->Invalidate(FALSE);
    view_->UpdateWindow();
    kit::RunUntilIdle(100);
  }

  CRect Client() const {
    CRect client;
    view_->GetClientRect(&client);
    return client;
  }

  int RowsOf(const std::wstring& videoPath) {
    int rows = 0;
    std::vector<VideoRecord> all;
    store_->QueryVideos(&all, 1, 0x7FFFFFFF);
    for (VideoRecord& record : all) {
      if (record.VideoPath == videoPath) ++rows;
      delete[] record.VideoThumb;
    }
    return rows;
  }
  bool FileExists(const std::wstring& videoPath) const {
    return std::filesystem::exists(platform::NativePath(folder_ + videoPath));
  }
  DrawnButton* Button(UINT id) const {
    for (DrawnButton* button : view_->m_vecButtons)
      if (button->nCmdID == id) return button;
    return nullptr;
  }
  VideoViewItem* Find(const std::wstring& videoPath) const {
    for (VideoYearGroup* group : view_->m_vecYears)
      for (VideoViewItem* item : group->vecItems)
        if (item->record.VideoPath == videoPath) return item;
    return nullptr;
  }
  // Hovers the item's cell, then presses and releases over its button.
  void ClickButton(VideoViewItem* item, UINT id) {
    kit::MoveMouse(view_->m_hWnd, Centre(item->rcCell));
    kit::RunUntilIdle(100);
    Paint();
    ASSERT_EQ(view_->m_pHoverItem, item);
    const POINT at = Centre(Button(id)->rc);
    kit::MoveMouse(view_->m_hWnd, at);
    kit::Click(view_->m_hWnd, at);
    kit::RunUntilIdle(100);
  }

  CWinApp app_;
  testkit::TempDir data_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
  CVideoDBInfo* store_ = nullptr;
  CHost host_;
  std::unique_ptr<uitest::ScopedMainWnd> main_;
  std::unique_ptr<CTestView> view_;
  int serial_ = 0;
};

TEST(VideoViewTexts, CaptionsAndDurations) {
  struct Duration {
    LONGLONG units;
    const wchar_t* text;
  } durations[] = {
      {(8 * 60 + 5) * 10000000LL, L"00:08:05"},
      {(62 * 60) * 10000000LL, L"01:02:00"},
      {599999999LL, L"00:00:59"},  // whole seconds, never rounded up
      {0, L"00:00:00"},
      {-5, L"00:00:00"},
  };
  for (const Duration& d : durations) EXPECT_EQ(CVideoManagerView::DurationText(d.units), d.text) << d.units;
}

TEST_F(VideoViewTest, CaptionsReadTheStoredTimeText) {
  VideoRecord record;
  record.VideoDuration = L"00:08:05";
  // Characters 5-6 and 8-9; the stored text keeps a one-digit day unpadded,
  // and the blank after it stays out of the caption.
  struct Case {
    const wchar_t* time;
    const wchar_t* year;  // the caption in a year's section
    const wchar_t* fresh;  // the caption in the new videos' section
  };
  const Case cases[] = {
      {L"2012:03:5 14:00:00", L"03月5日     00:08:05", L"2012年03月5日  00:08:05"},
      {L"2012:12:5 08:00:00", L"12月5日     00:08:05", L"2012年12月5日  00:08:05"},
      {L"2012:11:25 08:00:00", L"11月25日     00:08:05", L"2012年11月25日  00:08:05"},
  };
  for (const Case& c : cases) {
    record.VideoTime = c.time;
    EXPECT_EQ(CVideoManagerView::YearCellCaption(record), c.year);
    EXPECT_EQ(CVideoManagerView::NewCellCaption(record), c.fresh);
  }
}

TEST_F(VideoViewTest, EmptyLibraryHasNoSectionsAndNoBar) {
  MakeView();
  EXPECT_TRUE(view_->m_vecYears.empty());
  EXPECT_EQ(view_->GetContentHeight(), 0);
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(view_->HitTest(100, 100), nullptr);
  EXPECT_EQ(view_->m_pGrabThread, nullptr);
}

TEST_F(VideoViewTest, YearsAndNewImportsLieAtTheirPlaces) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  const std::wstring lonely = AddVideo(2010, 7, 4, Qt::gray);
  std::vector<std::wstring> twelve;
  for (int d = 5; d >= 1; --d) twelve.push_back(AddVideo(2012, 3, d, QColor::fromHsv(d * 60, 160, 220)));
  AddVideo(2012, 12, 31, Qt::darkGreen);  // the year's last day is in its year
  MakeView(760, 1200);

  // 2010 and 2012; no section for 2011. Items by day, labelled with the year.
  ASSERT_EQ(view_->m_vecYears.size(), 2u);
  EXPECT_EQ(view_->m_vecYears[0]->nYear, 2010);
  const VideoYearGroup* y2012 = view_->m_vecYears[1];
  EXPECT_EQ(y2012->nYear, 2012);
  ASSERT_EQ(y2012->vecItems.size(), 6u);
  EXPECT_EQ(y2012->vecItems[0]->record.VideoPath, twelve[4]);
  EXPECT_EQ(y2012->vecItems[0]->strLabel, L"2012");
  EXPECT_EQ(y2012->vecItems[0]->record.VideoThumb, nullptr);  // the bytes are not kept

  AddImported(2013, 1, 2);
  AddImported(2013, 1, 3);
  view_->UpdateScrollBar();
  Paint();
  const int cw = Client().Width();
  const int newGap = (cw - 4 * kCellW) / 5;
  const int yearGap = (cw - 640) / 5;
  for (int i = 0; i < 2; ++i) {
    const int left = newGap + i * (kCellW + newGap);
    EXPECT_EQ(Box(view_->m_vecNewItems[i]->rcCell), Box(RECT{left, 51, left + kCellW, 51 + kCellH})) << i;
  }
  // The first year starts below the new imports' row and its 31-px gap; its
  // cells 60 px below its top; the next year 150 px below its last row.
  const int first = 150 + 31;
  EXPECT_EQ(Box(view_->m_vecYears[0]->vecItems[0]->rcCell), Box(RECT{yearGap, first + 60, yearGap + kCellW, first + 60 + kCellH}));
  const int second = first + 60 + 150;
  for (int j = 0; j < 6; ++j) {
    const int left = yearGap + (j % 4) * (160 + yearGap);
    const int top = second + 60 + 150 * (j / 4);
    EXPECT_EQ(Box(y2012->vecItems[j]->rcCell), Box(RECT{left, top, left + kCellW, top + kCellH})) << j;
  }
  EXPECT_EQ(view_->GetContentHeight(), 150 + 31 + (60 + 150) + (60 + 300));

  // Hit tests: inside a cell, the gap between cells, a year's bar.
  struct Hit {
    POINT at;
    const VideoViewItem* item;
  } hits[] = {
      {Centre(view_->m_vecNewItems[1]->rcCell), view_->m_vecNewItems[1]},
      {Centre(y2012->vecItems[5]->rcCell), y2012->vecItems[5]},
      {POINT{y2012->vecItems[0]->rcCell.left, y2012->vecItems[0]->rcCell.top}, y2012->vecItems[0]},
      {POINT{y2012->vecItems[0]->rcCell.right, y2012->vecItems[0]->rcCell.top + 5}, nullptr},
      {POINT{y2012->vecItems[0]->rcCell.left + 5, y2012->vecItems[0]->rcCell.bottom + 10}, nullptr},
      {POINT{300, second + 15}, nullptr},
  };
  for (const Hit& h : hits) EXPECT_EQ(view_->HitTest(h.at.x, h.at.y), h.item) << h.at.x << "," << h.at.y;

  // The thumbnail lies in its cell, the frame 11 px inside.
  const VideoViewItem* grey = view_->m_vecYears[0]->vecItems[0];
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, grey->rcCell.left + 40, grey->rcCell.top + 30), Qt::gray));
}

TEST_F(VideoViewTest, ScrollingReachesTheLastRow) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  for (int d = 1; d <= 5; ++d) AddVideo(2011, 2, d, QColor::fromHsv(d * 40, 160, 220));
  for (int d = 1; d <= 3; ++d) AddVideo(2012, 6, d, QColor::fromHsv(d * 70, 160, 220));
  MakeView(760, 300);
  for (int i = 0; i < 5; ++i) AddImported(2013, 1, i + 1);
  view_->UpdateScrollBar();
  ASSERT_TRUE(view_->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(view_->GetContentHeight(), 300 + 31 + (60 + 300) + (60 + 150));

  // The wheel moves a line of 150 px.
  kit::Wheel(view_->m_hWnd, POINT{300, 150}, -120);
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 150);
  kit::Wheel(view_->m_hWnd, POINT{300, 150}, 120);
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 0);

  // Page by page to the end: the last row's cells lie wholly in view.
  int before = -1;
  for (int i = 0; i < 20 && view_->GetScrollPos(SB_VERT) != before; ++i) {
    before = view_->GetScrollPos(SB_VERT);
    view_->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  }
  Paint();
  const int most = view_->GetContentHeight() - Client().Height();
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), most);
  const VideoViewItem* last = view_->m_vecYears.back()->vecItems.back();
  EXPECT_GT(last->rcCell.top, 0);
  EXPECT_LE(last->rcCell.bottom, Client().Height());
  // A line down more stays at the end; a line up goes back 150.
  view_->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), most);
  view_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), most - 150);
}

TEST_F(VideoViewTest, WheelDoesNothingWhenTheContentFits) {
  AddVideo(2012, 1, 1, Qt::red);
  MakeView();
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  kit::Wheel(view_->m_hWnd, POINT{300, 150}, -120);
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 0);
}

TEST_F(VideoViewTest, HoverButtonsAndPlayRequest) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  const std::wstring a = AddVideo(2012, 3, 1, Qt::red);
  const std::wstring b = AddVideo(2012, 3, 2, Qt::blue);
  MakeView();
  Paint();
  VideoViewItem* first = Find(a);
  VideoViewItem* second = Find(b);
  ASSERT_TRUE(first && second);

  // Hovered: play centred in the cell, delete 8 px inside its top-right corner.
  kit::MoveMouse(view_->m_hWnd, POINT{first->rcCell.left + 5, first->rcCell.top + 5});
  kit::RunUntilIdle(100);
  Paint();
  ASSERT_EQ(view_->m_pHoverItem, first);
  const RECT& cell = first->rcCell;
  EXPECT_EQ(Box(Button(11501)->rc), Box(RECT{cell.left + (kCellW - 40) / 2, cell.top + (kCellH - 40) / 2,
                                     cell.left + (kCellW - 40) / 2 + 40, cell.top + (kCellH - 40) / 2 + 40}));
  EXPECT_EQ(Box(Button(11500)->rc), Box(RECT{cell.right - 28, cell.top + 8, cell.right - 8, cell.top + 28}));

  // Press on the second cell's play button, release over the first's: nothing.
  ClickButton(second, 11501);
  ASSERT_EQ(host_.plays.size(), 1u);
  host_.plays.clear();
  kit::MoveMouse(view_->m_hWnd, Centre(second->rcCell));
  kit::RunUntilIdle(100);
  Paint();
  kit::Press(view_->m_hWnd, Centre(Button(11501)->rc));
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pPressedItem, second);
  kit::MoveMouse(view_->m_hWnd, Centre(first->rcCell));
  kit::RunUntilIdle(100);
  Paint();
  kit::Release(view_->m_hWnd, Centre(Button(11501)->rc));
  kit::RunUntilIdle(100);
  EXPECT_TRUE(host_.plays.empty());

  // A whole click on the first's play button: the main window is asked to
  // play its file, keyed by its thumbnail.
  ClickButton(first, 11501);
  ASSERT_EQ(host_.plays.size(), 1u);
  EXPECT_EQ(host_.plays[0].path, folder_ + a);
  EXPECT_EQ(host_.plays[0].key, CVideoManagerView::KeyOf(first));
  EXPECT_NE(host_.plays[0].key, 0);

  // The mouse leaves: no cell hovered, no buttons drawn.
  view_->SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(view_->m_pHoverItem, nullptr);
}

TEST_F(VideoViewTest, DeleteTakesRowThenFileAndAFailingStoreKeepsAll) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  const std::wstring a = AddVideo(2011, 5, 1, Qt::red);
  const std::wstring b = AddVideo(2012, 5, 2, Qt::blue);
  const std::wstring c = AddVideo(2012, 5, 3, Qt::green);
  MakeView();
  Paint();
  const std::string db = platform::NativePath(folder_ + L"\\PersonalVideo\\Video.db");
  ASSERT_TRUE(std::filesystem::exists(db));

  struct Case {
    const char* what;
    int answer;
    bool storeFails;  // the store's file is damaged while the view deletes
    bool gone;        // row, file and cell
  };
  const Case cases[] = {
      {"the question cancelled", IDNO, false, false},
      {"a failing store", IDYES, true, false},
      {"deleted", IDYES, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    host_.requests.clear();
    std::string saved;
    if (k.storeFails) {
      std::ifstream in(db, std::ios::binary);
      saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      in.close();
      std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    }
    Paint();
    VideoViewItem* item = Find(b);
    ASSERT_NE(item, nullptr);
    const std::vector<std::wstring> boxes = uitest::AnswerBoxes(k.answer, [&] { ClickButton(item, 11500); });
    if (k.storeFails) std::ofstream(db, std::ios::binary | std::ios::trunc) << saved;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"是否要删除该视频？");
    EXPECT_EQ(RowsOf(b), k.gone ? 0 : 1);
    EXPECT_EQ(FileExists(b), !k.gone);
    EXPECT_EQ(Find(b) == nullptr, k.gone);
    EXPECT_EQ(host_.Only(UWM_VIDEOPAGE_REFRESH).size(), k.gone ? 1u : 0u);
  }
  EXPECT_EQ(view_->m_pPressedItem, nullptr);  // dropped with its item
  EXPECT_EQ(view_->m_pHoverItem, nullptr);
  EXPECT_EQ(view_->m_vecYears.size(), 2u);

  // The last video of a year takes its section with it.
  Paint();
  uitest::AnswerBoxes(IDYES, [&] { ClickButton(Find(a), 11500); });
  ASSERT_EQ(view_->m_vecYears.size(), 1u);
  EXPECT_EQ(view_->m_vecYears[0]->nYear, 2012);
  EXPECT_FALSE(FileExists(a));
  EXPECT_EQ(view_->GetContentHeight(), 60 + 150);
  EXPECT_EQ(RowsOf(c), 1);
}

// A row may name anything (a person's folder may come from elsewhere): the
// delete takes the row, and a file only inside the person's folder.
TEST_F(VideoViewTest, DeleteNeverReachesOutsideThePersonsFolder) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  namespace fs = std::filesystem;
  testkit::TempDir outside;
  const std::string victim = outside.Write("x.mp4", "someone else's");
  const std::wstring away = L"..\\" + fs::path(outside.path()).filename().wstring();
  // The person's folder sits beside the victim's in the test run's tree.
  ASSERT_EQ(fs::path(platform::NativePath(folder_)).parent_path(), fs::path(outside.path()).parent_path());
  fs::create_directories(platform::NativePath(folder_ + L"/PersonalVideo"));
  fs::create_directory_symlink(outside.path(), platform::NativePath(folder_ + L"/PersonalVideo/out"));
  fs::create_symlink(victim, platform::NativePath(folder_ + L"/PersonalVideo/link.mp4"));
  const std::wstring names[] = {
      L"\\" + away + L"\\x.mp4",
      L"/" + away + L"/x.mp4",
      L"\\PersonalVideo\\..\\..\\" + away.substr(3) + L"\\x.mp4",
      platform::FromNativePath(victim),  // a full path stays a name in the folder
      L"\\PersonalVideo\\out\\x.mp4",    // through a linked folder
      L"\\PersonalVideo\\link.mp4",      // a link to the file: only the link goes
  };
  int day = 1;
  for (const std::wstring& name : names) AddRow(name, 2012, 6, day++, Qt::red);
  const std::wstring own = AddVideo(2012, 6, day, Qt::blue);
  MakeView();
  for (const std::wstring& name : names) {
    SCOPED_TRACE(platform::NativePath(name));
    Paint();
    ASSERT_NE(Find(name), nullptr);
    uitest::AnswerBoxes(IDYES, [&] { ClickButton(Find(name), 11500); });
    EXPECT_EQ(RowsOf(name), 0);
    EXPECT_EQ(Find(name), nullptr);
    EXPECT_EQ(testkit::ReadFileBytes(victim), "someone else's");
  }
  EXPECT_FALSE(fs::is_symlink(platform::NativePath(folder_ + L"/PersonalVideo/link.mp4")));
  EXPECT_TRUE(fs::is_symlink(platform::NativePath(folder_ + L"/PersonalVideo/out")));
  // An ordinary name still takes its file.
  Paint();
  uitest::AnswerBoxes(IDYES, [&] { ClickButton(Find(own), 11500); });
  EXPECT_EQ(RowsOf(own), 0);
  EXPECT_FALSE(FileExists(own));
}

TEST_F(VideoViewTest, GrabResultsAreStoredLetterboxedAndNotAskedForAgain) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  const std::wstring kept = AddVideo(2012, 4, 1, Qt::gray, 1);
  const std::wstring fresh = AddVideo(2012, 4, 2, Qt::white, 0);
  MakeView();
  // Only the row without a grabbed thumbnail is asked for.
  ASSERT_NE(view_->m_pGrabThread, nullptr);
  EXPECT_EQ(view_->m_grabRequest.arrPaths, (std::vector<CString>{CString((folder_ + fresh).c_str())}));
  EXPECT_EQ(view_->m_grabRequest.hTargetWnd, view_->m_hWnd);
  EXPECT_EQ(view_->m_grabRequest.uMessage, static_cast<UINT>(UWM_VIDEOVIEW_NOTIFY));
  ASSERT_NE(view_->m_hGrabEvent, nullptr);

  // A 4:3 red frame of 8 min 5 s. The play strip borrows the old thumbnail.
  AddImported(2012, 4, 2);
  view_->m_vecNewItems.back()->record.VideoPath = fresh;  // the same video in the new imports
  CPreviewDataList list;
  ASSERT_TRUE(view_->GetPlayItems(&list, CVideoManagerView::KeyOf(Find(fresh))));
  Gdiplus::Image* lent = Find(fresh)->pThumbnail;
  Gdiplus::Bitmap frame(320, 240, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&frame);
    g.Clear(Gdiplus::Color(255, 255, 0, 0));
  }
  const std::wstring full = folder_ + fresh;
  GrabResult result;
  result.path = full.c_str();
  result.picture = &frame;
  result.duration = (8 * 60 + 5) * 10000000LL;
  ::ResetEvent(view_->m_hGrabEvent);
  for (int twice = 0; twice < 2; ++twice)
    view_->SendMessage(UWM_VIDEOVIEW_NOTIFY, reinterpret_cast<WPARAM>(&result),
                       reinterpret_cast<LPARAM>(result.path.GetString()));
  EXPECT_EQ(::WaitForSingleObject(view_->m_hGrabEvent, 0), WAIT_OBJECT_0);  // the worker may go on

  VideoViewItem* item = Find(fresh);
  EXPECT_EQ(item->record.VideoDuration, L"00:08:05");
  EXPECT_EQ(item->record.HasThumb, 1);
  EXPECT_EQ(view_->m_vecNewItems.back()->record.VideoDuration, L"00:08:05");
  ASSERT_NE(item->pThumbnail, lent);
  // The strip's picture lives on, kept by the view.
  EXPECT_EQ(std::count(view_->Retired().begin(), view_->Retired().end(), lent), 1);
  EXPECT_EQ(lent->GetWidth(), 160u);
  for (CPreviewData* entry : list.m_arrEntries) entry->m_pPageImage = nullptr;
  list.Clear();

  // The row: one row (a second result replaces it, never adds one), the
  // frame fitted into 160 × 90 on black.
  std::vector<VideoRecord> rows;
  store_->QueryVideos(&rows, LocalSerial(2012, 4, 2, 0), LocalSerial(2012, 4, 3, 0));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].HasThumb, 1);
  EXPECT_EQ(rows[0].VideoDuration, L"00:08:05");
  ASSERT_NE(rows[0].VideoThumb, nullptr);
  auto pixel = [&](int x, int y) {
    const BYTE* p = rows[0].VideoThumb + y * 640 + x * 4;
    return QColor(p[2], p[1], p[0], p[3]);
  };
  struct Pixel {
    int x, y;
    QColor colour;
  } pixels[] = {{5, 45, Qt::black}, {15, 45, Qt::black}, {80, 45, Qt::red}, {25, 2, Qt::red}, {150, 45, Qt::black}};
  for (const Pixel& p : pixels) {
    EXPECT_TRUE(Near(RGB(pixel(p.x, p.y).red(), pixel(p.x, p.y).green(), pixel(p.x, p.y).blue()), p.colour))
        << p.x << "," << p.y;
    EXPECT_EQ(pixel(p.x, p.y).alpha(), 255);
  }
  for (VideoRecord& row : rows) delete[] row.VideoThumb;
  EXPECT_EQ(RowsOf(kept), 1);

  // A result for a path that no item holds, or without a picture, changes
  // nothing but releases the worker.
  GrabResult other;
  other.path = (folder_ + L"\\PersonalVideo\\2012\\nothing.mp4").c_str();
  other.picture = &frame;
  ::ResetEvent(view_->m_hGrabEvent);
  view_->SendMessage(UWM_VIDEOVIEW_NOTIFY, reinterpret_cast<WPARAM>(&other),
                     reinterpret_cast<LPARAM>(other.path.GetString()));
  EXPECT_EQ(::WaitForSingleObject(view_->m_hGrabEvent, 0), WAIT_OBJECT_0);

  // Reloaded, the grabbed frame comes from the store and nothing is grabbed.
  view_->GrabThumbnails({});  // an empty list starts nothing
  view_->StopGrab();
  view_->Reload();
  EXPECT_EQ(view_->m_pGrabThread, nullptr);
  Paint();
  const VideoViewItem* reloaded = Find(fresh);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, reloaded->rcCell.left + 12, reloaded->rcCell.top + 50), Qt::black));
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, Centre(reloaded->rcCell).x, reloaded->rcCell.top + 30), Qt::red));
}

TEST_F(VideoViewTest, ImportShowsNewCellsThenGrabbedFramesAndDurations) {
  testkit::MediaClips clips;
  MakeView();
  const std::vector<CString> chosen = {CString(QString::fromStdString(clips.mp4).toStdWString().c_str()),
                                       CString(QString::fromStdString(clips.mp3).toStdWString().c_str()),
                                       CString(QString::fromStdString(clips.junk).toStdWString().c_str())};
  view_->StartImport(chosen);  // returns when the progress dialog has closed
  kit::RunUntilIdle(100);

  // Three new cells in the order chosen, each with the placeholder picture,
  // and the same videos in their year after the worker's reload.
  ASSERT_EQ(view_->m_vecNewItems.size(), 3u);
  const std::wstring mp4Path = view_->m_vecNewItems[0]->record.VideoPath;
  EXPECT_NE(mp4Path.find(L"h264 aac.mp4"), std::wstring::npos);
  EXPECT_NE(view_->m_vecNewItems[1]->record.VideoPath.find(L"song.mp3"), std::wstring::npos);
  ASSERT_EQ(view_->m_vecYears.size(), 1u);
  EXPECT_EQ(view_->m_vecYears[0]->vecItems.size(), 3u);
  EXPECT_EQ(view_->m_vecImportedFiles.size(), 3u);
  // The grabs run on the library copies of the three files.
  ASSERT_NE(view_->m_pGrabThread, nullptr);
  ASSERT_EQ(view_->m_grabRequest.arrPaths.size(), 3u);
  EXPECT_EQ(std::wstring(view_->m_grabRequest.arrPaths[0].GetString()), folder_ + mp4Path);

  // The clip's frame and length arrive; the song and the junk get none.
  ASSERT_TRUE(kit::RunUntil([&] { return Find(mp4Path) && Find(mp4Path)->record.HasThumb == 1; }, 30000));
  ASSERT_TRUE(kit::RunUntil(
      [&] { return ::WaitForSingleObject(view_->m_pGrabThread->m_hThread, 0) == WAIT_OBJECT_0; }, 30000));
  kit::RunUntilIdle(100);
  EXPECT_EQ(Find(mp4Path)->record.VideoDuration, L"00:00:02");
  EXPECT_EQ(view_->m_vecNewItems[0]->record.VideoDuration, L"00:00:02");
  EXPECT_EQ(view_->m_vecNewItems[1]->record.VideoDuration, L"");
  Paint();
  // The cell shows the 4:3 frame, red over blue.
  const VideoViewItem* cell = Find(mp4Path);
  POINT middle = Centre(cell->rcCell);
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, middle.x, cell->rcCell.top + 20), Qt::red));
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, middle.x, cell->rcCell.top + 80), Qt::blue));

  // Reloaded, only the two videos without a frame are asked for again, and
  // the cell shows the stored picture: the frame letterboxed on black.
  view_->Reload();
  ASSERT_NE(view_->m_pGrabThread, nullptr);
  EXPECT_EQ(view_->m_grabRequest.arrPaths.size(), 2u);
  Paint();
  cell = Find(mp4Path);
  middle = Centre(cell->rcCell);
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, cell->rcCell.left + 15, middle.y - 20), Qt::black));
  EXPECT_TRUE(Near(kit::PixelAt(view_->m_hWnd, middle.x, cell->rcCell.top + 20), Qt::red));

  // A second import of the same clip: both batches stay, in import order.
  view_->StartImport({chosen[0]});
  kit::RunUntilIdle(100);
  ASSERT_EQ(view_->m_vecNewItems.size(), 4u);
  EXPECT_NE(view_->m_vecNewItems[3]->record.VideoPath.find(L"h264 aac_Copy.mp4"), std::wstring::npos);
  EXPECT_EQ(view_->m_vecYears[0]->vecItems.size(), 4u);
}

TEST_F(VideoViewTest, AWorkerWaitingForTheViewIsReleasedAndItsResultDropped) {
  testkit::MediaClips clips;
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  const std::wstring clip = AddVideo(2012, 8, 1, Qt::gray, 0);
  std::filesystem::copy_file(clips.mp4, platform::NativePath(folder_ + clip),
                             std::filesystem::copy_options::overwrite_existing);
  MakeView();
  ASSERT_NE(view_->m_pGrabThread, nullptr);
  // The worker posts its frame and waits; the view does not take it yet.
  MSG msg;
  bool posted = false;
  for (int i = 0; i < 3000 && !posted; ++i) {
    posted = ::PeekMessage(&msg, view_->m_hWnd, UWM_VIDEOVIEW_NOTIFY, UWM_VIDEOVIEW_NOTIFY, PM_NOREMOVE);
    if (!posted) ::Sleep(10);
  }
  ASSERT_TRUE(posted);
  // A new grab replaces the worker: it is released and ends, and its result,
  // whose picture went with it, is never read.
  view_->GrabThumbnails({CString((folder_ + L"\\PersonalVideo\\2012\\missing.mp4").c_str())});
  EXPECT_FALSE(::PeekMessage(&msg, view_->m_hWnd, UWM_VIDEOVIEW_NOTIFY, UWM_VIDEOVIEW_NOTIFY, PM_NOREMOVE));
  kit::RunUntilIdle(200);
  EXPECT_EQ(Find(clip)->record.HasThumb, 0);
  EXPECT_EQ(Find(clip)->record.VideoDuration, L"00:01:00");
  // Closing the view while a worker runs ends it too.
  view_->SendMessage(WM_CLOSE);
  EXPECT_EQ(view_->m_pGrabThread, nullptr);
  EXPECT_EQ(view_->m_hGrabEvent, nullptr);
}

// Rows that an import left without a frame (as a program stopped midway
// leaves them) get their frame and length when the page shows them: videos
// of the sizes phones record, side by side with files that hold no
// picture, which keep the placeholder.
TEST_F(VideoViewTest, RowsWithoutAFrameGetTheirsForEveryPhoneSize) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  testkit::TempDir made;
  struct Case {
    int width, height;  // 0: no picture to take
    std::string clip;
    std::wstring videoPath;
  };
  std::vector<Case> cases;
  std::vector<testkit::ClipOrder> orders;
  const int sizes[][2] = {{360, 640}, {540, 960}, {1080, 1920}};
  for (const auto& size : sizes) {
    orders.push_back({std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".mp4",
                      testkit::PictureInput(size[0], size[1], "0.4"),
                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -r 5"});
    cases.push_back({size[0], size[1], "", L""});
  }
  orders.push_back({"sound.mp4", testkit::SineInput("0.4"), "-c:a aac"});
  cases.push_back({0, 0, "", L""});
  orders.push_back({"filmed.mp4", testkit::MarkedInput(640, 360, "0.4"),
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv444p -r 5"});
  const std::vector<std::string> clips = testkit::MakeClips(made.path(), orders);
  for (size_t i = 0; i < cases.size(); ++i) cases[i].clip = clips[i];
  // Held upright, a phone stores 640 x 360 pixels turned a quarter clockwise.
  const testkit::TrackTurn& upright = testkit::TrackTurns()[3];
  ASSERT_EQ(upright.mark, testkit::Corner::TopRight);
  const std::string phone = testkit::MakeTurnedClips(made.path(), clips.back(), {upright}).front();
  cases.push_back({360, 640, phone, L""});
  const std::string bytes = testkit::ReadFileBytes(clips[0]);
  cases.push_back({0, 0, made.Write("cut.mp4", bytes.substr(0, bytes.size() / 2)), L""});
  cases.push_back({0, 0, made.Write("random.mp4", std::string(5000, '\x33')), L""});
  int day = 1;
  for (Case& c : cases) {
    c.videoPath = AddVideo(2020, 5, day++, Qt::gray, 0);
    std::filesystem::copy_file(c.clip, platform::NativePath(folder_ + c.videoPath),
                               std::filesystem::copy_options::overwrite_existing);
  }

  MakeView();
  ASSERT_NE(view_->m_pGrabThread, nullptr);
  ASSERT_TRUE(kit::RunUntil(
      [&] { return ::WaitForSingleObject(view_->m_pGrabThread->m_hThread, 0) == WAIT_OBJECT_0; }, 50000));
  kit::RunUntilIdle(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    VideoViewItem* item = Find(c.videoPath);
    ASSERT_NE(item, nullptr);
    std::vector<VideoRecord> day;
    store_->QueryVideos(&day, item->record.VideoDay, item->record.VideoDay + 1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].HasThumb, c.width > 0 ? 1 : 0);
    const std::unique_ptr<BYTE[]> thumb(day[0].VideoThumb);
    if (c.width == 0) {
      EXPECT_EQ(item->record.VideoDuration, L"00:01:00");  // untouched
      continue;
    }
    ASSERT_NE(item->pThumbnail, nullptr);
    EXPECT_EQ(item->pThumbnail->GetWidth(), static_cast<UINT>(c.width));
    EXPECT_EQ(item->pThumbnail->GetHeight(), static_cast<UINT>(c.height));
    EXPECT_EQ(item->record.VideoDuration, L"00:00:00");
    if (c.clip != phone) continue;
    // The stored thumbnail: the upright picture, 50 x 90 in the middle of
    // the 160 x 90 on black, its mark top right.
    ASSERT_NE(thumb, nullptr);
    const auto stored = [&](int x, int y) {
      const BYTE* p = thumb.get() + y * 640 + x * 4;
      return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(stored(20, 45), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(stored(140, 45), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(testkit::MarkedCorner(50, 90, [&](int x, int y) { return stored(55 + x, y); }), upright.mark);
  }
  // The page shows them all again without asking for the frames it has.
  view_->Reload();
  ASSERT_NE(view_->m_pGrabThread, nullptr);
  EXPECT_EQ(view_->m_grabRequest.arrPaths.size(), 3u);
  Paint();
}

TEST_F(VideoViewTest, PlayItemsAreTheKeysYearOrTheNewImports) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  const std::wstring a = AddVideo(2011, 1, 1, Qt::red);
  const std::wstring b = AddVideo(2012, 1, 1, Qt::green);
  const std::wstring c = AddVideo(2012, 2, 1, Qt::blue);
  MakeView();
  CPreviewDataList list;
  EXPECT_FALSE(view_->GetPlayItems(&list, 12345));  // no new imports, no such key

  struct Case {
    const char* what;
    LPARAM key;
    std::vector<std::wstring> labels;
    const wchar_t* title;
  } cases[] = {
      {"a 2012 video", CVideoManagerView::KeyOf(Find(c)), {folder_ + b, folder_ + c}, L"2012"},
      // The key travels through the main page as an int.
      {"the key as an int", static_cast<LPARAM>(static_cast<int>(CVideoManagerView::KeyOf(Find(a)))), {folder_ + a},
       L"2011"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    list.Clear();
    ASSERT_TRUE(view_->GetPlayItems(&list, k.key));
    ASSERT_EQ(list.GetCount(), static_cast<int>(k.labels.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
      CPreviewData* entry = list.GetAt(i);
      EXPECT_EQ(std::wstring(entry->m_strLabel.GetString()), k.labels[i]);
      EXPECT_EQ(std::wstring(entry->m_strTitle.GetString()), k.title);
      EXPECT_EQ(entry->m_nKind, PREVIEW_VIDEO);
      EXPECT_NE(entry->m_pPageImage, nullptr);
      EXPECT_EQ(entry->m_nItemId, static_cast<int>(reinterpret_cast<LPARAM>(entry->m_pPageImage)));
      EXPECT_EQ(entry->m_pThumbnail, nullptr);
      entry->m_pPageImage = nullptr;  // borrowed
    }
  }

  // A key no year holds lists the new imports, untitled.
  AddImported(2013, 5, 1);
  list.Clear();
  ASSERT_TRUE(view_->GetPlayItems(&list, 1));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_TRUE(list.GetAt(0)->m_strTitle.IsEmpty());
  list.GetAt(0)->m_pPageImage = nullptr;
  list.Clear();
}

TEST_F(VideoViewTest, CaptureShowsNewImportsYearsAndTheHoveredCell) {
  testkit::ScopedTimeZone zone("Asia/Shanghai");
  for (int d = 1; d <= 5; ++d) AddVideo(2012, 3, d, QColor::fromHsv(d * 55, 140, 230));
  AddVideo(2011, 10, 12, QColor(0xE0, 0x90, 0x70));
  MakeView();
  AddImported(2013, 1, 5);
  AddImported(2013, 1, 6);
  view_->UpdateScrollBar();
  Paint();
  // A new import shows the placeholder picture, not a stored thumbnail.
  const VideoViewItem* imported = view_->m_vecNewItems[0];
  ASSERT_NE(imported->pThumbnail, nullptr);
  EXPECT_EQ(imported->pThumbnail->GetWidth(), 160u);
  const VideoViewItem* hovered = view_->m_vecYears[1]->vecItems[1];
  kit::MoveMouse(view_->m_hWnd, POINT{hovered->rcCell.left + 10, hovered->rcCell.top + 10});
  kit::RunUntilIdle(100);
  Paint();
  ASSERT_EQ(view_->m_pHoverItem, hovered);
  // The play button is drawn over the hovered cell's thumbnail.
  EXPECT_FALSE(Near(kit::PixelAt(view_->m_hWnd, Centre(hovered->rcCell).x, Centre(hovered->rcCell).y),
                    QColor::fromHsv(2 * 55, 140, 230)));
  EXPECT_TRUE(kit::SavePng(view_->m_hWnd, QString::fromStdString(testkit::CaptureFolder() + "/video_library.png")));
}

}  // namespace
