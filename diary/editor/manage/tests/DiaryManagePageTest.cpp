// The diary manage page over a real diary store in a temporary data folder,
// under a stand-in for the diary module (its parent) and for the main
// window: month bounds, the no-diary picture and its return, deleting with
// its sync record, the saved-diary notice in its three forms, the list's
// actions, the bottom bar's search and the story's page picture.
#include <QColor>
#include <QImage>
#include <QString>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DiaryPerson.h"
#include "ProgramWindowTest.h"
#include "diary/DiaryManagePage.h"
#include "diary/SelectMonthWnd.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
namespace fs = std::filesystem;
using uitest::Request;

constexpr int kPageWidth = 936;   // the module card at the main window's first size
constexpr int kPageHeight = 596;

using Thumb = diarytest::DiaryPerson::Thumb;
using testkit::LocalSerial;

class ManagePageTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    ASSERT_TRUE(module_.CreateMainBackdrop(kPageWidth + 20, kPageHeight + 20));
    ASSERT_TRUE(main_.CreateBackdrop(L"MyOvelle", 40, 40));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    ASSERT_NO_FATAL_FAILURE(diaries_.Open());
  }

  void TearDown() override {
    if (page_ && page_->GetSafeHwnd()) page_->SendMessage(WM_CLOSE);
    page_.reset();
    if (module_.GetSafeHwnd()) module_.DestroyWindow();
    mainScope_.reset();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    diaries_.Close();
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  // The page as the module makes it: the layout first, then the window over
  // the module's client area; the picker's first report is handled.
  void MakePage() {
    page_ = std::make_unique<CDiaryManagePage>(&uitest::CBackdropHost::BkDC);
    page_->m_pOwner = &module_;
    ASSERT_EQ(page_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
    ASSERT_TRUE(page_->Create(nullptr, L"", WS_CHILD, CRect(10, 10, 10 + kPageWidth, 10 + kPageHeight), &module_, 2));
    page_->ShowModuleWnd(TRUE, nullptr);
    kit::RunUntilIdle(100);
    ASSERT_NE(page_->GetMonthWnd(), nullptr) << page_->m_listWnd.size() << " " << page_->m_listPhoto.size();
  }

  // A stored diary; its thumbnail "<serial>ss.jpg" is a picture of one hue,
  // none, or bytes that are no picture.
  int AddDiary(int serial, const std::wstring& title = L"日记", Thumb thumb = Thumb::Picture) {
    DiaryIndexRecord record;
    record.SerialNumber = serial;
    record.Time = serial;
    record.DiaryName = title;
    diaries_.AddDiary(record, thumb);
    return serial;
  }

  void SetHint(int serial, const std::wstring& hint) {
    std::vector<DiaryIndexRecord> rows;
    diaries_.store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].DiaryHintContent = hint;
    ASSERT_EQ(diaries_.store->m_pDiaryDB->UpdateDiary(rows[0], nullptr), 1);
  }

  bool Stored(int serial) const {
    std::vector<DiaryIndexRecord> rows;
    diaries_.store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr);
    return !rows.empty();
  }
  bool ThumbFileExists(int serial) const {
    return fs::exists(platform::NativePath(diaries_.store->ThumbnailPath(serial)));
  }
  std::vector<int> LocalDeleted() const {
    std::vector<int> out;
    diaries_.store->m_pDiaryDB->GetLocalDeleteDiaries(&out);
    return out;
  }

  void ShowMonth(int year, int month) {
    page_->GetMonthWnd()->SetMonth(year, month);
    kit::RunUntilIdle(100);
  }

  std::vector<int> Listed() const {
    std::vector<int> out;
    for (const ThumbItem* item : page_->GetThumbView()->m_vecItems) out.push_back(item->record.SerialNumber);
    return out;
  }
  const ThumbItem* Item(int serial) const {
    for (const ThumbItem* item : page_->GetThumbView()->m_vecItems)
      if (item->record.SerialNumber == serial) return item;
    return nullptr;
  }
  bool ChildrenVisible() const {
    return page_->GetMonthWnd()->IsWindowVisible() && page_->GetThumbView()->IsWindowVisible();
  }

  CWinApp app_;  // the page model reads the current person through the application
  diarytest::DiaryPerson diaries_;
  uitest::CProgramMessageHost module_;
  uitest::CProgramMessageHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  std::unique_ptr<CDiaryManagePage> page_;
};

