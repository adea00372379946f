// The diary module inside the program's own main window, over a real data
// folder: the home page's buttons reach it, a new diary gets a text and is
// saved with the save command, and back on the list the saved diary is an
// item of its month, its rows and its thumbnail file stored. A saved diary
// goes to the posters (stand-ins here) from the edit page's tool bar and from
// the list.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ClipboardText.h"
#include "ProgramFrameTest.h"
#include "diary/BaseEditPanel.h"
#include "diary/DairyEditTab.h"
#include "diary/DiaryEditInfo.h"
#include "diary/DiaryEditInfoParentDlg.h"
#include "diary/DiaryEditPage.h"
#include "diary/DiaryManagePage.h"
#include "diary/DiaryModule.h"
#include "diary/SelectMonthWnd.h"
#include "diary/StoryThumbView.h"
#include "diary/TextEditView.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/BottomToolBar.h"
#include "host/MainPage.h"
#include "host/RightToolBar.h"
#include "kernel/Paths.h"
#include "user/WindowBridge.h"
#include "shell/HomeWnd.h"
#include "shell/MainFrame.h"
#include "shell/MainHomePage.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/FakePosters.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
namespace fs = std::filesystem;

// The posters the program starts are stand-ins that log their arguments
// (PosterFolder.cpp).

class ModuleEndToEndTest : public shelltest::ProgramFrameTest {
 protected:
  void SetUp() override {
    SetUpProgram(L"110204");  // every guide of these pages seen
    UsePerson(data_.wpath());
    OpenFrame();
  }

  CDiaryModule* Module() {
    return dynamic_cast<CDiaryModule*>(frame_->m_plnManager.GetModule(ID_MODULE_DIARY, FALSE));
  }
  int CurrentModuleId() {
    IPlugInInterface* current = frame_->CurrentModule();
    return current ? current->GetModuleId() : 0;
  }
  // Delivers what the module posted to itself, then drops the information
  // dialog that a new diary asks for (the test does not run it).
  void DeliverModuleMessages() {
    MSG msg;
    for (UINT message : {UWM_DIARY_SETSTATE, UWM_SHOW_MODULE_PAGE}) {
      while (::PeekMessageW(&msg, Module()->GetSafeHwnd(), message, message, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    if (CBaseModulePage* page = Module()->GetCurrentPage()) {
      while (::PeekMessageW(&msg, page->GetSafeHwnd(), UWM_EDIT_POPUP, UWM_EDIT_POPUP, PM_REMOVE)) {
      }
    }
    kit::RunUntilIdle();
  }
  LRESULT Command(UINT command, LPARAM argument = 0) {
    const LRESULT result = ::SendMessageW(hwnd_, UWM_MODULE_COMMAND, command, argument);
    kit::RunUntilIdle();
    return result;
  }

  // Delivers the module's page change of a new diary and runs its
  // information dialog, in which the title is typed and confirmed.
  void OpenNewDiaryWithTitle(const std::wstring& title) {
    LRESULT result = 0;
    frame_->m_pMainPage->m_pCurModule->HandleMessage(UWM_MODULE_COMMAND, ID_NEW_DIARY, 1, &result);
    QObject guard;
    QTimer poll;
    poll.setInterval(20);
    bool typed = false;
    QObject::connect(&poll, &QTimer::timeout, &guard, [&] {
      auto* edit = dynamic_cast<CDiaryEditPage*>(Module()->GetCurrentPage());
      CDiaryEditInfoParentDlg* dialog = edit ? edit->GetInfoDlg() : nullptr;
      if (typed || !dialog || !dialog->GetSafeHwnd() || !dialog->m_pEditInfo) return;
      typed = true;
      dialog->m_pEditInfo->GetNameCtrl()->SetWindowText(title.c_str());
      CWnd* ok = dialog->m_pEditInfo->GetDlgItem(CDiaryEditInfo::IDC_EDITINFO_OK);
      if (ok) kit::Click(ok->GetSafeHwnd(), CPoint(10, 10));
    });
    poll.start();
    const std::vector<std::wstring> boxes = uitest::CollectBoxes([] { kit::RunUntilIdle(); });
    poll.stop();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(typed) << "the information dialog came up";
  }
  CDiaryManagePage* ManagePage() { return dynamic_cast<CDiaryManagePage*>(Module()->GetCurrentPage()); }
  std::vector<int> Listed() {
    std::vector<int> listed;
    if (CDiaryManagePage* manage = ManagePage())
      for (const ThumbItem* item : manage->GetThumbView()->m_vecItems) listed.push_back(item->record.SerialNumber);
    return listed;
  }
  // A stored diary with a background and a text, as the editor saves one.
  void StoreDiary(int serial, const wchar_t* title) {
    const std::wstring background = data_.wpath() + L"bk.png";
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(QColor(230, 210, 180));
    ASSERT_TRUE(picture.save(QString::fromStdWString(background)));
    CDiaryPageDoc page(serial);
    ASSERT_EQ(page.SetBackground(background), 1);
    page.GetIndexRecord().DiaryName = title;
    page.AppendObject(new CTextObj);
    ASSERT_EQ(page.Save(), 1);
  }
  // A stored diary opened from the list in the edit page (edit_), and a new
  // text object on it, added the way the side panel adds one.
  CTextObj* TextOnStoredDiary(int serial) {
    StoreDiary(serial, L"按键");
    ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
    kit::RunUntilIdle();
    if (!ManagePage()) return nullptr;
    ManagePage()->OnDiaryListAction(0, serial);
    DeliverModuleMessages();
    edit_ = dynamic_cast<CDiaryEditPage*>(Module()->GetCurrentPage());
    CDiaryPageDoc* doc = edit_ ? edit_->GetEditPanel()->GetPageDoc() : nullptr;
    if (!doc) return nullptr;
    Command(ID_ADD_OBJECT, 1);
    return dynamic_cast<CTextObj*>(doc->GetObjectAt(doc->GetObjectCount() - 1));
  }
  // The floating text editor, opened by a click on the text (null when it
  // does not show).
  CTextEditView* OpenTextEditor(CTextObj* text) {
    CBaseEditPanel* canvas = edit_->GetEditPanel();
    kit::Click(canvas->GetSafeHwnd(), CRect(text->GetRect()).CenterPoint());
    kit::RunUntilIdle();
    CTextEditView* view = canvas->GetTextEditor();
    return view && view->IsWindowVisible() ? view : nullptr;
  }
  static std::wstring TextOf(CWnd* box) {
    CString text;
    box->GetWindowText(text);
    return text.GetString();
  }
  std::vector<DiaryIndexRecord> Stored(int serial) {
    void* object = nullptr;
    std::vector<DiaryIndexRecord> rows;
    if (person_->GetDBObject(&object, kDiaryStore) != S_OK || !object) return rows;
    auto* store = static_cast<CDiaryStore*>(object);
    store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr, &store->m_strSubFolder);
    return rows;
  }

  testkit::TempDir data_;
  CDiaryEditPage* edit_ = nullptr;
};

TEST_F(ModuleEndToEndTest, TheSaveKeySavesTheTitleAndTheListShowsTheNewDiaryAtOnce) {
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_NE(ManagePage(), nullptr);
  EXPECT_TRUE(ManagePage()->HasNoDiary());

  OpenNewDiaryWithTitle(L"第一次去公园");
  auto* edit = dynamic_cast<CDiaryEditPage*>(Module()->GetCurrentPage());
  ASSERT_NE(edit, nullptr);
  const int serial = edit->GetEditPanel()->GetPageDoc()->GetSerialNumber();

  // Ctrl+S on the canvas stores the diary with its title, as the save button does.
  kit::Key(edit->GetEditPanel()->GetSafeHwnd(), Qt::Key_S, Qt::ControlModifier);
  kit::RunUntilIdle();
  const std::vector<DiaryIndexRecord> rows = Stored(serial);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].DiaryName, L"第一次去公园");

