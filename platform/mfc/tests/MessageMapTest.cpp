// Message maps and routing: handlers by message, the base class's map when
// the derived one lacks an entry, commands from children, reflection, and
// the PreTranslateMessage chain.
#include "MfcFixture.h"

using platform::user::test::RunUntilIdle;

namespace {

// Drives real windows with sent and posted messages, synthesized keys and timers, and tells who
// handled them from the logs, counters and return values kept in small probe classes. The probes
// declare their message maps at namespace scope, and the tests create windows for them mostly
// through the fixture's helpers. A sent message has been handled when the call returns, while a
// posted one needs the loop to run before its effects can be read. Tests that make a local window
// the thread's main window clear that pointer before the window object goes.
class MessageMapTest : public mfctest::MfcTest {};

// The private messages of these tests sit at different offsets from WM_USER (5, 20, 21, 40 and
// 70), so no two probes answer to the same number.
constexpr UINT UWM_PING = WM_USER + 5;
constexpr UINT kButtonId = 101;
constexpr UINT kRangeFirst = 200;
// ON_COMMAND_RANGE includes both ends, so 209 still belongs to the range and 210, which the test
// sends as kRangeLast + 1, is the first id past it.
constexpr UINT kRangeLast = 209;

// Sizes and range ids go to fields of their own and not to the log, so a stray WM_SIZE can't upset
// the exact comparison of the log after a repaint.
class CProbeWnd : public CWnd {
 public:
  std::vector<std::wstring> log;
  CREATESTRUCT created{};
  WPARAM pingW = 0;
  LPARAM pingL = 0;
  UINT rangeId = 0;
  CSize size;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // The structure belongs to the sender and is copied while the message runs. The copy is
    // shallow: lpszName stays a pointer, so reading it later relies on the title string still
    // being there.
    created = *cs;
    log.push_back(L"create");
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnPaint() {
    // CPaintDC validates the window's update region. Without it the region would stay invalid and
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(200, 0, 0));
    log.push_back(L"paint");
  }
  afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
  afx_msg LRESULT OnPing(WPARAM w, LPARAM l) {
    pingW = w;
    pingL = l;
    log.push_back(L"ping");
    // A value unlikely to come from default handling, so SendMessage returning 77 shows that the
    // handler's result reached the sender.
    return 77;
  }
  afx_msg void OnButton() { log.push_back(L"button"); }
  afx_msg void OnRange(UINT id) { rangeId = id; }
  afx_msg void OnDestroy() {
    log.push_back(L"destroy");
    CWnd::OnDestroy();
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_MESSAGE(UWM_PING, &CProbeWnd::OnPing)
  ON_BN_CLICKED(kButtonId, &CProbeWnd::OnButton)
  ON_COMMAND_RANGE(kRangeFirst, kRangeLast, &CProbeWnd::OnRange)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, WindowGetsCreatePaintPostedAndChildCommands) {
  CProbeWnd wnd;
  ASSERT_TRUE(CreateTop(wnd, 120, 80));
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  EXPECT_EQ(wnd.created.cx, 120);
  EXPECT_STREQ(wnd.created.lpszName, L"top");

  // Posting only queues the message: pingW and pingL stay 0 until RunUntilIdle dispatches it. The
  // SendMessage below runs the handler directly and is the one that can check the returned value.
  wnd.PostMessage(UWM_PING, 7, 9);
  RunUntilIdle();
  EXPECT_EQ(wnd.pingW, 7u);
  EXPECT_EQ(wnd.pingL, 9);
  EXPECT_EQ(wnd.SendMessage(UWM_PING, 1, 2), 77);

  // A command from a child window, and one of a range.
  CWnd child;
  ASSERT_TRUE(CreateChild(child, wnd, kButtonId));
  EXPECT_EQ(child.GetParent(), &wnd);
  // WM_COMMAND carries the id in the low word, the notification code in the high word and the
  // control's handle in lParam. The range command that follows has no control, so its lParam is 0.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kRangeFirst + 3, 0), 0);
  EXPECT_EQ(wnd.rangeId, kRangeFirst + 3);
  // Outside the range and of another notification code: nobody takes it.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kRangeLast + 1, 0), 0);
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, EN_CHANGE), reinterpret_cast<LPARAM>(child.m_hWnd));
  EXPECT_EQ(wnd.rangeId, kRangeFirst + 3);

  // Creation, the pings and the commands have left entries behind. With the log emptied, comparing
  // it whole shows that the repaint brought exactly one paint. UpdateWindow sends WM_PAINT
  // directly, so no loop has to run in between.
  wnd.log.clear();
  wnd.Invalidate();
  wnd.UpdateWindow();
  ASSERT_EQ(wnd.log, std::vector<std::wstring>{L"paint"});
  // The paint DC drew into the window's own image.
  EXPECT_EQ(platform::user::test::PixelAt(wnd.m_hWnd, 60, 40), RGB(200, 0, 0));

  wnd.MoveWindow(10, 10, 150, 90);
  RunUntilIdle();
  // OnSize gets the client size. It equals the 150 by 90 given to MoveWindow because a plain
  // WS_POPUP window has no border or caption.
  EXPECT_EQ(wnd.size, CSize(150, 90));

  // Kept aside because DestroyWindow clears m_hWnd. The log can still be read afterwards, since
  // the C++ object outlives its window.
  HWND hwnd = wnd.m_hWnd;
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  EXPECT_EQ(wnd.log.back(), L"destroy");
}

