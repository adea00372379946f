// The tray window: its menu (items, texts, greying), the commands it sends
// the main window (once each, even when one comes back while another runs),
// the exit that closes even while the icon is kept, restoring from the icon,
// and the notice window that slides in at the bottom right.
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include "../../frame/tests/FrameFixture.h"
#include "foundation/ImageButton.h"
#include "shell/HandleTaryIconMsg.h"
#include "shell/TaryIconPoupDlg.h"

namespace traytest {
namespace {

namespace kit = platform::user::test;
using frametest::FrameTest;

// The hidden tray window as the application object makes it.
BOOL CreateTrayWnd(CHandleTaryIconMsg& tray) {
  return tray.Create(nullptr, L"TaryWnd", WS_CHILD, CRect(0, 0, 0, 0), CWnd::GetDesktopWindow(), IDC_TRAY_WND);
}

// One item of an open pop-up menu.
struct Item {
  std::wstring text;  // empty for the separator
  bool enabled;
  bool operator==(const Item& other) const { return text == other.text && enabled == other.enabled; }
};

// Opens the tray menu with a right click on the icon and reads it; the menu
// is dismissed without a choice. Empty when no menu opened.
std::vector<Item> ReadMenu(CHandleTaryIconMsg& tray) {
  std::vector<Item> items;
  bool looked = false;
  QTimer::singleShot(30, [&items, &looked] {
    looked = true;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions())
      items.push_back({action->isSeparator() ? std::wstring() : action->text().toStdWString(), action->isEnabled()});
    menu->hide();
  });
  tray.SendMessage(UWM_TRAYICON, ID_TRAY_ICON, WM_RBUTTONDOWN);
  // With no menu the click returns at once: the reader must still have run
  // before items goes, or it writes into the next caller's stack (or reads
  // that caller's menu).
  kit::RunUntil([&looked] { return looked; });
  kit::RunUntilIdle();
  return items;
}

// A stand-in main window that notes what it is sent.
class CRecordingMain : public CWnd {
 public:
  struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Seen> seen;
  std::function<void(UINT)> onMessage;

  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"MyOvelle", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300,
                    nullptr, nullptr);
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Seen& s : seen) out.push_back(s.msg);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const bool noted = message == WM_SYSCOMMAND || message == UWM_SWITCH_MODULE || message == UWM_SWITCH_USER ||
                       message == UWM_SHOW_GUIDE || message == WM_CLOSE;
    if (noted) {
      seen.push_back({message, wParam, lParam});
      if (onMessage) onMessage(message);
    }
    if (noted && message != WM_SYSCOMMAND) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TrayTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(CreateTrayWnd(tray_));
  }
  void TearDown() override {
    if (tray_.GetSafeHwnd()) tray_.DestroyWindow();
    FrameTest::TearDown();
  }
  // A stand-in main window in place of the frame.
  CRecordingMain& UseRecordingMain() {
    EXPECT_TRUE(recording_.Make());
    thread_.m_pMainWnd = &recording_;
    return recording_;
  }

  CHandleTaryIconMsg tray_;
  CRecordingMain recording_;
};

TEST_F(TrayTest, MenuGreysWhatCannotBeReachedNow) {
  // Without a main window there is no menu.
  EXPECT_TRUE(ReadMenu(tray_).empty());

  ASSERT_NE(Make(), nullptr);
  const std::wstring settings = Res(390), user = Res(391), guide = Res(392), about = Res(393), exit = Res(460);
  for (const std::wstring& text : {settings, user, guide, about, exit}) EXPECT_FALSE(text.empty());
  const auto menu = [&](bool pages, bool exitEnabled) {
    return std::vector<Item>{{settings, pages}, {user, pages}, {guide, pages}, {about, pages},
                             {L"", true},       {exit, exitEnabled}};
  };
  EXPECT_EQ(ReadMenu(tray_), menu(true, true));
  {
    CModalState::CScope box;  // a message box is up
    EXPECT_EQ(ReadMenu(tray_), menu(false, false));
  }
  ::ShowWindow(hwnd_, SW_MINIMIZE);
  kit::RunUntilIdle();
  ASSERT_TRUE(::IsIconic(hwnd_));
  EXPECT_EQ(ReadMenu(tray_), menu(false, true));
}

