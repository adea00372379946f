// The edit page's save prompt, the save command and the ways of leaving the
// page: which changes ask, what each answer saves, which saved-diary notice
// reaches the module, and that a cancelled close keeps the page.
#include "EditPageFixture.h"

#include <algorithm>
#include <functional>

namespace editpagetest {
namespace {

// Loads the message text from the resources, so that the boxes the page shows can be compared by
// their wording with the resource ids named in the tests.
std::wstring SaveText(UINT id) { return std::wstring(CTools::LoadResString(id)); }

// Runs a table of single changes, with a fresh page for each row. The answer is No throughout, so
// the one diary stored before the loop serves all rows unaltered.
TEST_F(EditPageTest, ThePromptAsksOnlyForWhatCountsAsChanged) {
  struct Case {
    const char* name;
    BOOL newDiary;
    bool hidden;
    std::function<void(EditPageTest*)> change;
    bool asks;
  };
  // Wraps a header edit in the signature the table expects. The edit is captured by value because
  // the returned function outlives this call.
  auto header = [](std::function<void(DiaryIndexRecord&)> edit) {
    return [edit](EditPageTest* t) { t->EditHeader(edit); };
  };
  const std::vector<Case> cases = {
      {"nothing changed", FALSE, false, [](EditPageTest*) {}, false},
      {"a new diary", TRUE, false, [](EditPageTest*) {}, true},
      {"a new diary on a hidden page", TRUE, true, [](EditPageTest*) {}, false},
      {"an undoable edit", FALSE, false, [](EditPageTest* t) { t->Canvas()->AddObjectCmd(1); }, true},
      {"an undone edit (redo stack)", FALSE, false,
       [](EditPageTest* t) {
         t->Canvas()->AddObjectCmd(2);
         t->Canvas()->Undo();
       },
       true},
      {"the page marked changed", FALSE, false, [](EditPageTest* t) { t->Doc()->SetModified(1); }, true},
      {"title", FALSE, false, header([](DiaryIndexRecord& r) { r.DiaryName = L"新标题"; }), true},
      {"hint", FALSE, false, header([](DiaryIndexRecord& r) { r.DiaryHintContent = L"今天\"很\"开心"; }), true},
      {"date", FALSE, false, header([](DiaryIndexRecord& r) { r.SerialNumber = kNextDay; }), true},
      {"time", FALSE, false, header([](DiaryIndexRecord& r) { r.Time += 5; }), true},
      {"writer", FALSE, false, header([](DiaryIndexRecord& r) { r.Editer = 4; }), true},
      {"weather", FALSE, false, header([](DiaryIndexRecord& r) { r.Weather = 3; }), true},
      {"mood", FALSE, false, header([](DiaryIndexRecord& r) { r.Mood = 5; }), true},
      {"kind only", FALSE, false, header([](DiaryIndexRecord& r) { r.DiaryType = 7; }), false},
      {"a header change before the dialog ever opened", FALSE, false,
       [](EditPageTest* t) {
         // The weather differs here as in the weather row above, which does ask. Clearing m_bShown
         // afterwards is what makes the difference: a header change doesn't count while the dialog
         // is marked as never shown.
         t->EditHeader([](DiaryIndexRecord& r) { r.Weather = 2; });
         t->Dlg()->m_bShown = FALSE;
       },
       false},
  };
  StoreDiary(kSerial);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each row. The new-diary rows keep newFlag at 0 too; what sets them apart is the
    // argument to MakePage.
    module_.toOpen = kSerial;
    module_.newFlag = 0;
    MakePage(c.newDiary);
    ShowPage();
    ASSERT_NE(Doc(), nullptr);
    c.change(this);
    // Hidden after ShowPage and the change, so the page is fully open first and its being hidden
    // is what keeps a new diary from asking.
    if (c.hidden) page_->ShowModuleWnd(FALSE, nullptr);
    int answer = -1;
    const std::vector<std::wstring> boxes = uitest::AnswerBoxes(IDNO, [&] { answer = page_->SaveDiary(TRUE); });
    // SaveDiary gives IDNO both when the user says No and when there was nothing to ask, so this
    // value can't tell the two apart. The list of boxes below does.
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(boxes, c.asks ? std::vector<std::wstring>{SaveText(370)} : std::vector<std::wstring>{});
    ClosePage();
  }
  // The date row moved its header to kNextDay before No was answered, so a stray save would show
  // up there or as a second row here.
  EXPECT_EQ(Stored(kSerial).size(), 1u);
  EXPECT_TRUE(Stored(kNextDay).empty());  // No saved nothing
}

TEST_F(EditPageTest, ANewDiaryAsksUntilTheSaveCommandStoresIt) {
  if (!DefaultTemplateInstalled()) GTEST_SKIP() << "the program folder has no default template";
  OpenPage(kSerial, 1);
  ASSERT_NE(Doc(), nullptr);
  ASSERT_EQ(Doc()->GetSerialNumber(), kSerial);
  // With no undo step present, the asking below can come from the diary being new and not from an
  // edit.
  EXPECT_TRUE(Canvas()->GetUndoCtrl()->GetUndoStack().empty());

  // Untouched, it still asks, every time; No keeps it unsaved.
  for (int i = 0; i < 2; ++i) {
    int answer = -1;
    EXPECT_EQ(uitest::AnswerBoxes(IDNO, [&] { answer = page_->SaveDiary(TRUE); }),
              std::vector<std::wstring>{SaveText(370)});
    EXPECT_EQ(answer, IDNO);
  }
  EXPECT_TRUE(Stored(kSerial).empty());
  EXPECT_TRUE(page_->IsNewDiary());

  // The save command stores it, announces nothing and ends the asking.
  HRESULT hr = E_FAIL;
  EXPECT_TRUE(uitest::CollectBoxes([&] { hr = page_->ExecCmd(ID_SAVE_DIARY, 0, 0); }).empty());
  EXPECT_EQ(hr, S_OK);
  ASSERT_EQ(Stored(kSerial).size(), 1u);
  EXPECT_TRUE(module_.saved.empty());
  EXPECT_FALSE(page_->IsNewDiary());
  EXPECT_TRUE(page_->IsSavedByCommand());
  // The IDNO here is not a user's answer: no box came up, and this is what the call returns when
  // nothing needs saving.
  int answer = -1;
  EXPECT_TRUE(uitest::CollectBoxes([&] { answer = page_->SaveDiary(TRUE); }).empty());
  EXPECT_EQ(answer, IDNO);

  // Leaving afterwards asks nothing and announces the saved diary, sent
  // before the command goes on.
  hr = page_->ExecCmd(ID_PAGE_BACK, 0, 0);
  EXPECT_EQ(hr, E_FAIL);
  // No message loop is run between the command and this check, so a notice that was merely posted
  // would not have arrived yet.
  ASSERT_EQ(module_.saved.size(), 1u);
  EXPECT_EQ(module_.saved[0].wParam, static_cast<WPARAM>(kSerial));
  EXPECT_EQ(module_.saved[0].lParam, 0);
}

// Moves a stored diary to the next day and leaves it by three different commands. One is answered
// No, two are answered Yes.
TEST_F(EditPageTest, AChangedDateIsSavedUnderTheNewSerialOnlyWhenTheUserSaysYes) {
  struct Case {
    int answer;
    UINT command;
    bool savedUnderNewDate;
  };
  int day = 0;
  for (const Case& c : {Case{IDNO, ID_PAGE_BACK, false}, Case{IDYES, ID_SET_DIARY_DATE, true},
                        Case{IDYES, ID_NEW_DIARY, true}}) {
    SCOPED_TRACE(c.command);
    // Cases start three days apart so that their dates never meet: the old dates fall on days 0, 3
    // and 6, the new ones on days 1, 4 and 7. A diary left by one case can't satisfy or spoil the
    // Stored checks of another.
    const int serial = kSerial + 3 * 86400 * day++;
    const int moved = serial + 86400;
    module_.saved.clear();

    StoreDiary(serial, L"旧的一天");
    OpenPage(serial, 0);
    ASSERT_NE(Doc(), nullptr);
    // The baseline for the later check that saving under the new date kept the page's object.
    ASSERT_EQ(Doc()->GetObjectCount(), 1);
    EditHeader([moved](DiaryIndexRecord& r) { r.SerialNumber = moved; });

    HRESULT hr = S_OK;
    const std::vector<std::wstring> boxes =
        uitest::AnswerBoxes(c.answer, [&] { hr = page_->ExecCmd(c.command, 0, 0); });
    EXPECT_EQ(hr, E_FAIL);  // the module goes on with the command
    EXPECT_EQ(boxes, std::vector<std::wstring>{SaveText(370)});
    // The diary under the old date stays until the list replaces it.
    ASSERT_EQ(Stored(serial).size(), 1u);
    EXPECT_EQ(Stored(serial)[0].DiaryName, L"旧的一天");
    if (c.savedUnderNewDate) {
      ASSERT_EQ(Stored(moved).size(), 1u);
      EXPECT_EQ(Stored(moved)[0].DiaryName, L"旧的一天");
      // The open document itself takes the new serial, so the notice below carries the new date
      // and not the one that was opened.
      EXPECT_EQ(Doc()->GetSerialNumber(), moved);
      EXPECT_EQ(Doc()->GetObjectCount(), 1);
      ASSERT_EQ(module_.saved.size(), 1u);
      EXPECT_EQ(module_.saved[0].wParam, static_cast<WPARAM>(moved));
      EXPECT_EQ(module_.saved[0].lParam, 0);
    } else {
      // No writes nothing: not the header, not the index row.
      EXPECT_TRUE(Stored(moved).empty());
      EXPECT_EQ(Doc()->GetSerialNumber(), serial);
      EXPECT_TRUE(module_.saved.empty());
    }
    ClosePage();
  }
}

TEST_F(EditPageTest, ACancelledCloseOrSwitchKeepsThePageAndSavesNothing) {
  struct Case {
    UINT message;
    int answer;
    LRESULT refused;
    bool notice;
  };
  // An answer of 8 must be treated like IDCANCEL: result 1, nothing saved. The row that saves
  // stands last, so the rows before it open the diary as it was first stored.
  const Case cases[] = {
      {WM_CLOSE, IDCANCEL, 1, false},          {WM_CLOSE, 8, 1, false},
      {UWM_SWITCH_MODULE, IDCANCEL, 1, false}, {UWM_SWITCH_MODULE, 8, 1, false},
      {WM_CLOSE, IDNO, 0, false},              {UWM_SWITCH_MODULE, IDYES, 0, true},
  };
  StoreDiary(kSerial);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " answered " << c.answer);
    module_.saved.clear();
    OpenPage(kSerial, 0);
    Canvas()->AddObjectCmd(1);
    ASSERT_TRUE(Canvas()->IsModified());
    LRESULT result = 0;
    bool queued = false;  // the notice is posted: it waits when the call returns
    const std::vector<std::wstring> boxes = uitest::AnswerBoxes(c.answer, [&] {
      page_->OnPageMessage(c.message, 0, 0, &result);
      // Looked up inside the callback, right after the message returns, before the loop below can
      // deliver the notice.
      queued = Queued(module_, UWM_DIARY_SAVED);
    });
    EXPECT_EQ(queued, c.notice);
    EXPECT_EQ(boxes, std::vector<std::wstring>{SaveText(370)});
    EXPECT_EQ(result, c.refused);
    // Saved only on Yes: the undo history empties then.
    EXPECT_EQ(Canvas()->IsModified(), c.answer != IDYES);
    // Lets the posted notice reach module_.saved. In the rows without a notice it gives a wrongly
    // posted one time to arrive and be counted.
    kit::RunUntilIdle(50);
    ASSERT_EQ(module_.saved.size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(module_.saved[0].wParam, static_cast<WPARAM>(kSerial));
    }
    ClosePage();
  }
}

