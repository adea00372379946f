// The diary module over a real diary store and template store in temporary
// folders, under a stand-in host page and main window: the page history with
// light stand-in pages, the template choice by age, the saved-diary relay,
// story entries and story pictures (also from a worker thread).
#include <QColor>
#include <QImage>
#include <QString>

#include <atomic>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DiaryPerson.h"
#include "ProgramWindowTest.h"
#include "diary/DiaryModule.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "host/MainPage.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "store/TemplateDBInfo.h"
#include "store/TemplateRecord.h"
#include "store/TemplateStore.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
namespace fs = std::filesystem;
using uitest::Request;

using Thumb = diarytest::DiaryPerson::Thumb;
using testkit::FieldsFileTime;
using testkit::LocalSerial;

// What happened to the stand-in pages, in order: "made 2", "show 4",
// "hide 2", "close 4", "gone 4"; and the program messages they got.
struct PageLog {
  std::vector<std::string> events;
  std::vector<Request> messages;
};

class CStandInPage : public CBaseModulePage {
 public:
  CStandInPage(int code, PageLog* log) : m_log(log) {
    m_nPageCode = code;
    Note("made");
  }
  ~CStandInPage() override { Note("gone"); }
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override {
    Note(show ? "show" : "hide");
    return CBaseModulePage::ShowModuleWnd(show, rc);
  }
  BOOL SaveAsImage(CString path) override {
    m_log->events.push_back("picture " + platform::ToUtf8(path.GetString()));
    return TRUE;
  }
  // Undo (10728) is disabled on these pages; other commands fail.
  HRESULT GetCmdState(UINT command, int* state) override {
    if (command != 10728) return E_FAIL;
    *state = 3;
    return S_OK;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) Note("close");
    if (message >= WM_USER) m_log->messages.push_back(Request{message, wParam, lParam});
    return CBaseModulePage::WindowProc(message, wParam, lParam);
  }

 private:
  void Note(const char* what) { m_log->events.push_back(std::string(what) + " " + std::to_string(m_nPageCode)); }
  PageLog* m_log;
};

// The module with stand-in pages in place of the manage and edit pages, and
// a Save As dialog that answers with a path (or is cancelled when empty).
class CModuleUnderTest : public CDiaryModule {
 public:
  PageLog log;
  CString savePath;
  int History() const { return m_nPageCount; }
  int Top() const { return m_pPageHead->pNext ? m_pPageHead->pNext->nPageCode : 0; }

 protected:
  CBaseModulePage* MakePage(int code) override {
    return new CStandInPage(code == DIARY_PAGE_EDIT ? DIARY_PAGE_EDIT : DIARY_PAGE_MANAGE, &log);
  }
  BOOL AskSavePath(CString* path) override {
    if (savePath.IsEmpty()) return FALSE;
    *path = savePath;
    return TRUE;
  }
};

class DiaryModuleTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    g_bPreviewMode = 0;
    ASSERT_TRUE(host_.CreateMainBackdrop(980, 640));
    ASSERT_TRUE(main_.CreateBackdrop(L"MyOvelle", 40, 40));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    ASSERT_NO_FATAL_FAILURE(diaries_.Open());
    void* object = nullptr;
    ASSERT_EQ(diaries_.person->GetDBObject(&object, kTemplateStore), S_OK);
    templates_ = static_cast<CTemplateStore*>(object);
    delete templates_->m_pTemplateDB;
    fs::create_directories(theme_.path() + "/Theme");
    templates_->m_pTemplateDB = new CTemplateDBInfo(theme_.wpath() + L"Theme/");
  }

  void TearDown() override {
    if (module_) {
      module_->Uninitialize();
      if (module_->GetSafeHwnd()) module_->DestroyWindow();
      module_.reset();
    }
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    mainScope_.reset();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    diaries_.Close();
    g_bPreviewMode = 0;
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  // The module as the module host makes it: a child of the host page with
  // its background callback, initialised and owned by the main window.
  void MakeModule() {
    module_ = std::make_unique<CModuleUnderTest>();
    ASSERT_TRUE(module_->Create(nullptr, L"", WS_CHILD, CRect(10, 10, 946, 606), &host_, ID_MODULE_DIARY));
    module_->m_pfnGetBkDC = &uitest::CBackdropHost::BkDC;
    module_->Initialize();
    ASSERT_NE(module_->m_pProfile, nullptr);
  }

  LRESULT Command(UINT command, LPARAM argument = 0) {
    LRESULT result = 0;
    EXPECT_EQ(module_->HandleMessage(UWM_MODULE_COMMAND, command, argument, &result), S_OK);
    kit::RunUntilIdle(100);
    return result;
  }
  void ShowCode(int code) {
    module_->SendMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_DIARY, code);
    kit::RunUntilIdle(100);
  }
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> out;
    out.swap(module_->log.events);
    return out;
  }

  void SetPerson(const FILETIME& birthday, const std::wstring& sex) {
    PersonRecord record;
    diaries_.person->GetBasicInfo(record);
    record.Sex = sex;
    record.LowBirthday = static_cast<int>(birthday.dwLowDateTime);
    record.HighBirthday = static_cast<int>(birthday.dwHighDateTime);
    diaries_.person->SaveBasicInfo(record);
  }
  void AddTemplate(int serial, int from, int to, int type) {
    TemplateRecord record;
    record.SerialNumber = serial;
    record.TemplateName = L"模板" + std::to_wstring(serial);
    record.PreTime = from;
    record.EndTime = to;
    record.TemplateType = type;
    record.TempHintContent = L"提示";
    ASSERT_EQ(templates_->m_pTemplateDB->AddTemplate(record), 0);
  }

  // A stored diary; its thumbnail "<serial>ss.jpg" is a picture of one hue,
  // none, or bytes that are no picture.
  void AddDiary(int serial, const std::wstring& title, const std::wstring& hint = L"", int editer = 1,
                Thumb thumb = Thumb::None) {
    DiaryIndexRecord record;
    record.SerialNumber = serial;
    record.Time = serial;
    record.DiaryName = title;
    record.DiaryHintContent = hint;
    record.Editer = editer;
    diaries_.AddDiary(record, thumb);
  }

  CWinApp app_;  // the page model reads the current person through the application
  diarytest::DiaryPerson diaries_;
  testkit::TempDir theme_;
  CTemplateStore* templates_ = nullptr;
  uitest::CProgramMessageHost host_;
  uitest::CProgramMessageHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  std::unique_ptr<CModuleUnderTest> module_;
};

// ---- identity ----------------------------------------------------------------

TEST_F(DiaryModuleTest, IdentityLayoutAndInterface) {
  MakeModule();
  ModuleInfo info = {};
  module_->GetModuleInfo(&info);
  EXPECT_EQ(info.dwModuleId, static_cast<DWORD>(ID_MODULE_DIARY));
  EXPECT_STREQ(info.szDescription, L"Edit and display diary.");
  EXPECT_STREQ(info.szName, L"Diary");
  EXPECT_STREQ(module_->GetLayoutFile(), L"DiaryModule.xml");
  IPlugInInterface* face = nullptr;
  EXPECT_EQ(module_->GetPlugInInterface(&face), S_OK);
  EXPECT_EQ(face, static_cast<IPlugInInterface*>(module_.get()));
  EXPECT_TRUE(module_->WantsPreviewEndNotice());
  EXPECT_EQ(module_->GetPlayItems(nullptr, 0, 0), E_FAIL);
  // No page yet: nothing to ask.
  const UINT command = 10728;
  int state = 0;
  EXPECT_EQ(module_->QueryPage(1, &command, &state), E_FAIL);
  EXPECT_EQ(module_->SetParentWnd(&host_), 1);

  // A press on the module drags the main window by its caption.
  module_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  POINT screen = {30, 40};
  module_->ClientToScreen(&screen);
  EXPECT_EQ(main_.Only(WM_NCLBUTTONDOWN),
            (std::vector<Request>{{WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y)}}));
}