TEST_F(TrayTest, ExitClosesEvenWhileTheIconIsKept) {
  ASSERT_NE(Make(), nullptr);
  for (IPlugInInterface* module : frame_->m_arrModules)
    if (auto* fake = dynamic_cast<frametest::CFakeModule*>(module)) fake->Answer(WM_CLOSE, 0);
  config_.m_bHoldTrayIcon = TRUE;
  kit::SetNotificationArea(1);
  config_.m_bQuitAfterSync = TRUE;
  // A plain close only hides the window to the tray …
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  kit::RunUntilIdle();
  ASSERT_TRUE(::IsWindow(hwnd_));
  EXPECT_FALSE(::IsWindowVisible(hwnd_));
  // … the tray's exit ends it.
  tray_.SendMessage(WM_COMMAND, ID_MAIN_CLOSE, 0);
  kit::RunUntilIdle();
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(config_.m_bQuitAfterSync, FALSE);
}

TEST_F(TrayTest, DoubleClickOrSingleActivationRestoresAndGivesUpAPendingQuit) {
  ASSERT_NE(Make(), nullptr);
  struct Case {
    LPARAM mouse;
    WPARAM icon;
    bool restores;
  };
  const Case cases[] = {{WM_LBUTTONDBLCLK, ID_TRAY_ICON, true},
                        {WM_LBUTTONUP, ID_TRAY_ICON, true},  // a status-notifier host's activation
                        {WM_LBUTTONDOWN, ID_TRAY_ICON, false},
                        {WM_MOUSEMOVE, ID_TRAY_ICON, false},
                        {WM_LBUTTONDBLCLK, 1, false}};  // another icon
  for (const Case& c : cases) {
    for (int hidden = 0; hidden < 2; ++hidden) {
      SCOPED_TRACE(testing::Message() << "mouse " << c.mouse << " icon " << c.icon << (hidden ? " hidden" : " minimised"));
      ::ShowWindow(hwnd_, SW_SHOW);
      ::ShowWindow(hwnd_, hidden ? SW_HIDE : SW_MINIMIZE);
      kit::RunUntilIdle();
      config_.m_bQuitAfterSync = TRUE;
      frame_->m_bForceClose = TRUE;
      tray_.PostMessage(UWM_TRAYICON, c.icon, c.mouse);
      kit::RunUntilIdle();
      EXPECT_EQ(::IsWindowVisible(hwnd_) && !::IsIconic(hwnd_), c.restores);
      EXPECT_EQ(config_.m_bQuitAfterSync, c.restores ? FALSE : TRUE);
      EXPECT_EQ(frame_->m_bForceClose, c.restores ? FALSE : TRUE);
    }
  }
  frame_->m_bForceClose = FALSE;
  ::ShowWindow(hwnd_, SW_RESTORE);
}