  // 返回 asks nothing more, and the list shows the diary.
  EXPECT_TRUE(uitest::CollectBoxes([&] { Command(ID_PAGE_BACK); }).empty());
  ASSERT_NE(ManagePage(), nullptr);
  kit::RunUntilIdle();
  EXPECT_FALSE(ManagePage()->HasNoDiary());
  EXPECT_EQ(Listed(), std::vector<int>{serial});
}

// Keys pressed in the floating text editor, as a person presses them: each
// clipboard key acts once (the edit page takes it for the editor and keeps
// it from the edit box), the page's text follows, and the keys a text box
// answers itself never move, delete or undo the object being typed into.
TEST_F(ModuleEndToEndTest, EachClipboardKeyActsOnceInTheTextEditorAndTypingStaysInTheBox) {
  CTextObj* text = TextOnStoredDiary(testkit::LocalSerial(2020, 4, 1, 9, 0));
  ASSERT_NE(text, nullptr);
  CBaseEditPanel* canvas = edit_->GetEditPanel();
  CDiaryPageDoc* doc = canvas->GetPageDoc();
  CTextEditView* view = OpenTextEditor(text);
  ASSERT_NE(view, nullptr);
  CRichEditCtrl& box = view->m_richEdit;
  const HWND key = box.GetSafeHwnd();
  box.SetFocus();
  const int objects = doc->GetObjectCount();

  // Everything selected and deleted, "ABC" on the clipboard, Ctrl+V once.
  box.SetWindowText(L"原来的字");
  kit::Key(key, Qt::Key_A, Qt::ControlModifier);
  kit::Key(key, Qt::Key_Delete);
  kit::RunUntilIdle();
  EXPECT_EQ(TextOf(&box), L"");
  EXPECT_EQ(doc->GetObjectCount(), objects);
  uitest::PutClipboardText(hwnd_, L"ABC");
  kit::Key(key, Qt::Key_V, Qt::ControlModifier);
  kit::RunUntilIdle();
  EXPECT_EQ(TextOf(&box), L"ABC");
  EXPECT_EQ(text->TextContent, L"ABC");

  const struct {
    Qt::Key key;
    const wchar_t* text;
    int from, to;
    const wchar_t* clipboard;
    const wchar_t* textAfter;
    const wchar_t* clipboardAfter;
  } cases[] = {
      {Qt::Key_V, L"春天来了", 2, 4, L"花开", L"春天花开", L"花开"},
      {Qt::Key_V, L"春天", 2, 2, L"小树苗", L"春天小树苗", L"小树苗"},
      {Qt::Key_V, L"ABC", 1, 1, L"中文", L"A中文BC", L"中文"},
      {Qt::Key_C, L"春天来了", 0, 2, L"旧的", L"春天来了", L"春天"},
      {Qt::Key_X, L"春天来了", 2, 4, L"旧的", L"春天", L"来了"},
      {Qt::Key_X, L"ABC", 0, 1, L"旧的", L"BC", L"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CTools::WideToAnsi(std::wstring(c.text) + L" " + c.clipboard));
    box.SetWindowText(c.text);
    box.SetSel(c.from, c.to);
    uitest::PutClipboardText(hwnd_, c.clipboard);
    kit::Key(key, c.key, Qt::ControlModifier);
    kit::RunUntilIdle();
    EXPECT_EQ(TextOf(&box), c.textAfter);
    EXPECT_EQ(uitest::ClipboardText(hwnd_), c.clipboardAfter);
    if (c.key != Qt::Key_C) {
      EXPECT_EQ(text->TextContent, c.textAfter);
    }
  }

  // Arrows, minus and Ctrl+Z are the box's while it has the focus: the text
  // object stays where it is, and the page's last change (adding it) stands.
  box.SetWindowText(L"春天");
  box.SetSel(2, 2);
  kit::Type(key, QStringLiteral("的"));
  kit::RunUntilIdle();
  const RECT placed = text->GetRect();  // the text's own box, fitted to the text
  kit::Key(key, Qt::Key_Left);
  kit::Key(key, Qt::Key_Minus);
  kit::Key(key, Qt::Key_Z, Qt::ControlModifier);
  kit::RunUntilIdle();
  EXPECT_EQ(TextOf(&box), L"春天的");
  EXPECT_EQ(text->TextContent, L"春天的");
  EXPECT_EQ(doc->GetObjectCount(), objects);
  EXPECT_TRUE(::EqualRect(&text->GetRect(), &placed));
  EXPECT_TRUE(canvas->GetUndoCtrl()->CanUndo());
}

// The diary information's boxes run in a dialog over the edit page: Delete,
// arrows, minus and Ctrl+Z typed there never reach the selected object or
// the page's undo, and the hint's Ctrl+X and Ctrl+C work its clipboard.
TEST_F(ModuleEndToEndTest, KeysTypedInTheDiaryInformationStayInItsBoxes) {
  CTextObj* text = TextOnStoredDiary(testkit::LocalSerial(2020, 4, 2, 9, 0));
  ASSERT_NE(text, nullptr);
  CDiaryEditPage* edit = edit_;
  CBaseEditPanel* canvas = edit->GetEditPanel();
  CDiaryPageDoc* doc = canvas->GetPageDoc();
  doc->SetSelected(text);
  const int objects = doc->GetObjectCount();
  const RECT placed = text->GetRect();

  // The dialog runs modally: each step is taken on a turn of its loop, so
  // the keys of one step have been delivered when the next one looks. The
  // loop takes a step's keys after the step, and the layer reads Ctrl as
  // the last key event left it: a Ctrl key is let go only in the next step,
  // as a person's fingers are after the program read the key.
  Qt::Key held = Qt::Key_unknown;
  auto top = [](HWND hwnd) {
    QWidget* widget = platform::user::WidgetOf(hwnd);
    return widget ? widget->window()->windowHandle() : nullptr;
  };
  auto ctrlKey = [&](HWND hwnd, Qt::Key key) {
    QTest::keyPress(top(hwnd), key, Qt::ControlModifier);
    held = key;
  };
  auto letGo = [&](HWND hwnd) {
    if (held != Qt::Key_unknown) QTest::keyRelease(top(hwnd), held, Qt::ControlModifier);
    held = Qt::Key_unknown;
  };
  std::wstring hintTyped, hintAfterKeys, hintAfterCut, clipboardAfterCut, clipboardAfterCopy, nameAfterKeys;
  CDiaryEditInfo* bar = nullptr;
  CRichEditCtrl* hint = nullptr;
  CWnd* name = nullptr;
  const std::vector<std::function<void()>> steps = {
      [&] {
        hint->SetWindowText(L"去公园看花");
        hint->SetFocus();
        hint->SetSel(0, 3);
        kit::Key(hint->GetSafeHwnd(), Qt::Key_Delete);
        kit::Key(hint->GetSafeHwnd(), Qt::Key_Right);
        kit::Key(hint->GetSafeHwnd(), Qt::Key_Minus);
      },
      [&] {
        hintTyped = TextOf(hint);
        ctrlKey(hint->GetSafeHwnd(), Qt::Key_Z);
      },
      [&] {
        letGo(hint->GetSafeHwnd());
        hintAfterKeys = TextOf(hint);
        hint->SetSel(0, 1);
        uitest::PutClipboardText(hwnd_, L"旧的");
        ctrlKey(hint->GetSafeHwnd(), Qt::Key_X);
      },
      [&] {
        letGo(hint->GetSafeHwnd());
        hintAfterCut = TextOf(hint);
        clipboardAfterCut = uitest::ClipboardText(hwnd_);
        hint->SetSel(0, 1);
        ctrlKey(hint->GetSafeHwnd(), Qt::Key_C);
      },
      [&] {
        letGo(hint->GetSafeHwnd());
        clipboardAfterCopy = uitest::ClipboardText(hwnd_);
        // The title box too: Delete and Backspace edit the title alone.
        name = bar->GetNameCtrl();
        name->SetWindowText(L"春游记");
        name->SetFocus();
        ::SendMessageW(name->GetSafeHwnd(), EM_SETSEL, 0, 0);
        kit::Key(name->GetSafeHwnd(), Qt::Key_Delete);
        kit::Key(name->GetSafeHwnd(), Qt::Key_End);
        kit::Key(name->GetSafeHwnd(), Qt::Key_Backspace);
      },
      [&] {
        nameAfterKeys = TextOf(name);
        CWnd* cancel = bar->GetDlgItem(CDiaryEditInfo::IDC_EDITINFO_CANCEL);
        if (cancel) kit::Click(cancel->GetSafeHwnd(), CPoint(10, 10));
      },
  };
  size_t next = 0;
  QObject guard;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &guard, [&] {
    CDiaryEditInfoParentDlg* dialog = edit->GetInfoDlg();
    if (next == steps.size() || !dialog || !dialog->GetSafeHwnd() || !dialog->m_pEditInfo) return;
    bar = dialog->m_pEditInfo;
    hint = bar->m_pHintEdit;
    steps[next++]();
  });
  poll.start();
  edit->PostMessage(UWM_EDIT_POPUP, 1, 0);
  const std::vector<std::wstring> boxes = uitest::CollectBoxes([] { kit::RunUntilIdle(); });
  poll.stop();
  ASSERT_EQ(next, steps.size()) << "the information dialog came up";
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(hintTyped, L"看-花");
  EXPECT_EQ(hintAfterKeys, L"看花");
  EXPECT_EQ(hintAfterCut, L"花");
  EXPECT_EQ(clipboardAfterCut, L"看");
  EXPECT_EQ(clipboardAfterCopy, L"花");
  EXPECT_EQ(nameAfterKeys, L"游");  // "春" deleted, "记" taken back
  EXPECT_EQ(doc->GetObjectCount(), objects);
  EXPECT_EQ(doc->GetSelected(), text);
  EXPECT_TRUE(::EqualRect(&text->GetRect(), &placed));
  EXPECT_TRUE(canvas->GetUndoCtrl()->CanUndo());
}