TEST(ManagePageMonth, RangeRunsFromTheFirstMidnightToTheLastSecond) {
  struct Case {
    int year, month;
    BOOL ok;
    int from, to;  // when ok
  };
  const Case cases[] = {
      {2013, 5, TRUE, LocalSerial(2013, 5, 1, 0), LocalSerial(2013, 6, 1, 0) - 1},
      {2013, 12, TRUE, LocalSerial(2013, 12, 1, 0), LocalSerial(2014, 1, 1, 0) - 1},
      {2012, 2, TRUE, LocalSerial(2012, 2, 1, 0), LocalSerial(2012, 3, 1, 0) - 1},
      {1971, 1, TRUE, LocalSerial(1971, 1, 1, 0), LocalSerial(1971, 2, 1, 0) - 1},
      {2037, 12, TRUE, LocalSerial(2037, 12, 1, 0), LocalSerial(2038, 1, 1, 0) - 1},
      // The last 32-bit serial number falls in January 2038.
      {2038, 1, TRUE, LocalSerial(2038, 1, 1, 0), INT_MAX},
      {2038, 2, FALSE, 0, 0},
      {1970, 12, FALSE, 0, 0},
      {1900, 1, FALSE, 0, 0},
      {2013, 0, FALSE, 0, 0},
      {2013, 13, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month);
    int from = -7, to = -7;
    EXPECT_EQ(CDiaryManagePage::MonthRange(c.year, c.month, &from, &to), c.ok);
    if (c.ok) {
      EXPECT_EQ(from, c.from);
      EXPECT_EQ(to, c.to);
    }
  }
}

TEST_F(ManagePageTest, MonthListsItsDiariesOnlyAndStartsOnThisMonth) {
  const int firstOfMay = AddDiary(LocalSerial(2013, 5, 1, 0));
  const int lastOfMay = AddDiary(LocalSerial(2013, 5, 31, 23, 59, 59));
  const int firstOfJune = AddDiary(LocalSerial(2013, 6, 1, 0));
  const int lastOfDec = AddDiary(LocalSerial(2013, 12, 31, 23, 59, 59));
  const int newYear = AddDiary(LocalSerial(2014, 1, 1, 0));
  const int today = AddDiary(static_cast<int>(_time64(nullptr)));
  MakePage();
  // The picker reports this month when it is made.
  EXPECT_EQ(Listed(), std::vector<int>{today});
  EXPECT_FALSE(page_->HasNoDiary());
  EXPECT_TRUE(ChildrenVisible());

  struct Case {
    int year, month;
    std::vector<int> listed;
  };
  const Case cases[] = {
      {2013, 4, {}},
      {2013, 5, {firstOfMay, lastOfMay}},
      {2013, 6, {firstOfJune}},
      {2013, 12, {lastOfDec}},
      {2014, 1, {newYear}},
      {1970, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month);
    ShowMonth(c.year, c.month);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(page_->GetThumbView()->m_nItemCount, static_cast<int>(c.listed.size()));
    EXPECT_FALSE(page_->GetThumbView()->m_bSearch);
  }
  // Month 0 means this month.
  page_->OnMonthSelected(2013, 0);
  EXPECT_EQ(Listed(), std::vector<int>{today});
}

TEST_F(ManagePageTest, ItemsCarryTheirThumbnailOrNone) {
  const int good = AddDiary(LocalSerial(2013, 5, 2), L"有图", Thumb::Picture);
  const int missing = AddDiary(LocalSerial(2013, 5, 3), L"没有图", Thumb::None);
  const int broken = AddDiary(LocalSerial(2013, 5, 4), L"坏图", Thumb::Broken);
  MakePage();
  ShowMonth(2013, 5);
  ASSERT_EQ(Listed(), (std::vector<int>{good, missing, broken}));
  ASSERT_NE(Item(good)->Thumbnail(), nullptr);
  EXPECT_GT(Item(good)->Thumbnail()->GetWidth(), 0u);
  EXPECT_EQ(Item(missing)->Thumbnail(), nullptr);
  EXPECT_EQ(Item(broken)->Thumbnail(), nullptr);
  EXPECT_EQ(Item(missing)->record.DiaryName, L"没有图");
}

