// The story window with short page delays: a story of one page stops on it;
// navigation waits while the story plays; a text card shows its bare
// background, then its text through the fade, then waits; a page change
// cancelled in its first second reports nothing and a pause there skips no
// entry; resuming waits a full delay; play after the end starts again; the
// prepare worker hands one entry at a time to the main window, and none
// while an export holds it; the edit
// button; pages keep their shape in an area of any shape. The transition
// worker's one-second start is real, so the stories here keep their animated
// page changes few (a page without a picture changes at once).
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "media/PreviewStory.h"
#include "media/SpecialEffect.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;
using uitest::Request;

constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr int kPreviewModuleId = 10380;

// One entry of the fake module: its kind and item id, and whether the
// module draws a picture for it.
struct Item {
  int kind;
  int id;
  bool picture = true;
  bool mark = false;  // the page has a round mark in its middle
};

// A module whose entries are given; its pages are plain pictures of a
// colour made from the item id.
class CFakeModule : public IPlugInInterface {
 public:
  CFakeModule() { m_info.dwModuleId = kPreviewModuleId; }
  void Show(BOOL) override {}
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME*, const FILETIME*, int) override {
    for (const Item& item : items) {
      auto* entry = new CPreviewData;
      entry->m_nModuleId = kPreviewModuleId;
      entry->m_nKind = item.kind;
      entry->m_nItemId = item.id;
      entry->m_strText = L"第一次看见大海";
      list->m_arrEntries.push_back(entry);
    }
    return items.empty() ? E_FAIL : S_OK;
  }
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) override {
    if (entry->m_pPageImage || !HasPicture(entry->m_nItemId)) return S_OK;
    auto* page = new Gdiplus::Bitmap(INT(width), INT(height), PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(page);
      g.Clear(ColourOf(entry->m_nItemId));
      if (HasMark(entry->m_nItemId)) {
        // An 800 x 600 page with a disc of 240 in its middle, scaled to the
        // size asked as the diary module scales its pages.
        Gdiplus::Bitmap full(800, 600, PixelFormat32bppARGB);
        {
          Gdiplus::Graphics f(&full);
          f.Clear(ColourOf(entry->m_nItemId));
          Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
          f.FillEllipse(&black, 280, 180, 240, 240);
        }
        g.DrawImage(&full, Gdiplus::Rect(0, 0, INT(width), INT(height)));
      }
    }
    entry->m_pPageImage = page;
    entry->m_pThumbnail = new Gdiplus::Bitmap(134, 100, PixelFormat32bppARGB);
    return S_OK;
  }
  static Gdiplus::Color ColourOf(int id) { return Gdiplus::Color(255, BYTE(id * 37), BYTE(90 + id), BYTE(200 - id)); }
  bool HasPicture(int id) const {
    for (const Item& item : items)
      if (item.id == id) return item.picture;
    return false;
  }
  bool HasMark(int id) const {
    for (const Item& item : items)
      if (item.id == id) return item.mark;
    return false;
  }

  std::vector<Item> items;
};

CFakeModule* g_previewModule = nullptr;
IPlugInInterface* FindModule(int id) { return id == kPreviewModuleId ? g_previewModule : nullptr; }
int g_effect = EFFECT_WIPE_UP;  // every page change's transition
int PickedEffect() { return g_effect; }
std::vector<int> g_kept;
void KeepItem(int id) { g_kept.push_back(id); }

// The main window and owner of the story: keeps every program message; as
// the main frame does, it lets the prepare worker go on after each entry
// unless a test holds the hand-shake itself.
class CMainHost : public uitest::CProgramMessageHost {
 public:
  bool setHandShake = true;
  std::vector<CPreviewData*> prepared;
  HANDLE lastHandShake = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_THREAD_DONE && wParam) {
      prepared.push_back(reinterpret_cast<CPreviewData*>(wParam));
      lastHandShake = reinterpret_cast<HANDLE>(lParam);
      if (setHandShake && lParam) SetEvent(lastHandShake);
    }
    return uitest::CProgramMessageHost::WindowProc(message, wParam, lParam);
  }
};

class PreviewStoryTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(main_.CreateMainBackdrop(kWidth + 40, kHeight + 40));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    g_previewModule = &module_;
    previousFind_ = CPreviewDataList::s_pfnFindModule;
    CPreviewDataList::s_pfnFindModule = &FindModule;
    CPreviewStory::s_pfnPickEffect = &PickedEffect;
    g_effect = EFFECT_WIPE_UP;
    CPreviewStory::s_pfnKeepItem = &KeepItem;
    g_kept.clear();
    g_bPreviewMode = 0;
  }
  void TearDown() override {
    if (story_.GetSafeHwnd()) story_.SendMessage(WM_CLOSE);
    kit::RunUntilIdle();
    CPreviewStory::s_pfnPickEffect = nullptr;
    CPreviewStory::s_pfnKeepItem = nullptr;
    CPreviewDataList::s_pfnFindModule = previousFind_;
    g_previewModule = nullptr;
    g_bPreviewMode = 0;
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    ProgramTest::TearDown();
  }

  // Makes the story window as the main frame does, collects the module's
  // items and starts the story.
  void Start(std::vector<Item> items, int delay, int itemId = 0, BOOL autoPlay = TRUE) {
    module_.items = std::move(items);
    if (!story_.GetSafeHwnd()) {
      ASSERT_TRUE(story_.Create(nullptr, nullptr, WS_CHILD, RECT{20, 20, 20 + kWidth, 20 + kHeight}, &main_,
                                IDC_PREVIEW_STORY));
    }
    story_.m_hOwner = main_.m_hWnd;
    story_.m_nDelay = delay;
    ASSERT_TRUE(story_.CollectPreviews(0, {&module_}));
    main_.requests.clear();
    ASSERT_TRUE(story_.Play(itemId, autoPlay));
    story_.ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
  }
  void Code(int code) {
    story_.SendMessage(UWM_PLAY_CONTROL, 0, code);
    kit::RunUntilIdle();
  }
  bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 8000) { return kit::RunUntil(pred, timeoutMs); }
  bool Stopped() { return !main_.Only(UWM_PREVIEW_STATE).empty() && main_.Only(UWM_PREVIEW_STATE).back().wParam == 2; }
  // The reports of one kind, as their wParams.
  std::vector<WPARAM> Reports(UINT message) const {
    std::vector<WPARAM> out;
    for (const Request& r : main_.Only(message)) out.push_back(r.wParam);
    return out;
  }
  Gdiplus::Image* PageOf(int index) { return story_.GetList()->GetAt(index)->m_pPageImage; }

  CMainHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  CFakeModule module_;
  CPreviewStory story_;
  CPreviewDataList::FindModuleProc previousFind_ = nullptr;
};

using Reported = std::vector<WPARAM>;

TEST_F(PreviewStoryTest, OnePageStopsOnItWithPositionThree) {
  Start({{1, 7}}, 50);
  EXPECT_EQ(story_.GetPlayState(), STORY_PLAYING);
  ASSERT_TRUE(RunUntil([&] { return Stopped(); }));
  kit::RunUntilIdle();
  EXPECT_EQ(Reports(UWM_PREVIEW_STATE), (Reported{0, 2}));
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{7, 7}));
  EXPECT_EQ(Reports(UWM_PREVIEW_POSITION), (Reported{3}));
  EXPECT_TRUE(main_.Only(UWM_PREVIEW_STOPPED).empty());
  EXPECT_EQ(story_.GetPlayState(), STORY_STOPPED);
  EXPECT_EQ(story_.m_pCurImage, PageOf(0));
  // On screen: the page, stretched over the window.
  const COLORREF shown = kit::PixelAt(story_.m_hWnd, kWidth / 2, kHeight / 2);
  const Gdiplus::Color page = CFakeModule::ColourOf(7);
  EXPECT_EQ(shown, RGB(page.GetR(), page.GetG(), page.GetB()));
}

