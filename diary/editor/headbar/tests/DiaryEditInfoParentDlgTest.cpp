// The diary info dialog: the header it keeps (the default title, fields
// that are not the header), and its runs: placed where the edit page says
// with rounded corners, the head bar laid out from the diary module's
// profile, OK taking the edited header and telling the main window the
// caption, Cancel and Escape keeping what was there.
#include <QString>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "HeadBarFixture.h"
#include "diary/DiaryEditInfoParentDlg.h"
#include "foundation/ImageButton.h"

namespace headbartest {
namespace {

std::wstring DefaultTitle() { return CTools::LoadResString(521); }

using DialogTest = HeadBarTest;

TEST_F(DialogTest, HeaderGoesInAndOutAndAnEmptyTitleBecomesTheDefault) {
  // The title alone varies. The weather 3, mood 4 and the fixture's other values stay the same, so
  // each round repeats the same field checks below.
  const struct {
    const wchar_t* title;
    const wchar_t* kept;  // null: the default title
  } cases[] = {{L"", nullptr}, {L"春游", L"春游"}, {L"\"引号\" 和 很长很长很长很长很长很长很长很长的标题", nullptr}};
  for (const auto& c : cases) {
    CDiaryEditInfoParentDlg dlg;
    DiaryIndexRecord given = Record(c.title, 3, 4);
    given.SpareText = L"spare";
    dlg.SetDiaryInfo(given);
    // A null kept falls back to the default title just when the title is empty: L"" gives
    // DefaultTitle(), while the third case, null but not empty, expects its own long quoted title
    // unchanged.
    const std::wstring expected = c.kept ? c.kept : (*c.title ? c.title : DefaultTitle());
    EXPECT_EQ(dlg.m_record.DiaryName, expected);
    EXPECT_EQ(given.DiaryName, expected);  // the caller's record gets the default too

    // Out into a stored record: its key, flags and spare values stay.
    DiaryIndexRecord stored;
    // These values differ from those in given, so a GetDiaryInfo that copied the whole record over
    // stored would fail the checks on them below.
    stored.PriKey = 12;
    // Packed value 2 is expected to show up as ReservInt1 2 and Flag2 1, both checked after the
    // copy.
    stored.UnpackFlags(2);
    stored.ReservInt2 = 1;
    stored.ReservInt3 = 9;
    stored.ReservStr2 = L"keep";
    dlg.GetDiaryInfo(stored);
    EXPECT_EQ(stored.DiaryName, expected);
    EXPECT_EQ(stored.DiaryHintContent, given.DiaryHintContent);
    EXPECT_EQ(stored.SpareText, L"spare");
    EXPECT_EQ(stored.SerialNumber, given.SerialNumber);
    EXPECT_EQ(stored.Time, given.Time);
    EXPECT_EQ(stored.Editer, 4);
    EXPECT_EQ(stored.Weather, 3);
    EXPECT_EQ(stored.Mood, 4);
    EXPECT_EQ(stored.DiaryType, 2);
    EXPECT_EQ(stored.PriKey, 12);
    EXPECT_EQ(stored.Flag2, 1);
    EXPECT_EQ(stored.ReservInt1, 2);
    EXPECT_EQ(stored.ReservInt2, 1);
    EXPECT_EQ(stored.ReservInt3, 9);
    EXPECT_EQ(stored.ReservStr2, L"keep");
    // The dialog has not been run, so the header passes in and out without a window or a head bar.
    EXPECT_FALSE(dlg.m_bShown);
    EXPECT_EQ(dlg.m_pEditInfo, nullptr);
  }
}

// DoModal blocks the test body, so whatever needs the open dialog is passed to Run as stages,
// while results are checked after Run returns.
class DialogRunTest : public HeadBarTest {
 protected:
  static constexpr RECT kPlace = {150, 120, 550, 370};

  using Stage = std::function<void(CDiaryEditInfoParentDlg&)>;

