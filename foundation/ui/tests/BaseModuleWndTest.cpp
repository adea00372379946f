// The window bases: re-placing of child windows from the 800 × 600 design,
// the page's command routing, the item lists' lifetime, showing and hiding,
// the layout reader, and the skin drawn over the owner's background.
#include <fstream>

#include "SkinHost.h"
#include "foundation/AppConfig.h"
#include "foundation/BaseModulePage.h"
#include "foundation/TransparentContainer.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

using namespace skintest;

namespace {

// Exercises module windows and pages through real window messages and direct calls, then reads
// back rectangles, flags, list sizes and painted pixels. Small helpers create bare windows,
// convert positions to parent coordinates and build layout items, while derived classes record the
// calls the bases make into them. Tests put heap-allocated items into a window's public lists, or
// let the layout reader fill them from an XML profile, and then resize, paint or close the window.
// Closing it or calling DestroyCtrls empties the lists.
BOOL CreatePlain(CWnd& wnd, CWnd* parent, RECT rc, DWORD style = WS_CHILD | WS_VISIBLE) {
  return wnd.CreateEx(0, AfxRegisterWndClass(0), L"", style, rc.left, rc.top, rc.right - rc.left,
                      rc.bottom - rc.top, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

RECT RectIn(CWnd& child, CWnd& parent) {
  RECT rc;
  child.GetWindowRect(&rc);
  parent.ScreenToClient(&rc);
  return rc;
}

struct PlaceCase {
  const char* name;
  LayoutWndItem item;
  int cx, cy;
  bool moved;
  RECT expected;  // when moved
};

// Position and size are in design units. The four fixed amounts default to 0, so a row names just
// those it tests: rowFixed and leftFixed act on the horizontal axis, colFixed and topFixed on the
// vertical one.
LayoutWndItem Item(int left, int top, int width, int height, int changeType, int rowFixed = 0,
                   int colFixed = 0, int leftFixed = 0, int topFixed = 0) {
  LayoutWndItem item;
  item.Left = left;
  item.Top = top;
  item.Width = width;
  item.Heigh = height;
  item.ChangeType = changeType;
  item.WndRowFixed = rowFixed;
  item.WndColFixed = colFixed;
  item.LeftRowFixed = leftFixed;
  item.TopColFixed = topFixed;
  return item;
}

}  // namespace

class BaseModuleWndTest : public SkinTest {};

// Sizes scale by (actual − fixed) / (design − fixed): at 1100 × 700 with fixed parts 200 and 100,
// 900 / 600 turns width 100 into 150 and 600 / 500 turns height 100 into 120. Change type 1 scales
// both sizes, 2 the height alone, 3 the width alone. A position is a whole-number factor times the
// actual free part, plus its fixed offset: 700 / (800 − 100) is 1, so left becomes 1 × 900, while
// 300 / 700 is 0 and leaves just the offset 300.
TEST_F(BaseModuleWndTest, ChildWindowsArePlacedFromTheDesign) {
  // No expected rectangle in the table equals this one, so a child that stays put cannot be
  // mistaken for one that was placed.
  const RECT kStart = {3, 4, 13, 14};  // where every child starts
  const PlaceCase cases[] = {
      // An item 100 from the right edge stays there; one fixed at 300 stays at 300.
      {"right-anchored", Item(700, 0, 100, 50, 2, 100), 1000, 600, true, {900, 0, 1000, 50}},
      {"fixed-left", Item(300, 0, 100, 50, 2, 100, 0, 300), 1000, 600, true, {300, 0, 400, 50}},
      // At the design size every item keeps its design size.
      {"design-both", Item(0, 0, 120, 80, 1), 800, 600, true, {0, 0, 120, 80}},
      {"design-height", Item(0, 0, 120, 80, 2), 800, 600, true, {0, 0, 120, 80}},
      {"design-width", Item(0, 0, 120, 80, 3), 800, 600, true, {0, 0, 120, 80}},
      {"design-fixed-pos", Item(40, 30, 120, 80, 1, 0, 0, 40, 30), 800, 600, true,
       {40, 30, 160, 110}},
      // Sizes scale by the free share; the sum is truncated.
      {"both-scale", Item(0, 0, 100, 100, 1, 200, 100), 1100, 700, true, {0, 0, 150, 120}},
      {"width-scales", Item(0, 0, 101, 40, 3), 1000, 900, true, {0, 0, 126, 40}},
      {"height-scales", Item(0, 0, 40, 61, 2), 1000, 700, true, {0, 0, 40, 71}},
      // The position factor is truncated, never rounded: 500 / 800 gives 0.
      {"factor-truncated", Item(500, 550, 50, 20, 2), 1000, 700, true, {0, 0, 50, 23}},
      {"bottom-anchored", Item(0, 560, 100, 40, 3, 0, 40), 800, 700, true, {0, 660, 100, 700}},
      // Not re-placed: another change type, an empty result, no free share.
      {"type-0", Item(10, 10, 50, 50, 0), 1000, 700, false, {}},
      {"type-4", Item(10, 10, 50, 50, 4), 1000, 700, false, {}},
      {"zero-width", Item(0, 0, 0, 50, 2), 1000, 700, false, {}},
      {"zero-height-scaled", Item(0, 0, 50, 10, 1, 0, 0), 1000, 50, false, {}},
      {"shrunk-away", Item(0, 0, 50, 50, 1, 0, 100), 1000, 100, false, {}},
      {"fixed-whole-width", Item(0, 0, 50, 50, 1, 800), 1000, 700, false, {}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    CBaseModuleWnd parent;
    // The popup starts at 50 × 50, a size no row uses, so the MoveWindow below is a real size
    // change even for the rows at the design size.
    ASSERT_TRUE(CreatePlain(parent, nullptr, {0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    CWnd* child = new CWnd;
    ASSERT_TRUE(CreatePlain(*child, &parent, kStart));
    LayoutWndItem* item = new LayoutWndItem(c.item);
    item->pWnd = child;
    // The item joins the list after both windows exist, so sizing during creation finds nothing to
    // place and the later move alone positions the child.
    parent.m_listWnd.push_back(item);

    parent.MoveWindow(0, 0, c.cx, c.cy, TRUE);
    kit::RunUntilIdle();
    const RECT got = RectIn(*child, parent);
    const RECT want = c.moved ? c.expected : kStart;
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    parent.SendMessage(WM_CLOSE);
  }
}

namespace {

class CRecordingPage : public CBaseModulePage {
 public:
  HRESULT result = S_OK;
  int calls = 0;
  UINT command = 0;
  // −1 cannot come from an unsigned 16-bit half, so it marks a coordinate that was never
  // delivered.
  int x = -1, y = -1;
  HRESULT ExecCmd(UINT cmd, int cx, int cy) override {
    ++calls;
    command = cmd;
    x = cx;
    y = cy;
    return result;
  }
};

}  // namespace

// wParam carries the command, the low half of lParam becomes x and the high half y. The handled
// flag follows the result: S_OK and S_FALSE from a command set it, E_NOTIMPL and E_FAIL clear it.
// Another message clears it and returns S_OK without reaching ExecCmd.
TEST_F(BaseModuleWndTest, PageMessagesRouteModuleCommandsToExecCmd) {
  CBaseModulePage plain;
  LRESULT handled = TRUE;
  EXPECT_EQ(plain.OnPageMessage(WM_USER + 1, 5, 6, &handled), S_OK);
  EXPECT_FALSE(handled);
  handled = TRUE;
  EXPECT_EQ(plain.OnPageMessage(UWM_MODULE_COMMAND, 5, 6, &handled), E_NOTIMPL);
  EXPECT_FALSE(handled);

  CRecordingPage page;
  handled = TRUE;
  EXPECT_EQ(page.OnPageMessage(WM_MOUSEMOVE, 1, 2, &handled), S_OK);
  EXPECT_FALSE(handled);
  EXPECT_EQ(page.calls, 0);

  // The halves arrive unsigned: 65535 is not -1.
  EXPECT_EQ(page.OnPageMessage(UWM_MODULE_COMMAND, 10728, MAKELPARAM(1, 65535), &handled), S_OK);
  EXPECT_TRUE(handled);
  EXPECT_EQ(page.command, 10728u);
  EXPECT_EQ(page.x, 1);
  EXPECT_EQ(page.y, 65535);

  // S_FALSE is a success code, so the command still counts as handled and the exact value is
  // passed back.
  page.result = S_FALSE;
  EXPECT_EQ(page.OnPageMessage(UWM_MODULE_COMMAND, 7, 0, &handled), S_FALSE);
  EXPECT_TRUE(handled);
  page.result = E_FAIL;
  EXPECT_EQ(page.OnPageMessage(UWM_MODULE_COMMAND, 7, MAKELPARAM(0xFFFF, 0), &handled), E_FAIL);
  EXPECT_FALSE(handled);
  EXPECT_EQ(page.x, 65535);
  EXPECT_EQ(page.y, 0);
}

namespace {

// Globals, because the counted objects no longer exist when the test reads the totals.
int g_childCloses = 0;
int g_childDeletes = 0;

class CCountedChild : public CWnd {
 public:
  ~CCountedChild() override { ++g_childDeletes; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) ++g_childCloses;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

TEST_F(BaseModuleWndTest, ClosingFreesEveryItemAndASecondRunFindsNothing) {
  testkit::TempDir dir;
  g_childCloses = g_childDeletes = 0;
  CBaseModuleWnd wnd;
  ASSERT_TRUE(CreatePlain(wnd, nullptr, {0, 0, 200, 100}, WS_POPUP | WS_VISIBLE));
  HWND children[2] = {};
  for (int i = 0; i < 2; ++i) {
    CCountedChild* child = new CCountedChild;
    ASSERT_TRUE(CreatePlain(*child, &wnd, {i * 20, 0, i * 20 + 10, 10}));
    children[i] = child->GetSafeHwnd();
    LayoutWndItem* item = new LayoutWndItem;
    item->pWnd = child;
    wnd.m_listWnd.push_back(item);
  }
  wnd.m_listWnd.push_back(new LayoutWndItem);  // an item whose window was never made
  LayoutPhotoItem* picture = new LayoutPhotoItem;
  picture->pImage = new Gdiplus::Bitmap(SolidPicture(dir, "p.png", Qt::red).c_str());
  wnd.m_listPhoto.push_back(picture);
  wnd.m_listCtrl.push_back(new LayoutCtrlItem);

  // Read before closing; afterwards GetSafeHwnd would give null and the IsWindow check would pass
  // without proving anything.
  const HWND hwnd = wnd.GetSafeHwnd();
  wnd.SendMessage(WM_CLOSE);
  kit::RunUntilIdle();
  EXPECT_FALSE(::IsWindow(hwnd));
  // Two closes for three window items: the one without a window gets no message but still leaves
  // the list.
  EXPECT_EQ(g_childCloses, 2);
  EXPECT_EQ(g_childDeletes, 2);
  for (HWND child : children) EXPECT_FALSE(::IsWindow(child));
  EXPECT_TRUE(wnd.m_listWnd.empty());
  EXPECT_TRUE(wnd.m_listPhoto.empty());
  EXPECT_TRUE(wnd.m_listCtrl.empty());

  wnd.DestroyCtrls();
  EXPECT_EQ(g_childDeletes, 2);
  EXPECT_TRUE(wnd.m_listWnd.empty());
}

namespace {

// Answers FALSE from PrepareShow, so a successful show proves that the answer does not keep the
// window hidden.
class CPreparedWnd : public CBaseModuleWnd {
 public:
  int prepared = 0;
  BOOL PrepareShow() override {
    ++prepared;
    return FALSE;  // not consulted
  }
};

}  // namespace

TEST_F(BaseModuleWndTest, ShowModuleWndPreparesPlacesAndShows) {
  CPreparedWnd unmade;
  const RECT rc = {10, 20, 110, 70};
  EXPECT_EQ(unmade.ShowModuleWnd(TRUE, &rc), E_FAIL);
  EXPECT_EQ(unmade.prepared, 0);

  CSkinHost host;
  ASSERT_TRUE(host.CreateHost(300, 200));
  CPreparedWnd wnd;
  // Created hidden and 10 × 10, so both the visibility and the 100 × 50 rectangle must come from
  // ShowModuleWnd.
  ASSERT_TRUE(CreatePlain(wnd, &host, {0, 0, 10, 10}, WS_CHILD));
  EXPECT_EQ(wnd.ShowModuleWnd(TRUE, &rc), S_OK);
  EXPECT_EQ(wnd.prepared, 1);
  EXPECT_TRUE(wnd.IsWindowVisible());
  const RECT got = RectIn(wnd, host);
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.top, 20);
  EXPECT_EQ(got.right, 110);
  EXPECT_EQ(got.bottom, 70);

  EXPECT_EQ(wnd.ShowModuleWnd(FALSE, nullptr), S_OK);
  EXPECT_FALSE(wnd.IsWindowVisible());
  EXPECT_EQ(wnd.prepared, 1);
  EXPECT_EQ(wnd.ShowModuleWnd(TRUE, nullptr), S_OK);  // stays where it was
  EXPECT_EQ(RectIn(wnd, host).left, 10);

  // A non-null marker that is compared but not dereferenced; a method that cleared its output
  // would be caught below.
  IPlugInInterface* module = reinterpret_cast<IPlugInInterface*>(&wnd);
  EXPECT_EQ(wnd.GetPlugInInterface(&module), E_NOTIMPL);
  EXPECT_EQ(module, reinterpret_cast<IPlugInInterface*>(&wnd));  // untouched
  EXPECT_FALSE(wnd.SaveAsImage(L"/nowhere.png"));
}

namespace {

// A layout profile in a temporary file.
std::wstring WriteLayout(const testkit::TempDir& dir, const std::wstring& picture) {
  // Copies one wide character into one byte, so the path has to be plain ASCII for the profile to
  // name the right file.
  const std::string url(picture.begin(), picture.end());
  // The sections differ in what the reader must do with them. Card_Missing names a picture that
  // does not exist, card_Child differs from the prefix in case yet is taken, Card_Title has a type
  // that goes into no list, and Other_Back lies outside the prefix: taking it would raise the
  // photo count to 3.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n"
      "<Config Section=\"Card_Back\"><Item Key=\"Type\" Value=\"Photo_bk\"/>"
      "<Item Key=\"Url\" Value=\"" + url + "\"/><Item Key=\"Left\" Value=\"10\"/>"
      "<Item Key=\"Top\" Value=\"5\"/><Item Key=\"Width\" Value=\"30\"/>"
      "<Item Key=\"Heigh\" Value=\"20\"/></Config>\n"
      "<Config Section=\"Card_Missing\"><Item Key=\"Type\" Value=\"Photo\"/>"
      "<Item Key=\"Url\" Value=\"/no/such/picture.png\"/></Config>\n"
      "<Config Section=\"card_Child\"><Item Key=\"Type\" Value=\"Wnd\"/>"
      "<Item Key=\"WndID\" Value=\"77\"/></Config>\n"
      "<Config Section=\"Card_Ok\"><Item Key=\"Type\" Value=\"Btn\"/></Config>\n"
      "<Config Section=\"Card_Title\"><Item Key=\"Type\" Value=\"Text\"/></Config>\n"
      "<Config Section=\"Other_Back\"><Item Key=\"Type\" Value=\"Photo\"/></Config>\n"
      "</GKConfig>\n";
  dir.Write("layout.xml", xml);
  return dir.wpath() + L"layout.xml";
}

}  // namespace

TEST_F(BaseModuleWndTest, LoadLayoutAppendsTheWindowsSectionsAndLoadsPictures) {
  testkit::TempDir dir;
  // The current configuration is static and outlives this test, so it is remembered here and set
  // back at the end.
  CAppConfig* current = CAppConfig::GetCurrent();
  CAppConfig::SetCurrent(nullptr);  // picture paths as written
  const std::wstring picture = SolidPicture(dir, "back.png", Qt::green);
  CXMLProfile profile(WriteLayout(dir, picture));

  CBaseModuleWnd wnd;
  EXPECT_EQ(wnd.LoadLayout(nullptr), -1);
  wnd.SetLayoutSection(L"Card_");
  ASSERT_EQ(wnd.LoadLayout(&profile), 0);
  // Card_Back and Card_Missing: the type Photo_bk counts as a photo just as Photo does, and an
  // unreadable file still gets its item.
  ASSERT_EQ(wnd.m_listPhoto.size(), 2u);
  EXPECT_EQ(wnd.m_listWnd.size(), 1u);
  EXPECT_EQ(wnd.m_listCtrl.size(), 1u);  // the text item is not kept
  ASSERT_NE(wnd.m_listPhoto[0]->pImage, nullptr);
  EXPECT_EQ(wnd.m_listPhoto[0]->pImage->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(wnd.m_listPhoto[0]->pImage->GetWidth(), 40u);
  // Both forms of failure are accepted, no image object or one with an error status, so code that
  // uses the list has to allow for either.
  EXPECT_TRUE(wnd.m_listPhoto[1]->pImage == nullptr ||
              wnd.m_listPhoto[1]->pImage->GetLastStatus() != Gdiplus::Ok);

  ASSERT_EQ(wnd.LoadLayout(&profile), 0);  // appended, not replaced
  EXPECT_EQ(wnd.m_listPhoto.size(), 4u);
  EXPECT_EQ(wnd.m_listWnd.size(), 2u);
  // This window was never created, so no WM_CLOSE will empty its lists; the items of both loads
  // are released by hand.
  wnd.DestroyCtrls();
  CAppConfig::SetCurrent(current);
}

TEST_F(BaseModuleWndTest, ContainerDrawsOwnersBackgroundThenItsPictures) {
  testkit::TempDir dir;
  CSkinHost host;
  ASSERT_TRUE(host.CreateHost(300, 200));

  const QColor green(0, 200, 0);
  // A picture whose right half is transparent: the background shows through.
  const std::wstring half = WritePicture(dir, "half.png", 20, 10, [&](int x, int) {
    return x < 10 ? green : QColor(0, 0, 0, 0);
  });
  CTransparentContainer card(&CSkinHost::BkDC);
  LayoutPhotoItem* shown = new LayoutPhotoItem;
  shown->pImage = new Gdiplus::Bitmap(half.c_str());
  // The 20 × 10 picture fills 40 × 20, so its green half covers x 10 to 29 and its clear half x 30
  // to 49 in card coordinates.
  shown->rc = {10, 5, 50, 25};  // drawn at twice its size
  card.m_listPhoto.push_back(shown);
  LayoutPhotoItem* hidden = new LayoutPhotoItem;
  hidden->pImage = new Gdiplus::Bitmap(SolidPicture(dir, "red.png", Qt::red).c_str());
  hidden->rc = {0, 0, 100, 40};
  // Its rectangle covers the whole 100 × 40 card and it is last in the list, so drawing it would
  // turn the pixels checked below red.
  hidden->bVisible = FALSE;
  card.m_listPhoto.push_back(hidden);
  ASSERT_TRUE(card.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(37, 53, 137, 93), &host, 1));
  kit::RunUntilIdle();

  // Outside the picture: the host's background under the card.
  for (POINT p : {POINT{0, 0}, POINT{5, 30}, POINT{99, 39}, POINT{35, 10}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    // The expected colour depends on the position in the host: card pixel (5, 30) must match host
    // pixel (42, 83). The last point, (35, 10), is within the picture's rectangle but in its clear
    // half.
    EXPECT_EQ(kit::PixelAt(card.GetSafeHwnd(), p.x, p.y), Background(37 + p.x, 53 + p.y));
  }
  EXPECT_EQ(kit::PixelAt(card.GetSafeHwnd(), 12, 7), Ref(green));
  EXPECT_EQ(kit::PixelAt(card.GetSafeHwnd(), 28, 23), Ref(green));

  // An empty caption draws nothing; a caption taken back leaves no trace.
  const QImage bare = kit::Capture(card.GetSafeHwnd());
  card.SetText(L"宝宝的第一天");
  kit::RunUntilIdle();
  EXPECT_NE(kit::Capture(card.GetSafeHwnd()), bare);
  card.SetText(nullptr);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::Capture(card.GetSafeHwnd()), bare);
  // The card keeps no picture between paints, so a larger card is painted
  // whole at its new size: the host's background reaches its new corner.
  card.MoveWindow(37, 53, 150, 60, TRUE);
  kit::RunUntilIdle();
  // (149, 59) is the last pixel of the 150 × 60 card and lay outside the old 100 × 40 one.
  EXPECT_EQ(kit::PixelAt(card.GetSafeHwnd(), 149, 59), Background(37 + 149, 53 + 59));
  EXPECT_EQ(kit::PixelAt(card.GetSafeHwnd(), 12, 7), Ref(green));

  // Without a background the pictures are still drawn.
  CTransparentContainer bare2(&CSkinHost::NoBkDC);
  LayoutPhotoItem* again = new LayoutPhotoItem;
  again->pImage = new Gdiplus::Bitmap(half.c_str());
  again->rc = {0, 0, 20, 10};
  bare2.m_listPhoto.push_back(again);
  ASSERT_TRUE(bare2.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 150, 40, 170), &host, 2));
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(bare2.GetSafeHwnd(), 2, 2), Ref(green));
}

TEST_F(BaseModuleWndTest, DraggingTheContainerDragsTheMainWindow) {
  CSkinHost host;
  ASSERT_TRUE(host.CreateHost(300, 200));
  ScopedMainWnd main(&host);
  CTransparentContainer card(&CSkinHost::BkDC);
  ASSERT_TRUE(card.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 60), &host, 1));
  kit::RunUntilIdle();

  kit::Press(card.GetSafeHwnd(), {15, 12});
  kit::Release(card.GetSafeHwnd(), {15, 12});
  kit::RunUntilIdle();
  ASSERT_EQ(host.captionDrags.size(), 1u);
  EXPECT_EQ(host.captionDrags[0].first, static_cast<WPARAM>(HTCAPTION));
  // The words hold the press in the card's own client coordinates; translated to the host, where
  // the card sits at (20, 20), they would be 35 and 32.
  EXPECT_EQ(LOWORD(host.captionDrags[0].second), 15);
  EXPECT_EQ(HIWORD(host.captionDrags[0].second), 12);
}