TEST_F(PreviewStoryTest, PagesKeepTheirShapeCentredInAnAreaOfAnyShape) {
  struct Case {
    const char* what;
    RECT area;  // in the main window, which shows its warm background around the story
  };
  const Case cases[] = {
      {"an area wider than a page", {10, 40, 270, 160}},
      {"an area taller than a page", {60, 10, 180, 210}},
      {"an area of the page's shape", {20, 20, 260, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made over the area as the main frame makes it, the whole area asked.
    ASSERT_TRUE(story_.Create(nullptr, nullptr, WS_CHILD, c.area, &main_, IDC_PREVIEW_STORY));
    Start({{1, 91, true, true}}, 60000);
    CRect shown;
    story_.GetWindowRect(&shown);
    main_.ScreenToClient(&shown);
    const CRect area(c.area);
    // The page's shape, as large as the area allows, in its middle.
    EXPECT_LE(std::abs(shown.Width() * 3 - shown.Height() * 4), 4) << shown.Width() << "x" << shown.Height();
    EXPECT_TRUE(shown.Width() == area.Width() || shown.Height() == area.Height());
    EXPECT_LE(std::abs((shown.left - area.left) - (area.right - shown.right)), 1);
    EXPECT_LE(std::abs((shown.top - area.top) - (area.bottom - shown.bottom)), 1);

    // The round mark stays round: as wide as it is high, at the page's scale.
    const QImage shot = kit::Capture(main_.m_hWnd);
    if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES"))
      shot.save(QString(dir) + "/story-shape-" + QString::number(area.Width()) + ".png");
    auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 60; };
    const int cx = shown.CenterPoint().x, cy = shown.CenterPoint().y;
    int wide = 0, high = 0;
    for (int x = area.left; x < area.right; ++x) wide += dark(x, cy) ? 1 : 0;
    for (int y = area.top; y < area.bottom; ++y) high += dark(cx, y) ? 1 : 0;
    EXPECT_NEAR(wide, 240 * shown.Width() / 800, 2);
    EXPECT_NEAR(high, wide, 1);
    // Beside the page, the area's own background.
    const QColor warm(0xE9, 0xD8, 0xC4);
    if (shown.left > area.left) {
      EXPECT_EQ(shot.pixelColor(area.left + 1, cy), warm);
    }
    if (shown.top > area.top) {
      EXPECT_EQ(shot.pixelColor(cx, area.top + 1), warm);
    }

    story_.SendMessage(WM_CLOSE);
    kit::RunUntilIdle();
  }
}

TEST_F(PreviewStoryTest, NavigationWaitsWhileThePlayGoesOnAndStepsOverCards) {
  // Pages 10, 12, 13, 15 and cards 11, 14; the first page stays a minute.
  Start({{1, 10}, {2, 11}, {1, 12}, {1, 13}, {2, 14}, {1, 15}}, 60000);
  ASSERT_EQ(story_.GetPlayState(), STORY_PLAYING);
  for (int code = 0; code <= 5; ++code) {
    main_.requests.clear();
    Code(code);
    EXPECT_TRUE(main_.requests.empty()) << code;
    EXPECT_EQ(story_.GetCurrentIndex(), 0) << code;
    EXPECT_EQ(story_.m_pCurImage, PageOf(0)) << code;
  }
  // Play while playing gives the page a delay again and goes on.
  story_.m_nDelay = 50;
  Code(7);
  EXPECT_EQ(story_.GetPlayState(), STORY_PLAYING);
  ASSERT_TRUE(RunUntil([&] { return story_.GetCurrentIndex() == 1; }));

  Code(8);
  ASSERT_EQ(story_.GetPlayState(), STORY_PAUSED);
  Code(4);
  ASSERT_EQ(story_.GetCurrentIndex(), 0);
  struct Row {
    int code;
    int index;     // the entry current afterwards
    bool reports;  // the entry is reported and shown
    int position;  // -1: none reported
  };
  const Row rows[] = {
      {2, 0, false, -1},  // no page before the first
      {3, 2, true, 0},    // over the card
      {3, 3, true, 0},   {3, 5, true, 2},   {3, 5, false, -1}, {2, 3, true, 0}, {0, 0, true, -1},
      {1, 4, true, -1},  // four on: a card, shown with its text
      {1, 5, true, -1},  // not beyond the last
      {4, 0, true, 1},   {5, 5, true, 2},   {0, 1, true, -1},  {2, 0, true, 1}, {6, 0, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "code " << row.code << " from " << story_.GetCurrentIndex());
    main_.requests.clear();
    Code(row.code);
    EXPECT_EQ(story_.GetCurrentIndex(), row.index);
    if (!row.reports) {
      EXPECT_TRUE(main_.requests.empty());
      continue;
    }
    const CPreviewData* entry = story_.GetList()->GetAt(row.index);
    EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{WPARAM(entry->m_nItemId)}));
    EXPECT_EQ(Reports(UWM_PREVIEW_POSITION), row.position < 0 ? Reported{} : Reported{WPARAM(row.position)});
    if (entry->m_nKind == PREVIEW_TEXT_CARD)
      EXPECT_EQ(story_.m_pCurImage, story_.GetList()->m_pLastCard);
    else
      EXPECT_EQ(story_.m_pCurImage, entry->m_pPageImage);
  }
  EXPECT_EQ(story_.GetPlayState(), STORY_PAUSED);
}

