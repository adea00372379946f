// The text editor's tests: the program's resources and Classic skin, a
// window standing in for the edit page that keeps every UWM_TEXT_CHANGED
// with the text the working object held when it arrived, a real canvas on
// it, and the editor created over the canvas the way the canvas creates it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/BaseEditPanel.h"
#include "diary/TextEditAdvancedSetWnd.h"
#include "diary/TextEditNormalSetWnd.h"
#include "diary/TextEditView.h"
#include "foundation/UserMessages.h"
#include "testkit/TestFolders.h"
#include "user/CommCtrl.h"
#include "user/Controls.h"

namespace texttest {

namespace kit = platform::user::test;

class CEditPageStandIn : public CWnd {
 public:
  struct Change {
    const CTextObj* object;
    std::wstring text;
  };
  std::vector<Change> changes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_TEXT_CHANGED) {
      const auto* object = reinterpret_cast<const CTextObj*>(wParam);
      changes.push_back({object, object ? object->TextContent : std::wstring()});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The editor as the canvas drives it: while offerKeys is set, every key
// press in the editor is offered to HandleClipboardKey first, and a key it
// took stops there (the edit page keeps it from the edit).
class CKeyOfferingView : public CTextEditView {
 public:
  using CTextEditView::CTextEditView;
  bool offerKeys = false;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (offerKeys && pMsg->message == WM_KEYDOWN && HandleClipboardKey(static_cast<UINT>(pMsg->wParam)))
      return TRUE;
    return CTextEditView::PreTranslateMessage(pMsg);
  }
};

class TextEditorTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    platform::user::RegisterStandardControls();
    ASSERT_TRUE(page_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"edit page", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                               nullptr, nullptr));
    ASSERT_TRUE(canvas_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE,
                                 CRect(0, 0, 800, 600), &page_, 100));
    view_ = new CKeyOfferingView(&canvas_);
    CreateView();
  }

  void TearDown() override {
    delete view_;
    view_ = nullptr;
    if (canvas_.GetSafeHwnd()) {
      canvas_.DestroyCtrls();
      canvas_.DestroyWindow();
    }
    if (page_.GetSafeHwnd()) page_.DestroyWindow();
    kit::RunUntilIdle(200);
    uitest::ProgramTest::TearDown();
  }

  // The editor's window at the canvas's bottom-right corner, shown.
  void CreateView() {
    const LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_TRUE(view_->CreateEx(0, cls, L"", WS_POPUP, 800 - CTextEditView::kViewWidth,
                                600 - CTextEditView::kViewHeight, CTextEditView::kViewWidth,
                                CTextEditView::kViewHeight, canvas_.GetSafeHwnd(), nullptr));
    view_->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
  }

  // A text object as the page holds one.
  static CTextObj Sample(const std::wstring& text) {
    CTextObj obj;
    obj.TextContent = text;
    obj.FontType = L"宋体";
    obj.FontSize = 24;
    obj.m_color = 0xFF3366CC;
    obj.ReservInt1 = static_cast<int>(0xFFFFFFFFu);
    obj.SetRect(RECT{100, 80, 300, 140});
    return obj;
  }

  // Delivers everything pending and hands back the changes that arrived.
  std::vector<CEditPageStandIn::Change> TakeChanges() {
    kit::RunUntilIdle();
    std::vector<CEditPageStandIn::Change> out;
    out.swap(page_.changes);
    return out;
  }

  CTextEditNormalSetWnd* Normal() { return view_->m_pNormalSetWnd; }
  CTextEditAdvancedSetWnd* Advanced() { return view_->m_pAdvancedSetWnd; }

  // A slider moved to pos as a drag leaves it: the position, then the
  // scroll message its parent hears.
  static void MoveSlider(CWnd* panel, CCusSliderCtrl* slider, int pos) {
    slider->SetPos(pos);
    panel->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(slider->m_hWnd));
  }

  static POINT Centre(CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    return POINT{rc.Width() / 2, rc.Height() / 2};
  }

  CEditPageStandIn page_;
  CBaseEditPanel canvas_;
  CKeyOfferingView* view_ = nullptr;
};

}  // namespace texttest