// A Ctrl+letter in the text editor's box hands the page its text again:
// a text that did not change leaves a saved page saved, so leaving it asks
// nothing, while a text typed and not saved is still asked about.
TEST_F(ModuleEndToEndTest, ACtrlKeyInTheTextBoxAfterTheSaveLeavesThePageSaved) {
  const int serial = testkit::LocalSerial(2020, 4, 3, 9, 0);
  CTextObj* text = TextOnStoredDiary(serial);
  ASSERT_NE(text, nullptr);
  CDiaryPageDoc* doc = edit_->GetEditPanel()->GetPageDoc();
  CTextEditView* view = OpenTextEditor(text);
  ASSERT_NE(view, nullptr);
  const HWND key = view->m_richEdit.GetSafeHwnd();
  view->m_richEdit.SetFocus();
  view->m_richEdit.SetSel(-1, -1);
  auto askedOnNewDiary = [&] {
    return uitest::AnswerBoxes(IDCANCEL, [&] {
      LRESULT result = 0;
      frame_->m_pMainPage->m_pCurModule->HandleMessage(UWM_MODULE_COMMAND, ID_NEW_DIARY, 1, &result);
    });
  };

  // Typed and not saved: 新日记 asks, and Cancel stays on the page.
  kit::Type(key, QStringLiteral("春天"));
  kit::RunUntilIdle();
  EXPECT_EQ(doc->IsModified(), 1);
  EXPECT_EQ(askedOnNewDiary(), std::vector<std::wstring>{CTools::LoadResString(370)});
  ASSERT_EQ(Module()->GetCurrentPage(), edit_);

  // Ctrl+S in the box saves; its own character, and other Ctrl+letters
  // after it, change no text and leave the page saved.
  kit::Key(key, Qt::Key_S, Qt::ControlModifier);
  kit::RunUntilIdle();
  const std::wstring saved = text->TextContent;
  EXPECT_NE(saved.find(L"春天"), std::wstring::npos);
  std::vector<CTextObj> stored;
  void* object = nullptr;
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  auto* store = static_cast<CDiaryStore*>(object);
  store->m_pDiaryDB->LoadTextObjects(&stored, serial, &store->m_strSubFolder);
  EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const CTextObj& t) { return t.TextContent == saved; }));
  for (Qt::Key letter : {Qt::Key_S, Qt::Key_B, Qt::Key_S}) kit::Key(key, letter, Qt::ControlModifier);
  kit::RunUntilIdle();
  EXPECT_EQ(text->TextContent, saved);
  EXPECT_EQ(doc->IsModified(), 0);
  // Leaving the page (返回 asks as 新日记 does) asks nothing now.
  EXPECT_TRUE(uitest::CollectBoxes([&] { Command(ID_PAGE_BACK); }).empty());
  EXPECT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_MANAGE);
}