  // Runs the dialog with the stages inside its modal loop, each after the
  // messages the one before left queued; returns DoModal's result. A run
  // the stages did not end is ended afterwards (stillOpen_), so the test
  // goes on.
  INT_PTR Run(CDiaryEditInfoParentDlg& dlg, std::vector<Stage> stages) {
    dlg.m_rcPlacement = kPlace;
    stillOpen_ = false;
    QObject guard;
    // The function captures itself by reference to queue its successor, so it must outlive the
    // modal loop. Timers tied to guard are dropped when Run returns, so none can fire into its
    // dead locals.
    std::function<void(size_t)> next = [&](size_t i) {
      // A stage may have closed the dialog; the chain then ends here and the remaining stages are
      // skipped.
      if (!dlg.GetSafeHwnd()) return;
      if (i < stages.size()) {
        stages[i](dlg);
        // The index is copied because this call has returned by the time the timer fires. With
        // three stages, next(3) finds none left and sets the fallback timer.
        QTimer::singleShot(0, &guard, [&next, i] { next(i + 1); });
        return;
      }
      // Without this fallback a dialog that ignores its closing command would block DoModal for
      // good. IDABORT also differs from the IDOK and IDCANCEL the tests expect.
      QTimer::singleShot(3000, &guard, [&] {
        if (dlg.GetSafeHwnd() && dlg.IsWindowVisible()) {
          stillOpen_ = true;
          dlg.EndDialog(IDABORT);
        }
      });
    };
    // Queued before DoModal, the first stage can run once the modal loop handles events.
    QTimer::singleShot(0, &guard, [&next] { next(0); });
    return dlg.DoModal();
  }
  // The vector type is spelled out because a bare braced stage would also fit this overload, which
  // would then call itself.
  INT_PTR Run(CDiaryEditInfoParentDlg& dlg, Stage stage) { return Run(dlg, std::vector<Stage>{std::move(stage)}); }

  static void ClickButton(CDiaryEditInfo* bar, int id) {
    CWnd* button = bar->GetDlgItem(id);
    // A fatal assertion leaves just this function, not the calling stage or test. The dialog then
    // stays open until Run's fallback ends it.
    ASSERT_NE(button, nullptr);
    kit::Click(button->GetSafeHwnd(), CPoint(10, 10));
  }

