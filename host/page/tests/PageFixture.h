// Shared pieces of the host page and tool bar tests: a stand-in for the main
// window (a top-level that keeps a background for its children and records
// the requests it gets), a module that records what the page does to it,
// the host page with its outside world (monitor, local page, About box)
// replaced, stand-ins for the home and diary panels of the right tool bar,
// and a catcher that answers the program's message boxes and keeps
// their texts.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/AppConfig.h"
#include "foundation/CusMessageBox.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "mfc/Afx.h"
#include "host/BottomToolBar.h"
#include "host/MainPage.h"
#include "host/PlugInInterface.h"
#include "host/RightToolBar.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace pagetest {

namespace kit = platform::user::test;
using uitest::BoxText;
using uitest::CollectBoxes;
using uitest::OpenBox;

constexpr int kWidth = 1216;
constexpr int kHeight = 700;

struct Request {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::wstring text;  // the search text of UWM_MODULE_COMMAND 10721
  FILETIME from{}, to{};  // the range of UWM_SET_DATE_RANGE
};

inline CString Text(UINT id) { return CString(CTools::LoadResString(id)); }

// The main window as the page and the bars see it: every program message,
// system command, close and caption drag is recorded, none acted on.
class CMainStandIn : public uitest::CRecordingHost<Request> {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER || message == WM_SYSCOMMAND || message == WM_CLOSE ||
        message == WM_NCLBUTTONDOWN || message == WM_COMMAND) {
      Request r{message, wParam, lParam, {}, {}, {}};
      if (message == UWM_MODULE_COMMAND && wParam == ID_BOTTOM_SEARCH && lParam)
        r.text = reinterpret_cast<const wchar_t*>(lParam);
      if (message == UWM_SET_DATE_RANGE && wParam && lParam) {
        r.from = *reinterpret_cast<const FILETIME*>(wParam);
        r.to = *reinterpret_cast<const FILETIME*>(lParam);
      }
      requests.push_back(r);
      return 0;
    }
    return CBackdropHost::WindowProc(message, wParam, lParam);
  }
};

// A module that records what is done to it and answers the tool buttons'
// state queries from a table.
class CFakeModule : public CBaseModulePage, public IPlugInInterface {
 public:
  explicit CFakeModule(int id) { m_info.dwModuleId = static_cast<DWORD>(id); }

  std::vector<std::string> calls;
  RECT area{0, 0, 0, 0};
  std::map<UINT, int> states;    // command → state; others fail
  std::vector<UINT> queried;
  std::vector<UINT> handled;     // the messages handed to HandleMessage

  BOOL CreateUnder(CWnd* parent) {
    return Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, parent, m_info.dwModuleId);
  }

  HRESULT Activate(CWnd* host, const RECT* rc) override {
    calls.push_back("Activate");
    if (rc) area = *rc;
    return IPlugInInterface::Activate(host, rc);
  }
  HRESULT Deactivate() override {
    calls.push_back("Deactivate");
    return IPlugInInterface::Deactivate();
  }
  int SetParentWnd(CWnd* parent) override {
    calls.push_back("SetParentWnd");
    SetParent(parent);
    return 1;
  }
  void Show(BOOL show) override {
    calls.push_back(show ? "Show" : "Hide");
    ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    handled.push_back(msg);
    return IPlugInInterface::HandleMessage(msg, wParam, lParam, result);
  }
  HRESULT QueryPage(int request, const UINT* command, int* state) override {
    queried.push_back(*command);
    auto found = states.find(*command);
    if (request != 1 || found == states.end()) return E_FAIL;
    *state = found->second;
    return S_OK;
  }
  HRESULT GetPlugInInterface(IPlugInInterface** out) override {
    *out = this;
    return S_OK;
  }
};

// The host page with its outside world replaced.
class CTestPage : public CMainPage {
 public:
  BOOL monitorStarts = TRUE;
  int monitorStarted = 0;
  std::vector<CString> pagesOpened;
  int aboutBoxes = 0;

 protected:
  BOOL StartMonitor() override {
    ++monitorStarted;
    return monitorStarts;
  }
  BOOL OpenLocalPage(const CString& path) override {
    pagesOpened.push_back(path);
    return realPages ? CMainPage::OpenLocalPage(path) : TRUE;
  }

 public:
  BOOL realPages = FALSE;  // pages go to the desktop's opener

 protected:
  void RunAboutBox() override { ++aboutBoxes; }

 public:
  // The cloud disk's answer to the sync's sign-in (no cloud disk here; −1:
  // the real sign-in), and the accounts it was asked for.
  int signInAnswer = 1;
  std::vector<std::wstring> signedInFor;