TEST_F(PreviewStoryTest, CardsShowTheirBackgroundThenTheTextThroughTheFadeThenWait) {
  // A card first, then a page without a picture (it changes at once), a card
  // in the middle and a last page.
  Start({{2, 21}, {1, 22, false}, {2, 23}, {1, 24, false}}, 300);
  CPreviewDataList* list = story_.GetList();
  ASSERT_NE(list->m_pCardBackground, nullptr);
  EXPECT_EQ(story_.m_pCurImage, list->m_pCardBackground);
  EXPECT_EQ(story_.m_pSwitchThread->m_nEffect, EFFECT_FADE_IN);
  EXPECT_EQ(story_.m_pNextImage, list->m_pLastCard);

  ASSERT_TRUE(RunUntil([&] { return story_.m_nPhase == 2; }));
  EXPECT_EQ(story_.m_pCurImage, list->m_pLastCard);
  // The text stays for the delay: no page change runs meanwhile.
  EXPECT_EQ(story_.GetCurrentIndex(), 0);
  EXPECT_EQ(WaitForSingleObject(story_.m_hEffectEvent, 0), WAIT_OBJECT_0);

  // The card in the middle: its bare background at once, then its text.
  ASSERT_TRUE(RunUntil([&] { return story_.GetCurrentIndex() == 2 && story_.m_nPhase == 2; }));
  EXPECT_EQ(story_.m_pCurImage, list->m_pLastCard);
  EXPECT_EQ(story_.m_pSwitchThread->m_nEffect, EFFECT_FADE_IN);
  ASSERT_TRUE(RunUntil([&] { return Stopped(); }));
  kit::RunUntilIdle();
  // Every entry reported as it came; the middle card twice (background,
  // then text); the story ends on its first page.
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{21, 22, 23, 23, 24, 22}));
  EXPECT_EQ(Reports(UWM_PREVIEW_POSITION), (Reported{1}));
}