TEST_F(EditPageTest, ASwitchAsksOnceThoughTheModuleAsksAgainWhenItDeactivates) {
  StoreDiary(kSerial);
  OpenPage(kSerial, 0);
  Canvas()->AddObjectCmd(1);
  LRESULT result = 0;
  int again = -1;
  const std::vector<std::wstring> boxes = uitest::AnswerBoxes(IDNO, [&] {
    page_->OnPageMessage(UWM_SWITCH_MODULE, 0, 0, &result);
    // Called straight after the switch with the edit still unsaved, so the page has to reuse the
    // No just given instead of showing a second box.
    again = page_->SaveDiary(TRUE);  // the module's deactivation
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(again, IDNO);
  // A later leave asks anew.
  EXPECT_EQ(uitest::AnswerBoxes(IDNO, [&] { page_->SaveDiary(TRUE); }).size(), 1u);
}

TEST_F(EditPageTest, SaveWithoutAskingWritesTheEditedHeaderAndLeavesTheUploadToTheSync) {
  StoreDiary(kSerial, L"旧标题");
  OpenPage(kSerial, 0);
  EditHeader([](DiaryIndexRecord& r) {
    // The quotation marks must come back from the store unaltered; the whole title is compared
    // below.
    r.DiaryName = L"带\"引号\"的标题";
    r.Weather = 2;
    r.Mood = 4;
  });
  LRESULT result = 0;
  EXPECT_TRUE(uitest::CollectBoxes([&] { page_->OnPageMessage(UWM_BOTTOMBAR_EXTRA, 0, 0, &result); }).empty());
  EXPECT_EQ(result, 1);
  const std::vector<DiaryIndexRecord> rows = Stored(kSerial);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].DiaryName, L"带\"引号\"的标题");
  EXPECT_EQ(rows[0].Weather, 2);
  EXPECT_EQ(rows[0].Mood, 4);
  // With no sign-in answer set, the upload gives -1. The next test sets signInAnswer to 0 and gets
  // 1 with a message box.
  EXPECT_EQ(page_->SaveAndUpload(), -1);
  // Saved without the command: the page still counts its header as changed.
  EXPECT_FALSE(page_->IsSavedByCommand());
}

