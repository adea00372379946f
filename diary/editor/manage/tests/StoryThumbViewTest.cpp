// The diary thumbnail list over real diaries (index rows and thumbnails from
// generated pictures): insertion order and content heights, the grid's cells,
// hover and the action cells' commands to the parent, scrolling by bar and
// wheel, the one-page mode and its side cursors, sharing, an empty list, and
// how it looks.
#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DiaryPerson.h"
#include "ProgramWindowTest.h"
#include "diary/StoryThumbView.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageFromMemory.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using testkit::LocalSerial;
using uitest::Request;

constexpr int kViewId = 10760;

// The manage page's stand-in: keeps the list's actions and answers a delete
// with deleteResult.
class CListHost : public uitest::CRequestHost {
 public:
  LRESULT deleteResult = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_DIARYLIST_ACTION) {
      requests.push_back(Request{message, wParam, lParam});
      return wParam == 2 ? deleteResult : 0;
    }
    return uitest::CRequestHost::WindowProc(message, wParam, lParam);
  }
};

class StoryThumbTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    ASSERT_TRUE(host_.CreateMainBackdrop(800, 620));
    person_.Open();
    if (HasFatalFailure()) return;
    kit::MoveMouse(host_.m_hWnd, POINT{799, 619});
    kit::RunUntilIdle(100);
  }

  void TearDown() override {
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    view_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    person_.Close();
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  void MakeView(int height = 580, std::unique_ptr<CStoryThumbView> view = nullptr) {
    view_ = view ? std::move(view) : std::make_unique<CStoryThumbView>(&uitest::CBackdropHost::BkDC);
    ASSERT_EQ(view_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
    ASSERT_TRUE(view_->Create(nullptr, L"StoryThumbView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL,
                              CRect(20, 20, 780, 20 + height), &host_, kViewId));
    kit::RunUntilIdle(100);
  }

  // A stored diary on day `day` of May 2013 with a thumbnail of its own hue
  // (none when withThumb is false), added to the list.
  ThumbItem* AddDiary(int day, bool withThumb = true, int hour = 12) {
    DiaryIndexRecord record;
    record.SerialNumber = LocalSerial(2013, 5, day, hour);
    record.Time = record.SerialNumber;
    record.DiaryName = L"五月" + std::to_wstring(day) + L"日的日记";
    record.DiaryHintContent = L"去公园 \"放风筝\"";
    record.Weather = day % 6;
    person_.AddDiary(record, withThumb ? diarytest::DiaryPerson::Thumb::Picture : diarytest::DiaryPerson::Thumb::None,
                     QColor::fromHsv((day * 37) % 360, 120, 230));
    auto* item = new ThumbItem;
    item->record = record;
    item->pThumb = person_.store->LoadThumbnail(record.SerialNumber);
    view_->AddItem(item);
    return item;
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

  static POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

  // Hovers the item and clicks its n-th action cell.
  void ClickCell(ThumbItem* item, size_t cell) {
    kit::MoveMouse(view_->m_hWnd, Centre(item->rc));
    kit::RunUntilIdle(100);
    ASSERT_EQ(view_->m_pHoverItem, item);
    ASSERT_LT(cell, view_->m_vecToolCells.size());
    kit::Click(view_->m_hWnd, Centre(view_->m_vecToolCells[cell]->rc));
    kit::RunUntilIdle(100);
  }

  std::vector<int> Serials() const {
    std::vector<int> out;
    for (const ThumbItem* item : view_->m_vecItems) out.push_back(item->record.SerialNumber);
    return out;
  }

  CWinApp app_;  // the page model reads the current person through the application
  diarytest::DiaryPerson person_;
  CListHost host_;
  std::unique_ptr<CStoryThumbView> view_;
};

TEST_F(StoryThumbTest, ItemsKeepSerialOrderAndTheContentGrowsByRowsOfFour) {
  MakeView();
  // Serial numbers 30, 10, 20 in that order: listed 10, 20, 30.
  for (int serial : {30, 10, 20}) {
    auto* item = new ThumbItem;
    item->record.SerialNumber = serial;
    view_->AddItem(item);
  }
  EXPECT_EQ(Serials(), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(view_->m_nItemCount, 3);
  // A serial not in the list: the list stays, the count still drops.
  view_->RemoveItem(99);
  EXPECT_EQ(Serials(), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(view_->m_nItemCount, 2);
  view_->RemoveItem(20);
  EXPECT_EQ(Serials(), (std::vector<int>{10, 30}));
  EXPECT_EQ(view_->m_nItemCount, 1);

  struct Case {
    int items;
    int content;
    bool bar;
  };
  const Case cases[] = {{0, 35, false}, {1, 235, false}, {4, 235, false}, {5, 435, false},
                        {8, 435, false}, {9, 635, true},  {20, 1035, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    view_->ClearItems();
    EXPECT_EQ(view_->m_nItemCount, 0);
    for (int i = 0; i < c.items; ++i) {
      auto* item = new ThumbItem;
      item->record.SerialNumber = 100 + i;
      view_->AddItem(item);
    }
    EXPECT_EQ(view_->ContentHeight(), c.content);
    const bool shown = (view_->GetStyle() & WS_VSCROLL) != 0;
    EXPECT_EQ(shown, c.bar);
    if (c.bar) {
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      info.fMask = SIF_ALL;
      ASSERT_TRUE(view_->GetScrollInfo(SB_VERT, &info));
      EXPECT_EQ(info.nMin, 0);
      EXPECT_EQ(info.nMax, c.content);
      EXPECT_EQ(static_cast<int>(info.nPage), ClientHeight());
    }
  }
}

TEST_F(StoryThumbTest, GridPlacesFourCellsPerRowUnderTheHeading) {
  MakeView();
  std::vector<ThumbItem*> items;
  for (int day = 1; day <= 6; ++day) items.push_back(AddDiary(day, day != 3));
  Paint();
  const int w = 177, h = 190;
  const int gap = (ClientWidth() - 4 * w) / 5;
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const int left = gap + (w + gap) * (k % 4);
    const int top = 35 + 200 * (k / 4);
    EXPECT_EQ(items[k]->rc.left, left);
    EXPECT_EQ(items[k]->rc.top, top);
    EXPECT_EQ(items[k]->rc.right, left + w);
    EXPECT_EQ(items[k]->rc.bottom, top + h);
  }
  EXPECT_EQ(view_->m_nCurIndex, 0);
  EXPECT_EQ(view_->m_nLastVisible, 5);
  // The thumbnail sits at (17, 17) in its cell; a diary without one shows an empty mat.
  const QImage shot = kit::Capture(view_->m_hWnd);
  ASSERT_FALSE(shot.isNull());
  const QColor thumb = shot.pixelColor(items[0]->rc.left + 17 + 70, items[0]->rc.top + 17 + 50);
  const QColor expected = QColor::fromHsv(37, 120, 230);
  EXPECT_NEAR(thumb.red(), expected.red(), 12);
  EXPECT_NEAR(thumb.green(), expected.green(), 12);
  EXPECT_NEAR(thumb.blue(), expected.blue(), 12);
  const QColor empty = shot.pixelColor(items[2]->rc.left + 17 + 70, items[2]->rc.top + 17 + 50);
  EXPECT_EQ(empty, QColor(Qt::white));
}

TEST_F(StoryThumbTest, HoverShowsTheActionCellsInARowAndTheyFollowThePointer) {
  MakeView();
  std::vector<ThumbItem*> items;
  for (int day = 1; day <= 6; ++day) items.push_back(AddDiary(day));
  Paint();
  kit::MoveMouse(view_->m_hWnd, Centre(items[5]->rc));
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverItem, items[5]);
  EXPECT_EQ(view_->m_nHoverIndex, 5);
  ASSERT_EQ(view_->m_vecToolCells.size(), 4u);
  const std::vector<UINT> ids = {11250, 11251, 11252, 11254};
  int x = items[5]->rc.left + 11;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const ThumbToolCell* cell = view_->m_vecToolCells[i];
    EXPECT_EQ(cell->nCmdID, ids[i]);
    EXPECT_EQ(cell->rc.left, x);
    EXPECT_EQ(cell->rc.top, items[5]->rc.top + 165);
    EXPECT_EQ(cell->rc.right - cell->rc.left, 20);
    x = cell->rc.right + 16;
  }
  // Over the third cell: it alone is hovered.
  kit::MoveMouse(view_->m_hWnd, Centre(view_->m_vecToolCells[2]->rc));
  kit::RunUntilIdle(100);
  std::vector<int> states;
  for (const ThumbToolCell* cell : view_->m_vecToolCells) states.push_back(cell->nState);
  EXPECT_EQ(states, (std::vector<int>{0, 0, 1, 0}));
  if (!testkit::CaptureFolder().empty())
    kit::Capture(view_->m_hWnd).save(QString::fromStdString(testkit::CaptureFolder() + "/story-thumb-grid.png"));
  // Another cell, then off every item.
  kit::MoveMouse(view_->m_hWnd, Centre(items[1]->rc));
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverItem, items[1]);
  for (const ThumbToolCell* cell : view_->m_vecToolCells) EXPECT_EQ(cell->nState, 0);
  kit::MoveMouse(view_->m_hWnd, POINT{2, ClientHeight() - 2});
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverItem, nullptr);
  EXPECT_EQ(view_->m_nHoverIndex, -1);
}