TEST_F(PreviewStoryTest, PageChangeCancelledInItsFirstSecondReportsNothing) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"render", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr));
  Gdiplus::Bitmap oldPicture(80, 60, PixelFormat32bppARGB), newPicture(80, 60, PixelFormat32bppARGB);
  HANDLE done = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  struct Row {
    const char* what;
    bool pictures;
    bool cancel;
    bool reported;
  };
  const Row rows[] = {
      {"cancelled while the page still shows", true, true, false},
      {"a missing picture reports at once", false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CSwitchHoverThread worker(CreateEventW(nullptr, FALSE, FALSE, nullptr), FALSE);
    worker.m_nEffect = EFFECT_WIPE_UP;
    worker.m_nMode = 2;
    worker.m_nTicket = 41;
    worker.m_pOldImage = &oldPicture;
    worker.m_pNewImage = row.pictures ? &newPicture : nullptr;
    worker.m_hDoneEvent = done;
    ASSERT_TRUE(worker.Start(&wnd));
    if (row.cancel) SetEvent(worker.m_hCancelEvent);
    MSG report = {};
    // The report is looked for before the stop: the stop's own message pump
    // would hand it to the window.
    EXPECT_EQ(kit::WaitForPostedMessage(wnd.m_hWnd, UWM_STORY_STATE, row.reported ? 5000 : 100, &report),
              row.reported);
    ASSERT_TRUE(worker.Stop());
    EXPECT_EQ(worker.HasReported(), row.reported ? TRUE : FALSE);
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);
    if (row.reported) {
      EXPECT_EQ(report.wParam, 2u);
      EXPECT_EQ(report.lParam, 41);
    }
  }
  CloseHandle(done);
  wnd.DestroyWindow();
}

TEST_F(PreviewStoryTest, PauseRightAfterAPageChangeSkipsNoEntryAndResumeWaitsAFullDelay) {
  Start({{1, 31}, {1, 32}, {1, 33, false}}, 50);
  // The change to the second page is under way: reported, still in its
  // first second.
  ASSERT_TRUE(RunUntil([&] { return story_.GetCurrentIndex() == 1; }));
  ASSERT_EQ(story_.m_pCurImage, PageOf(0));
  main_.requests.clear();
  Code(8);
  EXPECT_FALSE(story_.m_pSwitchThread->HasReported());
  // The first page stays, and so do the index and the reports with it.
  EXPECT_EQ(story_.GetPlayState(), STORY_PAUSED);
  EXPECT_EQ(story_.m_pCurImage, PageOf(0));
  EXPECT_EQ(story_.GetCurrentIndex(), 0);
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{31}));
  EXPECT_EQ(Reports(UWM_PREVIEW_STATE), (Reported{1}));
  EXPECT_EQ(Reports(UWM_PREVIEW_POSITION), (Reported{1}));

  // Resuming waits the whole delay of the moment, not what was left.
  story_.m_nDelay = 60000;
  main_.requests.clear();
  Code(7);
  EXPECT_EQ(Reports(UWM_PREVIEW_STATE), (Reported{0}));
  kit::RunFor(300);
  EXPECT_EQ(story_.GetCurrentIndex(), 0);
  EXPECT_TRUE(Reports(UWM_PREVIEW_PAGE).empty());

  story_.m_nDelay = 50;
  Code(8);
  Code(7);
  ASSERT_TRUE(RunUntil([&] { return Stopped(); }));
  kit::RunUntilIdle();
  // Every entry came in turn: the second one was not passed over.
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{32, 33, 31}));
}

TEST_F(PreviewStoryTest, PauseDuringTheAnimationEndsItWithTheNewPageCurrent) {
  g_effect = EFFECT_FAN_CLOCKWISE;  // slow: a tenth of a second a step
  Start({{1, 71}, {1, 72}}, 50);
  ASSERT_TRUE(RunUntil([&] { return story_.GetCurrentIndex() == 1; }));
  // The fan's first blade reaches the top left corner.
  const Gdiplus::Color next = CFakeModule::ColourOf(72);
  const COLORREF nextColour = RGB(next.GetR(), next.GetG(), next.GetB());
  ASSERT_TRUE(RunUntil([&] { return kit::PixelAt(story_.m_hWnd, 12, 3) == nextColour; }));
  main_.requests.clear();
  Code(8);
  EXPECT_TRUE(story_.m_pSwitchThread->HasReported());
  EXPECT_EQ(story_.m_pCurImage, PageOf(1));
  EXPECT_EQ(story_.GetCurrentIndex(), 1);
  EXPECT_TRUE(Reports(UWM_PREVIEW_PAGE).empty());
  EXPECT_EQ(Reports(UWM_PREVIEW_STATE), (Reported{1}));
  EXPECT_EQ(Reports(UWM_PREVIEW_POSITION), (Reported{2}));
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(story_.m_hWnd, kWidth - 3, kHeight / 2), nextColour);
}

