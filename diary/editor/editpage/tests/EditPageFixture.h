// Shared pieces of the edit page's tests: the application with the program's
// resources, the Classic skin and a current person on a private data folder
// (real SQLite files); a main window's stand-in that hands out the diary
// module's layout profile and keeps what reaches it; a module's stand-in
// that answers the diary state and the template choice and keeps the
// saved-diary notices; and the edit page itself, made and shown as the
// module makes it.
#pragma once

#include <gtest/gtest.h>

#include "PagePictures.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/BaseEditPanel.h"
#include "diary/DiaryEditInfoParentDlg.h"
#include "diary/DiaryEditPage.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/DlgMatteWnd.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/CodePage.h"
#include "objects/PhotoObj.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace editpagetest {

namespace kit = platform::user::test;

// 2023-11-15 12:00 UTC and a day later.
constexpr int kSerial = 1700049600;
constexpr int kNextDay = kSerial + 86400;

// The page with its helpers in reach of the tests.
class CTestEditPage : public CDiaryEditPage {
 public:
  using CDiaryEditPage::CDiaryEditPage;
  using CDiaryEditPage::m_listWnd;

  // No cloud disk here: the sign-in is refused without asking anybody,
  // unless a test lets it pass.
  int signInAnswer = 1;

 protected:
  int AuthorizeDisk(CXKliveDisk&, NetDiskRecord&) override { return signInAnswer; }
};

// A message that reached a stand-in.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The main window: answers the profile query for the diary module, keeps
// every program message.
class CMainStandIn : public CWnd {
 public:
  CXMLProfile* profile = nullptr;
  std::vector<Seen> kept;
  std::vector<DiaryIndexRecord> captions;  // the records of UWM_SET_CAPTION