TEST_F(StoryThumbTest, ActionCellsOpenViewLargeAndDeleteThroughTheParent) {
  MakeView();
  std::vector<ThumbItem*> items;
  for (int day = 1; day <= 3; ++day) items.push_back(AddDiary(day));
  Paint();
  const int serial1 = items[1]->record.SerialNumber;

  // Open: wParam 0 and the serial number.
  ClickCell(items[1], 0);
  EXPECT_EQ(host_.Only(UWM_DIARYLIST_ACTION), (std::vector<Request>{{UWM_DIARYLIST_ACTION, 0, LPARAM(serial1)}}));
  EXPECT_EQ(view_->m_pCmdItem, items[1]);

  struct DeleteCase {
    int answer;          // the question's answer
    LRESULT result;      // the parent's answer to the delete
    bool asked;          // the parent is asked
    bool removed;
  };
  const DeleteCase cases[] = {{IDNO, 0, false, false}, {IDYES, -1, true, false}, {IDYES, 0, true, true}};
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.answer * 10 + static_cast<int>(c.result));
    host_.requests.clear();
    host_.deleteResult = c.result;
    Paint();
    const int count = view_->m_nItemCount;
    const std::vector<std::wstring> boxes = uitest::AnswerBoxes(c.answer, [&] { ClickCell(items[1], 2); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::wstring(CTools::LoadResString(451)));
    const std::vector<Request> expected =
        c.asked ? std::vector<Request>{{UWM_DIARYLIST_ACTION, 2, LPARAM(serial1)}} : std::vector<Request>{};
    EXPECT_EQ(host_.Only(UWM_DIARYLIST_ACTION), expected);
    EXPECT_EQ(view_->m_vecItems.size(), c.removed ? 2u : 3u);
    EXPECT_EQ(view_->m_nItemCount, c.removed ? count - 1 : count);
  }
  EXPECT_EQ(Serials(), (std::vector<int>{items[0]->record.SerialNumber, items[2]->record.SerialNumber}));

  // View large: one page at a time from the hovered item; the grid button comes back.
  Paint();
  ThumbItem* last = view_->m_vecItems[1];
  ClickCell(last, 1);
  EXPECT_TRUE(view_->m_bSinglePage);
  EXPECT_EQ(view_->m_nCurIndex, 1);
  ASSERT_NE(view_->m_pBtnSingle, nullptr);
  ASSERT_NE(view_->m_pBtnGrid, nullptr);
  EXPECT_FALSE(view_->m_pBtnSingle->IsWindowVisible());
  EXPECT_TRUE(view_->m_pBtnGrid->IsWindowVisible());
  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11256, 0), 0);
  EXPECT_FALSE(view_->m_bSinglePage);
  EXPECT_EQ(view_->m_nCurIndex, -1);
  EXPECT_TRUE(view_->m_pBtnSingle->IsWindowVisible());
  EXPECT_FALSE(view_->m_pBtnGrid->IsWindowVisible());
}

