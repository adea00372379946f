// The video module and its manage page over a real video store in a temporary
// data folder, under a stand-in host page and main window: identity, the
// page history and the commands, the empty-library picture, the play strip's
// entries (a reload never frees a picture an entry shows) and the import of
// clips made at test time, through the page and as a scripted caller runs it.
#include <QImage>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/CodePage.h"
#include "media/VideoManagePage.h"
#include "media/VideoManagerView.h"
#include "media/VideoModule.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using uitest::Request;

// A manage page whose file dialog answers with a prepared list (cancelled
// while `answer` is false).
class CScriptedPage : public CVideoManagePage {
 public:
  using CVideoManagePage::CVideoManagePage;
  bool answer = false;
  std::vector<CString> files;
  int asked = 0;

 protected:
  BOOL AskImportFiles(std::vector<CString>* out) override {
    ++asked;
    if (!answer) return FALSE;
    *out = files;
    return TRUE;
  }
};

class CModuleUnderTest : public CVideoModule {
 public:
  int History() const { return m_nPageCount; }
  int Top() const { return m_pPageHead->pNext ? m_pPageHead->pNext->nPageCode : 0; }
  bool answer = false;
  std::vector<CString> files;

 protected:
  CVideoManagePage* MakePage() override {
    auto* page = new CScriptedPage(m_pfnGetBkDC);
    page->answer = answer;
    page->files = files;
    return page;
  }
};

// Everything the thread's queue holds for the window and message, taken out.
std::vector<Request> TakePosted(HWND hwnd, UINT message) {
  std::vector<Request> out;
  MSG msg;
  while (::PeekMessageW(&msg, hwnd, message, message, PM_REMOVE))
    out.push_back(Request{msg.message, msg.wParam, msg.lParam});
  return out;
}

class VideoModuleTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    config_.m_strGuideFlag = L"14";  // the page's guide seen
    CTools::GetInstance();
    ASSERT_TRUE(host_.CreateMainBackdrop(980, 640));
    ASSERT_TRUE(main_.CreateBackdrop(L"MyOvelle", 40, 40));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    folder_ = platform::FromUtf8(data_.path());
    person_ = std::make_unique<CPerson>(folder_);
    CPerson::SetCurrent(person_.get());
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
    kit::RunUntilIdle(100);
    CPerson::SetCurrent(nullptr);
    person_.reset();
    uitest::ProgramTest::TearDown();
  }

  // The module as the module host makes it: a child of the host page with
  // its background callback, initialised.
  void MakeModule() {
    module_ = std::make_unique<CModuleUnderTest>();
    ASSERT_TRUE(module_->Create(nullptr, L"", WS_CHILD, CRect(10, 10, 946, 606), &host_, ID_MODULE_VIDEO));
    module_->m_pfnGetBkDC = &uitest::CBackdropHost::BkDC;
    module_->Initialize();
    ASSERT_NE(module_->m_pProfile, nullptr);
  }
  void Activate() {
    ASSERT_EQ(module_->Activate(&host_, nullptr), S_OK);
    kit::RunUntilIdle(100);
    ASSERT_NE(Page(), nullptr);
  }
  CScriptedPage* Page() { return dynamic_cast<CScriptedPage*>(module_->GetCurrentPage()); }

  LRESULT Command(UINT command, LPARAM argument = 0) {
    LRESULT result = 0;
    EXPECT_EQ(module_->HandleMessage(UWM_MODULE_COMMAND, command, argument, &result), S_OK);
    return result;
  }

  CVideoDBInfo* Store() {
    void* object = nullptr;
    EXPECT_EQ(person_->GetDBObject(&object, kVideoDB), S_OK);
    return static_cast<CVideoDBInfo*>(object);
  }
  // A stored video with a grabbed thumbnail of one colour (blue, green, red
  // bytes), dated on that day.
  void AddVideo(int year, int month, int day, const std::wstring& name, BYTE b, BYTE g, BYTE r) {
    std::vector<BYTE> thumb(CVideoDBInfo::kThumbBytes);
    for (size_t i = 0; i < thumb.size(); i += 4) {
      thumb[i] = b;
      thumb[i + 1] = g;
      thumb[i + 2] = r;
      thumb[i + 3] = 0xFF;
    }
    VideoRecord record;
    record.VideoDay = testkit::LocalSerial(year, month, day, 0);
    wchar_t time[32];
    std::swprintf(time, 32, L"%04d:%02d:%d 14:00:00", year, month, day);
    record.VideoTime = time;
    record.VideoPath = L"\\PersonalVideo\\" + std::to_wstring(year) + L"\\" + name;
    record.VideoName = name;
    record.VideoThumb = thumb.data();
    record.VideoDuration = L"00:00:05";
    record.HasThumb = 1;
    ASSERT_EQ(Store()->AddVideo(record), 0);
  }
  int CountVideos() { return CVideoManagePage::CountAllVideos(); }
  std::vector<VideoRecord> AllRows() {
    std::vector<VideoRecord> rows;
    Store()->QueryVideos(&rows, 0, 0x7FFFFFFF);
    return rows;
  }

  CWinApp app_;
  testkit::TempDir data_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
  uitest::CProgramMessageHost host_;
  uitest::CProgramMessageHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  std::unique_ptr<CModuleUnderTest> module_;
};