TEST_F(PreviewStoryTest, AClosedStoryWindowIsMadeAgainForTheNextStory) {
  Start({{1, 81}}, 50);
  ASSERT_TRUE(RunUntil([&] { return Stopped(); }));
  story_.SendMessage(WM_CLOSE);
  kit::RunUntilIdle();
  EXPECT_FALSE(story_.GetSafeHwnd());
  EXPECT_EQ(story_.GetList()->GetCount(), 0);
  EXPECT_EQ(story_.m_pCurImage, nullptr);
  EXPECT_EQ(story_.m_pSwitchThread, nullptr);
  EXPECT_EQ(story_.m_hHoverEvent, nullptr);

  Start({{1, 82}, {1, 83}}, 50);
  ASSERT_TRUE(RunUntil([&] { return Stopped(); }));
  kit::RunUntilIdle();
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{82, 83, 82}));
  EXPECT_TRUE(story_.m_btnEdit.GetSafeHwnd());
}

TEST_F(PreviewStoryTest, PlayAfterTheEndStartsAgainFromTheFirstEntryAndFirstSong) {
  config_.m_arrMusic = {CString(L"/no/such/first.mp3")};
  Start({{1, 40}, {1, 41, false}}, 50);
  ASSERT_TRUE(RunUntil([&] { return Stopped(); }));
  kit::RunUntilIdle();
  // Stopped on the first module page, with the index back at the start.
  EXPECT_EQ(story_.m_pCurImage, PageOf(0));
  EXPECT_EQ(story_.GetCurrentIndex(), 0);
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{40, 41, 40}));
  EXPECT_EQ(Reports(UWM_PREVIEW_POSITION), (Reported{1}));

  config_.m_arrMusic = {CString(L"/no/such/a.mp3"), CString(L"/no/such/b.mp3")};
  story_.m_Music.m_nIndex = 1;
  main_.requests.clear();
  Code(7);
  EXPECT_EQ(story_.GetPlayState(), STORY_PLAYING);
  EXPECT_EQ(Reports(UWM_PREVIEW_STATE), (Reported{0}));
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{40}));
  EXPECT_EQ(story_.m_Music.m_strFile, CString(L"/no/such/a.mp3"));
  EXPECT_EQ(story_.m_pCurImage, PageOf(0));
}