// Pages a sync brings into the month shown while the person is on the edit
// page, or in another module: the list shows them as soon as it is seen
// again, without a click on the month.
TEST_F(ModuleEndToEndTest, PagesASyncBroughtAreListedAtOnceWhereverThePersonWas) {
  SYSTEMTIME today = {};
  ::GetLocalTime(&today);
  std::vector<int> stored;
  auto storeDays = [&](int first, int last) {
    for (int day = first; day <= last; ++day) {
      stored.push_back(testkit::LocalSerial(today.wYear, today.wMonth, day, 9, 0));
      StoreDiary(stored.back(), L"同步来的");
    }
  };
  auto syncEnds = [&](bool fetched) {
    CMainPage* page = frame_->m_pMainPage;
    if (fetched) page->SendMessage(UWM_SYNC_PROGRESS, 1, 1);
    page->SendMessage(UWM_SYNC_FINISHED, 0, 0);
    kit::RunUntilIdle();
  };
  storeDays(1, 2);
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_NE(ManagePage(), nullptr);
  ASSERT_EQ(Listed(), stored);

  // On the edit page: the sync stores two pages of the month, and 返回 lists them.
  ManagePage()->OnDiaryListAction(0, stored.front());
  DeliverModuleMessages();
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_EDIT);
  storeDays(3, 4);
  syncEnds(true);
  EXPECT_TRUE(uitest::CollectBoxes([&] { Command(ID_PAGE_BACK); }).empty());
  ASSERT_NE(ManagePage(), nullptr);
  EXPECT_EQ(Listed(), stored);
  EXPECT_EQ(ManagePage()->GetThumbView()->m_nItemCount, 4);

  // On the home page: the diary button shows the month with what came.
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
  kit::RunUntilIdle();
  storeDays(5, 6);
  syncEnds(true);
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_NE(ManagePage(), nullptr);
  EXPECT_EQ(Listed(), stored);
}