// ---- a derived class falls back to its base's map ---------------------------------

constexpr UINT UWM_BASE_ONLY = WM_USER + 20;
constexpr UINT UWM_BOTH = WM_USER + 21;
// The number is handed out at run time, so it can't be constexpr and enters the map through
// ON_REGISTERED_MESSAGE instead of ON_MESSAGE.
const UINT UWM_REGISTERED = ::RegisterWindowMessageW(L"OvelleMfcTestBroadcast");

// Each handler leaves its own text in last, and those that return a value return different
// numbers, so a test can tell the handlers apart by both. OnTimer returns nothing, which the
// sender sees as 0.
class CBaseProbe : public CWnd {
 public:
  std::wstring last;

 protected:
  afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM) { last = L"base-only"; return 1; }
  afx_msg LRESULT OnBothInBase(WPARAM, LPARAM) { last = L"base-both"; return 2; }
  afx_msg void OnTimer(UINT_PTR id) { last = L"base-timer-" + std::to_wstring(id); }
  afx_msg LRESULT OnRegistered(WPARAM, LPARAM) { last = L"base-registered"; return 4; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseProbe, CWnd)
  ON_REGISTERED_MESSAGE(UWM_REGISTERED, &CBaseProbe::OnRegistered)
  ON_MESSAGE(UWM_BASE_ONLY, &CBaseProbe::OnBaseOnly)
  ON_MESSAGE(UWM_BOTH, &CBaseProbe::OnBothInBase)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CDerivedProbe : public CBaseProbe {
 protected:
  afx_msg LRESULT OnBothInDerived(WPARAM, LPARAM) { last = L"derived-both"; return 3; }
  DECLARE_MESSAGE_MAP()
};
// The second argument names the map to search when this one has no match. Naming CWnd here would
// still compile, but would skip CBaseProbe's entries, and its messages would fall through to
// default handling.
BEGIN_MESSAGE_MAP(CDerivedProbe, CBaseProbe)
  ON_MESSAGE(UWM_BOTH, &CDerivedProbe::OnBothInDerived)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, DerivedMapFallsBackToBaseMap) {
  CDerivedProbe wnd;
  ASSERT_TRUE(CreateTop(wnd));
  struct Case {
    UINT message;
    WPARAM wParam;
    LRESULT result;
    const wchar_t* handler;
  } cases[] = {
      {UWM_BASE_ONLY, 0, 1, L"base-only"},
      {UWM_BOTH, 0, 3, L"derived-both"},  // the derived entry wins
      {WM_TIMER, 4, 0, L"base-timer-4"},
      {UWM_REGISTERED, 0, 4, L"base-registered"},
  };
  // Registered messages lie from 0xC000 up, and a failed registration gives 0. Checking this first
  // keeps a failed registration from looking like a routing error.
  ASSERT_GE(UWM_REGISTERED, 0xC000u);
  for (const Case& c : cases) {
    // Without this, a message that no handler takes could pass on the text left by the case before
    // it.
    wnd.last.clear();
    EXPECT_EQ(wnd.SendMessage(c.message, c.wParam), c.result) << c.handler;
    EXPECT_EQ(wnd.last, c.handler);
  }
  // A real timer reaches the base's handler too.
  wnd.last.clear();
  // Timer 9 fires every 10 ms and its WM_TIMER comes through the message loop, so RunUntil has to
  // pump until the handler has left its text.
  wnd.SetTimer(9, 10);
  EXPECT_TRUE(platform::user::test::RunUntil([&] { return wnd.last == L"base-timer-9"; }));
  wnd.KillTimer(9);
}

// ---- reflection to the control ------------------------------------------------------