TEST_F(StoryThumbTest, BarAndWheelScrollByRowsWithinTheContent) {
  MakeView(450);
  for (int day = 1; day <= 20; ++day) AddDiary(day, day <= 4);
  Paint();
  ASSERT_TRUE(view_->GetStyle() & WS_VSCROLL);
  const int most = view_->ContentHeight() - ClientHeight();  // 1035 - client
  struct Step {
    const char* what;
    int code;      // WM_VSCROLL code when delta is 0
    int delta;     // a wheel turn
    int pos;
  };
  const Step steps[] = {
      {"line down", SB_LINEDOWN, 0, 200},
      {"wheel down", 0, -120, 400},
      {"wheel up", 0, 120, 200},
      {"line up", SB_LINEUP, 0, 0},
      {"line up at the top", SB_LINEUP, 0, 0},
      {"page down", SB_PAGEDOWN, 0, ClientHeight()},
      {"page down again", SB_PAGEDOWN, 0, most},
      {"line down at the end", SB_LINEDOWN, 0, most},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.delta == 0)
      view_->SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, 0), 0);
    else
      kit::Wheel(view_->m_hWnd, POINT{5, 5}, s.delta);
    kit::RunUntilIdle(100);
    EXPECT_EQ(view_->m_nScrollPos, s.pos);
    EXPECT_EQ(view_->GetScrollPos(SB_VERT), s.pos);
  }
  // Scrolled to 400: the first visible row is row 1, drawn 165 pixels higher.
  view_->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
  view_->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
  view_->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  view_->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  Paint();
  ASSERT_EQ(view_->m_nScrollPos, 400);
  EXPECT_EQ(view_->m_nCurIndex, 4);
  EXPECT_EQ(view_->m_vecItems[4]->rc.top, 35 - 400 + 200);
  EXPECT_GE(view_->m_nLastVisible, 7);
  // A wheel over a list that fits does nothing.
  view_->ClearItems();
  AddDiary(25, false);
  view_->UpdateScrollBar();
  kit::Wheel(view_->m_hWnd, POINT{5, 5}, -120);
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_nScrollPos, 0);
}