// A new diary of this computer that the sync moved to the next free second
// (another computer's diary of the same second took its number) stays in
// front of the person where it went: saved again, it goes there, and the
// other diary keeps its number and its title, with no copy made of either.
TEST_F(ModuleEndToEndTest, AnOpenDiaryTheSyncMovedIsFollowedWhereItWent) {
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  OpenNewDiaryWithTitle(L"本机写的");
  auto* edit = dynamic_cast<CDiaryEditPage*>(Module()->GetCurrentPage());
  ASSERT_NE(edit, nullptr);
  const int serial = edit->GetEditPanel()->GetPageDoc()->GetSerialNumber();
  kit::Key(edit->GetEditPanel()->GetSafeHwnd(), Qt::Key_S, Qt::ControlModifier);
  kit::RunUntilIdle();
  ASSERT_EQ(Stored(serial).size(), 1u);

  // What the sync does then: this computer's diary moves on, the other's
  // comes under the number.
  void* object = nullptr;
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  auto* store = static_cast<CDiaryStore*>(object);
  const int moved = store->FreeSerialAfter(serial);
  ASSERT_NE(moved, 0);
  store->CopyPage(Stored(serial).front(), moved, nullptr);
  StoreDiary(serial, L"另一台写的");
  store->NoteReplaced(serial);
  store->NoteMoved(serial, moved);
  frame_->m_pMainPage->SendMessage(UWM_SYNC_FINISHED, 0, 0);
  kit::RunUntilIdle();

  ASSERT_EQ(Module()->GetCurrentPage(), edit);
  EXPECT_EQ(edit->GetEditPanel()->GetPageDoc()->GetSerialNumber(), moved);
  int toOpen = 0, fresh = 1;
  Module()->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&toOpen), reinterpret_cast<LPARAM>(&fresh));
  EXPECT_EQ(toOpen, moved);
  EXPECT_EQ(fresh, 0);

  const std::vector<std::wstring> boxes = uitest::CollectBoxes([&] {
    kit::Key(edit->GetEditPanel()->GetSafeHwnd(), Qt::Key_S, Qt::ControlModifier);
    kit::RunUntilIdle();
  });
  EXPECT_TRUE(boxes.empty()) << "no copy to tell of";
  ASSERT_EQ(Stored(serial).size(), 1u);
  EXPECT_EQ(Stored(serial)[0].DiaryName, L"另一台写的");
  ASSERT_EQ(Stored(moved).size(), 1u);
  EXPECT_EQ(Stored(moved)[0].DiaryName, L"本机写的");
  std::vector<DiaryIndexRecord> all;
  store->m_pDiaryDB->QueryDiaries(&all, 0, 0, 0, 0, nullptr, &store->m_strSubFolder);
  EXPECT_EQ(all.size(), 2u);
}

