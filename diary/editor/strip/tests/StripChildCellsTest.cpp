// Child-cell filling of the resource strip: pages of cell windows laid side
// by side one client width apart, scrolled a page at a time by WM_HSCROLL,
// and files reported one by one by a folder loader, with an Import button
// on every page.
#include "StripFixture.h"
#include "diary/BKImgCtrlEx.h"
#include "foundation/ImageButton.h"

namespace striptest {
namespace {

// The construction geometry (cells 70 × 52, margin 6, gaps 5 and 7, three
// columns) in a strip 240 wide and two rows high.
constexpr int kWidth = 240;

class StripChildCellsTest : public StripTest {
 protected:
  CObjListWndEx* MakeChildStrip(BOOL importCell) {
    StripSetup s;
    s.importCell = importCell;
    s.cols = 3;
    s.rows = 0;
    s.cellWidth = 70;
    s.cellHeight = 52;
    s.marginLeft = 6;
    s.marginTop = 0;
    s.gapX = 5;
    s.gapY = 7;
    s.rect = {20, 20, 20 + kWidth, 20 + 120};
    return MakeStrip(s);
  }

  static RECT ChildRect(CObjListWndEx& strip, CWnd* child) {
    CRect rc;
    child->GetWindowRect(&rc);
    strip.ScreenToClient(&rc);
    return rc;
  }

  static Gdiplus::Bitmap* Picture(int n) {
    auto* bitmap = new Gdiplus::Bitmap(60, 40, PixelFormat32bppARGB);
    const QColor c = Hue(n);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) bitmap->SetPixel(x, y, Gdiplus::Color(255, c.red(), c.green(), c.blue()));
    return bitmap;
  }
};

TEST_F(StripChildCellsTest, PagesLieOneClientWidthApartAndScrollAPageAtATime) {
  CObjListWndEx* strip = MakeChildStrip(FALSE);
  for (int i = 0; i < 14; ++i) strip->CreateItemCtrls(Picture(i));
  ASSERT_EQ(strip->m_listChild.size(), 14u);
  EXPECT_EQ(strip->m_nPage, 3);  // 6 cells a page

  // Cell 6 opens page 2 exactly one client width right of cell 0.
  const RECT first = ChildRect(*strip, strip->m_listChild[0]);
  const RECT second = ChildRect(*strip, strip->m_listChild[6]);
  EXPECT_EQ(first.left, 11);
  EXPECT_EQ(first.top, 7);
  EXPECT_EQ(second.left, 11 + kWidth);
  EXPECT_EQ(second.top, 7);
  EXPECT_EQ(ChildRect(*strip, strip->m_listChild[1]).top, 7 + 52 + 7);
  auto* cell = dynamic_cast<CBKImgCtrlEx*>(strip->m_listChild[0]);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_nKind, RES_KIND_BKGROUND);
  EXPECT_EQ(cell->m_nMessage, static_cast<UINT>(UWM_APPLY_TEMPLATE_FILE));

  strip->UpdateScrollRange();
  int minPos = -1, maxPos = -1;
  strip->GetScrollRange(SB_HORZ, &minPos, &maxPos);
  EXPECT_EQ(minPos, 0);
  EXPECT_EQ(maxPos, 3 * kWidth);

  // The thumb moves a page only when dragged farther than the cells of a
  // page: (240 / 75) × 75 + 6 − 10 = 221 pixels.
  struct Step {
    const char* what;
    UINT code;
    int track;
    int pos;
  } steps[] = {
      {"line right", SB_LINERIGHT, 0, 240},
      {"page right", SB_PAGERIGHT, 0, 480},
      {"right from the last page stays at max - W", SB_LINERIGHT, 0, 480},
      {"a short thumb drag", SB_THUMBTRACK, 530, 480},
      {"to the left end", SB_LEFT, 0, 0},
      {"a long thumb drag", SB_THUMBPOSITION, 400, 240},
      {"to the right end", SB_RIGHT, 0, 480},
      {"line left", SB_LINELEFT, 0, 240},
      {"page left", SB_PAGELEFT, 0, 0},
      {"left from the first page", SB_LINELEFT, 0, 0},
      {"end of scrolling changes nothing", SB_ENDSCROLL, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    strip->SendMessage(WM_HSCROLL, MAKEWPARAM(s.code, s.track), 0);
    kit::RunUntilIdle();
    EXPECT_EQ(strip->m_nScrollPos, s.pos);
    EXPECT_EQ(strip->GetScrollPos(SB_HORZ), s.pos);
    // The cells move with the content.
    EXPECT_EQ(ChildRect(*strip, strip->m_listChild[0]).left, 11 - s.pos);
    EXPECT_EQ(ChildRect(*strip, strip->m_listChild[13]).left, 11 + 2 * kWidth - s.pos);
  }
}

TEST_F(StripChildCellsTest, ReportedFilesBecomeCellsWithAnImportButtonOnEveryPage) {
  const std::wstring folder = dir.wpath() + L"loader";
  for (int i = 1; i <= 7; ++i) WritePicture(folder + L"/" + Name(L"f", i, L".png"), 60, 40, Hue(i));
  WriteText(folder + L"/notes.png", "no picture");
  CObjListWndEx* strip = MakeChildStrip(TRUE);
  strip->m_strLoadFolder = CString(folder.c_str());
  strip->m_hLoadEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE event = strip->m_hLoadEvent;

  const std::wstring names[] = {L"f01.png", L"f02.png", L"notes.png", L"f03.png", L"f04.png",
                                L"f05.png", L"f06.png", L"f07.png"};
  for (const std::wstring& name : names) {
    ResetEvent(event);
    strip->SendMessage(UWM_THREAD_DONE, reinterpret_cast<WPARAM>(name.c_str()), 0);
    // The loader is asked for the next file whatever became of this one.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << Narrow(name);
  }

  // Five cells a page (the last row of the third column is the Import
  // button's), so the sixth cell opens page 2 with a button of its own.
  std::vector<RECT> buttons;
  int cells = 0;
  for (size_t i = 0; i < strip->m_listChild.size(); ++i) {
    CWnd* child = strip->m_listChild[i];
    if (auto* button = dynamic_cast<CImageButton*>(child)) {
      EXPECT_EQ(button->GetDlgCtrlID(), ID_OBJLIST_IMPORT);
      buttons.push_back(ChildRect(*strip, button));
    } else if (auto* cell = dynamic_cast<CBKImgCtrlEx*>(child)) {
      // A cell's index is the number of child windows made before it.
      EXPECT_EQ(cell->m_lParam, static_cast<LPARAM>(i));
      ++cells;
    }
  }
  EXPECT_EQ(cells, 7);
  EXPECT_EQ(strip->m_nPage, 2);
  ASSERT_EQ(buttons.size(), 2u);
  const RECT slot1 = {6 + 2 * 70 + 3 * 5, 7 + 52 + 7, 6 + 2 * 70 + 3 * 5 + 70, 7 + 52 + 7 + 52};
  EXPECT_TRUE(::EqualRect(&buttons[0], &slot1));
  EXPECT_EQ(buttons[1].left, slot1.left + kWidth);

  // The end of the load stops the loader and closes its event.
  strip->SendMessage(UWM_THREAD_DONE, 0, 0);
  EXPECT_EQ(strip->m_hLoadEvent, nullptr);
  int minPos = -1, maxPos = -1;
  strip->GetScrollRange(SB_HORZ, &minPos, &maxPos);
  EXPECT_EQ(maxPos, 2 * kWidth);
}

}  // namespace
}  // namespace striptest