// ---- identity ----------------------------------------------------------------

TEST_F(VideoModuleTest, IdentityAndTheAnswersOfAModuleWithoutStories) {
  MakeModule();
  ModuleInfo info = {};
  module_->GetModuleInfo(&info);
  EXPECT_EQ(info.dwModuleId, static_cast<DWORD>(ID_MODULE_VIDEO));
  EXPECT_STREQ(info.szDescription, L"Manage Video");
  EXPECT_STREQ(info.szName, L"Video");
  EXPECT_STREQ(module_->GetLayoutFile(), L"DiaryModule.xml");
  IPlugInInterface* face = nullptr;
  EXPECT_EQ(module_->GetPlugInInterface(&face), S_OK);
  EXPECT_EQ(face, static_cast<IPlugInInterface*>(module_.get()));
  EXPECT_FALSE(module_->WantsPreviewEndNotice());
  EXPECT_EQ(module_->ReservedMethod(1, 2, 3), S_OK);

  // No story entries, no story pictures, and before any page no play items.
  CPreviewDataList list;
  FILETIME from = {}, to = {};
  for (int mode : {0, 1}) EXPECT_EQ(module_->GetPreviewItems(&list, &from, &to, mode), E_FAIL);
  CPreviewData entry;
  EXPECT_EQ(module_->LoadPreviewThumbnail(&entry, 0, 134, 100), E_FAIL);
  EXPECT_EQ(module_->GetPlayItems(&list, 5, 0), E_FAIL);
  EXPECT_EQ(list.GetCount(), 0);

  // A press on the module drags the main window by its caption.
  main_.requests.clear();
  module_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  POINT screen = {30, 40};
  module_->ClientToScreen(&screen);
  EXPECT_EQ(main_.Only(WM_NCLBUTTONDOWN),
            (std::vector<Request>{{WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y)}}));
}

TEST_F(VideoModuleTest, ImportFilterIsAValidDialogFilterOfVideoFiles) {
  const std::wstring filter = CTools::LoadResString(CVideoManagePage::kFilterString);
  ASSERT_GE(filter.size(), 2u);
  EXPECT_EQ(filter.substr(filter.size() - 2), L"||");
  // Name and patterns in pairs, none empty; every pattern "*.ext".
  std::vector<std::wstring> parts;
  size_t start = 0;
  const std::wstring body = filter.substr(0, filter.size() - 2);
  for (size_t bar; (bar = body.find(L'|', start)) != std::wstring::npos; start = bar + 1)
    parts.push_back(body.substr(start, bar - start));
  parts.push_back(body.substr(start));
  ASSERT_EQ(parts.size() % 2, 0u) << platform::ToUtf8(filter);
  for (size_t i = 0; i < parts.size(); i += 2) {
    EXPECT_FALSE(parts[i].empty());
    size_t from = 0;
    const std::wstring& patterns = parts[i + 1];
    for (size_t end = 0; from <= patterns.size(); from = end + 1) {
      end = patterns.find(L';', from);
      if (end == std::wstring::npos) end = patterns.size();
      EXPECT_EQ(patterns.compare(from, 2, L"*."), 0) << platform::ToUtf8(patterns);
    }
  }
  for (const wchar_t* kind : {L"*.mp4", L"*.avi", L"*.wmv"}) EXPECT_NE(parts[1].find(kind), std::wstring::npos);
}

