// Shared pieces of the edit canvas's tests: the application with the
// program's resources, the Classic skin and a current person on a private
// data folder; a window standing in for the main window (the tool-button
// posts land there); a host standing in for the edit page, which records what
// the canvas sends it and passes key presses on as the edit page does; and a
// canvas of 800 × 600 on it holding a page of generated pictures.
#pragma once

#include <gtest/gtest.h>

#include "PagePictures.h"

#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/BaseEditPanel.h"
#include "diary/TextEditView.h"
#include "diary/model/EditCommands.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "media/ImgEditWnd.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace canvastest {

namespace kit = platform::user::test;

constexpr int kSerial = 1700049600;

// The canvas with its page and helpers in reach of the tests.
class CTestCanvas : public CBaseEditPanel {
 public:
  using CBaseEditPanel::HitTestAt;
  using CBaseEditPanel::IsTextEditorFocused;
  using CBaseEditPanel::OpenTextEditor;
  using CBaseEditPanel::ShowPictureBar;

  // Hands the canvas a page (and a history) as an opened page would.
  void TakePage(CDiaryPageDoc* doc) {
    DeleteGuarded(m_pPageDoc);
    m_pPageDoc = doc;
    if (!m_pUndoCtrl) m_pUndoCtrl = new COperationCtrl;
  }
  void SetBkFrame(int on) { m_nBkFrame = on; }
};

// The edit page's stand-in: records the messages the canvas sends or posts
// it, answers the crop request, and hands key presses to the canvas the way
// the edit page does (first the text editor's key, then the key command).
class CPageHost : public CWnd {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Received> received;
  BOOL cropAnswer = FALSE;
  CBaseEditPanel* canvas = nullptr;

  int Count(UINT message, WPARAM wParam) const {
    int n = 0;
    for (const Received& r : received)
      if (r.message == message && r.wParam == wParam) ++n;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case UWM_EDIT_POPUP:
      case UWM_APPLY_THEME:
        received.push_back({message, wParam, lParam});
        return 0;
      case UWM_EDITPANEL_NOTIFY:
        received.push_back({message, wParam, lParam});
        if (wParam) *reinterpret_cast<BOOL*>(wParam) = cropAnswer;
        return 0;
      case WM_KEYDOWN:
        if (canvas) {
          canvas->SendMessage(UWM_EDITPANEL_TEXT, wParam, lParam);
          LRESULT result = 1;
          canvas->OnKeyCommand(static_cast<UINT>(wParam), &result);
        }
        return 0;
      default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
  }
};

// A w × h picture: a colour running from one corner to the other, so that a
// turn, a crop or a mirror shows in its pixels. PNG or JPEG by extension.
inline std::wstring WritePicture(const std::wstring& path, int w, int h, Gdiplus::ARGB from, Gdiplus::ARGB to) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&bitmap);
    Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(w, h), Gdiplus::Color(from),
                                       Gdiplus::Color(to));
    g.FillRectangle(&brush, 0, 0, w, h);
  }
  return diarytest::SaveByExtension(bitmap, path);
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The main window's stand-in: keeps every program message that reaches it,
// posted or sent, in order.
class CMainStandIn : public CWnd {
 public:
  std::vector<MSG> kept;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) {
      MSG msg{};
      msg.message = message;
      msg.wParam = wParam;
      msg.lParam = lParam;
      kept.push_back(msg);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CanvasTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    person_ = new CPerson(data_.wpath());
    CPerson::SetCurrent(person_);
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    app_.m_pMainWnd = &main_;
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"edit page", WS_POPUP | WS_VISIBLE, 100, 100,
                               800, 600, nullptr, nullptr));
    ASSERT_TRUE(canvas_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600),
                                 &host_, 100));
    host_.canvas = &canvas_;
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    kit::RunUntilIdle(200);
    TakeToolButtonPosts();
  }

  void TearDown() override {
    if (canvas_.GetSafeHwnd()) {
      canvas_.DestroyCtrls();
      canvas_.DestroyWindow();
    }
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    app_.m_pMainWnd = nullptr;
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    delete person_;
    kit::RunUntilIdle(200);
    uitest::ProgramTest::TearDown();
  }

  CDiaryPageDoc* Doc() { return canvas_.GetPageDoc(); }
  COperationCtrl* History() { return canvas_.GetUndoCtrl(); }
  const std::vector<CAbstractCmd*>& Undos() { return History()->GetUndoStack(); }

  std::wstring Picture(const std::wstring& name, int w, int h) {
    return WritePicture(files_.wpath() + name, w, h, 0xFFE8603C, 0xFF3C8CE8);
  }

  // A photo on the page: the region, and the picture when one is named.
  CPhotoObj* AddPhoto(const RECT& rect, const std::wstring& picture = L"") {
    auto* photo = new CPhotoObj;
    photo->SetRect(rect);
    if (!picture.empty()) {
      EXPECT_EQ(photo->SetImage(picture), 0);
    }
    Doc()->AppendObject(photo);
    return photo;
  }
  CTextObj* AddText(const RECT& rect, const std::wstring& text = L"小树苗") {
    CTextObj* object = Doc()->AddTextObject(rect, L"", text, 0xFF000000);
    if (object) object->m_bSelected = 0;
    return object;
  }

  // Mouse messages straight to the canvas (the flags as given).
  void Press(POINT p, WPARAM flags = MK_LBUTTON) {
    canvas_.SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(p.x, p.y));
  }
  void Move(POINT p, WPARAM flags = MK_LBUTTON) { canvas_.SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y)); }
  void Release(POINT p, WPARAM flags = 0) { canvas_.SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y)); }

  // The messages of one kind that reached the main window (those still
  // waiting in its queue first delivered), taken off its record in order.
  std::vector<MSG> TakeMainPosts(UINT message) {
    MSG msg;
    while (::PeekMessageW(&msg, main_.GetSafeHwnd(), 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    std::vector<MSG> taken, rest;
    for (const MSG& m : main_.kept) (m.message == message ? taken : rest).push_back(m);
    main_.kept.swap(rest);
    return taken;
  }
  // The UWM_ENABLE_TOOLBUTTON posts: their lParams in order.
  std::vector<LPARAM> TakeToolButtonPosts() {
    std::vector<LPARAM> ids;
    for (const MSG& m : TakeMainPosts(UWM_ENABLE_TOOLBUTTON)) {
      EXPECT_EQ(m.wParam, 0u);
      ids.push_back(m.lParam);
    }
    return ids;
  }

  bool TextEditorShown() {
    CTextEditView* view = canvas_.GetTextEditor();
    return view && view->GetSafeHwnd() && view->IsWindowVisible();
  }
  bool PictureBarShown() {
    CImgEditWnd* bar = canvas_.GetImgEditWnd();
    return bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
  }

  CWinApp app_;
  testkit::TempDir data_;
  testkit::TempDir files_;
  CPerson* person_ = nullptr;
  CMainStandIn main_;
  CPageHost host_;
  CTestCanvas canvas_;
};

}  // namespace canvastest
