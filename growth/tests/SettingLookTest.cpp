// How the settings dialog, its two pages and the password dialog look with
// the shipped layout: every button shows its caption, and every control of a
// page lies inside the page without covering another, each label wide
// enough for its text.
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/ImageButton.h"
#include "foundation/XMLProfile.h"
#include "growth/ModifyPWDDlg.h"
#include "growth/PersonalSetting.h"
#include "growth/SettingDlg.h"
#include "growth/SystemSetting.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

// Runs step inside a modal loop once that loop has taken what is queued.
void InLoop(std::function<void()> step) {
  // The timer can only fire once something dispatches events, so a step queued before DoModal runs
  // inside that dialog's loop. While posted or sent messages are still waiting, the step is moved
  // into a new 5 ms timer, so it runs exactly once, after the queue has drained.
  QTimer::singleShot(5, [step = std::move(step)]() mutable {
    // The high word tells what is in the queue now; the low word would only tell what was added
    // since the last check.
    if (HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0) {
      InLoop(std::move(step));
      return;
    }
    step();
  });
}

// A null parent, a missing control or one of another class gives the marker text, so the
// comparison fails with a readable message instead of a crash.
std::wstring CaptionOf(CWnd* parent, int id) {
  auto* button = dynamic_cast<CImageButton*>(parent ? parent->GetDlgItem(id) : nullptr);
  return button ? std::wstring(button->m_strCaption.GetString()) : L"<no button>";
}

// The width text takes in the font the window draws it with.
int TextWidth(CWnd* wnd, CFont* font, const CString& text) {
  CClientDC dc(wnd);
  // With a null font the text is measured in the font the DC already has. A selected font is
  // swapped back out before the DC goes away.
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const int width = dc.GetTextExtent(text).cx;
  if (old) dc.SelectObject(old);
  return width;
}

class SettingLookTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ::InitCommonControls();
    ASSERT_TRUE(main_.CreateMainBackdrop(900, 640));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
  }
  void TearDown() override {
    // Pending messages run while the main window still exists; the scope is released only after
    // that window is destroyed.
    kit::RunUntilIdle();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    ProgramTest::TearDown();
  }

  uitest::CProgramMessageHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
};

TEST_F(SettingLookTest, EveryButtonShowsItsCaption) {
  struct Case {
    int page;  // 0: the dialog itself
    int id;
    const wchar_t* caption;
  };
  const Case cases[] = {
      {0, ID_SETTINGS_APPLY, L"应用"},
      {0, ID_SETTINGS_CANCEL, L"取消"},
      {0, ID_SETTINGS_OK, L"确定"},
      {ID_SETTINGS_PERSONAL, 10503, L"保存"},
      {ID_SETTINGS_PERSONAL, 10504, L"切换用户"},
      {ID_SETTINGS_SYSTEM, CSystemSetting::kBrowse, L"浏览…"},
      {ID_SETTINGS_SYSTEM, CSystemSetting::kOpenLocation, L"打开"},
      {ID_SETTINGS_SYSTEM, CSystemSetting::kDefaults, L"恢复默认设置"},
  };
  CSettingDlg dlg(ID_SETTINGS_PERSONAL, &main_);
  InLoop([&] {
    // The dialog opens on the personal page, and choosing the system page creates the second one.
    // Both must exist before the loop, since GetDlgItem looks each page up by its id; a hidden
    // page is found as well.
    dlg.SendMessage(WM_COMMAND, ID_SETTINGS_SYSTEM, 0);
    for (const Case& c : cases) {
      CWnd* owner = c.page ? dlg.GetDlgItem(c.page) : &dlg;
      EXPECT_EQ(c.caption, CaptionOf(owner, c.id)) << c.id;
    }
    // Without this DoModal would not return. The step may capture locals by reference because
    // DoModal keeps this frame alive until then.
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();

  CModifyPWDDlg password(&main_);
  InLoop([&] {
    EXPECT_EQ(L"确定", CaptionOf(&password, 11123));
    password.EndDialog(IDCANCEL);
  });
  password.DoModal();
}

TEST_F(SettingLookTest, PagesKeepTheirControlsApartAndTheirTextsWhole) {
  uitest::CBackdropHost host;
  ASSERT_TRUE(host.CreateBackdrop(L"host", 640, 460));
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"SettingModule.xml");
  ASSERT_TRUE(profile);
  const std::function<CBaseSetting*()> makers[] = {[] { return new CPersonalSetting; },
                                                    [] { return new CSystemSetting; }};
  for (const auto& make : makers) {
    std::unique_ptr<CBaseSetting> page(make());
    // The layout is loaded before Create, the same order the other page tests use.
    page->LoadLayout(profile);
    ASSERT_TRUE(page->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 40, 640, 410), &host,
                             page->m_nPageId));
    SCOPED_TRACE(page->m_nPageId);
    kit::RunUntilIdle();
    CRect client;
    page->GetClientRect(&client);

    struct Placed {
      CWnd* wnd;
      CRect rc;
    };
    std::vector<Placed> placed;
    for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      // Hidden controls are skipped, so they may share a place with a visible one.
      if (!child->IsWindowVisible()) continue;
      CRect rc;
      child->GetWindowRect(&rc);
      page->ScreenToClient(&rc);
      const int id = child->GetDlgCtrlID();
      // PtInRect leaves out the right and bottom edges. In a client area 490 wide, a control from
      // 400 to 490 passes, and one starting at 490 fails.
      EXPECT_TRUE(client.PtInRect(rc.TopLeft()) && rc.right <= client.right && rc.bottom <= client.bottom)
          << id << " lies outside the page";
      // Comparing only with the controls placed so far checks each pair once. Rectangles that
      // merely touch, one ending at 100 and the next starting there, have an empty intersection
      // and pass.
      for (const Placed& other : placed) {
        CRect both;
        EXPECT_FALSE(both.IntersectRect(&rc, &other.rc)) << id << " covers " << other.wnd->GetDlgCtrlID();
      }
      placed.push_back({child, rc});

      CString text;
      child->GetWindowText(text);
      if (auto* button = dynamic_cast<CImageButton*>(child)) {
        // A caption must leave 6 pixels of the button's width free: one 54 wide needs a button of
        // at least 60.
        EXPECT_LE(TextWidth(child, button->m_pFont, button->m_strCaption), rc.Width() - 6) << id;
      } else if (dynamic_cast<CStatic*>(child) && !text.IsEmpty()) {
        EXPECT_LE(TextWidth(child, child->GetFont(), text), rc.Width()) << id << " cuts its text";
      }
    }
    // A picture of the page for a person to look at.
    if (std::getenv("OVELLE_TEST_CAPTURES")) {
      host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      kit::RunUntilIdle();
      kit::SavePng(host.GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/settings-page-" +
                                                                std::to_string(page->m_nPageId) + ".png"));
    }
    // The window goes before its page object is deleted, and before the next page is created in
    // the same place on the host.
    page->DestroyWindow();
  }
  host.DestroyWindow();
}

}  // namespace