TEST_F(ManagePageTest, NoDiaryPictureShowsUntilTheFirstSaveAndAfterTheLastDelete) {
  MakePage();
  EXPECT_TRUE(page_->HasNoDiary());
  EXPECT_FALSE(page_->GetMonthWnd()->IsWindowVisible());
  EXPECT_FALSE(page_->GetThumbView()->IsWindowVisible());

  // The page paints the no-diary picture at its place over the owner's background.
  std::wstring skin;
  config_.GetSkinFolder(skin);
  const QImage picture(QString::fromStdWString(skin + L"DiaryManage/NoDiary.png"));
  ASSERT_FALSE(picture.isNull());
  const LayoutPhotoItem* item = page_->m_listPhoto.at(CDiaryManagePage::kNoDiaryPicture);
  const QImage shot = kit::Capture(page_->m_hWnd);
  ASSERT_FALSE(shot.isNull());
  if (!testkit::CaptureFolder().empty())
    shot.save(QString::fromStdString(testkit::CaptureFolder() + "/manage-page-no-diary.png"));
  for (const QPoint at : {QPoint(76, 100), QPoint(150, 80), QPoint(300, 60)}) {
    SCOPED_TRACE(at.x() * 1000 + at.y());
    const QColor want = picture.pixelColor(at);
    ASSERT_EQ(want.alpha(), 255);
    const QColor got = shot.pixelColor(item->rc.left + at.x(), item->rc.top + at.y());
    EXPECT_NEAR(got.red(), want.red(), 3);
    EXPECT_NEAR(got.green(), want.green(), 3);
    EXPECT_NEAR(got.blue(), want.blue(), 3);
  }
  // Away from the picture: the module's background.
  EXPECT_EQ(shot.pixelColor(5, kPageHeight - 5), QColor(0xE9, 0xD8, 0xC4));

  // The first diary is saved in another month: the picker moves there and lists it.
  const int first = AddDiary(LocalSerial(2013, 5, 20));
  page_->SendMessage(UWM_DIARY_SAVED, first, 1);
  kit::RunUntilIdle(100);
  EXPECT_FALSE(page_->HasNoDiary());
  EXPECT_TRUE(ChildrenVisible());
  EXPECT_EQ(page_->GetMonthWnd()->GetYear(), 2013);
  EXPECT_EQ(page_->GetMonthWnd()->GetMonthIndex(), 4);
  EXPECT_EQ(Listed(), std::vector<int>{first});
  const QImage listed = kit::Capture(page_->m_hWnd);
  if (!testkit::CaptureFolder().empty())
    listed.save(QString::fromStdString(testkit::CaptureFolder() + "/manage-page-list.png"));
  EXPECT_NE(listed.pixelColor(item->rc.left + 200, item->rc.top + 120), shot.pixelColor(item->rc.left + 200, item->rc.top + 120));

  // Deleting it brings the picture back.
  EXPECT_EQ(page_->SendMessage(UWM_DIARYLIST_ACTION, 2, first), 0);
  EXPECT_TRUE(page_->HasNoDiary());
  EXPECT_FALSE(ChildrenVisible());
}