TEST_F(TrayTest, CommandsShowTheWindowAndSendTheirRequestOnce) {
  CRecordingMain& main = UseRecordingMain();
  struct Case {
    UINT command;
    std::vector<UINT> sent;  // after the window is shown
    WPARAM wParam;
  };
  const Case cases[] = {
      {ID_MENU_SETTINGS, {WM_SYSCOMMAND, UWM_SWITCH_MODULE}, ID_MODULE_SETTINGS},
      {ID_MENU_SWITCH_USER, {WM_SYSCOMMAND, UWM_SWITCH_USER}, 0},
      {ID_MENU_GUIDE, {UWM_SHOW_GUIDE}, 0},  // shown, not restored
      {ID_MENU_ABOUT, {WM_SYSCOMMAND}, 0},   // the About box is the application's
      {1500, {}, 0},                         // in the range, no item
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    main.ShowWindow(SW_HIDE);
    main.seen.clear();
    config_.m_bQuitAfterSync = TRUE;
    tray_.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(main.Messages(), c.sent);
    if (c.sent.empty()) continue;
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_EQ(config_.m_bQuitAfterSync, FALSE);
    if (c.sent[0] == WM_SYSCOMMAND) {
      EXPECT_EQ(main.seen[0].wParam, static_cast<WPARAM>(SC_RESTORE));
    }
    if (c.sent.back() != WM_SYSCOMMAND) {
      EXPECT_EQ(main.seen.back().wParam, c.wParam);
    }
  }

  // A command that comes back while one runs (from a window the first
  // opened) is dropped; the next one afterwards runs.
  main.seen.clear();
  main.onMessage = [&](UINT msg) {
    if (msg == UWM_SWITCH_MODULE) tray_.SendMessage(WM_COMMAND, ID_MENU_SWITCH_USER, 0);
  };
  tray_.SendMessage(WM_COMMAND, ID_MENU_SETTINGS, 0);
  EXPECT_EQ(main.Messages(), (std::vector<UINT>{WM_SYSCOMMAND, UWM_SWITCH_MODULE}));
  main.onMessage = nullptr;
  tray_.SendMessage(WM_COMMAND, ID_MENU_SWITCH_USER, 0);
  EXPECT_EQ(main.Messages().back(), static_cast<UINT>(UWM_SWITCH_USER));
  thread_.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

// ---- the notice window ------------------------------------------------------------

// A notice picture of one colour.
std::wstring NoticePicture(const testkit::TempDir& dir, const std::string& name, QColor colour) {
  QImage image(140, 100, QImage::Format_ARGB32);
  image.fill(colour);
  const std::string path = dir.Write(name, "");
  image.save(QString::fromStdString(path), "PNG");
  return Utf8ToWide(path);
}

TEST_F(TrayTest, NoticeSlidesInAndASecondReplacesTheFirst) {
  CRecordingMain& main = UseRecordingMain();
  const std::wstring red = NoticePicture(temp_, "red.png", QColor(220, 40, 40));
  const std::wstring blue = NoticePicture(temp_, "blue.png", QColor(40, 60, 220));
  CRect desktop;
  CWnd::GetDesktopWindow()->GetClientRect(&desktop);

  tray_.SendMessage(UWM_TRAY_NOTICE, reinterpret_cast<WPARAM>(red.c_str()), 0);
  ASSERT_NE(tray_.m_pPoupDlg, nullptr);
  const HWND first = tray_.m_pPoupDlg->GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(first));
  // Replaced while it is still sliding in: the second notice arrives among
  // the messages the first one's slide delivers.
  tray_.PostMessage(UWM_TRAY_NOTICE, reinterpret_cast<WPARAM>(blue.c_str()), 0);
  tray_.SendMessage(UWM_TRAY_NOTICE, reinterpret_cast<WPARAM>(red.c_str()), 0);
  kit::RunUntilIdle();
  EXPECT_FALSE(::IsWindow(first));
  ASSERT_NE(tray_.m_pPoupDlg, nullptr);
  const HWND notice = tray_.m_pPoupDlg->GetSafeHwnd();

  // Where it came to rest, what it says of itself, what it shows.
  CRect rc;
  ::GetWindowRect(notice, &rc);
  EXPECT_EQ(rc, CRect(desktop.right - 280, desktop.bottom - 260, desktop.right, desktop.bottom - 60));
  EXPECT_TRUE(::GetWindowLongPtrW(notice, GWL_EXSTYLE) & WS_EX_TOPMOST);
  wchar_t title[32] = {};
  ::GetWindowTextW(notice, title, 32);
  EXPECT_STREQ(title, L"我的托盘");
  EXPECT_EQ(::GetWindow(notice, GW_OWNER), main.GetSafeHwnd());
  const QImage shot = kit::Capture(notice);
  kit::SavePng(notice, QString::fromStdString(testkit::CaptureFolder() + "/tray_notice.png"));
  EXPECT_EQ(kit::PixelAt(notice, 60, 150), RGB(40, 60, 220));
  ASSERT_NE(tray_.m_pPoupDlg->m_pTipButton, nullptr);
  EXPECT_EQ(tray_.m_pPoupDlg->m_pTipButton->GetDlgCtrlID(), IDC_TRAY_POPUP_TIP);
  EXPECT_EQ(tray_.m_pPoupDlg->m_pTipButton->m_strTip, CString(Res(395).c_str()));

  // Its owner minimised or hidden to the tray: the notice stays.
  main.ShowWindow(SW_MINIMIZE);
  kit::RunUntilIdle();
  EXPECT_TRUE(::IsWindowVisible(notice));
  main.ShowWindow(SW_RESTORE);
  main.ShowWindow(SW_HIDE);
  kit::RunUntilIdle();
  EXPECT_TRUE(::IsWindowVisible(notice));

  // Its close button puts it away.
  RECT tip;
  ::GetWindowRect(tray_.m_pPoupDlg->m_pTipButton->GetSafeHwnd(), &tip);
  ::MapWindowPoints(nullptr, notice, reinterpret_cast<POINT*>(&tip), 2);
  kit::Click(notice, POINT{(tip.left + tip.right) / 2, (tip.top + tip.bottom) / 2});
  kit::RunUntilIdle();
  EXPECT_FALSE(::IsWindowVisible(notice));
  thread_.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

}  // namespace
}  // namespace traytest