TEST_F(ModuleEndToEndTest, TheListsButtonsShowThisMonthOrAllAndASearchGivesWayAfterTheEditor) {
  // Diaries of this month and of an earlier one, stored as the editor does.
  const int now = static_cast<int>(std::time(nullptr));
  const int earlier = testkit::LocalSerial(2019, 3, 8, 9, 0);
  StoreDiary(now, L"今天");
  StoreDiary(earlier, L"植树节前");
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  CDiaryManagePage* manage = ManagePage();
  ASSERT_NE(manage, nullptr);
  CSelectMonthWnd* picker = manage->GetMonthWnd();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(Listed(), std::vector<int>{now});

  // 全部日记 lists every diary, and no month is marked meanwhile.
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_BOTTOMBAR);
  ASSERT_NE(bar, nullptr);
  bar->SendMessage(WM_COMMAND, CDiaryManagePage::kAllCommand, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(Listed(), (std::vector<int>{earlier, now}));
  EXPECT_FALSE(picker->IsMarkShown());

  // 本月日记 brings this month back, marked.
  picker->SetMonth(2019, 3);
  kit::RunUntilIdle();
  EXPECT_EQ(Listed(), std::vector<int>{earlier});
  bar->SendMessage(WM_COMMAND, CDiaryManagePage::kThisMonthCommand, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(Listed(), std::vector<int>{now});
  EXPECT_TRUE(picker->IsMarkShown());

  // A search marks no month either; after the editor the list is the
  // month's again, not the old result.
  ASSERT_TRUE(manage->SearchDiaries(L"植树"));
  EXPECT_EQ(Listed(), std::vector<int>{earlier});
  EXPECT_FALSE(picker->IsMarkShown());
  manage->OnDiaryListAction(0, earlier);
  DeliverModuleMessages();
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_EDIT);
  EXPECT_TRUE(uitest::CollectBoxes([&] { Command(ID_PAGE_BACK); }).empty());
  ASSERT_EQ(ManagePage(), manage);
  kit::RunUntilIdle();
  EXPECT_EQ(Listed(), std::vector<int>{now});
  EXPECT_TRUE(picker->IsMarkShown());
}

TEST_F(ModuleEndToEndTest, PreviewInTheEditorAsksAboutChangesAndOpensTheStoryAtThisDiary) {
  const int earlier = testkit::LocalSerial(2019, 3, 8, 9, 0);
  const int later = testkit::LocalSerial(2019, 3, 20, 9, 0);
  StoreDiary(earlier, L"春天");
  StoreDiary(later, L"春分");
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_NE(ManagePage(), nullptr);
  ManagePage()->OnDiaryListAction(0, later);
  DeliverModuleMessages();
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_EDIT);
  auto* edit = dynamic_cast<CDiaryEditPage*>(Module()->GetCurrentPage());
  ASSERT_NE(edit, nullptr);
  Command(ID_ADD_OBJECT, 1);

  // 预览 of the side panel: the question about the change, once; Yes saves
  // it, and the story opens at this diary, not the list.
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_RIGHTBAR);
  ASSERT_NE(bar, nullptr);
  std::function<CWnd*(CWnd*)> find = [&](CWnd* parent) -> CWnd* {
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      if (dynamic_cast<CDairyEditTab*>(child) && child->IsWindowVisible()) return child;
      if (CWnd* inner = find(child)) return inner;
    }
    return nullptr;
  };
  CWnd* panel = find(bar);
  ASSERT_NE(panel, nullptr);
  const std::vector<std::wstring> asked = uitest::AnswerBoxes(IDYES, [&] {
    panel->SendMessage(WM_COMMAND, ID_EDITTAB_PREVIEW, 0);
    kit::RunUntilIdle();
  });
  EXPECT_EQ(asked, std::vector<std::wstring>{CTools::LoadResString(370)});
  std::vector<CTextObj> texts;
  void* object = nullptr;
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  auto* store = static_cast<CDiaryStore*>(object);
  store->m_pDiaryDB->LoadTextObjects(&texts, later, &store->m_strSubFolder);
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_TRUE(g_bStoryMode);
  ASSERT_TRUE(frame_->m_wndStory.GetSafeHwnd());
  EXPECT_TRUE(frame_->m_wndStory.IsWindowVisible());
  EXPECT_EQ(frame_->m_pMainPage->m_nStripItemId, later);
}

