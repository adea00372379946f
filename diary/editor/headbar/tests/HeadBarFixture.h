// The head bar's tests: the program's resources and skin, the diary module's
// layout, a stand-in main window that hands out that layout and records the
// captions it is told, and a host window standing in for the info dialog
// that records what the bar posts to it.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ClipboardText.h"
#include "ProgramWindowTest.h"
#include "diary/DiaryEditInfo.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "store/DiaryIndexRecord.h"
#include "testkit/LocalTime.h"
#include "user/Ole.h"

namespace headbartest {

namespace kit = platform::user::test;

using testkit::LocalSerial;
using testkit::UtcOfLocal;

// The main window: answers the profile question with `profileAnswer`, keeps
// every caption it is told and closes the calendar when asked.
class CMainStandIn : public uitest::CBackdropHost {
 public:
  LRESULT profileAnswer = 0;
  std::vector<WPARAM> profileQuestions;
  std::vector<DiaryIndexRecord> captions;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_QUERY_MODULE_VALUE) {
      profileQuestions.push_back(wParam);
      return profileAnswer;
    }
    if (message == UWM_SET_CAPTION) {
      if (wParam) captions.push_back(*reinterpret_cast<const DiaryIndexRecord*>(wParam));
      return 0;
    }
    if (message == UWM_REMOVE_MOUSE_HOOK) {
      CTools::ClosePopups();
      return 0;
    }
    return uitest::CBackdropHost::WindowProc(message, wParam, lParam);
  }
};

// The bar's parent: the commands and drag requests the bar posts to it.
class CBarHost : public uitest::CBackdropHost {
 public:
  std::vector<WPARAM> commands;
  std::vector<uitest::Request> dragRequests;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      commands.push_back(LOWORD(wParam));
      return 0;
    }
    if (message == WM_NCLBUTTONDOWN) {
      dragRequests.push_back({message, wParam, lParam});
      return 0;
    }
    return uitest::CBackdropHost::WindowProc(message, wParam, lParam);
  }
};

class HeadBarTest : public uitest::ProgramTest {
 protected:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 250;

  void SetUp() override {
    uitest::ProgramTest::SetUp();
    ASSERT_TRUE(main_.CreateMainBackdrop(200, 100));
    main_.profileAnswer = reinterpret_cast<LRESULT>(Profile());
    scopedMain_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
  }
  void TearDown() override {
    CTools::ClosePopups();
    kit::RunUntilIdle();
    DestroyBar();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    scopedMain_.reset();
    main_.DestroyWindow();
    uitest::ProgramTest::TearDown();
  }

  static CXMLProfile* Profile() { return GetProfile(GetProfileMap(), L"DiaryModule.xml"); }

  // A head bar over the whole host, laid out from the diary module's profile
  // (none when profile is null), showing record.
  CDiaryEditInfo* MakeBar(const DiaryIndexRecord& record, CXMLProfile* profile = Profile()) {
    if (!host_.GetSafeHwnd()) {
      EXPECT_TRUE(host_.CreateBackdrop(L"info", kWidth, kHeight));
      host_.MoveWindow(100, 100, kWidth, kHeight);
    }
    bar_ = new CDiaryEditInfo;
    if (profile) {
      EXPECT_EQ(bar_->LoadLayout(profile), 0);
    }
    EXPECT_TRUE(bar_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host_, 10751));
    bar_->SetDiaryInfo(record);
    kit::RunUntilIdle();
    return bar_;
  }
  void DestroyBar() {
    if (!bar_) return;
    if (bar_->GetSafeHwnd()) bar_->DestroyWindow();
    delete bar_;
    bar_ = nullptr;
  }

  static DiaryIndexRecord Record(const wchar_t* name = L"春游", int weather = 0, int mood = 0) {
    DiaryIndexRecord r;
    r.DiaryName = name;
    r.DiaryHintContent = L"去公园看花\r\n天气很好";
    r.SerialNumber = LocalSerial(2014, 3, 5, 14, 25, 36);
    r.Time = r.SerialNumber;
    r.Weather = weather;
    r.Mood = mood;
    r.Editer = 4;
    r.DiaryType = 2;
    return r;
  }

  static CPoint Centre(const RECT& rc) { return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

  CMainStandIn main_;
  std::unique_ptr<uitest::ScopedMainWnd> scopedMain_;
  CBarHost host_;
  CDiaryEditInfo* bar_ = nullptr;
};

using uitest::ClipboardText;
using uitest::PutClipboardText;

}  // namespace headbartest