TEST_F(StoryThumbTest, OnePageModeStepsBySidesAndShowsTheSideCursors) {
  MakeView();
  for (int day = 1; day <= 3; ++day) AddDiary(day);
  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11255, 0), 0);
  kit::RunUntilIdle(100);
  ASSERT_TRUE(view_->m_bSinglePage);
  EXPECT_EQ(view_->m_nCurIndex, 0);
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  const int middle = (ClientHeight() - 453) / 2 + 35 + 200;
  const POINT leftSide{40, middle}, rightSide{ClientWidth() - 40, middle}, outside{40, 5};
  struct Step {
    const char* what;
    POINT at;
    bool click;
    int index;
    UINT cursor;
  };
  const Step steps[] = {
      {"left at the first", leftSide, false, 0, 178},
      {"left click at the first", leftSide, true, 0, 178},
      {"right", rightSide, false, 0, 163},
      {"right click", rightSide, true, 1, 163},
      {"left in the middle", leftSide, false, 1, 164},
      {"right click to the last", rightSide, true, 2, 179},
      {"right click past the last", rightSide, true, 2, 179},
      {"above the band", outside, false, 2, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.click)
      kit::Click(view_->m_hWnd, s.at);
    else
      kit::MoveMouse(view_->m_hWnd, s.at);
    kit::RunUntilIdle(100);
    EXPECT_EQ(view_->m_nCurIndex, s.index);
    EXPECT_EQ(view_->m_nCursorId, s.cursor);
    // The program's own cursor of that number (the arrow above the band).
    const HCURSOR expected = s.cursor ? ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(s.cursor))
                                      : ::LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_NE(expected, nullptr);
    EXPECT_EQ(view_->m_hCursor, expected);
  }
  if (!testkit::CaptureFolder().empty())
    kit::Capture(view_->m_hWnd).save(QString::fromStdString(testkit::CaptureFolder() + "/story-thumb-page.png"));
}

