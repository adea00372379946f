// The photo tool bar: its buttons where the layout puts them with their tips,
// each request posted to the canvas it works for, the effect menu checked by
// the black-and-white state with its command going to the canvas, the
// transparency pop-up placed under its button and following the bar, its
// slider moves forwarded as percentages, and keys that never end the bar.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "media/ImgEditWnd.h"
#include "testkit/TestFolders.h"
#include "user/CommCtrl.h"
#include "user/Controls.h"

namespace {

namespace kit = platform::user::test;

// Stands in for the canvas: keeps the bar's requests and menu commands.
class CCanvasStandIn : public CWnd {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Seen> seen;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_IMAGE_EDITED || message == WM_COMMAND) {
      seen.push_back({message, wParam, lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The bar, with its commands in reach of the tests.
class CTestBar : public CImgEditWnd {
 public:
  using CImgEditWnd::CImgEditWnd;
  int commandsSeen = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == ID_IMGEDIT_BLACKWHITE) ++commandsSeen;
    return CImgEditWnd::OnCommand(wParam, lParam);
  }
};

class ImgEditWndTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    platform::user::RegisterStandardControls();
    ASSERT_TRUE(page_.CreateEx(0, AfxRegisterWndClass(0), L"edit page", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr));
    ASSERT_TRUE(canvas_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &page_,
                                 100));
    bar_ = std::make_unique<CTestBar>(&canvas_);
    ASSERT_TRUE(bar_->Create(CImgEditWnd::IDD, &canvas_));
    kit::RunUntilIdle();
  }
  void TearDown() override {
    bar_.reset();
    canvas_.DestroyWindow();
    page_.DestroyWindow();
    kit::RunUntilIdle(200);
    uitest::ProgramTest::TearDown();
  }

  // Shown under a photo as the canvas shows it.
  void ShowBar(int x, int y) {
    bar_->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    bar_->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
  }

  CWnd* Button(UINT id) { return bar_->GetDlgItem(id); }
  void Press(UINT id) {
    CWnd* button = Button(id);
    ASSERT_TRUE(button);
    CRect rc;
    button->GetClientRect(&rc);
    kit::Click(button->m_hWnd, rc.CenterPoint());
    kit::RunUntilIdle();
  }
  std::vector<CCanvasStandIn::Seen> TakeSeen() {
    kit::RunUntilIdle();
    std::vector<CCanvasStandIn::Seen> out;
    out.swap(canvas_.seen);
    return out;
  }
  CRect ScreenRect(CWnd* wnd) {
    CRect rc;
    wnd->GetWindowRect(&rc);
    return rc;
  }

  CWnd page_;
  CCanvasStandIn canvas_;
  std::unique_ptr<CTestBar> bar_;
};

const UINT kButtons[] = {10865, 10866, 10867, 10868, 10869, 10870, 10871, 10872, 10873};

TEST_F(ImgEditWndTest, ButtonsStandWhereTheLayoutPutsThemWithTheirTips) {
  // Made hidden, at the origin, as large as its picture.
  EXPECT_FALSE(bar_->IsWindowVisible());
  CRect bar = ScreenRect(bar_.get());
  EXPECT_EQ(bar, CRect(0, 0, 282, 36));
  ASSERT_EQ(bar_->m_buttons.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    CImageButton* button = bar_->m_buttons[i];
    EXPECT_EQ(static_cast<UINT>(button->GetDlgCtrlID()), kButtons[i]);
    CRect rc = ScreenRect(button);
    EXPECT_EQ(rc, CRect(8 + 30 * int(i), 4, 36 + 30 * int(i), 32)) << i;
    EXPECT_EQ(std::wstring(button->m_strTip.GetString()), std::wstring(CTools::LoadResString(605 + UINT(i))));
    EXPECT_TRUE(button->m_pImages[IMAGEBTN_NORMAL] != nullptr);
  }
}

TEST_F(ImgEditWndTest, EachRequestButtonPostsItsIdToTheCanvas) {
  ShowBar(100, 400);
  for (UINT id : {10865u, 10866u, 10867u, 10868u, 10869u, 10872u, 10873u}) {
    Press(id);
    const auto seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u) << id;
    EXPECT_EQ(seen[0].message, static_cast<UINT>(UWM_IMAGE_EDITED));
    EXPECT_EQ(seen[0].wParam, id);
    EXPECT_EQ(seen[0].lParam, 0);
  }
  // The spare id is forwarded as well.
  bar_->SendMessage(WM_COMMAND, MAKEWPARAM(CImgEditWnd::IDC_IMGEDIT_SPARE, BN_CLICKED), 0);
  const auto seen = TakeSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(CImgEditWnd::IDC_IMGEDIT_SPARE));
}