// ---- page history ------------------------------------------------------------

TEST_F(DiaryModuleTest, PageHistoryKeepsTheManagePageAndMakesTheEditPageAnew) {
  MakeModule();
  ASSERT_EQ(module_->Activate(&host_, nullptr), S_OK);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"made 2", "show 2"}));
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(module_->GetCurrentPageCode(), 2);

  // The edit page: made, the manage page hidden and kept.
  ShowCode(DIARY_PAGE_EDIT);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"made 4", "show 4", "hide 2"}));
  EXPECT_EQ(module_->History(), 2);
  EXPECT_EQ(module_->Top(), 4);

  // 4 while 4 shows the same page again; the history does not grow.
  ShowCode(DIARY_PAGE_EDIT);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"show 4"}));
  EXPECT_EQ(module_->History(), 2);

  // Back: the manage page again, the edit page closed and deleted.
  EXPECT_EQ(Command(ID_PAGE_BACK), 1);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"show 2", "hide 4", "close 4", "gone 4"}));
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(module_->GetCurrentPageCode(), 2);

  // Another stay on the edit page makes a new one.
  ShowCode(DIARY_PAGE_EDIT);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"made 4", "show 4", "hide 2"}));

  // A foreign code reuses the manage page: no second one.
  ShowCode(7);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"show 2", "hide 4", "close 4", "gone 4"}));
  EXPECT_EQ(module_->m_arrPages.size(), 1u);
  EXPECT_EQ(module_->Top(), 2);

  // Back on an empty history: the module asks itself for the manage page.
  module_->PopPage(nullptr);
  module_->PopPage(nullptr);
  module_->PopPage(nullptr);
  ASSERT_EQ(module_->History(), 0);
  ShowCode(DIARY_PAGE_EDIT);
  module_->PopPage(nullptr);
  TakeEvents();
  EXPECT_EQ(Command(ID_PAGE_BACK), 0);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"show 2", "hide 4", "close 4", "gone 4"}));
  EXPECT_EQ(module_->History(), 1);

  // The host page's bottom bar heard of every page shown.
  std::vector<WPARAM> modes;
  for (const Request& r : host_.Only(UWM_BOTTOMBAR_MODE)) modes.push_back(r.wParam);
  EXPECT_EQ(modes, (std::vector<WPARAM>{2, 4, 4, 2, 4, 2, 4, 2}));
  // The first-use guide: once per page code.
  std::vector<WPARAM> guides;
  for (const Request& r : main_.Only(UWM_SHOW_GUIDE)) guides.push_back(r.wParam);
  EXPECT_EQ(guides, (std::vector<WPARAM>{2, 4}));

  // Deactivation hides the page and empties the history; Uninitialize
  // deletes every page.
  EXPECT_EQ(module_->Deactivate(), S_OK);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"hide 2"}));
  EXPECT_EQ(module_->History(), 0);
  module_->Uninitialize();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"close 2", "gone 2"}));
  EXPECT_EQ(module_->GetCurrentPage(), nullptr);
  EXPECT_EQ(module_->GetModuleId(), 0);
}

TEST_F(DiaryModuleTest, NewDiaryCommandsSetTheStateAndOpenTheEditPage) {
  MakeModule();
  ASSERT_EQ(module_->Activate(&host_, nullptr), S_OK);
  const long long before = static_cast<long long>(std::time(nullptr));
  Command(ID_NEW_DIARY, 1);
  const long long after = static_cast<long long>(std::time(nullptr));
  int diary = 0, fresh = 0;
  EXPECT_EQ(module_->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&diary),
                                 reinterpret_cast<LPARAM>(&fresh)),
            diary);
  EXPECT_GE(diary, before);
  EXPECT_LE(diary, after);
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(module_->GetCurrentPageCode(), 4);

  // The state set through the interface, read back either way; page changes
  // keep it.
  LRESULT result = 0;
  module_->HandleMessage(UWM_DIARY_SETSTATE, 1234, 0, &result);
  EXPECT_EQ(result, 1);
  Command(ID_PAGE_BACK);
  result = 0;
  module_->HandleMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&diary), 0, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(diary, 1234);

  // Setting the date without a host page takes now and stays on the page.
  Command(ID_SET_DIARY_DATE);
  EXPECT_EQ(module_->GetCurrentPageCode(), 2);
  module_->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&diary), reinterpret_cast<LPARAM>(&fresh));
  EXPECT_GE(diary, before);
  EXPECT_EQ(fresh, 1);
}

