// The photo module and its manage page over a real photo store in a temporary
// folder, under a stand-in host page and main window: the page history and the
// pages it makes, story entries and their pictures, the page's switching
// between the time line and the grid with its thumbnail worker, the import,
// the empty-library picture, and the order in which a deleted photo leaves
// the store and the disk.
#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PhotoLibrary.h"
#include "ProgramWindowTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/MainPage.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "media/PhotoManagePage.h"
#include "media/PhotoModule.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using testkit::UtcOfLocal;
using uitest::Request;

// A store whose deletes fail, as a locked or broken database does.
class CFailingStore : public CPhotoDBInfo {
 public:
  using CPhotoDBInfo::CPhotoDBInfo;
  int DeletePhotoByPath(std::wstring) override { return -1; }
};

// The manage page with the import dialog answered by the test (the files it
// returns, or a cancel when `cancel` is set) and, when given, another store.
class CPageUnderTest : public CPhotoManagePage {
 public:
  using CPhotoManagePage::CPhotoManagePage;
  std::vector<std::wstring> chosen;
  ImportLeftOut notListed;  // what the dialog left out of its list
  bool cancel = true;
  int dialogs = 0;
  CPhotoDBInfo* store = nullptr;

 protected:
  BOOL ChooseImportFiles(std::vector<std::wstring>* files, ImportLeftOut* leftOut) override {
    ++dialogs;
    if (cancel) return FALSE;
    *files = chosen;
    *leftOut = notListed;
    return TRUE;
  }
  CPhotoDBInfo* PhotoStore() override { return store ? store : CPhotoManagePage::PhotoStore(); }
};

class CModuleUnderTest : public CPhotoModule {
 public:
  int History() const { return m_nPageCount; }
  int Top() const { return m_pPageHead->pNext ? m_pPageHead->pNext->nPageCode : 0; }
  CPageUnderTest* Page(size_t i) const {
    return i < m_arrPages.size() ? static_cast<CPageUnderTest*>(m_arrPages[i]) : nullptr;
  }

 protected:
  CBaseModulePage* MakePage(int) override { return new CPageUnderTest(m_pfnGetBkDC); }
};

// The main window as far as these windows need it: it keeps the program
// messages it gets and, as the frame does, hands UWM_PLAYBAR_MODE to the
// current module.
class CMainStandIn : public uitest::CProgramMessageHost {
 public:
  IPlugInInterface* module = nullptr;
  CBaseModulePage* page = nullptr;
  std::vector<std::wstring> notices;  // the texts of the notices it was asked to show

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_SHOW_NOTICE && lParam) notices.push_back(reinterpret_cast<const wchar_t*>(lParam));
    if (message == UWM_PLAYBAR_MODE) {
      LRESULT result = 0;
      if (module) module->HandleMessage(message, wParam, lParam, &result);
      else if (page) page->OnPageMessage(message, wParam, lParam, &result);
    }
    return uitest::CProgramMessageHost::WindowProc(message, wParam, lParam);
  }
};

class PhotoModuleTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    g_bPreviewMode = 0;
    config_.m_strGuideFlag = L"";
    ASSERT_TRUE(host_.CreateMainBackdrop(960, 620));
    ASSERT_TRUE(main_.CreateBackdrop(L"MyOvelle", 40, 40));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    ASSERT_TRUE(library_.Open());
    kit::MoveMouse(host_.m_hWnd, POINT{959, 619});
  }

  void TearDown() override {
    main_.module = nullptr;
    main_.page = nullptr;
    if (module_) {
      module_->Uninitialize();
      if (module_->GetSafeHwnd()) module_->DestroyWindow();
      module_.reset();
    }
    if (page_) {
      if (page_->GetSafeHwnd()) page_->SendMessage(WM_CLOSE);
      page_.reset();
    }
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    mainScope_.reset();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    library_.Close();
    g_bPreviewMode = 0;
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  // The module as the module host makes it: a child of the host page with
  // its background callback, initialised.
  void MakeModule() {
    module_ = std::make_unique<CModuleUnderTest>();
    ASSERT_TRUE(module_->Create(nullptr, L"", WS_CHILD, CRect(10, 10, 946, 606), &host_, ID_MODULE_PHOTO));
    module_->m_pfnGetBkDC = &uitest::CBackdropHost::BkDC;
    module_->Initialize();
    ASSERT_NE(module_->m_pProfile, nullptr);
    main_.module = module_.get();
  }

  // The page alone, as the module makes it, shown over the host.
  void MakePage() {
    page_ = std::make_unique<CPageUnderTest>(&uitest::CBackdropHost::BkDC);
    page_->m_pOwner = &host_;
    page_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml"));
    ASSERT_TRUE(page_->Create(nullptr, L"", WS_CHILD, CRect(10, 10, 946, 606), &host_, PHOTO_PAGE_MANAGE));
    page_->ShowModuleWnd(TRUE, nullptr);
    main_.page = page_.get();
    kit::RunFor(250);  // the time line reads the library on its first tick
    kit::RunUntilIdle(100);
  }

  LRESULT Command(UINT command, LPARAM argument = 0) {
    LRESULT result = 0;
    EXPECT_EQ(module_->HandleMessage(UWM_MODULE_COMMAND, command, argument, &result), S_OK);
    kit::RunUntilIdle(100);
    return result;
  }
  bool Posted(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    if (!::PeekMessageW(&msg, hwnd, message, message, PM_NOREMOVE)) return false;
    return msg.wParam == wParam && msg.lParam == lParam;
  }
  // The time line's month of that key ("201212"), null when it has none.
  PhotoMonthGroup* Month(const std::wstring& key) {
    for (PhotoYearGroup* year : page_->GetManagerView()->m_vecYears)
      for (PhotoMonthGroup* month : year->vecMonths)
        if (month->strKey == key) return month;
    return nullptr;
  }
  // A click on the month's tile of the time line, as the user chooses it.
  void ChooseMonth(const std::wstring& key) {
    CPhotoManagerView* view = page_->GetManagerView();
    view->RedrawWindow();
    kit::RunUntilIdle(100);
    PhotoMonthGroup* month = Month(key);
    ASSERT_NE(month, nullptr);
    const RECT& rc = month->rcTile;
    const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    kit::MoveMouse(view->m_hWnd, centre);
    kit::RunUntilIdle(100);
    kit::Click(view->m_hWnd, centre);
    kit::RunUntilIdle(100);
  }
  std::vector<std::wstring> GridPaths() {
    std::vector<std::wstring> out;
    for (PhotoThumbItem* item : page_->GetThumbView()->m_vecPhotos) out.push_back(item->PhotoPath);
    return out;
  }
  bool Visible(CWnd& wnd) { return wnd.GetSafeHwnd() && (wnd.GetStyle() & WS_VISIBLE) != 0; }
  void Capture(const char* name) {
    kit::RunUntilIdle(100);
    kit::SavePng(host_.m_hWnd, QString::fromStdString(testkit::CaptureFolder() + "/" + name));
  }

  uitest::CBackdropHost host_;
  CMainStandIn main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  phototest::PhotoLibrary library_;
  std::unique_ptr<CModuleUnderTest> module_;
  std::unique_ptr<CPageUnderTest> page_;
};

// ---- the module ------------------------------------------------------------------------------