// ---- pages and history ---------------------------------------------------------

TEST_F(VideoModuleTest, ActivateShowsTheOneManagePageAndRequestsTheBars) {
  config_.m_strGuideFlag = L"";
  MakeModule();
  Activate();
  CScriptedPage* page = Page();
  EXPECT_EQ(module_->GetCurrentPageCode(), VIDEO_PAGE_MANAGE);
  EXPECT_EQ(page->m_nPageCode, 14);
  EXPECT_EQ(page->GetDlgCtrlID(), 14);
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(host_.Only(UWM_BOTTOMBAR_MODE), (std::vector<Request>{{UWM_BOTTOMBAR_MODE, 14, 0}}));
  EXPECT_EQ(main_.Only(UWM_PAGE_ACTIVATED), (std::vector<Request>{{UWM_PAGE_ACTIVATED, 14, 1}}));
  // The first-use guide once, then recorded as seen.
  EXPECT_EQ(main_.Only(UWM_SHOW_GUIDE), (std::vector<Request>{{UWM_SHOW_GUIDE, 14, 0}}));
  EXPECT_FALSE(config_.IsGuideUnseen(14));
  // The page holds the view at its layout place.
  CVideoManagerView* view = page->GetView();
  ASSERT_NE(view->GetSafeHwnd(), nullptr);
  EXPECT_EQ(view->GetParent(), page);
  EXPECT_EQ(view->GetDlgCtrlID(), CVideoManagePage::kViewCtrlId);
  CRect placed;
  view->GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(12, 16, 924, 586));

  // Again at another place: the same page, shown again; activating starts
  // the history afresh, so it holds the one page code.
  const RECT area = {20, 30, 820, 630};
  host_.requests.clear();
  main_.requests.clear();
  ASSERT_EQ(module_->Activate(&host_, &area), S_OK);
  kit::RunUntilIdle(100);
  EXPECT_EQ(Page(), page);
  EXPECT_EQ(module_->m_arrPages.size(), 1u);
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(module_->Top(), 14);
  CRect moved;
  module_->GetWindowRect(&moved);
  host_.ScreenToClient(&moved);
  EXPECT_EQ(moved, CRect(area));
  EXPECT_EQ(main_.Only(UWM_SHOW_GUIDE).size(), 0u);
  // The page has no command states.
  const UINT command = 10728;
  int state = 0;
  EXPECT_EQ(module_->QueryPage(1, &command, &state), E_FAIL);

  // Deactivated: module and page hidden, the page kept.
  EXPECT_EQ(module_->Deactivate(), S_OK);
  EXPECT_FALSE(module_->IsWindowVisible());
  EXPECT_FALSE(page->IsWindowVisible());
  EXPECT_EQ(module_->m_arrPages.size(), 1u);
}