TEST_F(DiaryModuleTest, PagePictureAndCommandStatesOnlyWithAPageWhileActive) {
  MakeModule();
  LRESULT result = 5;
  module_->savePath = L"/tmp/page.jpg";
  // Inactive, no page: nothing.
  module_->HandleMessage(UWM_SAVE_PAGE_IMAGE, 0, 0, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(module_->Activate(&host_, nullptr), S_OK);
  TakeEvents();

  module_->HandleMessage(UWM_SAVE_PAGE_IMAGE, 0, 0, &result);
  EXPECT_EQ(result, 1);
  module_->savePath.Empty();  // cancelled: nothing written
  module_->HandleMessage(UWM_SAVE_PAGE_IMAGE, 0, 0, &result);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"picture /tmp/page.jpg"}));

  const UINT undo = 10728, other = 10730;
  int state = 0;
  EXPECT_EQ(module_->QueryPage(1, &undo, &state), S_OK);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(module_->QueryPage(1, &other, &state), E_FAIL);
  EXPECT_EQ(module_->QueryPage(2, &undo, &state), E_FAIL);

  // Sharing with a mode no poster has answers 0 and writes nothing.
  module_->HandleMessage(UWM_SHARE_PAGE, 9, 0, &result);
  EXPECT_EQ(result, 0);
}

// ---- template choice -----------------------------------------------------------

TEST(DiaryModuleAge, AgeAndTypeByCalendarDays) {
  const struct {
    FILETIME born;
    const wchar_t* sex;
    int day;
    int age, type;
  } cases[] = {
      {FieldsFileTime(2013, 3, 10, 8, 30), L"XY", LocalSerial(2013, 3, 10, 23, 59), 0, 1},
      {FieldsFileTime(2013, 3, 10, 8, 30), L"XX", LocalSerial(2013, 3, 10, 0, 0), 0, 2},
      {FieldsFileTime(2013, 3, 10, 23, 0), L"XY", LocalSerial(2013, 3, 9, 23, 59), 42, 0},
      {FieldsFileTime(2013, 3, 10, 23, 0), L"XY", LocalSerial(2013, 3, 11, 0, 1), 1, 0},
      {FieldsFileTime(2013, 3, 10), L"XX", LocalSerial(2013, 4, 10, 6), 31, 21},
      {FieldsFileTime(2013, 2, 10), L"XY", LocalSerial(2013, 3, 10), 28, 21},
      {FieldsFileTime(2013, 3, 10), L"XY", LocalSerial(2013, 4, 9), 30, 0},
      // Born on 31 January: no day 31 falls 28 to 31 days later.
      {FieldsFileTime(2013, 1, 31), L"XY", LocalSerial(2013, 2, 28), 28, 0},
      {FieldsFileTime(2013, 1, 31), L"XY", LocalSerial(2013, 3, 3), 31, 0},
      {FieldsFileTime(2012, 3, 10), L"XY", LocalSerial(2013, 3, 10), 365, 0},
  };
  for (const auto& c : cases) {
    int type = -1;
    EXPECT_EQ(CDiaryModule::AgeAndTemplateType(c.born, c.sex, c.day, &type), c.age) << c.day;
    EXPECT_EQ(type, c.type) << c.day;
  }
}