  bool stillOpen_ = false;
};

TEST_F(DialogRunTest, OkTakesTheEditedHeaderAndTellsTheCaption) {
  CDiaryEditInfoParentDlg dlg;
  DiaryIndexRecord page = Record(L"春游", 0, 0);
  dlg.SetDiaryInfo(page);
  // The value comes from the file name, one less than its number: 03.png gives weather 2, checked
  // after the run.
  const std::wstring chosen = L"/icons\\03.png";
  CDiaryEditInfo* seen = nullptr;
  const INT_PTR result =
      Run(dlg, {[&](CDiaryEditInfoParentDlg& d) {
                  EXPECT_TRUE(d.m_bShown);
                  ASSERT_NE(d.m_pEditInfo, nullptr);
                  // Stays null if the stage stopped at an assertion above, which the check after
                  // the run reports. The pointer is compared there, not followed, as the bar is
                  // gone by then.
                  seen = d.m_pEditInfo;
                  EXPECT_EQ(d.m_pEditInfo->GetDlgCtrlID(), CDiaryEditInfoParentDlg::IDC_EDITINFO_BAR);
                  CRect window, client, bar;
                  d.GetWindowRect(&window);
                  EXPECT_EQ(window, CRect(kPlace));
                  d.GetClientRect(&client);
                  d.m_pEditInfo->GetWindowRect(&bar);
                  d.ScreenToClient(&bar);
                  EXPECT_EQ(bar, client);
                  // Comparing the whole vector checks both the number asked for and that the
                  // question came exactly once.
                  EXPECT_EQ(main_.profileQuestions, (std::vector<WPARAM>{10380}));
                  EXPECT_EQ(d.m_recordOpened.DiaryName, L"春游");

                  // The outline: corners of a 6 x 6 ellipse.
                  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
                  // GetWindowRgn copies into a region that must already exist, hence the empty
                  // one. ERROR would also mean that the window has no region set.
                  ASSERT_NE(::GetWindowRgn(d.GetSafeHwnd(), region), ERROR);
                  EXPECT_FALSE(::PtInRegion(region, 0, 0));
                  HRGN expected = ::CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, 6, 6);
                  EXPECT_TRUE(::EqualRgn(region, expected));
                  ::DeleteObject(expected);
                  EXPECT_TRUE(::PtInRegion(region, client.right / 2, client.bottom / 2));
                  ::DeleteObject(region);

                  // A mood for the picture.
                  std::wstring res;
                  CAppConfig::GetCurrent()->GetResFolder(res);
                  const std::wstring happy = CDiaryEditInfo::FindIconPath(res + L"Mood", 0);
                  // The lParam points into a local string, so the message must be sent, not
                  // posted: SendMessage returns after the bar has handled it.
                  d.m_pEditInfo->SendMessage(UWM_POPUP_RESULT, 10753, reinterpret_cast<LPARAM>(happy.c_str()));
                },
                [&](CDiaryEditInfoParentDlg& d) {
                  // Paints at once, children included, so that a capture shows the current state.
                  d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                  if (const char* folder = std::getenv("OVELLE_TEST_CAPTURES"))
                    kit::SavePng(d.GetSafeHwnd(), QString::fromLocal8Bit(folder) + "/diary_info_dialog.png");
                },
                [&](CDiaryEditInfoParentDlg& d) {
                  d.m_pEditInfo->GetNameCtrl()->SetWindowText(L"公园里的春天");
                  d.m_pEditInfo->m_pHintEdit->SetWindowText(L"樱花开了");
                  d.m_pEditInfo->SendMessage(UWM_POPUP_RESULT, 10752, reinterpret_cast<LPARAM>(chosen.c_str()));
                  // The click comes last because the bar posts its OK to the dialog, which must
                  // find the title, hint and weather already changed.
                  ClickButton(d.m_pEditInfo, CDiaryEditInfo::IDC_EDITINFO_OK);
                }});
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(stillOpen_);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(dlg.m_pEditInfo, nullptr);
  DiaryIndexRecord out;
  // The header is read from the dialog object, so it is available after the window is destroyed.
  dlg.GetDiaryInfo(out);
  EXPECT_EQ(out.DiaryName, L"公园里的春天");
  EXPECT_EQ(out.DiaryHintContent, L"樱花开了");
  EXPECT_EQ(out.Weather, 2);
  EXPECT_EQ(out.SerialNumber, page.SerialNumber);
  ASSERT_EQ(main_.captions.size(), 1u);
  EXPECT_EQ(main_.captions[0].DiaryName, L"公园里的春天");
  EXPECT_EQ(main_.captions[0].SerialNumber, page.SerialNumber);

  // The next run shows what this one kept.
  std::wstring shown;
  // The same object runs again without a new SetDiaryInfo, so the title shown can come only from
  // the first run.
  Run(dlg, [&](CDiaryEditInfoParentDlg& d) {
    CString text;
    d.m_pEditInfo->GetNameCtrl()->GetWindowText(text);
    shown = text.GetString();
    EXPECT_EQ(d.m_recordOpened.DiaryName, L"公园里的春天");
    ClickButton(d.m_pEditInfo, CDiaryEditInfo::IDC_EDITINFO_CANCEL);
  });
  EXPECT_EQ(shown, L"公园里的春天");
}

TEST_F(DialogRunTest, CancelAndEscapeKeepTheHeader) {
  CDiaryEditInfoParentDlg dlg;
  DiaryIndexRecord page = Record(L"春游", 1, 1);
  dlg.SetDiaryInfo(page);
  bool openAfterEscape = false;
  const INT_PTR result = Run(dlg, {[&](CDiaryEditInfoParentDlg& d) {
                                     d.m_pEditInfo->GetNameCtrl()->SetWindowText(L"不要的标题");
                                     d.m_pEditInfo->GetNameCtrl()->SetFocus();
                                     kit::Key(d.m_pEditInfo->GetNameCtrl()->GetSafeHwnd(), Qt::Key_Escape);
                                     // Escape goes to the title box and to the dialog itself, as
                                     // neither route may close it.
                                     kit::Key(d.GetSafeHwnd(), Qt::Key_Escape);
                                   },
                                   [&](CDiaryEditInfoParentDlg& d) {
                                     // Runs after the messages Escape queued. Had Escape closed
                                     // the dialog, Run would have skipped this stage and the flag
                                     // would still be false.
                                     openAfterEscape = d.GetSafeHwnd() && d.IsWindowVisible();
                                     ClickButton(d.m_pEditInfo, CDiaryEditInfo::IDC_EDITINFO_CANCEL);
                                   }});
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.m_pEditInfo, nullptr);
  DiaryIndexRecord out;
  dlg.GetDiaryInfo(out);
  EXPECT_EQ(out.DiaryName, L"春游");
  EXPECT_TRUE(main_.captions.empty());
}