TEST_F(StoryThumbTest, RefreshReadsTheRowAndTheThumbnailAgain) {
  MakeView();
  ThumbItem* item = AddDiary(9, false);
  ASSERT_EQ(item->pThumb, nullptr);
  item->record.DiaryName = L"stale";
  QImage picture(80, 60, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const std::string path = platform::NativePath(person_.store->ThumbnailPath(item->record.SerialNumber));
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
  Paint();  // the cell is drawn once without a picture
  view_->RefreshItem(item->record.SerialNumber);
  EXPECT_EQ(item->record.DiaryName, L"五月9日的日记");
  ASSERT_NE(item->Thumbnail(), nullptr);
  EXPECT_EQ(item->Thumbnail()->GetWidth(), 80u);
  // The grid shows the new picture, not the cell as it was drawn before.
  Paint();
  const QColor thumb = kit::Capture(view_->m_hWnd).pixelColor(item->rc.left + 17 + 70, item->rc.top + 17 + 50);
  EXPECT_GT(thumb.red(), 200);
  EXPECT_LT(thumb.green(), 60);
  // A serial not in the list changes nothing.
  view_->RefreshItem(item->record.SerialNumber + 1);
  EXPECT_EQ(view_->m_vecItems.size(), 1u);
}

// Pictures handed in whole, as the manage page puts them straight into the
// list: the list keeps them at the cell's size, and the one-page view reads
// the page's bytes again, so it shows the page's detail rather than the
// small picture drawn larger; a refreshed item shows its new picture there.
TEST_F(StoryThumbTest, WholePagesAreKeptAtTheCellsSizeAndTheOnePageViewShowsThePage) {
  MakeView();
  DiaryIndexRecord record;
  record.SerialNumber = LocalSerial(2013, 5, 14);
  record.DiaryName = L"条纹";
  ASSERT_EQ(person_.store->m_pDiaryDB->AddDiary(record), 0);
  const std::string path = platform::NativePath(person_.store->ThumbnailPath(record.SerialNumber));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  QImage stripes(800, 600, QImage::Format_RGB32);
  for (int x = 0; x < 800; ++x)
    for (int y = 0; y < 600; ++y) stripes.setPixel(x, y, (x / 8) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  ASSERT_TRUE(stripes.save(QString::fromStdString(path), "PNG"));  // no JPEG fringes
  // The store's reader picks the decoder by content, whatever the name says.
  auto* item = new ThumbItem;
  item->record = record;
  item->pThumb = person_.store->LoadThumbnail(record.SerialNumber);
  ASSERT_NE(item->Thumbnail(), nullptr);
  ASSERT_EQ(item->Thumbnail()->GetWidth(), 800u);
  view_->m_vecItems.push_back(item);
  ++view_->m_nItemCount;
  view_->UpdateScrollBar();
  ASSERT_NE(item->Thumbnail(), nullptr);
  EXPECT_EQ(item->Thumbnail()->GetWidth(), 143u);
  EXPECT_EQ(item->Thumbnail()->GetHeight(), 107u);
  EXPECT_EQ(item->pThumb->pStream, nullptr);  // the file's bytes are not kept
  Paint();

  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11255, 0), 0);
  Paint();
  ASSERT_TRUE(view_->m_bSinglePage);
  const int left = (ClientWidth() - 604) / 2;
  auto extremes = [&](int* dark, int* light) {
    const QImage shot = kit::Capture(view_->m_hWnd);
    *dark = *light = 0;
    for (int x = left + 20; x < left + 584; ++x) {
      const int v = qGray(shot.pixel(x, 35 + 200));
      *dark += v < 40;
      *light += v > 215;
    }
  };
  int dark = 0, light = 0;
  extremes(&dark, &light);
  EXPECT_GT(dark, 150) << "the page's stripes, not a grey blur of the cell's picture";
  EXPECT_GT(light, 150);

  QImage red(800, 600, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(path), "JPEG"));
  view_->RefreshItem(record.SerialNumber);
  Paint();
  const QColor shown = kit::Capture(view_->m_hWnd).pixelColor(left + 300, 35 + 200);
  EXPECT_GT(shown.red(), 200);
  EXPECT_LT(shown.green(), 60);
}