TEST_F(DiaryModuleTest, TemplateChoiceFollowsAgeAndType) {
  MakeModule();
  // No templates at all: 0.
  SetPerson(FieldsFileTime(2013, 3, 10, 9), L"XY");
  module_->SendMessage(UWM_DIARY_SETSTATE, LocalSerial(2013, 3, 10, 20), 1);
  EXPECT_EQ(module_->SendMessage(UWM_DIARY_RELOAD, 1, 0), 0);

  AddTemplate(101, 0, 0, 1);     // boy's birth day
  AddTemplate(102, 0, 0, 2);     // girl's birth day
  AddTemplate(121, 28, 31, 21);  // one month
  AddTemplate(200, 1, 60, 0);    // the first two months
  AddTemplate(300, 40, 45, 0);   // around day 42
  const struct {
    const wchar_t* sex;
    int diary;
    std::vector<int> allowed;
  } cases[] = {
      {L"XY", LocalSerial(2013, 3, 10, 20), {101}},
      {L"XX", LocalSerial(2013, 3, 10, 1), {102}},
      {L"XY", LocalSerial(2013, 4, 10, 12), {121}},
      {L"XY", LocalSerial(2013, 4, 9, 12), {121, 200}},      // day 30: any type whose range covers it
      {L"XY", LocalSerial(2013, 3, 9, 12), {200, 300}},      // the day before birth counts as 42
      {L"XY", LocalSerial(2014, 3, 10, 12), {}},             // a year old: none
  };
  for (const auto& c : cases) {
    SetPerson(FieldsFileTime(2013, 3, 10, 9), c.sex);
    module_->SendMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(c.diary), 1);
    const int chosen = static_cast<int>(module_->SendMessage(UWM_DIARY_RELOAD, 1, 0));
    if (c.allowed.empty()) {
      EXPECT_EQ(chosen, 0) << c.diary;
    } else {
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), chosen), c.allowed.end()) << c.diary;
    }
    EXPECT_EQ(module_->m_arrTemplates.size(), c.allowed.size()) << c.diary;
    // Without wParam the choice stands.
    EXPECT_EQ(module_->SendMessage(UWM_DIARY_RELOAD, 0, 0), chosen);
  }
  // The list load chooses too and answers 0.
  module_->SendMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(LocalSerial(2013, 4, 10, 12)), 1);
  EXPECT_EQ(module_->SendMessage(UWM_DIARY_LOADLIST, 0, 0), 0);
  EXPECT_EQ(module_->m_nTemplateSerial, 121);
}

TEST_F(DiaryModuleTest, TemplateRequestFillsTheCallersRecordButNotItsThumbnail) {
  MakeModule();
  AddTemplate(121, 28, 31, 21);
  AddTemplate(555, 100, 200, 0);
  SetPerson(FieldsFileTime(2013, 3, 10), L"XY");
  module_->SendMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(LocalSerial(2013, 4, 10)), 1);
  ASSERT_EQ(module_->SendMessage(UWM_DIARY_RELOAD, 1, 0), 121);

  // From the cache, a caller with its own thumbnail block keeps it.
  TemplateRecord cached;
  cached.ThumbImg = static_cast<unsigned char*>(std::malloc(16));
  cached.ThumbImgSize = 16;
  unsigned char* own = cached.ThumbImg;
  LRESULT result = 7;
  EXPECT_EQ(module_->HandleMessage(UWM_BROADCAST, 121, reinterpret_cast<LPARAM>(&cached), &result), S_OK);
  EXPECT_EQ(result, 0);  // the other modules are asked too
  EXPECT_EQ(cached.SerialNumber, 121);
  EXPECT_EQ(cached.TemplateName, L"模板121");
  EXPECT_EQ(cached.TemplateType, 21);
  EXPECT_EQ(cached.EndTime, 31);
  EXPECT_EQ(cached.TempHintContent, L"提示");
  EXPECT_EQ(cached.ThumbImg, own);
  EXPECT_EQ(cached.ThumbImgSize, 16);

  // Not cached: from the store; a caller without a block gets a small one.
  TemplateRecord stored;
  module_->HandleMessage(UWM_BROADCAST, 555, reinterpret_cast<LPARAM>(&stored), &result);
  EXPECT_EQ(stored.SerialNumber, 555);
  EXPECT_EQ(stored.PreTime, 100);
  EXPECT_NE(stored.ThumbImg, nullptr);

  // Unknown: the record stays as it was.
  TemplateRecord unknown;
  unknown.TemplateName = L"mine";
  module_->HandleMessage(UWM_BROADCAST, 999, reinterpret_cast<LPARAM>(&unknown), &result);
  EXPECT_EQ(unknown.TemplateName, L"mine");
  EXPECT_EQ(unknown.SerialNumber, 0);
  EXPECT_EQ(unknown.ThumbImg, nullptr);
}