TEST_F(DialogRunTest, AnEmptyTitleIsConfirmedAsTheDefaultAndEnterConfirmsToo) {
  const struct {
    bool enter;  // Enter in the title box, else the OK button
    const wchar_t* typed;
    std::wstring expected;
  } cases[] = {{false, L"", DefaultTitle()}, {true, L"按回车确认", L"按回车确认"}, {true, L"", DefaultTitle()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enter ? "enter" : "button");
    main_.captions.clear();
    CDiaryEditInfoParentDlg dlg;
    DiaryIndexRecord page = Record(L"春游");
    // The starting title differs from the expected ones, so an emptied box that fell back to the
    // old title would fail.
    dlg.SetDiaryInfo(page);
    std::wstring boxAfter;
    const INT_PTR result = Run(dlg, [&](CDiaryEditInfoParentDlg& d) {
      CWnd* name = d.m_pEditInfo->GetNameCtrl();
      name->SetWindowText(c.typed);
      if (c.enter) {
        name->SetFocus();
        kit::Key(name->GetSafeHwnd(), Qt::Key_Return);
      } else {
        ClickButton(d.m_pEditInfo, CDiaryEditInfo::IDC_EDITINFO_OK);
      }
    });
    EXPECT_EQ(result, IDOK);
    DiaryIndexRecord out;
    dlg.GetDiaryInfo(out);
    EXPECT_EQ(out.DiaryName, c.expected);
    ASSERT_EQ(main_.captions.size(), 1u);
    EXPECT_EQ(main_.captions[0].DiaryName, c.expected);
  }
}

TEST_F(DialogRunTest, WithoutAProfileTheBarStillComesAndGoes) {
  // The answer is used as a profile pointer, so both null and -1 must count as no profile.
  for (LRESULT answer : {LRESULT(0), LRESULT(-1)}) {
    main_.profileAnswer = answer;
    CDiaryEditInfoParentDlg dlg;
    DiaryIndexRecord page = Record(L"春游", 2, 3);
    dlg.SetDiaryInfo(page);
    bool hadBar = false;
    const INT_PTR result = Run(dlg, [&](CDiaryEditInfoParentDlg& d) {
      hadBar = d.m_pEditInfo && d.m_pEditInfo->GetSafeHwnd();
      EXPECT_TRUE(d.m_pEditInfo->m_listCtrl.empty());
      // Without a layout the bar has no OK button to click, so the command is posted straight to
      // the dialog.
      d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(hadBar);
    EXPECT_EQ(result, IDOK);
    DiaryIndexRecord out;
    dlg.GetDiaryInfo(out);
    // With no title box to read, the header must come through unchanged from the record given.
    EXPECT_EQ(out.DiaryName, L"春游");
    EXPECT_EQ(out.Weather, 2);
    EXPECT_EQ(out.Mood, 3);
  }
}

}  // namespace
}  // namespace headbartest