  std::vector<Seen> Only(UINT message) const {
    std::vector<Seen> out;
    for (const Seen& s : kept)
      if (s.message == message) out.push_back(s);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_QUERY_MODULE_VALUE)
      return wParam == 10380 && profile ? reinterpret_cast<LRESULT>(profile) : static_cast<LRESULT>(-1);
    if (message == UWM_SET_CAPTION && wParam) captions.push_back(*reinterpret_cast<DiaryIndexRecord*>(wParam));
    if (message >= WM_USER) {
      kept.push_back({message, wParam, lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The diary module: the diary to open and the new-diary flag, the template
// it chooses, and the saved-diary notices it got (sent or posted).
class CModuleStandIn : public uitest::CBackdropHost {
 public:
  int toOpen = 0;
  int newFlag = 0;
  int chosenTemplate = 0;
  int reloads = 0;
  std::vector<Seen> saved;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case UWM_DIARY_GETSTATE:
        if (wParam) *reinterpret_cast<int*>(wParam) = toOpen;
        if (lParam) *reinterpret_cast<int*>(lParam) = newFlag;
        return toOpen;
      case UWM_DIARY_RELOAD:
        ++reloads;
        return chosenTemplate;
      case UWM_DIARY_SAVED:
        saved.push_back({message, wParam, lParam});
        return 0;
      default:
        return uitest::CBackdropHost::WindowProc(message, wParam, lParam);
    }
  }
};

class EditPageTest : public uitest::ProgramTest {
 public:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    person_ = new CPerson(data_.wpath());
    CPerson::SetCurrent(person_);
    main_.profile = GetProfile(GetProfileMap(), L"DiaryModule.xml");
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"MyOvelle", WS_POPUP, 0, 0, 900, 700, nullptr, nullptr));
    app_.m_pMainWnd = &main_;
    ASSERT_TRUE(module_.CreateBackdrop(L"module", 800, 600));
    module_.memDC.FillSolidRect(0, 0, 800, 600, RGB(0xE9, 0xD8, 0xC4));
  }

  void TearDown() override {
    ClosePage();
    if (module_.GetSafeHwnd()) module_.DestroyWindow();
    app_.m_pMainWnd = nullptr;
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    delete person_;
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  // The page as the module makes it: constructed with the new-diary flag,
  // its layout, a child of the module over its client area.
  CTestEditPage* MakePage(BOOL newDiary) {
    page_ = std::make_unique<CTestEditPage>(newDiary);
    page_->m_pfnGetBkDC = &uitest::CBackdropHost::BkDC;
    page_->LoadLayout(main_.profile);
    EXPECT_TRUE(page_->CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 800, 600), &module_, 4));
    return page_.get();
  }

  // Shows the page as the module does; the information dialog that a new
  // diary asks for is taken off the page's queue (and counted), not run.
  int ShowPage() {
    RECT rc{0, 0, 800, 600};
    page_->ShowModuleWnd(TRUE, &rc);
    int popups = 0;
    MSG msg;
    while (::PeekMessageW(&msg, page_->GetSafeHwnd(), UWM_EDIT_POPUP, UWM_EDIT_POPUP, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, 1u);
      ++popups;
    }
    return popups;
  }

  // Whether a message waits in a window's queue (posted, not yet delivered).
  static bool Queued(CWnd& wnd, UINT message, MSG* out = nullptr) {
    MSG msg;
    const bool found = ::PeekMessageW(&msg, wnd.GetSafeHwnd(), message, message, PM_NOREMOVE) != FALSE;
    if (found && out) *out = msg;
    return found;
  }

  // A made and shown page on the module's diary; the dialog request dropped.
  CTestEditPage* OpenPage(int toOpen, int newFlag) {
    module_.toOpen = toOpen;
    module_.newFlag = newFlag;
    MakePage(newFlag);
    ShowPage();
    return page_.get();
  }

  void ClosePage() {
    if (!page_) return;
    if (page_->GetSafeHwnd()) {
      page_->DestroyCtrls();
      page_->DestroyWindow();
    }
    page_.reset();
  }

  CBaseEditPanel* Canvas() { return page_->GetEditPanel(); }
  CDiaryPageDoc* Doc() { return Canvas() ? Canvas()->GetPageDoc() : nullptr; }
  CDiaryEditInfoParentDlg* Dlg() { return page_->GetInfoDlg(); }

  // As after a run of the information dialog: its headers start from the
  // page's record, and the edited one takes the change.
  template <class Change>
  void EditHeader(Change change) {
    Dlg()->m_bShown = TRUE;
    Dlg()->m_recordOpened = Doc()->GetIndexRecord();
    Dlg()->m_record = Doc()->GetIndexRecord();
    change(Dlg()->m_record);
  }

  std::wstring Picture(const std::wstring& name, int w, int h) {
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&bitmap);
      Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(w, h), Gdiplus::Color(0xFFE8603C),
                                         Gdiplus::Color(0xFF3C8CE8));
      g.FillRectangle(&brush, 0, 0, w, h);
    }
    return diarytest::SaveByExtension(bitmap, files_.wpath() + name);
  }

  // A stored diary: a background and one photo slot.
  void StoreDiary(int serial, const std::wstring& name = L"春天") {
    CDiaryPageDoc page(serial);
    ASSERT_EQ(page.SetBackground(Picture(L"bk.png", 400, 300)), 1);
    page.GetIndexRecord().DiaryName = name;
    auto* photo = new CPhotoObj;
    photo->SetRect(RECT{10, 10, 210, 160});
    page.AppendObject(photo);
    ASSERT_EQ(page.Save(), 1);
  }

  // The index rows stored under a serial number.
  std::vector<DiaryIndexRecord> Stored(int serial) {
    std::vector<DiaryIndexRecord> rows;
    void* object = nullptr;
    if (person_->GetDBObject(&object, kDiaryStore) != S_OK || !object) return rows;
    auto* store = static_cast<CDiaryStore*>(object);
    store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr, &store->m_strSubFolder);
    return rows;
  }

  static bool DefaultTemplateInstalled() {
    const std::wstring file = CTools::GetThemeFolder(L"") + L"template_config.xml";
    return std::filesystem::exists(platform::ToUtf8(file.c_str()));
  }

  CWinApp app_;
  testkit::TempDir data_;
  testkit::TempDir files_;
  CPerson* person_ = nullptr;
  CMainStandIn main_;
  CModuleStandIn module_;
  std::unique_ptr<CTestEditPage> page_;
};

}  // namespace editpagetest