TEST_F(EditPageTest, AnUploadThatCannotReachTheDiskIsReportedOnce) {
  StoreDiary(kSerial, L"标题");
  OpenPage(kSerial, 0);
  // Signed in, but no cloud disk answers here.
  page_->signInAnswer = 0;
  int result = 0;
  // Collecting all boxes and comparing the whole list also catches a second report of the same
  // failure.
  const auto boxes = uitest::CollectBoxes([&] { result = page_->SaveAndUpload(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(boxes, std::vector<std::wstring>{SaveText(748)});
}

TEST_F(EditPageTest, AFailedSaveCommandKeepsTheDiaryCountingAsNew) {
  if (!DefaultTemplateInstalled()) GTEST_SKIP() << "the program folder has no default template";
  OpenPage(kSerial, 1);
  ASSERT_NE(Doc(), nullptr);
  // The thumbnail's place taken by a folder: the store cannot write the page.
  void* object = nullptr;
  // The store is asked for the path, so the obstacle lies exactly where the save will write.
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  std::wstring thumb = static_cast<CDiaryStore*>(object)->ThumbnailPath(kSerial);
  // Forward slashes make each part of the path a real folder level even where a backslash is an
  // ordinary character in file names.
  std::replace(thumb.begin(), thumb.end(), L'\\', L'/');
  std::filesystem::create_directories(platform::ToUtf8(thumb.c_str()));

  // IDNO merely dismisses the failure message here; the save command doesn't ask first.
  const std::vector<std::wstring> boxes =
      uitest::AnswerBoxes(IDNO, [&] { page_->ExecCmd(ID_SAVE_DIARY, 0, 0); });
  EXPECT_EQ(boxes, std::vector<std::wstring>{SaveText(700)});
  EXPECT_TRUE(page_->IsNewDiary());
  EXPECT_FALSE(page_->IsSavedByCommand());

  // Leaving with Yes fails again: no notice, so the list keeps what it has.
  HRESULT hr = S_OK;
  // The same Yes answers both boxes in turn: first the prompt, then the report that the save
  // failed.
  const std::vector<std::wstring> leave =
      uitest::AnswerBoxes(IDYES, [&] { hr = page_->ExecCmd(ID_PAGE_BACK, 0, 0); });
  EXPECT_EQ(leave, (std::vector<std::wstring>{SaveText(370), SaveText(700)}));
  // The same result as after a successful save: a failed one does not hold the command back.
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_TRUE(module_.saved.empty());
}

}  // namespace
}  // namespace editpagetest