// ---- saved-diary relay -----------------------------------------------------------

TEST_F(DiaryModuleTest, SavedDiaryReachesTheManagePageInThreeForms) {
  MakeModule();
  // Without a manage page nothing is relayed (and nothing breaks).
  EXPECT_EQ(module_->SendMessage(UWM_DIARY_SAVED, 5, 0), 0);
  ASSERT_EQ(module_->Activate(&host_, nullptr), S_OK);
  ShowCode(DIARY_PAGE_EDIT);

  const struct {
    int diary, fresh;
    WPARAM saved;
    Request expected;
  } cases[] = {
      {500, 1, 0, {UWM_DIARY_SAVED, 500, 1}},    // the module's own state
      {500, 0, 0, {UWM_DIARY_SAVED, 500, 0}},
      {500, 0, 900, {UWM_DIARY_SAVED, 900, 500}},  // date changed: new and old
      {500, 1, 900, {UWM_DIARY_SAVED, 900, 1}},    // a new diary
      {500, 0, 500, {UWM_DIARY_SAVED, 500, 0}},    // saved under its own number
  };
  for (const auto& c : cases) {
    module_->log.messages.clear();
    module_->SendMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(c.diary), c.fresh);
    module_->SendMessage(UWM_DIARY_SAVED, c.saved, 0);
    kit::RunUntilIdle(100);
    std::vector<Request> relayed;
    for (const Request& r : module_->log.messages)
      if (r.message == UWM_DIARY_SAVED) relayed.push_back(r);
    EXPECT_EQ(relayed, (std::vector<Request>{c.expected})) << c.saved;
  }
}

// ---- story entries -----------------------------------------------------------------