TEST_F(ImgEditWndTest, TransparencyPopUpSitsUnderItsButtonAndForwardsEveryMove) {
  ShowBar(100, 400);
  bar_->m_nTransparency = 35;
  Press(CImgEditWnd::IDC_IMGEDIT_TRANS);
  CChangeTransDlg& popup = bar_->m_transDlg;
  ASSERT_TRUE(popup.GetSafeHwnd());
  EXPECT_TRUE(popup.IsWindowVisible());
  const CRect button = ScreenRect(Button(CImgEditWnd::IDC_IMGEDIT_TRANS));
  EXPECT_EQ(ScreenRect(&popup), CRect(button.left - 50, button.bottom + 6, button.left + 130, button.bottom + 36));
  EXPECT_EQ(popup.m_slider.GetPos(), 35);
  EXPECT_EQ(popup.m_strPercent, CString(L"35%"));
  EXPECT_TRUE(TakeSeen().empty());  // opening it asks nothing of the canvas

  // Slider moves come back to the canvas as percentages under the button's id.
  for (int pos : {35, 0, 100}) {
    popup.m_slider.SetPos(pos);
    popup.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(popup.m_slider.m_hWnd));
    const auto seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u) << pos;
    EXPECT_EQ(seen[0].message, static_cast<UINT>(UWM_IMAGE_EDITED));
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(CImgEditWnd::IDC_IMGEDIT_TRANS));
    EXPECT_EQ(seen[0].lParam, pos);
  }

  // Pressed again: still shown, placed again, the slider back to the bar's value.
  bar_->m_nTransparency = 80;
  Press(CImgEditWnd::IDC_IMGEDIT_TRANS);
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_EQ(popup.m_slider.GetPos(), 80);
  EXPECT_EQ(popup.m_strPercent, CString(L"80%"));

  // It follows the bar.
  ShowBar(300, 200);
  EXPECT_TRUE(popup.IsWindowVisible());
  const CRect moved = ScreenRect(Button(CImgEditWnd::IDC_IMGEDIT_TRANS));
  EXPECT_EQ(ScreenRect(&popup).TopLeft(), CPoint(moved.left - 50, moved.bottom + 6));

  // Any other button hides it before its request goes out.
  Press(CImgEditWnd::IDC_IMGEDIT_ROTATE);
  EXPECT_FALSE(popup.IsWindowVisible());
  auto seen = TakeSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(CImgEditWnd::IDC_IMGEDIT_ROTATE));

  // A click on the bar, or the bar hidden, hides it too.
  Press(CImgEditWnd::IDC_IMGEDIT_TRANS);
  ASSERT_TRUE(popup.IsWindowVisible());
  kit::Click(bar_->m_hWnd, POINT{3, 18});
  kit::RunUntilIdle();
  EXPECT_FALSE(popup.IsWindowVisible());
  Press(CImgEditWnd::IDC_IMGEDIT_TRANS);
  ASSERT_TRUE(popup.IsWindowVisible());
  bar_->ShowWindow(SW_HIDE);
  kit::RunUntilIdle();
  EXPECT_FALSE(popup.IsWindowVisible());
}

// Opens the effect menu and reads it: the item's text and check, then picks
// it (or closes the menu).
struct MenuRead {
  std::wstring text;
  bool checked = false;
  int items = 0;
};
MenuRead OpenEffectMenu(CImgEditWnd& bar, bool pick) {
  MenuRead read;
  bool looked = false;
  // Looks again until the menu is up (a loaded machine may take a while).
  std::function<void()> look = [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      QTimer::singleShot(30, look);
      return;
    }
    looked = true;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      ++read.items;
      read.text = action->text().toStdWString();
      read.checked = action->isChecked();
      if (pick) {
        action->trigger();
        break;
      }
    }
    menu->hide();
  };
  QTimer::singleShot(30, look);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImgEditWnd::IDC_IMGEDIT_EFFECT, BN_CLICKED), 0);
  kit::RunUntil([&] { return looked; });
  kit::RunUntilIdle();
  return read;
}