// A diary whose thumbnail file went after the list was filled: the grid
// keeps its picture, and the one-page view, finding no file to read, shows
// that picture drawn larger; the file back, the page shows it again.
TEST_F(StoryThumbTest, APageWhoseFileWentShowsTheGridsPictureLarger) {
  MakeView();
  ThumbItem* first = AddDiary(3);
  ThumbItem* second = AddDiary(4);
  ASSERT_NE(first->Thumbnail(), nullptr);
  const QColor hue = QColor::fromHsv((3 * 37) % 360, 120, 230);
  const std::string path = platform::NativePath(person_.store->ThumbnailPath(first->record.SerialNumber));
  for (const ThumbItem* item : view_->m_vecItems) EXPECT_EQ(item->pThumb->pStream, nullptr);
  Paint();
  const std::string kept = path + ".kept";
  std::filesystem::rename(path, kept);

  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11255, 0), 0);
  Paint();
  ASSERT_TRUE(view_->m_bSinglePage);
  ASSERT_EQ(view_->m_nCurIndex, 0);
  const int left = (ClientWidth() - 604) / 2;
  auto shownAt = [&](int x, int y) { return kit::Capture(view_->m_hWnd).pixelColor(left + x, 35 + y); };
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
           std::abs(a.blue() - b.blue()) < 30;
  };
  EXPECT_TRUE(near(shownAt(300, 220), hue)) << shownAt(300, 220).name().toStdString();
  EXPECT_TRUE(near(shownAt(590, 440), hue));

  // The next page and back: its file is read again once it is there.
  std::filesystem::rename(kept, path);
  view_->m_nCurIndex = 1;
  Paint();
  EXPECT_TRUE(near(shownAt(300, 220), QColor::fromHsv((4 * 37) % 360, 120, 230)));
  view_->m_nCurIndex = 0;
  Paint();
  EXPECT_TRUE(near(shownAt(300, 220), hue));
  EXPECT_NE(second->Thumbnail(), nullptr);
}

TEST_F(StoryThumbTest, WeatherIconsAreNumberedFromOne) {
  struct Case {
    int weather;
    const wchar_t* name;
  };
  for (const Case& c : {Case{0, L"Weather\\01.png"}, Case{8, L"Weather\\09.png"}, Case{9, L"Weather\\10.png"}}) {
    const std::wstring path = CStoryThumbView::WeatherIconPath(c.weather);
    EXPECT_EQ(path.substr(path.size() - std::wcslen(c.name)), c.name);
  }
}