TEST_F(PhotoModuleTest, ActivationBackAndForeignCodesKeepTheHistoryAndThePages) {
  MakeModule();
  RECT area = {10, 10, 946, 606};
  ASSERT_EQ(module_->Activate(&host_, &area), S_OK);
  kit::RunUntilIdle(100);
  ASSERT_EQ(module_->m_arrPages.size(), 1u);
  EXPECT_EQ(module_->GetCurrentPage(), module_->Page(0));
  EXPECT_EQ(module_->GetCurrentPageCode(), PHOTO_PAGE_MANAGE);
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(module_->Top(), PHOTO_PAGE_MANAGE);
  EXPECT_TRUE(module_->Page(0)->IsWindowVisible());
  // The main window sets its tool bar for page 13; the guide of the page is
  // asked for once.
  EXPECT_EQ(main_.Only(UWM_PAGE_ACTIVATED), (std::vector<Request>{{UWM_PAGE_ACTIVATED, 13, 1}}));
  EXPECT_EQ(main_.Only(UWM_SHOW_GUIDE), (std::vector<Request>{{UWM_SHOW_GUIDE, 13, 0}}));
  EXPECT_FALSE(config_.IsGuideUnseen(13));

  // The code on top is not pushed again.
  module_->SendMessage(UWM_SHOW_MODULE_PAGE, 0, PHOTO_PAGE_MANAGE);
  EXPECT_EQ(module_->History(), 1);

  // Back with nothing below: a request for page 13 to the module itself.
  LRESULT result = 0;
  module_->HandleMessage(UWM_MODULE_COMMAND, ID_PAGE_BACK, 0, &result);
  EXPECT_EQ(module_->History(), 0);
  EXPECT_TRUE(Posted(module_->m_hWnd, UWM_SHOW_MODULE_PAGE, ID_MODULE_PHOTO, PHOTO_PAGE_MANAGE));
  kit::RunUntilIdle(100);
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(module_->m_arrPages.size(), 1u);

  // A new diary asked of this module: page 4 is one more photo manage page.
  module_->HandleMessage(UWM_MODULE_COMMAND, ID_NEW_DIARY, 1, &result);
  EXPECT_TRUE(Posted(module_->m_hWnd, UWM_SHOW_MODULE_PAGE, ID_MODULE_PHOTO, 4));
  kit::RunUntilIdle(100);
  ASSERT_EQ(module_->m_arrPages.size(), 2u);
  EXPECT_EQ(module_->GetCurrentPage(), module_->Page(1));
  EXPECT_EQ(module_->Page(1)->m_nPageCode, PHOTO_PAGE_MANAGE);
  EXPECT_EQ(module_->Page(1)->GetDlgCtrlID(), 4);
  EXPECT_FALSE(module_->Page(0)->IsWindowVisible());
  EXPECT_EQ(module_->History(), 2);
  EXPECT_EQ(module_->Top(), 4);

  // Back pops 4; 13 is the code of the second page, which stays shown.
  EXPECT_EQ(Command(ID_PAGE_BACK), 1);
  EXPECT_EQ(module_->History(), 1);
  EXPECT_EQ(module_->GetCurrentPage(), module_->Page(1));
  EXPECT_TRUE(module_->Page(1)->IsWindowVisible());
  EXPECT_EQ(module_->m_arrPages.size(), 2u);

  // No tool-bar state, no page picture, no share, no refused close or switch.
  UINT command = 10728;
  int state = 0;
  EXPECT_EQ(module_->QueryPage(1, &command, &state), E_FAIL);
  for (UINT message : {static_cast<UINT>(UWM_SAVE_PAGE_IMAGE), static_cast<UINT>(UWM_SHARE_PAGE),
                       static_cast<UINT>(WM_CLOSE)}) {
    result = 7;
    EXPECT_EQ(module_->HandleMessage(message, 0, 0, &result), S_OK);
    EXPECT_EQ(result, 0) << message;
  }
  EXPECT_EQ(Command(10201), 0);

  // The import command is the page's: answered with 1.
  result = 0;
  module_->HandleMessage(UWM_MEDIA_COMMAND, ID_MODULE_PHOTO, 0, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(module_->Page(1)->dialogs, 1);

  // Deactivation hides; Uninitialize closes every page.
  EXPECT_EQ(module_->Deactivate(), S_OK);
  EXPECT_FALSE(module_->IsWindowVisible());
  EXPECT_EQ(module_->History(), 0);
  module_->Uninitialize();
  EXPECT_TRUE(module_->m_arrPages.empty());
  EXPECT_EQ(module_->GetCurrentPage(), nullptr);
}

// ---- story entries ---------------------------------------------------------------------------

TEST_F(PhotoModuleTest, StoryEntriesTakeBothEndDaysOnlyInAModuleStory) {
  MakeModule();
  const PhotoRecord before = library_.Add(2012, 3, 9, Qt::red);
  const PhotoRecord first = library_.Add(2012, 3, 10, Qt::red);
  const PhotoRecord middle = library_.Add(2012, 3, 12, Qt::red);
  const PhotoRecord last = library_.Add(2012, 3, 15, Qt::red);
  const PhotoRecord after = library_.Add(2012, 3, 16, Qt::red);
  for (const PhotoRecord* r : {&before, &first, &middle, &last, &after}) ASSERT_NE(r->PriKey, 0);
  // The range's ends at any time of their days.
  const FILETIME from = UtcOfLocal(2012, 3, 10, 18);
  const FILETIME to = UtcOfLocal(2012, 3, 15, 6);
  const FILETIME zero = {0, 0};

  CPreviewDataList list;
  // The home page's story over all modules gets no photo.
  EXPECT_EQ(module_->GetPreviewItems(&list, &from, &to, 0), E_FAIL);
  EXPECT_EQ(list.GetCount(), 0);

  g_bPreviewMode = 1;
  struct Row {
    const FILETIME* from;
    const FILETIME* to;
    HRESULT hr;
    std::vector<int> keys;
  };
  const FILETIME empty = UtcOfLocal(2013, 1, 1);
  const Row rows[] = {
      {&from, &to, S_OK, {first.PriKey, middle.PriKey, last.PriKey}},
      {&zero, &to, E_FAIL, {}},
      {&from, &zero, E_FAIL, {}},
      {&empty, &empty, E_FAIL, {}},
      {&to, &from, E_FAIL, {}},
  };
  for (const Row& row : rows) {
    list.Clear();
    // An entry already in the list stays first.
    auto* card = new CPreviewData;
    card->m_nKind = PREVIEW_TEXT_CARD;
    list.m_arrEntries.push_back(card);
    EXPECT_EQ(module_->GetPreviewItems(&list, row.from, row.to, 0), row.hr);
    ASSERT_EQ(list.GetCount(), static_cast<int>(row.keys.size()) + 1);
    for (size_t i = 0; i < row.keys.size(); ++i) {
      const CPreviewData* entry = list.GetAt(static_cast<int>(i) + 1);
      EXPECT_EQ(entry->m_nItemId, row.keys[i]);
      EXPECT_EQ(entry->m_nModuleId, ID_MODULE_PHOTO);
      EXPECT_EQ(entry->m_nKind, PREVIEW_MODULE_PAGE);
    }
  }
  list.Release();
}

TEST_F(PhotoModuleTest, StoryPagesAreLetterboxedOnBlackAndMissingFilesBlack) {
  const PhotoRecord wide = library_.Add(2012, 3, 10, QColor(220, 30, 30), 400, 100);
  const PhotoRecord large = library_.Add(2012, 3, 11, QColor(30, 200, 40), 1600, 400);
  const PhotoRecord tall = library_.Add(2012, 3, 12, QColor(40, 60, 220), 300, 1200);
  const PhotoRecord gone = library_.Add(2012, 3, 13, Qt::white);
  std::filesystem::remove(library_.NativePath(gone.PhotoPath));
  MakeModule();

  auto pixel = [](Gdiplus::Image* image, int x, int y) {
    Gdiplus::Color c;
    static_cast<Gdiplus::Bitmap*>(image)->GetPixel(x, y, &c);
    return c;
  };
  auto isBlack = [](Gdiplus::Color c) { return c.GetA() == 255 && c.GetR() < 8 && c.GetG() < 8 && c.GetB() < 8; };
  auto near = [](Gdiplus::Color c, QColor q) {
    return c.GetA() == 255 && std::abs(c.GetR() - q.red()) < 24 && std::abs(c.GetG() - q.green()) < 24 &&
           std::abs(c.GetB() - q.blue()) < 24;
  };
  struct Row {
    int key;
    QColor colour;
    RECT fit;  // where the photo lies on the 800 x 600 page; empty: none
  };
  const Row rows[] = {
      {wide.PriKey, QColor(220, 30, 30), {200, 250, 600, 350}},  // smaller: never enlarged
      {large.PriKey, QColor(30, 200, 40), {0, 200, 800, 400}},   // scaled down to the width
      {tall.PriKey, QColor(40, 60, 220), {325, 0, 475, 600}},    // scaled down to the height
      {gone.PriKey, Qt::black, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    CPreviewData entry;
    entry.m_nModuleId = ID_MODULE_PHOTO;
    entry.m_nKind = PREVIEW_MODULE_PAGE;
    entry.m_nItemId = row.key;
    ASSERT_EQ(module_->LoadPreviewThumbnail(&entry, 0, 800, 600), S_OK) << row.key;
    Gdiplus::Image* page = entry.m_pPageImage;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), 800u);
    EXPECT_EQ(page->GetHeight(), 600u);
    ASSERT_NE(entry.m_pThumbnail, nullptr);
    EXPECT_EQ(entry.m_pThumbnail->GetWidth(), 134u);
    EXPECT_EQ(entry.m_pThumbnail->GetHeight(), 100u);
    const RECT& f = row.fit;
    if (f.right > f.left) {
      EXPECT_TRUE(near(pixel(page, (f.left + f.right) / 2, (f.top + f.bottom) / 2), row.colour)) << row.key;
      EXPECT_TRUE(near(pixel(page, f.left + 3, f.top + 3), row.colour)) << row.key;
      EXPECT_TRUE(near(pixel(page, f.right - 4, f.bottom - 4), row.colour)) << row.key;
      if (f.top > 0) {
        EXPECT_TRUE(isBlack(pixel(page, 400, f.top - 3))) << row.key;
        EXPECT_TRUE(isBlack(pixel(page, 400, f.bottom + 2))) << row.key;
      }
      if (f.left > 0) {
        EXPECT_TRUE(isBlack(pixel(page, f.left - 3, 300))) << row.key;
        EXPECT_TRUE(isBlack(pixel(page, f.right + 2, 300))) << row.key;
      }
    } else {
      for (POINT p : {POINT{0, 0}, POINT{400, 300}, POINT{799, 599}, POINT{123, 456}})
        EXPECT_TRUE(isBlack(pixel(page, p.x, p.y))) << p.x << "," << p.y;
    }
    // Rendered once: a later request, at any size, keeps the picture.
    EXPECT_EQ(module_->LoadPreviewThumbnail(&entry, 0, 320, 240), S_OK);
    EXPECT_EQ(entry.m_pPageImage, page);
  }
}