TEST_F(DiaryModuleTest, StoryEntriesCardsOnlyWhilePlayingAndAPlaceholderOnlyWithout) {
  MakeModule();
  AddDiary(LocalSerial(2013, 5, 3, 9), L"第一天", L"长长的提示", 1);
  AddDiary(LocalSerial(2013, 5, 4, 9), L"第二天", L"短提", 2);  // two characters: no card
  AddDiary(LocalSerial(2013, 5, 5, 9), L"第三天", L"", 1);
  AddDiary(LocalSerial(2013, 6, 1, 9), L"六月", L"六月的提示", 1);
  const FILETIME from = CTools::TimeToFileTime(LocalSerial(2013, 5, 1, 15));
  const FILETIME to = CTools::TimeToFileTime(LocalSerial(2013, 5, 31, 3));

  struct Entry {
    int kind, item;
    std::wstring text;
    bool operator==(const Entry& o) const { return kind == o.kind && item == o.item && text == o.text; }
  };
  const auto Collect = [&](int play, int mode, const FILETIME* a, const FILETIME* b, HRESULT* hr) {
    g_bPreviewMode = play;
    CPreviewDataList list;
    *hr = module_->GetPreviewItems(&list, a, b, mode);
    std::vector<Entry> out;
    for (CPreviewData* e : list.m_arrEntries) {
      EXPECT_EQ(e->m_nModuleId, ID_MODULE_DIARY);
      out.push_back(Entry{e->m_nKind, e->m_nItemId, std::wstring(e->m_strText.GetString())});
    }
    return out;
  };
  const auto Date = [](int serial) {
    const __time64_t t = serial;
    SYSTEMTIME local = {};
    CTools::TimeToSystemTime(&t, &local);
    wchar_t text[40] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, text, 40);
    return std::wstring(text);
  };
  const int d1 = LocalSerial(2013, 5, 3, 9), d2 = LocalSerial(2013, 5, 4, 9), d3 = LocalSerial(2013, 5, 5, 9);
  EXPECT_EQ(Date(d1), L"2013/5/3");

  HRESULT hr = E_FAIL;
  // Playing a module story: the card before the page when the hint has
  // more than two characters.
  EXPECT_EQ(Collect(1, 0, &from, &to, &hr),
            (std::vector<Entry>{{2, d1, L"第一天\n\r2013/5/3\n\r\n\r长长的提示"},
                                {1, d1, L"第一天\n2013/5/3"},
                                {1, d2, L"第二天\n2013/5/4"},
                                {1, d3, L"第三天\n2013/5/5"}}));
  EXPECT_EQ(hr, S_OK);
  // The home page's story: pages only.
  EXPECT_EQ(Collect(0, 0, &from, &to, &hr).size(), 3u);
  // The author filter.
  EXPECT_EQ(Collect(0, 2, &from, &to, &hr), (std::vector<Entry>{{1, d2, L"第二天\n2013/5/4"}}));
  // No range: every diary.
  EXPECT_EQ(Collect(0, 0, nullptr, nullptr, &hr).size(), 4u);

  // A month without diaries: nothing while playing, one placeholder without.
  const FILETIME julyFrom = CTools::TimeToFileTime(LocalSerial(2013, 7, 1)), julyTo = CTools::TimeToFileTime(LocalSerial(2013, 7, 31));
  EXPECT_TRUE(Collect(1, 0, &julyFrom, &julyTo, &hr).empty());
  EXPECT_EQ(hr, E_FAIL);
  const std::vector<Entry> placeholder = Collect(0, 0, &julyFrom, &julyTo, &hr);
  ASSERT_EQ(placeholder.size(), 1u);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(placeholder[0].kind, 1);
  EXPECT_EQ(placeholder[0].text, std::wstring(CTools::LoadResString(695)));
  EXPECT_FALSE(placeholder[0].text.empty());

  // The card's title is the diary's caption.
  g_bPreviewMode = 1;
  CPreviewDataList list;
  module_->GetPreviewItems(&list, &from, &to, 0);
  ASSERT_GE(list.GetCount(), 2);
  EXPECT_EQ(std::wstring(list.GetAt(0)->m_strTitle.GetString()), L"第一天,2013/5/3");
  EXPECT_EQ(std::wstring(list.GetAt(1)->m_strTitle.GetString()), L"第一天,2013/5/3");
  // Appending keeps what the list held.
  EXPECT_EQ(module_->GetPreviewItems(&list, &from, &to, 0), S_OK);
  EXPECT_EQ(list.GetCount(), 8);
}

// ---- story pictures ------------------------------------------------------------------

// The colour of a picture's centre.
QColor CentreOf(Gdiplus::Image* image) {
  auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
  Gdiplus::Color colour;
  bitmap->GetPixel(static_cast<INT>(image->GetWidth() / 2), static_cast<INT>(image->GetHeight() / 2), &colour);
  return QColor(colour.GetR(), colour.GetG(), colour.GetB());
}

bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