TEST_F(VideoModuleTest, ModuleCommandsWalkTheHistoryAndNewPagesStayInFront) {
  MakeModule();
  Activate();
  CScriptedPage* first = Page();
  const HWND self = module_->GetSafeHwnd();

  // Back with nothing before: the manage page is asked for again.
  kit::RunUntilIdle(100);
  EXPECT_EQ(Command(ID_PAGE_BACK), 0);
  EXPECT_EQ(module_->History(), 0);
  EXPECT_EQ(TakePosted(self, UWM_SHOW_MODULE_PAGE),
            (std::vector<Request>{{UWM_SHOW_MODULE_PAGE, ID_MODULE_VIDEO, 14}}));
  module_->SendMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_VIDEO, 14);
  EXPECT_EQ(Page(), first);
  EXPECT_EQ(module_->History(), 1);

  // A new diary asked of this module: the date goes out, and code 4 builds a
  // further manage page in front; the first one is hidden and kept.
  const long long before = static_cast<long long>(std::time(nullptr));
  Command(ID_NEW_DIARY, 1);
  const std::vector<Request> state = TakePosted(self, UWM_DIARY_SETSTATE);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_GE(static_cast<long long>(state[0].wParam), before);
  EXPECT_LE(static_cast<long long>(state[0].wParam), before + 60);
  EXPECT_EQ(state[0].lParam, 1);
  const std::vector<Request> show = TakePosted(self, UWM_SHOW_MODULE_PAGE);
  ASSERT_EQ(show, (std::vector<Request>{{UWM_SHOW_MODULE_PAGE, ID_MODULE_VIDEO, 4}}));
  module_->SendMessage(show[0].message, show[0].wParam, show[0].lParam);
  kit::RunUntilIdle(100);
  CScriptedPage* second = Page();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->m_nPageCode, 14);
  EXPECT_EQ(module_->m_arrPages, (std::vector<CBaseModulePage*>{first, second}));
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_EQ(module_->Top(), 4);

  // Back pops 4 and shows 14, which is the new page: it stays in front.
  EXPECT_EQ(Command(ID_PAGE_BACK), 1);
  EXPECT_EQ(Page(), second);
  EXPECT_TRUE(second->IsWindowVisible());

  // The date command only hands the date on.
  Command(ID_SET_DIARY_DATE);
  EXPECT_EQ(TakePosted(self, UWM_DIARY_SETSTATE).size(), 1u);
  EXPECT_TRUE(TakePosted(self, UWM_SHOW_MODULE_PAGE).empty());

  // The bottom bar's 10722 and 10723 stop at the page; others pass.
  for (WPARAM id : {10722, 10723}) EXPECT_EQ(Command(static_cast<UINT>(id)), 1) << id;
  EXPECT_EQ(Command(10724), 0);
  LRESULT result = 0;
  EXPECT_EQ(module_->HandleMessage(WM_USER + 300, 10723, 0, &result), S_OK);
  EXPECT_EQ(result, 1);

  // The list-page request builds one more page, as no page carries code 2.
  EXPECT_EQ(module_->HandleMessage(UWM_SHOW_LIST_PAGE, 0, 0, &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(module_->m_arrPages.size(), 3u);
  EXPECT_EQ(module_->Top(), 2);

  // The layout's first-list button asks the module for page 1; the range
  // 10765-10769 is taken and does nothing.
  for (UINT id = 10765; id <= 10769; ++id) Page()->SendMessage(WM_COMMAND, id, 0);
  Page()->SendMessage(WM_COMMAND, ID_LIST_FIRST_PAGE, 0);
  EXPECT_EQ(TakePosted(self, UWM_SHOW_MODULE_PAGE), (std::vector<Request>{{UWM_SHOW_MODULE_PAGE, 0, 1}}));
  EXPECT_EQ(module_->m_arrPages.size(), 3u);

  // Every page goes with Uninitialize.
  module_->Uninitialize();
  EXPECT_TRUE(module_->m_arrPages.empty());
  EXPECT_EQ(module_->GetCurrentPage(), nullptr);
  EXPECT_EQ(module_->History(), 0);
}

// ---- the empty library -----------------------------------------------------------

TEST_F(VideoModuleTest, EmptyLibraryShowsItsPictureUntilAVideoIsStored) {
  MakeModule();
  module_->ShowWindow(SW_SHOW);
  Activate();
  CScriptedPage* page = Page();
  EXPECT_TRUE(page->IsLibraryEmpty());
  EXPECT_FALSE(page->GetView()->IsWindowVisible());
  QImage empty = kit::Capture(page->GetSafeHwnd());
  empty.save(QString::fromStdString(testkit::CaptureFolder() + "/video_manage_empty.png"));
  // The picture sits at (268, 128, 400 x 300); outside it the card.
  const QColor card = empty.pixelColor(100, 500);
  int differing = 0;
  for (int y = 140; y < 420; y += 10)
    for (int x = 280; x < 660; x += 10)
      if (empty.pixelColor(x, y) != card) ++differing;
  EXPECT_GT(differing, 40);

  AddVideo(2012, 3, 5, L"a.mp4", 0x20, 0x60, 0xC0);
  page->SendMessage(UWM_VIDEOPAGE_REFRESH);
  EXPECT_FALSE(page->IsLibraryEmpty());
  EXPECT_TRUE(page->GetView()->IsWindowVisible());

  // And back once the store is empty again.
  for (const VideoRecord& row : AllRows()) Store()->DeleteVideo(row);
  page->SendMessage(UWM_VIDEOPAGE_REFRESH);
  EXPECT_TRUE(page->IsLibraryEmpty());
  EXPECT_FALSE(page->GetView()->IsWindowVisible());
}

// ---- play items ------------------------------------------------------------------

TEST_F(VideoModuleTest, PlayItemsListTheChosenYearAndOutliveAReload) {
  AddVideo(2011, 6, 1, L"old.mp4", 0x10, 0x10, 0x10);
  AddVideo(2012, 7, 9, L"c.mp4", 0x00, 0x00, 0xF0);
  AddVideo(2012, 3, 5, L"a.mp4", 0xF0, 0x00, 0x00);
  AddVideo(2012, 5, 20, L"b.mp4", 0x00, 0xF0, 0x00);
  AddVideo(2013, 1, 2, L"new.mp4", 0x80, 0x80, 0x80);
  MakeModule();
  module_->ShowWindow(SW_SHOW);
  Activate();
  CVideoManagerView* view = Page()->GetView();
  ASSERT_EQ(view->m_vecYears.size(), 3u);
  const VideoYearGroup* year = view->m_vecYears[1];
  ASSERT_EQ(year->nYear, 2012);
  ASSERT_EQ(year->vecItems.size(), 3u);
  {
    QImage shown = kit::Capture(Page()->GetSafeHwnd());
    shown.save(QString::fromStdString(testkit::CaptureFolder() + "/video_manage_library.png"));
  }

  // Key 0: nothing.
  CPreviewDataList list;
  EXPECT_EQ(module_->GetPlayItems(&list, 0, 0), E_FAIL);
  EXPECT_EQ(list.GetCount(), 0);

  // The middle video of 2012: the whole year in day order.
  const LPARAM key = CVideoManagerView::KeyOf(year->vecItems[1]);
  ASSERT_EQ(module_->GetPlayItems(&list, key, 0), S_OK);
  ASSERT_EQ(list.GetCount(), 3);
  const wchar_t* names[] = {L"a.mp4", L"b.mp4", L"c.mp4"};
  for (int i = 0; i < 3; ++i) {
    CPreviewData* entry = list.GetAt(i);
    EXPECT_EQ(entry->m_nKind, PREVIEW_VIDEO);
    EXPECT_EQ(entry->m_nItemId, static_cast<int>(CVideoManagerView::KeyOf(year->vecItems[i])));
    EXPECT_EQ(entry->m_pPageImage, year->vecItems[i]->pThumbnail);
    EXPECT_EQ(std::wstring(entry->m_strLabel.GetString()),
              folder_ + L"\\PersonalVideo\\2012\\" + names[i]);
    EXPECT_EQ(std::wstring(entry->m_strTitle.GetString()), L"2012");
    EXPECT_EQ(entry->m_pThumbnail, nullptr);
    EXPECT_EQ(entry->m_nModuleId, 0);
  }
  EXPECT_EQ(list.GetAt(1)->m_nItemId, static_cast<int>(key));

  // A reload replaces every item of the view; the pictures the entries show
  // stay whole (first one blue-ish: the stored bytes were B F0, G 0, R 0).
  view->Reload();
  kit::RunUntilIdle(100);
  for (int i = 0; i < 3; ++i) {
    auto* picture = static_cast<Gdiplus::Bitmap*>(list.GetAt(i)->m_pPageImage);
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(picture->GetWidth(), 0u);
    Gdiplus::Color colour;
    ASSERT_EQ(picture->GetPixel(picture->GetWidth() / 2, picture->GetHeight() / 2, &colour), Gdiplus::Ok);
    const BYTE expected[3][3] = {{0x00, 0x00, 0xF0}, {0x00, 0xF0, 0x00}, {0xF0, 0x00, 0x00}};  // R, G, B
    EXPECT_NEAR(colour.GetR(), expected[i][0], 8) << i;
    EXPECT_NEAR(colour.GetG(), expected[i][1], 8) << i;
    EXPECT_NEAR(colour.GetB(), expected[i][2], 8) << i;
  }
  // The main page clears the borrowed pictures before it lets the entries go.
  for (int i = 0; i < list.GetCount(); ++i) list.GetAt(i)->m_pPageImage = nullptr;
  list.Clear();

  // A key no year item has: the new imports, of which there are none.
  EXPECT_EQ(module_->GetPlayItems(&list, 12345, 0), E_FAIL);
  EXPECT_EQ(list.GetCount(), 0);
}

// ---- the import --------------------------------------------------------------------

TEST_F(VideoModuleTest, MediaCommandRunsTheImportOfTheChosenFiles) {
  testkit::TempDir clips;
  const std::string clip = testkit::MakeClip(clips.path(), "短片 one.mp4", testkit::PictureInput(160, 120, "1"),
                                             "-c:v libx264 -pix_fmt yuv420p");
  MakeModule();
  module_->ShowWindow(SW_SHOW);
  Activate();
  ASSERT_TRUE(Page()->IsLibraryEmpty());

  // Cancelled: nothing happens, the command is still taken.
  LRESULT result = 0;
  EXPECT_EQ(module_->HandleMessage(UWM_MEDIA_COMMAND, ID_MODULE_VIDEO, 0, &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Page()->asked, 1);
  EXPECT_EQ(CountVideos(), 0);

  // Files chosen: imported under the progress dialog; the view shows at once.
  Page()->answer = true;
  Page()->files = {CString(platform::FromUtf8(clip).c_str())};
  result = 0;
  EXPECT_EQ(module_->HandleMessage(UWM_MEDIA_COMMAND, ID_MODULE_VIDEO, 0, &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(CountVideos(), 1);
  EXPECT_FALSE(Page()->IsLibraryEmpty());
  EXPECT_TRUE(Page()->GetView()->IsWindowVisible());
  EXPECT_EQ(Page()->GetView()->m_vecNewItems.size(), 1u);
}

TEST_F(VideoModuleTest, ScriptedImportReturnsOnceTheGrabsAreStored) {
  testkit::MediaClips clips;
  MakeModule();
  module_->ShowWindow(SW_SHOW);
  Activate();

  // An empty list does nothing.
  EXPECT_FALSE(Page()->ImportFiles({}, TRUE));
  EXPECT_EQ(CountVideos(), 0);

  const std::vector<CString> files = {CString(platform::FromUtf8(clips.mp4).c_str()),
                                      CString(platform::FromUtf8(clips.mp3).c_str()),
                                      CString(platform::FromUtf8(clips.avi).c_str())};
  ASSERT_TRUE(Page()->ImportFiles(files, TRUE));
  // Returned with every grab handled: both videos carry their frame and
  // length; the song has none and keeps the default picture.
  const std::vector<VideoRecord> rows = AllRows();
  ASSERT_EQ(rows.size(), 3u);
  int grabbed = 0;
  for (const VideoRecord& row : rows) {
    const bool song = row.VideoName.find(L".mp3") != std::wstring::npos;
    EXPECT_EQ(row.HasThumb, song ? 0 : 1) << platform::ToUtf8(row.VideoName);
    if (!song) {
      ++grabbed;
      EXPECT_EQ(row.VideoDuration, L"00:00:02" == row.VideoDuration ? L"00:00:02" : L"00:00:01")
          << platform::ToUtf8(row.VideoName);
    }
    delete[] row.VideoThumb;
  }
  EXPECT_EQ(grabbed, 2);
  EXPECT_FALSE(Page()->IsLibraryEmpty());
  {
    QImage shown = kit::Capture(Page()->GetSafeHwnd());
    shown.save(QString::fromStdString(testkit::CaptureFolder() + "/video_manage_imported.png"));
  }
}

}  // namespace