// Pages that a sync stored: the host's word after the run (the current
// module's UWM_MONTH_SELECTED with no month) lists the month the picker
// shows again, and the no-diary picture gives way to the list.
TEST_F(ManagePageTest, TheHostsWordAfterASyncListsThePagesThatCame) {
  MakePage();
  ASSERT_TRUE(page_->HasNoDiary());
  const int today = AddDiary(static_cast<int>(_time64(nullptr)));
  LRESULT answer = 0;
  page_->OnPageMessage(UWM_MONTH_SELECTED, 0, 0, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_FALSE(page_->HasNoDiary());
  EXPECT_TRUE(ChildrenVisible());
  EXPECT_EQ(Listed(), std::vector<int>{today});

  // The month the person looks at is the one read again.
  const int may = AddDiary(LocalSerial(2013, 5, 20));
  ShowMonth(2013, 5);
  const int mayAgain = AddDiary(LocalSerial(2013, 5, 21));
  page_->OnPageMessage(UWM_MONTH_SELECTED, 0, 0, &answer);
  EXPECT_EQ(Listed(), (std::vector<int>{may, mayAgain}));
}

TEST_F(ManagePageTest, DeleteRemovesFilesAndRowsAndRecordsItForTheSync) {
  const int keep = AddDiary(LocalSerial(2013, 5, 6));
  const int gone = AddDiary(LocalSerial(2013, 5, 7));
  ASSERT_EQ(diaries_.store->m_pDiaryDB->AddLocalDiary({keep, gone}), 0);
  MakePage();
  ShowMonth(2013, 5);
  const fs::path folder = fs::path(platform::NativePath(diaries_.store->ThumbnailPath(gone))).parent_path();
  ASSERT_TRUE(ThumbFileExists(gone));

  EXPECT_EQ(page_->SendMessage(UWM_DIARYLIST_ACTION, 2, gone), 0);
  EXPECT_FALSE(Stored(gone));
  EXPECT_FALSE(ThumbFileExists(gone));
  EXPECT_FALSE(fs::exists(folder));  // its day folder was left empty
  EXPECT_TRUE(Stored(keep));
  EXPECT_TRUE(ThumbFileExists(keep));
  EXPECT_EQ(LocalDeleted(), std::vector<int>{gone});
  std::vector<int> changed;
  diaries_.store->m_pDiaryDB->GetLocalDiaries(&changed);
  EXPECT_EQ(changed, std::vector<int>{keep});
  EXPECT_FALSE(page_->HasNoDiary());

  // The module hands the page the story player's actions: the same deletion.
  LRESULT handled = 0;
  EXPECT_EQ(page_->OnPageMessage(UWM_DIARYLIST_ACTION, 2, keep, &handled), S_OK);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(Stored(keep));
  EXPECT_TRUE(page_->HasNoDiary());
}

TEST_F(ManagePageTest, AStoreThatCannotBeReadShowsNoDiaryAndDeletesNothing) {
  const int serial = AddDiary(LocalSerial(2013, 5, 8));
  // The diary database is replaced by bytes that are no database.
  const std::string db = diaries_.data.path() + "/UserData.db";
  diaries_.Close();
  ASSERT_TRUE(fs::exists(db));
  std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  diaries_.person = std::make_unique<CPerson>(diaries_.data.wpath());
  CPerson::SetCurrent(diaries_.person.get());
  void* object = nullptr;
  diaries_.person->GetDBObject(&object, kDiaryStore);
  diaries_.store = static_cast<CDiaryStore*>(object);

  MakePage();
  EXPECT_TRUE(page_->HasNoDiary());
  EXPECT_EQ(page_->SendMessage(UWM_DIARYLIST_ACTION, 2, serial), -1);
  EXPECT_TRUE(ThumbFileExists(serial));
  ShowMonth(2013, 5);
  EXPECT_TRUE(Listed().empty());
}

TEST_F(ManagePageTest, SavedNoticeRefreshesInsertsAndReplaces) {
  const int may9 = AddDiary(LocalSerial(2013, 5, 9), L"旧标题");
  const int may10 = AddDiary(LocalSerial(2013, 5, 10));
  MakePage();
  ShowMonth(2013, 5);
  ASSERT_EQ(Listed(), (std::vector<int>{may9, may10}));

  // (serial, 0): the item reads its row again.
  DiaryIndexRecord record;
  record.SerialNumber = may9;
  record.Time = may9;
  record.DiaryName = L"新标题 \"引号\"";
  ASSERT_EQ(diaries_.store->m_pDiaryDB->UpdateDiary(record), 1);
  page_->SendMessage(UWM_DIARY_SAVED, may9, 0);
  EXPECT_EQ(Item(may9)->record.DiaryName, L"新标题 \"引号\"");

  // (serial, 1): a new diary of the shown month is put in order, once.
  const int may5 = AddDiary(LocalSerial(2013, 5, 5));
  page_->SendMessage(UWM_DIARY_SAVED, may5, 1);
  page_->SendMessage(UWM_DIARY_SAVED, may5, 1);
  EXPECT_EQ(Listed(), (std::vector<int>{may5, may9, may10}));
  EXPECT_EQ(page_->GetThumbView()->m_nItemCount, 3);
  // A new diary of another month is not listed here; one not stored adds nothing.
  const int july = AddDiary(LocalSerial(2013, 7, 1));
  page_->SendMessage(UWM_DIARY_SAVED, july, 1);
  page_->SendMessage(UWM_DIARY_SAVED, LocalSerial(2013, 5, 28), 1);
  kit::RunUntilIdle(100);
  EXPECT_EQ(Listed(), (std::vector<int>{may5, may9, may10}));
  EXPECT_EQ(page_->GetMonthWnd()->GetMonthIndex(), 4);
}

TEST_F(ManagePageTest, DateChangeReplacesTheItemAndDeletesTheOldDiary) {
  struct Case {
    const char* name;
    int newSerial;
    bool listedNew;
  };
  const Case cases[] = {
      {"same month", LocalSerial(2013, 5, 25), true},
      {"other month", LocalSerial(2013, 8, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int old = AddDiary(LocalSerial(2013, 5, 11));
    const int other = AddDiary(LocalSerial(2013, 5, 12));
    MakePage();
    ShowMonth(2013, 5);
    ASSERT_EQ(Listed(), (std::vector<int>{old, other}));
    // The edit page saved the diary under its new date.
    AddDiary(c.newSerial, L"改了日期");
    page_->SendMessage(UWM_DIARY_SAVED, c.newSerial, old);
    kit::RunUntilIdle(100);
    EXPECT_FALSE(Stored(old));
    EXPECT_FALSE(ThumbFileExists(old));
    EXPECT_TRUE(Stored(c.newSerial));
    EXPECT_EQ(LocalDeleted(), std::vector<int>{old});
    const std::vector<int> want = c.listedNew ? std::vector<int>{other, c.newSerial} : std::vector<int>{other};
    EXPECT_EQ(Listed(), want);
    EXPECT_EQ(page_->GetThumbView()->m_nItemCount, static_cast<int>(want.size()));
    EXPECT_EQ(page_->GetMonthWnd()->GetMonthIndex(), 4);

    // A notice for an old number that is gone already changes nothing.
    page_->SendMessage(UWM_DIARY_SAVED, c.newSerial, old);
    EXPECT_EQ(Listed(), want);

    page_->SendMessage(WM_CLOSE);
    page_.reset();
    for (int serial : {other, c.newSerial}) {
      DiaryIndexRecord gone;
      gone.SerialNumber = serial;
      diaries_.store->DeleteDiaryFiles(gone);
    }
    diaries_.store->m_pDiaryDB->ClearLocalDeleteDiaries();
  }
}

TEST_F(ManagePageTest, ListActionsHandTheDiaryToTheModule) {
  MakePage();
  module_.requests.clear();
  struct Case {
    int action;
    std::vector<Request> sent;
  };
  const int v = LocalSerial(2013, 5, 13);
  const Case cases[] = {
      {0, {{UWM_DIARY_SETSTATE, WPARAM(v), 0}, {UWM_SHOW_MODULE_PAGE, 10380, 4}}},
      {1, {{UWM_DIARY_SETSTATE, WPARAM(v), 0}, {UWM_SHOW_MODULE_PAGE, 10380, 3}}},
      {3, {{UWM_DIARY_SETSTATE, WPARAM(v), 1}, {UWM_SHOW_MODULE_PAGE, 10380, 4}}},
      {7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    module_.requests.clear();
    EXPECT_EQ(page_->SendMessage(UWM_DIARYLIST_ACTION, c.action, v), -1);
    kit::RunUntilIdle(100);
    EXPECT_EQ(module_.requests, c.sent);
  }
  // Button 10774 asks the module for a further list page.
  module_.requests.clear();
  page_->SendMessage(WM_COMMAND, ID_LIST_FIRST_PAGE, 0);
  kit::RunUntilIdle(100);
  EXPECT_EQ(module_.requests, (std::vector<Request>{{UWM_SHOW_MODULE_PAGE, 0, 1}}));
}

TEST_F(ManagePageTest, GuideVariantFromCreationOrAnOpenedDiaryUntilASave) {
  const int may9 = AddDiary(LocalSerial(2013, 5, 9));
  MakePage();
  ShowMonth(2013, 5);
  EXPECT_TRUE(page_->UseGuideVariant());
  page_->SendMessage(UWM_DIARY_SAVED, may9, 0);
  EXPECT_FALSE(page_->UseGuideVariant());
  // Opening, viewing or starting a diary from the list brings it back; a
  // deletion or an unknown action does not.
  struct Case {
    int action;
    bool variant;
  };
  const Case cases[] = {{0, true}, {1, true}, {3, true}, {2, false}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    page_->SendMessage(UWM_DIARYLIST_ACTION, c.action, LocalSerial(2013, 5, 20));
    EXPECT_EQ(page_->UseGuideVariant(), c.variant ? TRUE : FALSE);
    page_->SendMessage(UWM_DIARY_SAVED, may9, 0);
    EXPECT_FALSE(page_->UseGuideVariant());
  }
  kit::RunUntilIdle(100);
}

TEST_F(ManagePageTest, ShowingTellsTheMainWindowAndCommandsAreNotThePages) {
  MakePage();
  EXPECT_EQ(main_.Only(UWM_PAGE_ACTIVATED), (std::vector<Request>{{UWM_PAGE_ACTIVATED, 2, 1}}));
  page_->ShowModuleWnd(FALSE, nullptr);
  kit::RunUntilIdle(100);
  EXPECT_FALSE(page_->IsWindowVisible());
  EXPECT_EQ(main_.Only(UWM_PAGE_ACTIVATED).size(), 1u);
  const RECT rc = {0, 0, kPageWidth - 100, kPageHeight - 50};
  page_->ShowModuleWnd(TRUE, &rc);
  kit::RunUntilIdle(100);
  EXPECT_EQ(main_.Only(UWM_PAGE_ACTIVATED).size(), 2u);
  // The list follows the page's size.
  CRect list;
  page_->GetThumbView()->GetWindowRect(&list);
  page_->ScreenToClient(&list);
  EXPECT_EQ(list.right, kPageWidth - 100 - 4);
  EXPECT_EQ(list.bottom, kPageHeight - 50 - 4);

  // A press on an empty part of the page drags the main window.
  main_.requests.clear();
  kit::Click(page_->m_hWnd, POINT{kPageWidth - 102, kPageHeight - 52});
  kit::RunUntilIdle(100);
  const std::vector<Request> drags = main_.Only(WM_NCLBUTTONDOWN);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].wParam, WPARAM(HTCAPTION));
  CPoint at(kPageWidth - 102, kPageHeight - 52);
  page_->ClientToScreen(&at);
  EXPECT_EQ(drags[0].lParam, MAKELPARAM(at.x, at.y));

  EXPECT_EQ(page_->m_nPageCode, 2);
  EXPECT_EQ(page_->ExecCmd(10730, 0, 0), E_FAIL);
  int state = 2;
  EXPECT_EQ(page_->GetCmdState(10730, &state), E_NOTIMPL);
  LRESULT handled = 0;
  EXPECT_EQ(page_->OnPageMessage(UWM_MODULE_COMMAND, 10730, 0, &handled), S_OK);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(page_->OnPageMessage(UWM_DIARY_SAVED, 1, 0, &handled), S_OK);
  EXPECT_EQ(handled, 0);
}

TEST_F(ManagePageTest, SearchListsMatchingTitlesOrSaysNoneWereFound) {
  const int a = AddDiary(LocalSerial(2012, 3, 1), L"去公园 \"放风筝\"");
  const int b = AddDiary(LocalSerial(2013, 5, 14), L"公园里的花");
  // The word only in its hint text: the search looks at titles alone.
  const int home = AddDiary(LocalSerial(2013, 5, 15), L"在家");
  SetHint(home, L"下午想去公园");
  MakePage();
  ShowMonth(2013, 5);
  const std::vector<int> month = Listed();
  ASSERT_EQ(month.size(), 2u);

  // The bottom bar's search reaches the page through the module.
  const std::wstring none = L"海边";
  LRESULT handled = 0;
  std::vector<std::wstring> boxes = uitest::CollectBoxes([&] {
    page_->OnPageMessage(UWM_MODULE_COMMAND, CDiaryManagePage::kSearchCommand, reinterpret_cast<LPARAM>(none.c_str()),
                         &handled);
  });
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(365)});
  EXPECT_EQ(Listed(), month);
  EXPECT_FALSE(page_->GetThumbView()->m_bSearch);

  const std::wstring park = L"公园";
  boxes = uitest::CollectBoxes([&] {
    page_->OnPageMessage(UWM_MODULE_COMMAND, CDiaryManagePage::kSearchCommand, reinterpret_cast<LPARAM>(park.c_str()),
                         &handled);
  });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Listed(), (std::vector<int>{a, b}));
  EXPECT_TRUE(page_->GetThumbView()->m_bSearch);
  EXPECT_EQ(page_->GetThumbView()->m_nItemCount, 2);
  const std::wstring quote = L"\"放风筝\"";
  EXPECT_TRUE(page_->SearchDiaries(quote));
  EXPECT_EQ(Listed(), std::vector<int>{a});

  // While results show, a new diary of the picker's month is not slipped in;
  // choosing a month leaves the results.
  const int c = AddDiary(LocalSerial(2013, 5, 16));
  page_->SendMessage(UWM_DIARY_SAVED, c, 1);
  EXPECT_EQ(Listed(), std::vector<int>{a});
  ShowMonth(2013, 5);
  EXPECT_FALSE(page_->GetThumbView()->m_bSearch);
  EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(ManagePageTest, StoryPictureComesFromTheThumbnailOrThePage) {
  const int withThumb = AddDiary(LocalSerial(2013, 5, 17));
  // A page without a thumbnail file, drawn from its rows: a green background.
  const int bare = AddDiary(LocalSerial(2013, 5, 18), L"只有记录", Thumb::None);
  const std::string source = diaries_.data.path() + "/green.png";
  QImage green(800, 600, QImage::Format_RGB32);
  green.fill(QColor(0x60, 0xB0, 0x40));
  ASSERT_TRUE(green.save(QString::fromStdString(source), "PNG"));
  std::wstring background = platform::FromNativePath(source);
  ASSERT_EQ(diaries_.store->m_pDiaryDB->SaveBackground(background, L"", bare), 0);

  struct Case {
    int serial;
    int width, height;
    QColor colour;
  };
  const QColor blue(0x40, 0x90, 0xD0);
  const Case cases[] = {{withThumb, 800, 600, blue},
                        {withThumb, 134, 100, blue},
                        {bare, 800, 600, green.pixelColor(0, 0)},
                        {bare, 400, 300, green.pixelColor(0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.serial << " " << c.width);
    std::unique_ptr<Gdiplus::Image> picture(CDiaryManagePage::RenderDiaryThumbnail(c.serial, nullptr, c.width, c.height));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(static_cast<int>(picture->GetWidth()), c.width);
    EXPECT_EQ(static_cast<int>(picture->GetHeight()), c.height);
    Gdiplus::Bitmap canvas(c.width, c.height, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&canvas);
      g.DrawImage(picture.get(), 0, 0, c.width, c.height);
    }
    Gdiplus::Color colour;
    canvas.GetPixel(c.width / 2, c.height / 2, &colour);
    EXPECT_NEAR(colour.GetR(), c.colour.red(), 10);
    EXPECT_NEAR(colour.GetG(), c.colour.green(), 10);
    EXPECT_NEAR(colour.GetB(), c.colour.blue(), 10);
  }
  // A diary that does not exist: the demonstration picture, when the skin has it.
  std::unique_ptr<Gdiplus::Image> demo(CDiaryManagePage::RenderDiaryThumbnail(LocalSerial(2013, 5, 19), nullptr, 134, 100));
  if (demo) {
    EXPECT_EQ(demo->GetWidth(), 134u);
    EXPECT_EQ(demo->GetHeight(), 100u);
  }
}

}  // namespace