constexpr UINT kEditId = 300;
// Notification codes are compared as UINT, so the negative value is cast once here. The map entry
// and the NMHDR then hold the same unsigned number.
constexpr UINT NM_PROBE = static_cast<UINT>(-2);
constexpr UINT NM_OTHER = static_cast<UINT>(-5);

// Handles its own notifications, although they are sent to the parent: the framework hands them
// back to the control through the reflect entries, which need no control id because they concern
// this window alone.
class CReflectingChild : public CWnd {
 public:
  int changes = 0;
  int notifies = 0;
  BOOL passOn = FALSE;  // the _EX handler lets the parent see the notification too
  // CtlColor returns this brush's handle, which is used after the handler has returned. As a
  // member it lives as long as the control does; a local brush would be gone by then.
  CBrush brush{RGB(1, 2, 3)};

 protected:
  afx_msg BOOL OnChange() {
    ++changes;
    // TRUE ends the routing at the control. With passOn FALSE the parent's count stays 0; with
    // passOn TRUE this returns FALSE and the same notification also reaches OnEditChange.
    return !passOn;
  }
  // A plain reflect handler returns nothing and counts as having handled the notification. What it
  // writes to *result, here 55, is what the sender of WM_NOTIFY gets back.
  afx_msg void OnProbeNotify(NMHDR*, LRESULT* result) {
    ++notifies;
    *result = 55;
  }
  afx_msg HBRUSH CtlColor(CDC* dc, UINT kind) {
    dc->SetTextColor(RGB(9, 9, 9));
    // A null brush means the control has no answer for this kind, which leaves the colour to the
    // parent.
    return kind == CTLCOLOR_STATIC ? static_cast<HBRUSH>(brush) : nullptr;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
  ON_CONTROL_REFLECT_EX(EN_CHANGE, &CReflectingChild::OnChange)
  ON_NOTIFY_REFLECT(NM_PROBE, &CReflectingChild::OnProbeNotify)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CNotifiedParent : public CWnd {
 public:
  int changes = 0;
  int others = 0;

 protected:
  afx_msg void OnEditChange() { ++changes; }
  afx_msg void OnOther(NMHDR* header, LRESULT* result) {
    // Adds 1 when the sender's id is 300 and 0 otherwise, so the count also checks that the header
    // arrived intact.
    others += header->idFrom == kEditId;
    *result = 66;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotifiedParent, CWnd)
  ON_EN_CHANGE(kEditId, &CNotifiedParent::OnEditChange)
  ON_NOTIFY(NM_OTHER, kEditId, &CNotifiedParent::OnOther)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, NotificationsAreReflectedToTheControlFirst) {
  CNotifiedParent parent;
  ASSERT_TRUE(CreateTop(parent));
  CReflectingChild child;
  ASSERT_TRUE(CreateChild(child, parent, kEditId));
  // The handle in lParam tells the framework which control to reflect to. With 0 there, WM_COMMAND
  // would count as a menu or accelerator command and have no control to go to.
  const LPARAM from = reinterpret_cast<LPARAM>(child.m_hWnd);

  parent.SendMessage(WM_COMMAND, MAKEWPARAM(kEditId, EN_CHANGE), from);
  EXPECT_EQ(child.changes, 1);
  EXPECT_EQ(parent.changes, 0);  // the control kept it
  child.passOn = TRUE;
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(kEditId, EN_CHANGE), from);
  EXPECT_EQ(child.changes, 2);
  EXPECT_EQ(parent.changes, 1);

  NMHDR header{child.m_hWnd, kEditId, NM_PROBE};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, kEditId, reinterpret_cast<LPARAM>(&header)), 55);
  EXPECT_EQ(child.notifies, 1);
  // A code the control does not reflect goes to the parent's ON_NOTIFY.
  NMHDR other{child.m_hWnd, kEditId, NM_OTHER};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, kEditId, reinterpret_cast<LPARAM>(&other)), 66);
  EXPECT_EQ(parent.others, 1);
  EXPECT_EQ(child.notifies, 1);

  // The parent's WM_CTLCOLOR* answer comes from the control's CtlColor.
  CClientDC dc(&child);
  const LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), from);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(child.brush));
  // The handler set the colour through a CDC of its own on the same device context, so the change
  // can be read back through dc.
  EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
}

// ---- the PreTranslateMessage chain ----------------------------------------------------

constexpr UINT UWM_ROUTED = WM_USER + 40;

// Shares its log with the main window, so one vector shows the order across both. The handlers use
// the pointer unchecked: it has to be set before keys or routed messages arrive.
class CKeyChild : public CWnd {
 public:
  std::vector<std::wstring>* log = nullptr;