TEST_F(PreviewStoryTest, OpenedAtAPagePausedWhileThePrepareWorkerHandsEntriesOneByOne) {
  g_bPreviewMode = 1;
  main_.setHandShake = false;
  Start({{1, 51}, {2, 52}, {1, 53}, {1, 54, false}}, 50, 53, FALSE);
  // Paused at that page (the story itself waits stopped for play).
  EXPECT_EQ(story_.GetCurrentIndex(), 2);
  EXPECT_EQ(story_.m_pCurImage, PageOf(2));
  EXPECT_EQ(Reports(UWM_PREVIEW_STATE).back(), 1u);
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE).back(), 53u);
  // Its position comes after the state, which enables every step of the
  // play bar: a page between others leaves them all on.
  auto last = [&](UINT message) {
    const auto& all = main_.requests;
    return std::find_if(all.rbegin(), all.rend(), [&](const Request& r) { return r.message == message; }) -
           all.rbegin();
  };
  EXPECT_LT(last(UWM_PREVIEW_POSITION), last(UWM_PREVIEW_STATE));
  EXPECT_EQ(Reports(UWM_PREVIEW_POSITION).back(), 0u);

  // One entry in flight: the next comes only after the hand-shake.
  CPreviewDataList* list = story_.GetList();
  for (size_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(RunUntil([&] { return main_.prepared.size() == k + 1; })) << k;
    kit::RunFor(100);
    ASSERT_EQ(main_.prepared.size(), k + 1);
    EXPECT_EQ(main_.prepared[k], list->GetAt(int(k)));
    EXPECT_EQ(main_.lastHandShake, story_.m_hPrepareEvent);
    main_.requests.clear();
    if (k != 1) {
      SetEvent(main_.lastHandShake);
      continue;
    }
    // An export holds the worker: the hand-shake given, it draws no entry
    // until the hold has gone.
    {
      const CPreviewStory::PrepareHold hold;
      SetEvent(main_.lastHandShake);
      kit::RunFor(200);
      EXPECT_EQ(main_.prepared.size(), k + 1);
    }
  }
  // After the last one the strip is told the page opened at.
  ASSERT_TRUE(RunUntil([&] { return !Reports(UWM_PREVIEW_PAGE).empty(); }));
  EXPECT_EQ(Reports(UWM_PREVIEW_PAGE), (Reported{53}));
  EXPECT_EQ(main_.Only(UWM_THREAD_DONE).back(), (Request{UWM_THREAD_DONE, 0, 0}));
  EXPECT_NE(list->GetAt(0)->m_pThumbnail, nullptr);  // drawn by the worker

  // A new list drops the old entries' pictures from the screen.
  module_.items.clear();
  EXPECT_FALSE(story_.CollectPreviews(0, {&module_}));
  EXPECT_EQ(story_.m_pCurImage, nullptr);
  EXPECT_EQ(story_.GetCurrentIndex(), 0);
  story_.Invalidate();
  kit::RunUntilIdle();
}

TEST_F(PreviewStoryTest, EditButtonShowsOverAStillPageAndOpensItsDiary) {
  Start({{1, 61}, {1, 62}}, 60000);
  story_.m_bEditEnabled = TRUE;
  CImageButton& button = story_.m_btnEdit;
  ASSERT_TRUE(button.GetSafeHwnd());
  EXPECT_FALSE(button.IsWindowVisible());
  RECT rc;
  button.GetWindowRect(&rc);
  story_.ScreenToClient(&rc);
  EXPECT_EQ(rc.right - rc.left, 160);
  EXPECT_EQ((rc.left + rc.right) / 2, kWidth / 2);
  EXPECT_EQ((rc.top + rc.bottom) / 2, kHeight / 2);

  // While the story plays a hover keeps it away.
  story_.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(button.IsWindowVisible());
  Code(8);
  story_.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  kit::RunUntilIdle();
  EXPECT_TRUE(button.IsWindowVisible());
  QImage shot = kit::Capture(story_.m_hWnd);
  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES")) shot.save(QString(dir) + "/story-edit-button.png");
  // The page around the button, the button's own picture in its middle.
  const Gdiplus::Color page = CFakeModule::ColourOf(61);
  EXPECT_EQ(shot.pixelColor(8, 8), QColor(page.GetR(), page.GetG(), page.GetB()));
  EXPECT_NE(shot.pixelColor(kWidth / 2, kHeight / 2), QColor(page.GetR(), page.GetG(), page.GetB()));

  main_.requests.clear();
  story_.SendMessage(WM_COMMAND, IDC_PREVIEW_EDIT, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(main_.requests, (std::vector<Request>{{UWM_SWITCH_MODULE, 10380, 0}, {UWM_DIARYLIST_ACTION, 0, 61}}));
  EXPECT_EQ(g_kept, (std::vector<int>{61}));

  // Leaving the story elsewhere than onto the button hides it.
  story_.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(button.IsWindowVisible());
}

}  // namespace