 protected:
  int AuthorizeDisk(NetDiskRecord& record) override {
    signedInFor.push_back(record.UserName);
    return signInAnswer < 0 ? CMainPage::AuthorizeDisk(record) : signInAnswer;
  }
};

// A panel of the right tool bar as the program's makers hand one in (the
// home page's card, the diary editor's side panel): it keeps the messages the
// bar passes on to it.
class CStandInPanel : public CBaseModuleWnd {
 public:
  using CBaseModuleWnd::CBaseModuleWnd;
  std::vector<UINT> passed;  // UWM_SHEET_PAGE and UWM_USERINFO_CHANGED received

  static CBaseModuleWnd* Make(GetBkDCProc proc) { return new CStandInPanel(proc); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_SHEET_PAGE || message == UWM_USERINFO_CHANGED) passed.push_back(message);
    return CBaseModuleWnd::WindowProc(message, wParam, lParam);
  }
};

// Waits for the next pop-up menu, reads its items' texts (an empty text for
// a separator; a sub-menu's title followed by its items in brackets) and
// chooses the item at index (the item j of the sub-menu at index i as
// (i + 1) * 100 + j), or none for −1.
inline std::shared_ptr<std::vector<QString>> ChooseFromMenu(int index) {
  auto texts = std::make_shared<std::vector<QString>>();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [texts, index, weak = std::weak_ptr<std::function<void()>>(poll)] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      if (auto again = weak.lock()) QTimer::singleShot(10, *again);
      return;
    }
    QAction* chosen = nullptr;
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
      QAction* action = actions[i];
      if (action->isSeparator()) {
        texts->push_back(QString());
        continue;
      }
      texts->push_back(action->text());
      if (i == index) chosen = action;
      if (QMenu* sub = action->menu()) {
        const QList<QAction*> items = sub->actions();
        for (int j = 0; j < items.size(); ++j) {
          texts->push_back(QStringLiteral("[") + items[j]->text() + QStringLiteral("]"));
          if (index == (i + 1) * 100 + j) chosen = items[j];
        }
      }
    }
    if (chosen) chosen->trigger();
    menu->hide();
  };
  QTimer::singleShot(10, *poll);
  // The poll keeps itself alive through the timer it re-arms.
  static std::vector<std::shared_ptr<std::function<void()>>> keep;
  keep.push_back(poll);
  return texts;
}

// Every program test: the Classic skin of the program folder, its strings
// and resources, a stand-in main window, and stand-ins for the right tool
// bar's home and diary panels (the tests of the home page and of the diary's
// side panel put the program's own there).
class PageTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CRightToolBar::s_pfnMakeHomePanel = &CStandInPanel::Make;
    CRightToolBar::s_pfnMakeTabPanel = &CStandInPanel::Make;
    ASSERT_TRUE(main_.CreateMainBackdrop(kWidth, kHeight));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
  }
  void TearDown() override {
    kit::RunUntilIdle();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    ProgramTest::TearDown();
  }

  static CXMLProfile* Frame() { return GetProfile(GetProfileMap(), L"Frame.xml"); }

  // The host page as the main frame makes it: its interface initialised, its
  // layout read, created over the whole client area.
  void MakePage(CTestPage& page) {
    page.Initialize();
    page.LoadLayout(page.m_pProfile);
    ASSERT_TRUE(page.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            RECT{0, 0, kWidth, kHeight}, &main_, IDC_MAINPAGE));
    kit::RunUntilIdle();
  }

  static RECT RectIn(CWnd* wnd, CWnd* parent) {
    RECT rc;
    wnd->GetWindowRect(&rc);
    parent->ScreenToClient(&rc);
    return rc;
  }

  CMainStandIn main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  testkit::TempDir temp_;
};

// A test of the right tool bar on the stand-in main window, made as the
// host page makes it.
class RightBarTest : public PageTest {
 protected:
  void TearDown() override {
    CloseBar();
    PageTest::TearDown();
  }

  void MakeBar() {
    CloseBar();
    bar_ = std::make_unique<CRightToolBar>(main_.GetSafeHwnd(), &CMainStandIn::BkDC);
    bar_->LoadLayout(Frame());
    ASSERT_TRUE(bar_->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{956, 60, 1204, 688}, &main_,
                             IDC_MAINPAGE_RIGHTBAR));
    kit::RunUntilIdle();
  }
  void CloseBar() {
    if (bar_ && bar_->GetSafeHwnd()) bar_->SendMessage(WM_CLOSE);
    bar_.reset();
  }

  std::unique_ptr<CRightToolBar> bar_;
};

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Str(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

inline BOOL Visible(CWnd* wnd) {
  return wnd && wnd->GetSafeHwnd() && (::GetWindowLongPtrW(wnd->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
}

}  // namespace pagetest