TEST_F(ModuleEndToEndTest, NewDiaryWithATextIsSavedAndListedUnderItsMonth) {
  ASSERT_NE(Module(), nullptr);
  EXPECT_EQ(CurrentModuleId(), ID_MODULE_HOME);

  // The home page's diary button switches to the module: the list page.
  auto* home = dynamic_cast<CMainHomePage*>(frame_->m_plnManager.GetModule(ID_MODULE_HOME, FALSE));
  ASSERT_NE(home, nullptr);
  home->SendMessage(WM_COMMAND, ID_HOME_BTN_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_EQ(CurrentModuleId(), ID_MODULE_DIARY);
  ASSERT_NE(Module()->GetCurrentPage(), nullptr);
  EXPECT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_MANAGE);
  EXPECT_TRUE(dynamic_cast<CDiaryManagePage*>(Module()->GetCurrentPage())->IsWindowVisible());

  // Back home, then the home card's write-diary button: a new diary of now.
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
  kit::RunUntilIdle();
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_RIGHTBAR);
  ASSERT_NE(bar, nullptr);
  const HWND card = ::FindWindowExW(bar->GetSafeHwnd(), nullptr, nullptr, L"Home");
  ASSERT_NE(card, nullptr);
  const long long before = static_cast<long long>(std::time(nullptr));
  const std::vector<std::wstring> opening = uitest::CollectBoxes([&] {
    ::SendMessageW(card, WM_COMMAND, ID_HOME_WRITE_DIARY, 0);
    DeliverModuleMessages();
  });
  EXPECT_TRUE(opening.empty()) << "a new diary always gets a page";
  ASSERT_EQ(CurrentModuleId(), ID_MODULE_DIARY);
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_EDIT);
  int serial = 0, fresh = 0;
  Module()->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&serial), reinterpret_cast<LPARAM>(&fresh));
  EXPECT_GE(serial, before);
  EXPECT_EQ(fresh, 1);
  auto* edit = dynamic_cast<CDiaryEditPage*>(Module()->GetCurrentPage());
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->GetEditPanel(), nullptr);
  CDiaryPageDoc* doc = edit->GetEditPanel()->GetPageDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetIndexRecord().SerialNumber, serial);

  // A text, then the save command.
  const int objectsBefore = doc->GetObjectCount();
  Command(ID_ADD_OBJECT, 1);
  ASSERT_EQ(doc->GetObjectCount(), objectsBefore + 1);
  Command(ID_SAVE_DIARY);
  EXPECT_TRUE(edit->IsSavedByCommand());

  void* object = nullptr;
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  auto* store = static_cast<CDiaryStore*>(object);
  std::vector<DiaryIndexRecord> rows;
  store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr, &store->m_strSubFolder);
  ASSERT_EQ(rows.size(), 1u);
  std::vector<CTextObj> texts;
  store->m_pDiaryDB->LoadTextObjects(&texts, serial, &store->m_strSubFolder);
  EXPECT_GE(texts.size(), 1u);

  // The page's picture lies in its local date's folder.
  const __time64_t when = serial;
  SYSTEMTIME local = {};
  ASSERT_TRUE(CTools::TimeToSystemTime(&when, &local));
  std::wstring thumb = store->ThumbnailPath(serial);
  std::replace(thumb.begin(), thumb.end(), L'\\', L'/');
  const std::wstring tail = L"y_" + std::to_wstring(local.wYear) + L"/m_" + std::to_wstring(local.wMonth) + L"/d_" +
                            std::to_wstring(local.wDay) + L"/" + std::to_wstring(serial) + L"ss.jpg";
  ASSERT_GE(thumb.size(), tail.size());
  EXPECT_EQ(thumb.substr(thumb.size() - tail.size()), tail);
  EXPECT_TRUE(fs::exists(platform::NativePath(store->ThumbnailPath(serial))));

  // Back to the list: no question after the save, and the diary is listed.
  std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { Command(ID_PAGE_BACK); });
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_MANAGE);
  auto* manage = dynamic_cast<CDiaryManagePage*>(Module()->GetCurrentPage());
  ASSERT_NE(manage, nullptr);
  kit::RunUntilIdle();
  std::vector<int> listed;
  for (const ThumbItem* item : manage->GetThumbView()->m_vecItems) listed.push_back(item->record.SerialNumber);
  EXPECT_NE(std::find(listed.begin(), listed.end(), serial), listed.end());
  EXPECT_TRUE(frame_->shown.empty());
  kit::SavePng(hwnd_, QString::fromStdString(testkit::CaptureFolder() + "/diary_module_list.png"));
}

TEST_F(ModuleEndToEndTest, SidePanelsNewDiaryTakesTheChosenDateAndASwitchAsksOnce) {
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_EQ(CurrentModuleId(), ID_MODULE_DIARY);

  // A date picked in the right tool bar (10:30 local on 4 May 2013); the
  // side panel hands the current module 10310 without an argument: that
  // day, at the time of day the bar gives it (the present one, in UTC).
  const int picked = testkit::LocalSerial(2013, 5, 4, 10, 30);
  const FILETIME utc = CTools::TimeToFileTime(picked);
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_RIGHTBAR);
  ASSERT_NE(bar, nullptr);
  bar->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&utc), ID_RIGHTBAR_DATE);
  const std::vector<std::wstring> opening = uitest::CollectBoxes([&] {
    LRESULT result = 0;
    frame_->m_pMainPage->m_pCurModule->HandleMessage(UWM_MODULE_COMMAND, ID_NEW_DIARY, 0, &result);
    DeliverModuleMessages();
  });
  EXPECT_TRUE(opening.empty());
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_EDIT);
  int serial = 0, fresh = 0;
  Module()->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&serial), reinterpret_cast<LPARAM>(&fresh));
  EXPECT_EQ(serial / 86400, picked / 86400);
  EXPECT_EQ(fresh, 1);

  // A text, then back home: the save question comes once, No keeps nothing.
  Command(ID_ADD_OBJECT, 1);
  const std::vector<std::wstring> asked = uitest::AnswerBoxes(IDNO, [&] {
    ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
  });
  EXPECT_EQ(asked, (std::vector<std::wstring>{CTools::LoadResString(370)}));
  EXPECT_EQ(CurrentModuleId(), ID_MODULE_HOME);
  void* object = nullptr;
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  auto* store = static_cast<CDiaryStore*>(object);
  std::vector<DiaryIndexRecord> rows;
  store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr, &store->m_strSubFolder);
  EXPECT_TRUE(rows.empty());
}