 protected:
  afx_msg void OnKeyDown(UINT ch, UINT, UINT) { log->push_back(L"child-key-" + std::to_wstring(ch)); }
  afx_msg LRESULT OnRouted(WPARAM, LPARAM) {
    log->push_back(L"child-routed");
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyChild, CWnd)
  ON_WM_KEYDOWN()
  ON_MESSAGE(UWM_ROUTED, &CKeyChild::OnRouted)
END_MESSAGE_MAP()

class CMainProbe : public CWnd {
 public:
  std::vector<std::wstring>* log = nullptr;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) {
      log->push_back(L"main-pre-" + std::to_wstring(msg->wParam));
      // TRUE means the message is used up and is not dispatched: F5 stops here, while F6 goes on
      // to the child. Messages sent directly don't pass through this chain, only those taken from
      // the queue.
      return msg->wParam == VK_F5;  // the main window keeps F5
    }
    if (msg->message == UWM_ROUTED) log->push_back(L"main-pre-routed");
    return FALSE;
  }
};

TEST_F(MessageMapTest, MainWindowPreTranslatesBeforeTheTarget) {
  std::vector<std::wstring> log;
  CMainProbe main;
  main.log = &log;
  ASSERT_TRUE(CreateTop(main));
  thread_.m_pMainWnd = &main;
  CKeyChild child;
  child.log = &log;
  ASSERT_TRUE(CreateChild(child, main, 1));
  // The keys below are given to the main window's handle, but the child is expected to log them
  // because it has the focus. The loop runs first so that the focus change is complete.
  child.SetFocus();
  RunUntilIdle();

  platform::user::test::Key(main.m_hWnd, Qt::Key_F5);
  platform::user::test::Key(main.m_hWnd, Qt::Key_F6);
  child.PostMessage(UWM_ROUTED);
  RunUntilIdle();
  // There is one main-pre entry for each message, although main is both the child's parent and the
  // thread's main window: the chain must not ask it twice.
  const std::vector<std::wstring> expected = {
      L"main-pre-" + std::to_wstring(VK_F5),  // eaten: the child never sees it
      L"main-pre-" + std::to_wstring(VK_F6), L"child-key-" + std::to_wstring(VK_F6),
      L"main-pre-routed", L"child-routed"};
  EXPECT_EQ(log, expected);
  // main is a local object. The fixture's TearDown pumps messages before it clears this pointer,
  // so leaving it set would have the loop ask a destroyed object.
  thread_.m_pMainWnd = nullptr;
}

// ---- lifetime ------------------------------------------------------------------------------

class CSelfDeletingFrame : public CFrameWnd {
 public:
  // The flag belongs to the caller and has to outlive the frame, since the destructor writes to
  // it.
  explicit CSelfDeletingFrame(bool* gone) : gone_(gone) {}
  ~CSelfDeletingFrame() override { *gone_ = true; }

 private:
  bool* gone_;
};

TEST_F(MessageMapTest, ClosingTheMainFrameDeletesItAndEndsTheLoop) {
  bool gone = false;
  // On the heap, because a frame window deletes itself when its window is gone; a local one would
  // be destroyed twice. After Run has returned the pointer must not be used, so the checks go by
  // gone and the saved handle.
  auto* frame = new CSelfDeletingFrame(&gone);
  ASSERT_TRUE(frame->Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  thread_.m_pMainWnd = frame;
  HWND hwnd = frame->m_hWnd;
  frame->ShowWindow(SW_SHOW);
  ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  // Run is the thread's message loop: it returns once the main frame is gone.
  EXPECT_EQ(thread_.Run(), 0);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(thread_.m_pMainWnd, nullptr);
}

TEST_F(MessageMapTest, ObjectOwnsItsWindowAndTemporariesDoNot) {
  HWND hwnd = nullptr;
  {
    CWnd wnd;
    ASSERT_TRUE(CreateTop(wnd));
    hwnd = wnd.m_hWnd;
  }
  EXPECT_FALSE(::IsWindow(hwnd));  // the object took its window with it

  HWND raw = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"raw", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  // FromHandle wraps a window that has no object of its own in a temporary one, and gives the same
  // one back until DeleteTempMap. After that call temp points at nothing usable.
  CWnd* temp = CWnd::FromHandle(raw);
  EXPECT_EQ(CWnd::FromHandle(raw), temp);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  CWnd::DeleteTempMap();
  EXPECT_TRUE(::IsWindow(raw));  // a temporary never destroys its window

  CWnd owner;
  ASSERT_TRUE(owner.Attach(raw));
  // The unnamed CWnd never gets the handle, so its destructor leaves the window standing for
  // owner.
  EXPECT_FALSE(CWnd().Attach(raw));  // one object per window
  // Once detached, owner no longer destroys the window when it goes out of scope, which leaves
  // that to the test.
  EXPECT_EQ(owner.Detach(), raw);
  ::DestroyWindow(raw);

  CWnd* none = nullptr;
  EXPECT_EQ(none->GetSafeHwnd(), nullptr);
}

// ---- subclassing an existing window --------------------------------------------------

constexpr UINT UWM_COUNTED = WM_USER + 70;
// A plain window procedure has no object to count in, so the count is global and the test resets
// it before use.
int g_originalCalls = 0;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == UWM_COUNTED) ++g_originalCalls;
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