TEST_F(ImgEditWndTest, EffectMenuShowsTheBlackAndWhiteStateAndTellsTheCanvas) {
  ShowBar(100, 400);
  for (BOOL blackWhite : {TRUE, FALSE}) {
    bar_->m_bBlackWhite = blackWhite;
    const MenuRead read = OpenEffectMenu(*bar_, false);
    EXPECT_EQ(read.items, 1);
    EXPECT_EQ(read.text, L"黑白效果");
    EXPECT_EQ(read.checked, blackWhite == TRUE);
    EXPECT_TRUE(TakeSeen().empty());  // the menu itself asks nothing
  }
  bar_->m_bBlackWhite = TRUE;
  OpenEffectMenu(*bar_, true);
  const auto seen = TakeSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(LOWORD(seen[0].wParam), CImgEditWnd::ID_IMGEDIT_BLACKWHITE);
  EXPECT_EQ(bar_->commandsSeen, 0);  // to the canvas, not the bar
}

TEST_F(ImgEditWndTest, EnterAndEscapeDoNotEndTheBar) {
  ShowBar(100, 400);
  bar_->m_buttons[0]->SetFocus();
  for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
    kit::Key(bar_->m_hWnd, key);
    kit::RunUntilIdle();
    EXPECT_TRUE(::IsWindow(bar_->m_hWnd)) << key;
    EXPECT_TRUE(bar_->IsWindowVisible()) << key;
  }
  MSG sys{bar_->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0, 0, {0, 0}};
  EXPECT_FALSE(bar_->PreTranslateMessage(&sys));
  // No request went out for a key.
  EXPECT_TRUE(TakeSeen().empty());
}

TEST_F(ImgEditWndTest, TheBarAndItsPopUpLookRight) {
  ShowBar(100, 400);
  bar_->m_nTransparency = 60;
  Press(CImgEditWnd::IDC_IMGEDIT_TRANS);
  kit::RunUntilIdle();
  const QImage barImage = kit::Capture(bar_->m_hWnd);
  const QImage popupImage = kit::Capture(bar_->m_transDlg.m_hWnd);
  // Both as they stand on the screen, on a grey backdrop.
  const CRect barRect = ScreenRect(bar_.get());
  const CRect popupRect = ScreenRect(&bar_->m_transDlg);
  const CRect all = barRect | popupRect;
  QImage shot(all.Width() + 20, all.Height() + 20, QImage::Format_ARGB32);
  shot.fill(qRgb(0x90, 0x90, 0x90));
  {
    QPainter p(&shot);
    p.drawImage(barRect.left - all.left + 10, barRect.top - all.top + 10, barImage);
    p.drawImage(popupRect.left - all.left + 10, popupRect.top - all.top + 10, popupImage);
  }
  shot.save(QString::fromStdString(testkit::CaptureFolder() + "/photo-tool-bar.png"));

  ASSERT_EQ(barImage.size(), QSize(282, 36));
  ASSERT_EQ(popupImage.size(), QSize(180, 30));
  // The bar ends with its picture's round corners: nothing of it stands in
  // the clear corners, so the page shows there.
  CRgn shape;
  shape.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(bar_->GetWindowRgn(static_cast<HRGN>(shape.GetSafeHandle())), ERROR);
  for (const POINT corner : {POINT{0, 0}, POINT{281, 0}, POINT{0, 35}, POINT{281, 35}, POINT{1, 1}}) {
    EXPECT_FALSE(shape.PtInRegion(corner)) << corner.x << "," << corner.y;
  }
  EXPECT_TRUE(shape.PtInRegion(141, 18));
  EXPECT_TRUE(shape.PtInRegion(4, 18));
  // The bar's cream band, and a glyph on each button.
  const QRgb band = barImage.pixel(4, 18);
  EXPECT_GT(qRed(band), 0xE8);
  EXPECT_GT(qGreen(band), 0xD8);
  auto distance = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
  };
  for (int i = 0; i < 9; ++i) {
    const QRgb face = barImage.pixel(12 + 30 * i, 8);
    int ink = 0;
    for (int y = 8; y < 28; ++y)
      for (int x = 12 + 30 * i; x < 32 + 30 * i; ++x)
        if (distance(barImage.pixel(x, y), face) > 90) ++ink;
    EXPECT_GT(ink, 20) << i;
  }
  // The pop-up's label and percentage are drawn.
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 180; ++x)
      if (qGray(popupImage.pixel(x, y)) < 120) ++dark;
  EXPECT_GT(dark, 30);
}

}  // namespace