TEST_F(ModuleEndToEndTest, ASavedDiaryGoesToThePostersFromTheEditPageAndFromTheList) {
  testkit::FakePosters* posters = testkit::PosterFolderEnvironment::Posters();
  ASSERT_NE(posters, nullptr);
  const size_t before = posters->Starts(0).size();
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  ASSERT_EQ(CurrentModuleId(), ID_MODULE_DIARY);
  uitest::CollectBoxes([&] {
    LRESULT result = 0;
    frame_->m_pMainPage->m_pCurModule->HandleMessage(UWM_MODULE_COMMAND, ID_NEW_DIARY, 0, &result);
    DeliverModuleMessages();
  });
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_EDIT);
  Command(ID_ADD_OBJECT, 1);
  Command(ID_SAVE_DIARY);

  // The page menu's share item starts Plovan; the bar's other share command
  // (handled, though the menu does not offer it) starts Kestrix. Each gets a
  // picture of the page in the share folder, the text to replace and the
  // delete flag.
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_BOTTOMBAR);
  ASSERT_NE(bar, nullptr);
  for (UINT item : {ID_PAGE_SHARE_A, ID_PAGE_SHARE_B}) {
    bar->SendMessage(WM_COMMAND, item, 0);
    kit::RunUntilIdle();
  }
  std::vector<testkit::FakePosters::Start> starts = posters->Starts(before + 2);
  ASSERT_EQ(starts.size(), before + 2);
  const std::string share = platform::NativePath(ShareFolder());
  // Each poster writes down its start on its own: the order of the lines is
  // not the order of the commands.
  std::vector<std::string> names;
  for (size_t i = 0; i < 2; ++i) {
    const testkit::FakePosters::Start& start = starts[before + i];
    names.push_back(start.poster);
    ASSERT_EQ(start.args.size(), 3u);
    EXPECT_EQ(start.args[0].rfind(share, 0), 0u) << start.args[0];
    const QImage picture(QString::fromStdString(start.args[0]));
    EXPECT_FALSE(picture.isNull()) << start.args[0];
    EXPECT_EQ(start.args[1], "请输入发布内容");
    EXPECT_EQ(start.args[2], "1");
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kestrix", "Plovan"}));
  EXPECT_NE(starts[before].args[0], starts[before + 1].args[0]);

  // Back on the list, the diary's share cell: Plovan gets an 800 x 600
  // picture of the page, the diary's hint text and the delete flag.
  uitest::CollectBoxes([&] { Command(ID_PAGE_BACK); });
  ASSERT_EQ(Module()->GetCurrentPageCode(), DIARY_PAGE_MANAGE);
  auto* manage = dynamic_cast<CDiaryManagePage*>(Module()->GetCurrentPage());
  ASSERT_NE(manage, nullptr);
  kit::RunUntilIdle();
  CStoryThumbView* list = manage->GetThumbView();
  ASSERT_FALSE(list->m_vecItems.empty());
  ThumbItem* item = list->m_vecItems.front();
  kit::MoveMouse(list->m_hWnd, CRect(item->rc).CenterPoint());
  kit::RunUntilIdle(100);
  ASSERT_EQ(list->m_pHoverItem, item);
  ASSERT_GT(list->m_vecToolCells.size(), 3u);
  kit::Click(list->m_hWnd, CRect(list->m_vecToolCells[3]->rc).CenterPoint());
  kit::RunUntilIdle(100);
  starts = posters->Starts(before + 3);
  ASSERT_EQ(starts.size(), before + 3);
  const testkit::FakePosters::Start& listed = starts.back();
  EXPECT_EQ(listed.poster, "Plovan");
  ASSERT_EQ(listed.args.size(), 3u);
  EXPECT_EQ(listed.args[0].rfind(share, 0), 0u) << listed.args[0];
  EXPECT_EQ(QImage(QString::fromStdString(listed.args[0])).size(), QSize(800, 600));
  EXPECT_EQ(listed.args[1], QString::fromStdWString(item->record.DiaryHintContent).toStdString());
  EXPECT_EQ(listed.args[2], "1");
  for (size_t i = before; i < starts.size(); ++i) fs::remove(starts[i].args[0]);
}

}  // namespace