class CCountingSubclass : public CWnd {
 public:
  int seen = 0;

 protected:
  afx_msg LRESULT OnCounted(WPARAM, LPARAM) {
    ++seen;
    // Default passes the current message on, with its own parameters, to the procedure that was
    // there before subclassing. That is why one message raises both seen and g_originalCalls.
    return Default();  // the window's own procedure still runs
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingSubclass, CWnd)
  ON_MESSAGE(UWM_COUNTED, &CCountingSubclass::OnCounted)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, SubclassedWindowRoutesThroughTheMapAndKeepsItsProcedure) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &CountingProc;
  wc.lpszClassName = L"MfcTestCounting";
  ASSERT_TRUE(AfxRegisterClass(&wc));
  HWND raw = ::CreateWindowExW(0, L"MfcTestCounting", L"raw", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  g_originalCalls = 0;
  {
    CCountingSubclass wnd;
    ASSERT_TRUE(wnd.SubclassWindow(raw));
    ::SendMessageW(raw, UWM_COUNTED, 0, 0);
    EXPECT_EQ(wnd.seen, 1);
    EXPECT_EQ(g_originalCalls, 1);
    wnd.SetWindowText(L"新名字");  // default handling of the original class
    // Puts the first procedure back and lets go of the handle. Without it the destructor at the
    // end of this block would take the window along, and the checks below would find none.
    EXPECT_EQ(wnd.UnsubclassWindow(), raw);
    ::SendMessageW(raw, UWM_COUNTED, 0, 0);
    EXPECT_EQ(wnd.seen, 1);  // no longer routed through the object
    EXPECT_EQ(g_originalCalls, 2);
  }
  EXPECT_TRUE(::IsWindow(raw));  // an unsubclassed object leaves the window alone
  wchar_t text[16] = {};
  ::GetWindowTextW(raw, text, 16);
  EXPECT_STREQ(text, L"新名字");
  ::DestroyWindow(raw);
}

// ---- placement -------------------------------------------------------------------------

TEST_F(MessageMapTest, CenterWindowUsesParentOwnerOrWorkArea) {
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                            300, nullptr, nullptr));
  thread_.m_pMainWnd = &main;

  CWnd child;
  ASSERT_TRUE(CreateChild(child, main, 5, CRect(0, 0, 100, 50)));
  child.CenterWindow();
  CRect rc;
  child.GetWindowRect(&rc);
  main.ScreenToClient(&rc);
  // (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125. GetWindowRect answers in screen coordinates,
  // so the rectangle has to be turned into the parent's client coordinates before comparing.
  EXPECT_EQ(rc, CRect(150, 125, 250, 175));  // the middle of the parent's client area

  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), L"box", WS_POPUP, 0, 0, 200, 100, nullptr,
                             nullptr));
  popup.CenterWindow();  // no owner: over the main window
  popup.GetWindowRect(&rc);
  // The main window starts at 100, 100 and measures 400 by 300, so its middle is 100 + 200 and 100
  // + 150.
  EXPECT_EQ(rc.CenterPoint(), CPoint(300, 250));

  // A hidden main window, or one shrunk to nothing at the screen's corner:
  // over the work area.
  CRect area;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  for (const bool shrunk : {false, true}) {
    SCOPED_TRACE(shrunk ? "shrunk" : "hidden");
    if (shrunk) {
      // SWP_SHOWWINDOW undoes the hiding of the pass before, so here the main window is visible
      // and its empty size alone has to send the popup to the work area.
      main.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
      main.ShowWindow(SW_HIDE);
    }
    popup.CenterWindow();
    popup.GetWindowRect(&rc);
    // Halving odd widths and heights rounds, so the centres may differ by one pixel.
    EXPECT_LE(std::abs(rc.CenterPoint().x - area.CenterPoint().x), 1);
    EXPECT_LE(std::abs(rc.CenterPoint().y - area.CenterPoint().y), 1);
  }
  thread_.m_pMainWnd = nullptr;
}

}  // namespace