TEST_F(PhotoModuleTest, AStoryPageIsRenderedOnceWhenTheWorkerAndTheUiAskTogether) {
  const PhotoRecord photo = library_.Add(2012, 3, 10, QColor(220, 30, 30), 640, 480);
  MakeModule();
  CPreviewData entry;
  entry.m_nModuleId = ID_MODULE_PHOTO;
  entry.m_nKind = PREVIEW_MODULE_PAGE;
  entry.m_nItemId = photo.PriKey;
  Gdiplus::Image* seen[2] = {nullptr, nullptr};
  HRESULT results[2] = {E_FAIL, E_FAIL};
  std::thread worker([&] {
    results[1] = module_->LoadPreviewThumbnail(&entry, 0, 800, 600);
    seen[1] = entry.m_pPageImage;
  });
  results[0] = module_->LoadPreviewThumbnail(&entry, 0, 800, 600);
  seen[0] = entry.m_pPageImage;
  worker.join();
  EXPECT_EQ(results[0], S_OK);
  EXPECT_EQ(results[1], S_OK);
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(entry.m_pPageImage, seen[0]);
}

// ---- the manage page -------------------------------------------------------------------------

TEST_F(PhotoModuleTest, EmptyLibraryShowsItsPictureUntilAnImport) {
  MakePage();
  EXPECT_TRUE(page_->IsLibraryEmpty());
  EXPECT_FALSE(Visible(*page_->GetManagerView()));
  EXPECT_FALSE(Visible(*page_->GetThumbView()));
  Capture("photo_page_empty.png");
  // The empty-library picture is painted by the page at its layout place.
  ASSERT_GT(page_->m_listPhoto.size(), 2u);
  const RECT picture = page_->m_listPhoto[2]->rc;
  EXPECT_FALSE(page_->m_listPhoto[2]->bVisible);
  const QImage shot = kit::Capture(page_->m_hWnd);
  int drawn = 0;
  for (int y = picture.top; y < picture.bottom; y += 7)
    for (int x = picture.left; x < picture.right; x += 7)
      if (shot.pixelColor(x, y) != shot.pixelColor(picture.left - 40, picture.top - 40)) ++drawn;
  EXPECT_GT(drawn, 100);

  // A cancelled dialog changes nothing.
  LRESULT result = 0;
  page_->OnPageMessage(UWM_MEDIA_COMMAND, ID_MODULE_PHOTO, 0, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(page_->dialogs, 1);
  EXPECT_TRUE(page_->IsLibraryEmpty());
  // An import dialog closed with no file changes nothing either.
  page_->cancel = false;
  page_->OnPageMessage(UWM_MEDIA_COMMAND, ID_MODULE_PHOTO, 0, &result);
  EXPECT_TRUE(page_->IsLibraryEmpty());
  // The page's second guide waits for pictures imported here.
  EXPECT_FALSE(page_->UseGuideVariant());

  // One picture imported: the time line with its import section.
  page_->chosen = {library_.Source("one.jpg", QColor(240, 150, 90))};
  page_->OnPageMessage(UWM_MEDIA_COMMAND, ID_MODULE_PHOTO, 0, &result);
  kit::RunUntilIdle(100);
  EXPECT_EQ(page_->dialogs, 3);
  EXPECT_FALSE(page_->IsLibraryEmpty());
  EXPECT_TRUE(Visible(*page_->GetManagerView()));
  EXPECT_EQ(library_.Count(), 1);
  EXPECT_EQ(page_->GetManagerView()->m_vecImportGroups.size(), 1u);
  EXPECT_TRUE(page_->UseGuideVariant());
  Capture("photo_page_imported.png");
}

// The folder's files the dialog did not list (a text named notes.jpg,
// random bytes named noise.png) are named after the import, in one notice
// with those the import itself left out; an import that left nothing out
// says nothing.
TEST_F(PhotoModuleTest, TheImportNamesTheFilesTheDialogAndTheImportLeftOut) {
  MakePage();
  testkit::TempDir folder;
  auto write = [&](const std::string& name, const std::string& bytes) {
    return QString::fromStdString(folder.Write(name, bytes)).toStdWString();
  };
  std::string noise(3000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  page_->cancel = false;
  page_->notListed.unreadable = {write("notes.jpg", "shopping: milk, nappies\n"), write("noise.png", noise)};
  // Many more than a screenful, and names with backslashes: all told whole.
  std::vector<std::wstring> named = {L"notes.jpg", L"noise.png", L"broken.jpg"};
  for (int i = 0; i < 30; ++i) {
    named.push_back(L"scan " + std::to_wstring(i) + L".jpg");
    page_->notListed.unreadable.push_back(write("scans/" + QString::fromStdWString(named.back()).toStdString(), ""));
  }
  page_->notListed.badNames = {L"..\\outside.jpg", L"..\\.local\\share\\Ovelle\\Users\\papa\\1.jpg"};
  page_->chosen = {library_.Source("one.jpg", QColor(240, 150, 90)), write("broken.jpg", "no picture either\n")};
  LRESULT result = 0;
  page_->OnPageMessage(UWM_MEDIA_COMMAND, ID_MODULE_PHOTO, 0, &result);
  kit::RunUntilIdle(100);
  EXPECT_EQ(library_.Count(), 1);
  ASSERT_EQ(main_.notices.size(), 1u);
  const std::wstring text = main_.notices[0] + L"\n";
  EXPECT_EQ(text.rfind(L"有 33 个文件", 0), 0u) << QString::fromStdWString(text).toStdString();
  named.insert(named.end(), page_->notListed.badNames.begin(), page_->notListed.badNames.end());
  for (const std::wstring& name : named)
    EXPECT_NE(text.find(L"\n" + name + L"\n"), std::wstring::npos) << QString::fromStdWString(name).toStdString();
  // The names that hold a backslash come under their own line, after the
  // unreadable ones.
  const size_t badNames = text.find(L"\n\n有 2 个文件的名字里有“\\”");
  ASSERT_NE(badNames, std::wstring::npos) << QString::fromStdWString(text).toStdString();
  EXPECT_GT(text.find(L"\n..\\outside.jpg"), badNames);
  EXPECT_EQ(text.find(L"…"), std::wstring::npos) << "nothing is cut";
  // A good picture the import could not file has a line of its own.
  ImportLeftOut notFiled;
  notFiled.notFiled = {L"/pics/sun.jpg"};
  const std::wstring told = CPhotoManagePage::LeftOutText(notFiled).GetString();
  EXPECT_EQ(told.rfind(L"有 1 张图片没能存进相册", 0), 0u) << QString::fromStdWString(told).toStdString();
  EXPECT_TRUE(told.ends_with(L"\nsun.jpg"));

  main_.notices.clear();
  page_->notListed = ImportLeftOut();
  page_->chosen = {library_.Source("two.jpg", QColor(90, 150, 240))};
  page_->OnPageMessage(UWM_MEDIA_COMMAND, ID_MODULE_PHOTO, 0, &result);
  kit::RunUntilIdle(100);
  EXPECT_EQ(library_.Count(), 2);
  EXPECT_TRUE(main_.notices.empty());
}

TEST_F(PhotoModuleTest, MonthsFillTheGridAndGoingBackStopsTheWorker) {
  // December runs to its 31st; the 1st of January is the next month's.
  const PhotoRecord dec1 = library_.Add(2012, 12, 1, QColor(200, 80, 80));
  const PhotoRecord dec31 = library_.Add(2012, 12, 31, QColor(80, 200, 80));
  const PhotoRecord jan1 = library_.Add(2013, 1, 1, QColor(80, 80, 200));
  MakePage();
  ASSERT_FALSE(page_->IsLibraryEmpty());
  ASSERT_TRUE(Visible(*page_->GetManagerView()));
  ASSERT_NE(Month(L"201212"), nullptr);
  // Photos of earlier days are no import of this page's.
  EXPECT_FALSE(page_->UseGuideVariant());

  ChooseMonth(L"201212");
  // The main window was asked for grid mode and handed it back to the page.
  EXPECT_EQ(main_.Only(UWM_PLAYBAR_MODE), (std::vector<Request>{{UWM_PLAYBAR_MODE, 0, 0}}));
  EXPECT_FALSE(Visible(*page_->GetManagerView()));
  EXPECT_TRUE(Visible(*page_->GetThumbView()));
  EXPECT_EQ(GridPaths(), (std::vector<std::wstring>{dec1.PhotoPath, dec31.PhotoPath}));
  EXPECT_NE(page_->GetThumbThread()->m_hThread, nullptr);
  auto thumbnails = [&] {
    std::lock_guard<std::recursive_mutex> lock(page_->GetThumbView()->m_lockPhotos);
    for (PhotoThumbItem* item : page_->GetThumbView()->m_vecPhotos)
      if (!item->pThumbnail) return false;
    return !page_->GetThumbView()->m_vecPhotos.empty();
  };
  EXPECT_TRUE(kit::RunUntil(thumbnails, 10000));
  Capture("photo_page_grid.png");

  // Back to the time line: the worker stopped, the grid emptied.
  LRESULT result = 0;
  page_->OnPageMessage(UWM_PLAYBAR_MODE, 1, 0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(page_->GetThumbThread()->m_hThread, nullptr);
  EXPECT_TRUE(page_->GetThumbView()->m_vecPhotos.empty());
  EXPECT_TRUE(Visible(*page_->GetManagerView()));
  EXPECT_FALSE(Visible(*page_->GetThumbView()));
  EXPECT_FALSE(page_->IsLibraryEmpty());

  // Another month: the worker runs again, on that month's photos only.
  ChooseMonth(L"201301");
  EXPECT_EQ(GridPaths(), (std::vector<std::wstring>{jan1.PhotoPath}));
  EXPECT_NE(page_->GetThumbThread()->m_hThread, nullptr);
  EXPECT_TRUE(kit::RunUntil(thumbnails, 10000));
  page_->OnPageMessage(UWM_PLAYBAR_MODE, 1, 0, &result);

  // A month of the import section carries its records: the grid takes them
  // as they are, without asking the store.
  PhotoMonthGroup imported;
  imported.strKey = L"201212";
  PhotoRecord only = dec31;
  only.PhotoPath = L"\\PersonalPhoto\\201212\\only-imported.jpg";
  imported.vecPhotos.push_back(only);
  page_->SendMessage(UWM_PHOTOVIEW_SELECT, reinterpret_cast<WPARAM>(&imported), 1);
  EXPECT_EQ(GridPaths(), (std::vector<std::wstring>{only.PhotoPath}));
  page_->OnPageMessage(UWM_PLAYBAR_MODE, 1, 0, &result);
}

TEST_F(PhotoModuleTest, ADeletedPhotoLeavesTheStoreBeforeTheDisk) {
  const PhotoRecord kept = library_.Add(2012, 9, 3, QColor(200, 80, 80));
  const PhotoRecord photo = library_.Add(2012, 9, 4, QColor(80, 200, 80));
  MakePage();
  ChooseMonth(L"201209");
  ASSERT_EQ(GridPaths().size(), 2u);

  // The store fails: the grid is told to keep the cell, and file and row stay.
  CFailingStore failing(library_.person->GetDataFolder());
  page_->store = &failing;
  std::wstring path = photo.PhotoPath;
  EXPECT_NE(page_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_TRUE(library_.FileExists(photo.PhotoPath));
  EXPECT_EQ(library_.Count(), 2);
  EXPECT_EQ(Month(L"201209")->nCount, 2);

  // The store works: row, then file, then the time line's count; the grid
  // may remove the cell.
  page_->store = nullptr;
  path = photo.PhotoPath;
  EXPECT_EQ(page_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_FALSE(library_.FileExists(photo.PhotoPath));
  EXPECT_TRUE(library_.FileExists(kept.PhotoPath));
  EXPECT_EQ(library_.Count(), 1);
  ASSERT_NE(Month(L"201209"), nullptr);
  EXPECT_EQ(Month(L"201209")->nCount, 1);
  path = kept.PhotoPath;
  EXPECT_EQ(page_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_FALSE(library_.FileExists(kept.PhotoPath));
  EXPECT_EQ(library_.Count(), 0);
  EXPECT_EQ(Month(L"201209"), nullptr);

  // The last photo gone, going back shows the empty-library picture.
  LRESULT result = 0;
  page_->OnPageMessage(UWM_PLAYBAR_MODE, 1, 0, &result);
  EXPECT_TRUE(page_->IsLibraryEmpty());
  EXPECT_FALSE(Visible(*page_->GetManagerView()));
  EXPECT_FALSE(Visible(*page_->GetThumbView()));

  // A photo whose file is already gone still loses its row.
  const PhotoRecord lost = library_.Add(2012, 10, 1, Qt::white);
  std::filesystem::remove(library_.NativePath(lost.PhotoPath));
  path = lost.PhotoPath;
  EXPECT_EQ(page_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_EQ(library_.Count(), 0);
}

// A row may name anything (a person's folder may come from elsewhere): the
// delete takes the row, and a file only inside the person's folder.
TEST_F(PhotoModuleTest, ADeleteNeverReachesOutsideThePersonsFolder) {
  namespace fs = std::filesystem;
  testkit::TempDir outside;
  const std::string victim = outside.Write("x.jpg", "someone else's");
  const std::wstring away = fs::path(outside.path()).filename().wstring();
  // The person's folder sits beside the victim's in the test run's tree.
  const std::string library = library_.NativePath(L"/PersonalPhoto");
  ASSERT_EQ(fs::path(library_.NativePath(L"")).parent_path(), fs::path(outside.path()).parent_path());
  fs::create_directories(library);
  fs::create_directory_symlink(outside.path(), library + "/out");
  fs::create_symlink(victim, library + "/link.jpg");
  const std::wstring names[] = {
      L"\\..\\" + away + L"\\x.jpg",
      L"/../" + away + L"/x.jpg",
      L"\\PersonalPhoto\\..\\..\\" + away + L"\\x.jpg",
      platform::FromNativePath(victim),  // a full path stays a name in the folder
      L"\\PersonalPhoto\\out\\x.jpg",    // through a linked folder
      L"\\PersonalPhoto\\link.jpg",      // a link to the file: only the link goes
  };
  std::vector<BYTE> thumb(CPhotoDBInfo::kThumbBytes, 0xFF);
  for (const std::wstring& name : names) {
    PhotoRecord row;
    row.PhotoPath = name;
    row.PhotoName = L"x.jpg";
    row.PhotoDay = testkit::LocalSerial(2012, 9, 1, 0);
    row.PhotoTime = L"2012:09:01 12:00:00";
    row.PhotoThumb = thumb.data();
    ASSERT_EQ(library_.store->AddPhoto(row), 0);
  }
  const PhotoRecord own = library_.Add(2012, 9, 2, Qt::blue);
  MakePage();
  for (const std::wstring& name : names) {
    SCOPED_TRACE(platform::NativePath(name));
    const int before = library_.Count();
    std::wstring path = name;
    EXPECT_EQ(page_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)), 0);
    EXPECT_EQ(library_.Count(), before - 1);
    EXPECT_EQ(testkit::ReadFileBytes(victim), "someone else's");
  }
  EXPECT_FALSE(fs::is_symlink(library + "/link.jpg"));
  EXPECT_TRUE(fs::is_symlink(library + "/out"));
  // An ordinary name still takes its file.
  std::wstring path = own.PhotoPath;
  EXPECT_EQ(page_->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_FALSE(library_.FileExists(own.PhotoPath));
  EXPECT_EQ(library_.Count(), 0);
}

}  // namespace