TEST_F(StoryThumbTest, ArgumentsAreQuotedSoThatTheyReadBackWhole) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case cases[] = {
      {L"", L"\"\""},
      {L"plain text", L"\"plain text\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"C:\\a b\\", L"\"C:\\a b\\\\\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
      {L"a\\b", L"\"a\\b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CStoryThumbView::QuoteArgument(c.in), c.out) << c.in;
}

// Stands in for the poster: records what it is started with, and can fail
// to start as a missing program does.
class CPostingView : public CStoryThumbView {
 public:
  CPostingView() : CStoryThumbView(&uitest::CBackdropHost::BkDC) {}
  BOOL starts = TRUE;
  std::vector<std::wstring> posters;

 protected:
  BOOL StartPoster(const std::wstring& poster, const std::wstring& args) override {
    posters.push_back(poster + L" " + args);
    return starts;
  }
};

TEST_F(StoryThumbTest, ShareWritesAPictureOfItsOwnAndSkipsAnUnreadablePage) {
  auto posting = std::make_unique<CPostingView>();
  CPostingView* poster = posting.get();
  MakeView(580, std::move(posting));
  ThumbItem* stored = AddDiary(7);
  // The page has a background: something of it is stored.
  std::wstring background = person_.store->ThumbnailPath(stored->record.SerialNumber);
  ASSERT_EQ(person_.store->m_pDiaryDB->SaveBackground(background, L"", stored->record.SerialNumber), 0);
  auto* lost = new ThumbItem;  // listed, but nothing of it is stored
  lost->record.SerialNumber = LocalSerial(2013, 5, 8);
  view_->AddItem(lost);
  Paint();

  // Two shares in one second never share a picture; pictures go to the
  // share folder, never into the program folder.
  const std::wstring first = view_->MakeSharePicturePath();
  const std::wstring second = view_->MakeSharePicturePath();
  EXPECT_NE(first, second);
  for (const std::wstring& picture : {first, second}) {
    EXPECT_EQ(picture.rfind(ShareFolder(), 0), 0u) << platform::NativePath(picture);
    ::DeleteFileW(picture.c_str());
  }

  std::vector<std::string> pictures;
  for (int round = 0; round < 2; ++round) {
    view_->m_strLastShareArgs.clear();
    const std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { ClickCell(stored, 3); });
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : platform::NativePath(boxes[0]));
    const std::wstring& args = view_->m_strLastShareArgs;
    // "<picture>" "<hint text>" "1"
    const size_t end = args.find(L"\" \"");
    ASSERT_NE(end, std::wstring::npos) << platform::NativePath(args);
    const std::wstring picture = args.substr(1, end - 1);
    EXPECT_EQ(args.substr(end + 2), L"\"去公园 \\\"放风筝\\\"\" \"1\"");
    EXPECT_EQ(picture.rfind(ShareFolder(), 0), 0u) << platform::NativePath(picture);
    pictures.push_back(platform::NativePath(picture));
    QImage written(QString::fromStdString(pictures.back()));
    EXPECT_EQ(written.size(), QSize(800, 600));
  }
  EXPECT_NE(pictures[0], pictures[1]);
  for (const std::string& p : pictures) std::filesystem::remove(p);
  ASSERT_EQ(poster->posters.size(), 2u);
  EXPECT_NE(poster->posters[0].find(L"Plovan.exe \""), std::wstring::npos);

  // A poster that cannot start leaves no picture behind.
  poster->starts = FALSE;
  view_->m_strLastShareArgs.clear();
  uitest::CollectBoxes([&] { ClickCell(stored, 3); });
  const std::wstring& args = view_->m_strLastShareArgs;
  ASSERT_FALSE(args.empty());
  EXPECT_FALSE(std::filesystem::exists(platform::NativePath(args.substr(1, args.find(L"\" \"") - 1))));

  // The page that cannot be read: a notice, no picture, no poster.
  view_->m_strLastShareArgs.clear();
  const std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { ClickCell(lost, 3); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::wstring(CTools::LoadResString(371)));
  EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
  EXPECT_TRUE(view_->m_strLastShareArgs.empty());
  EXPECT_EQ(poster->posters.size(), 3u);
}

TEST_F(StoryThumbTest, AnEmptyListShowsOnlyItsHeading) {
  MakeView();
  Paint();
  EXPECT_EQ(view_->ContentHeight(), 35);
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(view_->m_nLastVisible, -1);
  kit::MoveMouse(view_->m_hWnd, POINT{200, 200});
  kit::Click(view_->m_hWnd, POINT{200, 200});
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverItem, nullptr);
  EXPECT_TRUE(host_.Only(UWM_DIARYLIST_ACTION).empty());
  // The heading is red text in the top band; below it only the background.
  const QImage shot = kit::Capture(view_->m_hWnd);
  int red = 0;
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 300; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 90 && c.blue() < 90) ++red;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(shot.pixelColor(400, 300), shot.pixelColor(600, 500));
}

}  // namespace