TEST_F(DiaryModuleTest, StoryPictureFromTheThumbnailThePageOrTheDemonstration) {
  MakeModule();
  const int withThumb = LocalSerial(2013, 5, 3, 9);
  const int brokenThumb = LocalSerial(2013, 5, 4, 9);
  AddDiary(withThumb, L"有图", L"", 1, Thumb::Picture);
  AddDiary(brokenThumb, L"坏图", L"", 1, Thumb::Broken);

  std::wstring skin;
  config_.GetSkinFolder(skin);
  Gdiplus::Image demoFile((skin + L"DiaryPage\\diaryDemo.JPG").c_str());
  ASSERT_EQ(demoFile.GetLastStatus(), Gdiplus::Ok) << "the skin's demonstration page";
  EXPECT_EQ(demoFile.GetWidth(), 800u);
  EXPECT_EQ(demoFile.GetHeight(), 600u);

  const struct {
    int item;
    int width, height;
    const char* from;
  } cases[] = {
      {withThumb, 800, 600, "thumbnail"},
      {withThumb, 400, 300, "thumbnail"},
      {brokenThumb, 640, 480, "page"},
      {123456, 320, 240, "demo"},  // no such diary
  };
  for (const auto& c : cases) {
    CPreviewData entry;
    entry.m_nItemId = c.item;
    entry.m_nKind = 1;
    ASSERT_EQ(module_->LoadPreviewThumbnail(&entry, 0, c.width, c.height), S_OK) << c.from;
    ASSERT_NE(entry.m_pPageImage, nullptr);
    EXPECT_EQ(static_cast<int>(entry.m_pPageImage->GetWidth()), c.width) << c.from;
    EXPECT_EQ(static_cast<int>(entry.m_pPageImage->GetHeight()), c.height) << c.from;
    ASSERT_NE(entry.m_pThumbnail, nullptr);
    EXPECT_EQ(entry.m_pThumbnail->GetWidth(), 134u);
    EXPECT_EQ(entry.m_pThumbnail->GetHeight(), 100u);
    const QColor centre = CentreOf(entry.m_pPageImage);
    if (std::string(c.from) == "thumbnail") {
      EXPECT_TRUE(Near(centre, QColor(0x40, 0x90, 0xD0))) << centre.name().toStdString();
    } else if (std::string(c.from) == "demo") {
      Gdiplus::Image* small = demoFile.GetThumbnailImage(static_cast<UINT>(c.width), static_cast<UINT>(c.height));
      EXPECT_TRUE(Near(centre, CentreOf(small))) << centre.name().toStdString();
      delete small;
    } else {
      // The page drawn: not the thumbnail's hue.
      EXPECT_FALSE(Near(centre, QColor(0x40, 0x90, 0xD0))) << centre.name().toStdString();
    }

    // A second request leaves the picture alone, whatever size it asks.
    Gdiplus::Image* first = entry.m_pPageImage;
    EXPECT_EQ(module_->LoadPreviewThumbnail(&entry, 0, 100, 75), S_OK);
    EXPECT_EQ(entry.m_pPageImage, first);
  }
  EXPECT_EQ(module_->LoadPreviewThumbnail(nullptr, 0, 800, 600), E_FAIL);
}

TEST_F(DiaryModuleTest, StoryPicturesFromAWorkerWaitForTheProcessLock) {
  MakeModule();
  const int serial = LocalSerial(2013, 5, 3, 9);
  AddDiary(serial, L"有图", L"", 1, Thumb::Picture);

  std::vector<std::unique_ptr<CPreviewData>> entries;
  for (int item : {serial, 42, serial}) {
    entries.push_back(std::make_unique<CPreviewData>());
    entries.back()->m_nItemId = item;
    entries.back()->m_nKind = 1;
  }
  std::atomic<int> done{0};
  std::atomic<bool> finishedWhileHeld{false};
  std::atomic<bool> held{false};
  std::thread worker;
  {
    THREAD::CCSectionOvelle section;
    THREAD::CCSectionOvelleLock lock(&section);
    held = true;
    worker = std::thread([&] {
      for (auto& entry : entries) {
        if (module_->LoadPreviewThumbnail(entry.get(), 0, 400, 300) == S_OK) ++done;
        if (held) finishedWhileHeld = true;
      }
    });
    kit::RunFor(100);
    held = false;
  }
  worker.join();
  EXPECT_FALSE(finishedWhileHeld);
  EXPECT_EQ(done, 3);
  for (auto& entry : entries) {
    ASSERT_NE(entry->m_pPageImage, nullptr);
    EXPECT_EQ(entry->m_pPageImage->GetWidth(), 400u);
  }
}

}  // namespace
