// Shared pieces of the start-up pages' tests (login, import, registration):
// the one application object of the test program with its account store in
// a temporary users folder, a host window that records what a page sends or
// posts to it, and the messages a page showed in place of a message box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "shell/OvelleApp.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace shelltest {

namespace kit = platform::user::test;

// The one application object of the test program.
inline COvelleApp& App() {
  static COvelleApp app;
  return app;
}

// A message a page showed.
struct Shown {
  std::wstring text;
  UINT type;
};

// A page whose message boxes the test answers with answer; what they would
// have shown is kept.
template <class Page>
class CAnsweringPage : public Page {
 public:
  using Page::Page;
  std::vector<Shown> shown;
  int answer = IDOK;

 protected:
  int ShowMessage(const wchar_t* text, UINT type) override {
    shown.push_back({text ? text : L"", type});
    return answer;
  }
};

// Stands for the start-up host or the main window: keeps every close,
// system command and program message sent or posted to it, and acts on none.
class CRecorder : public CWnd {
 public:
  std::vector<MSG> got;

  BOOL CreateRecorder(const wchar_t* title, int width, int height) {
    return CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                    nullptr);
  }
  int Count(UINT message, WPARAM wParam = static_cast<WPARAM>(-1)) const {
    int n = 0;
    for (const MSG& m : got)
      if (m.message == message && (wParam == static_cast<WPARAM>(-1) || m.wParam == wParam)) ++n;
    return n;
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const MSG& m : got) out.push_back(m.message);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE || message == WM_SYSCOMMAND || message >= WM_USER) {
      MSG m{};
      m.message = message;
      m.wParam = wParam;
      m.lParam = lParam;
      got.push_back(m);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A start-up page's test: the users folder lies in a temporary folder; the
// fixture gives the application object its account store there and takes
// it back, with the recording host, at the end.
class StartPageTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CTools::GetInstance();
    usersRoot_ = temp_.wpath() + L"Users";
  }
  void TearDown() override {
    if (host_.m_hWnd) host_.DestroyWindow();
    kit::RunUntilIdle();
    App().SetPerson(nullptr);
    delete App().m_pUserStore;
    App().m_pUserStore = nullptr;
    ProgramTest::TearDown();
  }

  // Closes a page the test opened, as its host would, and deletes it.
  template <class Page>
  static void ClosePage(Page*& page) {
    if (!page) return;
    if (page->m_hWnd) page->SendMessage(WM_CLOSE);
    if (page->m_hWnd) page->DestroyWindow();
    delete page;
    page = nullptr;
  }

  // The rows of "Ovelle.db" as a fresh store reads them.
  std::vector<UserRecord> Accounts() {
    CBasicInfo store(usersRoot_ + L"/");
    std::vector<UserRecord> rows;
    store.LoadUsers(rows);
    return rows;
  }
  std::string Native(const std::wstring& path) const { return platform::NativePath(path); }
  std::string AccountFile() const { return Native(usersRoot_ + L"/Ovelle.db"); }
  static std::wstring Res(UINT id) { return CTools::LoadResString(id); }

  testkit::TempDir temp_;
  std::wstring usersRoot_;
  CRecorder host_;
};

}  // namespace shelltest
