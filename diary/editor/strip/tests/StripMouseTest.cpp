// The mouse in the resource strip: hover selection with its preview, the
// delete badge of a user item (asked first, deleted once), the Import cell,
// double clicks, and a cell's drag: the drag image under the cursor, the
// notices to the main window, and the OLE drop of the cell's payload on a
// window beside the strip that stands in for the edit canvas.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <sqlite3.h>

#include <functional>
#include <memory>

#include "StripFixture.h"
#include "diary/DragDropTarget.h"
#include "diary/DragItemInfo.h"
#include "foundation/ImageListWnd.h"
#include "foundation/ToolTipDlg.h"
#include "foundation/Tools.h"
#include "mfc/OleDropTarget.h"
#include "testkit/FakeOpener.h"

namespace striptest {
namespace {

// What a drop target beside the strip received.
class CDropRecorder : public COleDropTarget {
 public:
  std::vector<DragItemInfo> drops;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_MOVE; }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_MOVE; }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    DragItemInfo info;
    if (!info.ReadData(data)) return FALSE;
    drops.push_back(info);
    return TRUE;
  }
};

// A strip that keeps the commands it receives.
class CCommandStrip : public CObjListWndEx {
 public:
  CCommandStrip() : CObjListWndEx(L"", UWM_APPLY_TEMPLATE_FILE, &uitest::CBackdropHost::BkDC, FALSE) {}
  std::vector<UINT> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      commands.push_back(LOWORD(wParam));
      // Only that the command comes is asked here; the import it runs (a
      // modal dialog) is StripImportTest's.
      if (LOWORD(wParam) == ID_OBJLIST_IMPORT) return 0;
    }
    return CObjListWndEx::WindowProc(message, wParam, lParam);
  }
};

class StripMouseTest : public StripTest {
 protected:
  // Two installed backgrounds and two imported ones (user items, shown
  // first as the newest), on one page of a background strip.
  CObjListWndEx* BackgroundsWithUserItems() {
    InstallBackgrounds(2);
    userFiles = {dir.wpath() + L"mine/u1.png", dir.wpath() + L"mine/u2.png"};
    for (size_t i = 0; i < userFiles.size(); ++i) WritePicture(userFiles[i], 50, 40, Hue(10 + static_cast<int>(i)));
    lib->UpdateUserCache(RES_KIND_BKGROUND, CACHE_SOURCE_USER, ResPathList(userFiles.begin(), userFiles.end()));
    CObjListWndEx* strip = MakeStrip(Backgrounds(TRUE));
    strip->LoadPage(lib, strip, 0, 0, -1);
    return strip;
  }

  int Total() {
    int total = 0;
    lib->GetItemCount(RES_KIND_BKGROUND, &total);
    return total;
  }

  static POINT BadgeCentre(const CObjListWndEx& strip, int i) {
    const RECT badge = strip.BadgeRect(strip.GetItems()[i]->rect);
    return {(badge.left + badge.right) / 2, (badge.top + badge.bottom) / 2};
  }

  // The window showing the drag image, if any.
  static HWND DragImageWindow() { return ::FindWindowW(L"OvelleDragImage", nullptr); }

  std::vector<std::wstring> userFiles;
};

TEST_F(StripMouseTest, HoverSelectsACellAndPreviewsItsPictureUntilTheMouseLeavesTheCells) {
  InstallBackgrounds(3);
  CObjListWndEx* strip = MakeStrip(Backgrounds(FALSE));
  strip->LoadPage(lib, strip, 0, 0, -1);

  kit::MoveMouse(strip->m_hWnd, Centre(*strip, 1));
  kit::RunUntilIdle();
  EXPECT_EQ(strip->m_nSelected, 1);
  // A local background stores its bare name; the preview shows its file.
  EXPECT_EQ(strip->m_strCurPath, root + L"BKGround/bk02.bkg");
  ASSERT_NE(strip->m_pPreview, nullptr);
  EXPECT_TRUE(strip->m_pPreview->IsWindowVisible());
  EXPECT_NE(strip->m_pPreview->m_pImage, nullptr);

  kit::MoveMouse(strip->m_hWnd, {200, 390});  // below the cells
  kit::RunUntilIdle();
  EXPECT_EQ(strip->m_nSelected, -1);
  EXPECT_FALSE(strip->m_pPreview->IsWindowVisible());
}

TEST_F(StripMouseTest, TheBadgeDeletesAUserItemOnceAfterAskingAndOnlyWhenReleasedOnIt) {
  CObjListWndEx* strip = BackgroundsWithUserItems();
  ASSERT_EQ(strip->GetItems().size(), 4u);
  ASSERT_EQ(strip->GetItems()[0]->nSource, CACHE_SOURCE_USER);
  ASSERT_EQ(strip->GetItems()[0]->strName, userFiles[1]);
  ASSERT_NE(strip->m_pBadge, nullptr);
  const HWND hwnd = strip->m_hWnd;

  // Hovering the user item shows its badge; pressing it arms the deletion.
  kit::MoveMouse(hwnd, Centre(*strip, 0));
  kit::Press(hwnd, BadgeCentre(*strip, 0));
  EXPECT_EQ(strip->m_nDeleteArmed, 0);
  EXPECT_FALSE(strip->m_bDragPending);

  struct Case {
    const char* what;
    POINT release;  // client point of the release (x < 0: at the badge)
    int answer;
    bool deleted;
  } cases[] = {
      {"released elsewhere", {150, 300}, IDYES, false},
      {"released on it, answered no", {-1, 0}, IDNO, false},
      {"released on it, answered yes", {-1, 0}, IDYES, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->requests.clear();
    kit::MoveMouse(hwnd, Centre(*strip, 0));
    kit::Press(hwnd, BadgeCentre(*strip, 0));
    const POINT at = c.release.x < 0 ? BadgeCentre(*strip, 0) : c.release;
    const std::vector<std::wstring> asked = AnswerBoxes(c.answer, [&] { kit::Release(hwnd, at); });
    EXPECT_EQ(strip->m_nDeleteArmed, -1);
    EXPECT_EQ(asked.size(), c.release.x < 0 ? 1u : 0u);
    if (!asked.empty()) {
      EXPECT_EQ(asked[0], L"确定要删除这张图片吗？图片文件也将一并删除。");
    }
    EXPECT_EQ(Exists(userFiles[1]), !c.deleted);
    EXPECT_EQ(Total(), c.deleted ? 3 : 4);
    EXPECT_EQ(host->Only(UWM_SHEET_REMOVED).size(), c.deleted ? 1u : 0u);
  }
  EXPECT_TRUE(Exists(userFiles[0]));

  // A later press anywhere else deletes nothing more.
  host->requests.clear();
  const std::vector<std::wstring> asked = AnswerBoxes(IDYES, [&] { kit::Click(hwnd, Centre(*strip, 1)); });
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Total(), 3);
  EXPECT_TRUE(host->Only(UWM_SHEET_REMOVED).empty());
}

TEST_F(StripMouseTest, TheBadgeOfAUserThemeDeletesItsFileInTheThemeFolder) {
  // A user theme lies in the person's theme folder; its row holds only the
  // file's name.
  const std::wstring mine = personFolder + L"Theme/我的主题.tmp";
  WritePicture(mine, 160, 120, QColor(0xF0, 0xC0, 0x90));
  lib->UpdateUserCache(RES_KIND_THEME, CACHE_SOURCE_USER, ResPathList{mine});
  StripSetup themes = UserPhotos();
  themes.kind = RES_KIND_THEME;
  themes.userPhotoMode = FALSE;
  CObjListWndEx* strip = MakeStrip(themes);
  strip->LoadPage(lib, strip, 0, 0, -1);
  ASSERT_EQ(strip->GetItems().size(), 1u);
  ASSERT_EQ(strip->GetItems()[0]->nSource, CACHE_SOURCE_USER);
  EXPECT_EQ(strip->GetItems()[0]->strName, L"我的主题.tmp");
  EXPECT_NE(strip->GetItems()[0]->pImage, nullptr);  // made from its file

  kit::MoveMouse(strip->m_hWnd, Centre(*strip, 0));
  kit::Press(strip->m_hWnd, BadgeCentre(*strip, 0));
  const auto asked = AnswerBoxes(IDYES, [&] { kit::Release(strip->m_hWnd, BadgeCentre(*strip, 0)); });
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_FALSE(Exists(mine));
  int total = -1;
  lib->GetItemCount(RES_KIND_THEME, &total);
  EXPECT_EQ(total, 0);
}

TEST_F(StripMouseTest, TheBadgeAreaOfAnInstalledItemIsAnOrdinaryPress) {
  CObjListWndEx* strip = BackgroundsWithUserItems();
  const int local = 2;  // bk02, after the two user items
  ASSERT_EQ(strip->GetItems()[local]->nSource, CACHE_SOURCE_LOCAL);
  kit::MoveMouse(strip->m_hWnd, Centre(*strip, local));
  kit::Press(strip->m_hWnd, BadgeCentre(*strip, local));
  EXPECT_EQ(strip->m_nDeleteArmed, -1);
  EXPECT_TRUE(strip->m_bDragPending);
  EXPECT_EQ(strip->m_strCurPath, root + L"BKGround/bk02.bkg");
  const std::vector<std::wstring> asked =
      AnswerBoxes(IDYES, [&] { kit::Release(strip->m_hWnd, BadgeCentre(*strip, local)); });
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Total(), 4);
}

TEST_F(StripMouseTest, TheImportCellImportsOnlyWhenPressedAndReleasedOnIt) {
  InstallBackgrounds(3);
  auto* strip = static_cast<CCommandStrip*>(MakeStrip(Backgrounds(TRUE), new CCommandStrip));
  strip->LoadPage(lib, strip, 0, 0, -1);
  const HWND hwnd = strip->m_hWnd;
  const POINT inside = {(strip->m_rcImport.left + strip->m_rcImport.right) / 2,
                        (strip->m_rcImport.top + strip->m_rcImport.bottom) / 2};
  EXPECT_EQ(strip->m_nImportState, OBJLIST_IMPORT_NORMAL);
  kit::MoveMouse(hwnd, inside);
  EXPECT_EQ(strip->m_nImportState, OBJLIST_IMPORT_HOVER);

  struct Case {
    const char* what;
    POINT release;
    bool imports;
    int state;
  } cases[] = {
      {"released outside", {20, 20}, false, OBJLIST_IMPORT_NORMAL},
      {"released on it", inside, true, OBJLIST_IMPORT_HOVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::MoveMouse(hwnd, inside);
    kit::Press(hwnd, inside);
    EXPECT_EQ(strip->m_nImportState, OBJLIST_IMPORT_PRESSED);
    kit::MoveMouse(hwnd, c.release);
    EXPECT_EQ(strip->m_nImportState, OBJLIST_IMPORT_PRESSED);  // held while pressed
    strip->commands.clear();
    kit::Release(hwnd, c.release);
    kit::RunUntilIdle();
    // The strip posts the command to itself.
    EXPECT_EQ(strip->commands, c.imports ? std::vector<UINT>{ID_OBJLIST_IMPORT} : std::vector<UINT>{});
    EXPECT_EQ(strip->m_nImportState, c.state);
  }
}

TEST_F(StripMouseTest, ADoubleClickSendsTheParentTheItemsPathOrNothingOnEmptySpace) {
  InstallBackgrounds(3);
  CObjListWndEx* strip = MakeStrip(Backgrounds(FALSE));
  strip->LoadPage(lib, strip, 0, 0, -1);
  kit::DoubleClick(strip->m_hWnd, Centre(*strip, 0));
  kit::DoubleClick(strip->m_hWnd, {200, 395});
  kit::RunUntilIdle();
  ASSERT_EQ(host->popupResults.size(), 2u);
  EXPECT_EQ(host->popupResults[0], std::make_pair(WPARAM(RES_KIND_BKGROUND), root + L"BKGround/bk03.bkg"));
  EXPECT_EQ(host->popupResults[1], std::make_pair(WPARAM(RES_KIND_BKGROUND), std::wstring()));
}

TEST_F(StripMouseTest, TheRightButtonOffersAUserPhotosMenuAndNothingElsewhere) {
  const std::wstring folder = dir.wpath() + L"photos";
  for (int i = 1; i <= 2; ++i) WritePicture(folder + L"/" + Name(L"p", i, L".png"), 80, 60, Hue(i));
  CObjListWndEx* photos = MakeStrip(UserPhotos());
  photos->SetFolder(CString(folder.c_str()));
  InstallBackgrounds(1);
  StripSetup beside = Backgrounds(FALSE);
  beside.rect = {300, 10, 510, 410};
  CObjListWndEx* backgrounds = MakeStrip(beside);
  backgrounds->LoadPage(lib, backgrounds, 0, 0, -1);

  // Reads the menu that opens (texts, "-" for a separator, "(off)" when
  // grayed) and closes it without a choice. It is looked for until it is up
  // (a busy machine may take a while): a menu left open would hold the click
  // for ever. The look-out ends with the click.
  auto menuOf = [](HWND hwnd, POINT at) {
    auto items = std::make_shared<std::vector<std::wstring>>();
    auto look = std::make_shared<std::function<void()>>();
    *look = [items, weak = std::weak_ptr<std::function<void()>>(look)] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) {
        if (auto again = weak.lock()) QTimer::singleShot(10, *again);
        return;
      }
      for (QAction* a : menu->actions())
        items->push_back(a->isSeparator() ? L"-" : a->text().toStdWString() + (a->isEnabled() ? L"" : L"(off)"));
      menu->hide();
    };
    QTimer::singleShot(10, *look);
    kit::Click(hwnd, at, kit::Button::Right);
    kit::RunUntilIdle();
    return *items;
  };

  const std::vector<std::wstring> expected = {L"打开所在文件夹", L"-", L"打开", L"编辑(off)", L"-", L"属性"};
  EXPECT_EQ(menuOf(photos->m_hWnd, Centre(*photos, 1)), expected);
  EXPECT_EQ(photos->m_strCurPath, folder + L"\\p02.png");
  EXPECT_TRUE(menuOf(photos->m_hWnd, {150, 380}).empty());        // no cell there
  EXPECT_TRUE(menuOf(backgrounds->m_hWnd, Centre(*backgrounds, 0)).empty());  // not user photos
}

// The menu opens a photo or its folder through the desktop's opener, and
// says so when there is none or it fails.
TEST_F(StripMouseTest, TheMenuSaysWhenAPhotoOrItsFolderCannotBeOpened) {
  const std::wstring folder = dir.wpath() + L"photos";
  WritePicture(folder + L"/p01.png", 80, 60, Hue(1));
  CObjListWndEx* photos = MakeStrip(UserPhotos());
  photos->SetFolder(CString(folder.c_str()));
  photos->m_strCurPath = folder + L"\\p01.png";  // as a right click on it leaves it
  const std::string picture = dir.path() + "/photos/p01.png";
  struct Case {
    const char* opener;  // the desktop's opener (null: none)
    UINT command;
    std::string opened;  // what the opener was given
    UINT text;           // the box shown, 0: none
  };
  const Case cases[] = {
      {testkit::FakeOpener::kRecords, ID_OBJLIST_OPEN, picture, 0},
      {testkit::FakeOpener::kRecords, ID_OBJLIST_LOCATE, dir.path() + "/photos", 0},
      {testkit::FakeOpener::kFails, ID_OBJLIST_OPEN, "", 1652},
      {testkit::FakeOpener::kFails, ID_OBJLIST_LOCATE, "", 1651},
      {nullptr, ID_OBJLIST_OPEN, "", 1652},
      {nullptr, ID_OBJLIST_LOCATE, "", 1651},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.opener ? c.opener : "no opener") << " " << c.command);
    testkit::FakeOpener opener(c.opener);
    const auto boxes = uitest::CollectBoxes([&] { photos->SendMessage(WM_COMMAND, c.command, 0); });
    if (c.text) {
      EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(c.text)});
      EXPECT_EQ(opener.Opened(0), "");
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(opener.Opened(), c.opened + "\n");
    }
  }
}

TEST_F(StripMouseTest, ACellsNoticeGoesOnToTheParentUnderTheStripsIdForTheTwoPickers) {
  const std::wstring path = L"/pictures/sun.png";
  struct Case {
    UINT id;
    WPARAM sent, received;
  } cases[] = {{ID_OBJLIST, 4, 4}, {IDC_WEATHER_LIST, 4, IDC_WEATHER_LIST}, {IDC_MOOD_LIST, 0, IDC_MOOD_LIST}};
  for (const Case& c : cases) {
    CObjListWndEx* strip = MakeStrip(Backgrounds(FALSE));
    strip->SetDlgCtrlID(static_cast<int>(c.id));
    host->popupResults.clear();
    EXPECT_EQ(strip->SendMessage(UWM_POPUP_RESULT, c.sent, reinterpret_cast<LPARAM>(path.c_str())), 0);
    ASSERT_EQ(host->popupResults.size(), 1u);
    EXPECT_EQ(host->popupResults[0], std::make_pair(c.received, path));
  }
}

class StripDragTest : public StripMouseTest {
 protected:
  void SetUp() override {
    StripMouseTest::SetUp();
    canvas = new CWnd;
    ASSERT_TRUE(canvas->CreateEx(0, AfxRegisterWndClass(0), L"canvas", WS_CHILD | WS_VISIBLE, CRect(300, 10, 630, 430),
                                 host, 0x500));
    ASSERT_TRUE(recorder.Register(canvas));
  }
  void TearDown() override {
    recorder.Revoke();
    canvas->DestroyWindow();
    delete canvas;
    StripMouseTest::TearDown();
  }

  // Hover, press and drag cell i of the strip to `to` (strip client
  // coordinates), where the button goes up.
  void DragCell(CObjListWndEx& strip, int i, POINT to) {
    const POINT from = Centre(strip, i);
    kit::MoveMouse(strip.m_hWnd, from);
    kit::Press(strip.m_hWnd, from);
    kit::MoveMouse(strip.m_hWnd, {from.x + 6, from.y + 2});
    kit::MoveMouse(strip.m_hWnd, to);
    kit::RunUntilIdle();
    // The drag image follows the cursor, held by its centre.
    HWND image = DragImageWindow();
    EXPECT_NE(image, nullptr);
    if (image) {
      RECT rc;
      ::GetWindowRect(image, &rc);
      POINT screen = to;
      strip.ClientToScreen(&screen);
      EXPECT_EQ((rc.left + rc.right) / 2, screen.x);
      EXPECT_EQ((rc.top + rc.bottom) / 2, screen.y);
    }
    kit::Release(strip.m_hWnd, to);
    kit::RunUntilIdle();
  }

  CWnd* canvas = nullptr;
  CDropRecorder recorder;
};

TEST_F(StripDragTest, ACellDraggedOntoTheCanvasDropsItsPayloadAndTellsTheMainWindow) {
  InstallBackgrounds(3);
  CObjListWndEx* strip = MakeStrip(Backgrounds(FALSE));
  strip->LoadPage(lib, strip, 0, 0, -1);
  const POINT onCanvas = {400, 200};  // strip coordinates, over the canvas stand-in
  DragCell(*strip, 0, onCanvas);

  ASSERT_EQ(recorder.drops.size(), 1u);
  EXPECT_EQ(recorder.drops[0].strPath, root + L"BKGround/bk03.bkg");
  EXPECT_EQ(recorder.drops[0].nKind, RES_KIND_BKGROUND);
  EXPECT_EQ(recorder.drops[0].nSerial, 0);
  EXPECT_EQ(DragImageWindow(), nullptr);
  EXPECT_EQ(strip->m_pDragImage, nullptr);

  // Told in order: the drag image is made, each move gives the canvas the
  // image and then the kind, and the release ends it.
  std::vector<std::pair<UINT, WPARAM>> told;
  for (const uitest::Request& n : host->requests)
    if (n.message == UWM_OBJLIST_NOTIFY || n.message == UWM_MODULE_COMMAND) told.emplace_back(n.message, n.wParam);
  const std::vector<std::pair<UINT, WPARAM>> expected = {{UWM_OBJLIST_NOTIFY, 1},
                                                         {UWM_MODULE_COMMAND, OBJLIST_CMD_DRAGIMAGE},
                                                         {UWM_MODULE_COMMAND, OBJLIST_CMD_DRAGOVER},
                                                         {UWM_OBJLIST_NOTIFY, 0}};
  EXPECT_EQ(told, expected);
  for (const uitest::Request& n : host->Only(UWM_MODULE_COMMAND)) {
    if (n.wParam == OBJLIST_CMD_DRAGIMAGE) {
      EXPECT_NE(n.lParam, 0);
    } else {
      EXPECT_EQ(n.lParam, RES_KIND_BKGROUND);
    }
  }
}

TEST_F(StripDragTest, TheDefaultCellDropsAnEmptyPath) {
  for (int i = 1; i <= 2; ++i) WritePicture(root + L"Region/" + Name(L"r", i, L".png"), 60, 60, Hue(i));
  lib->RefreshAllCaches();
  StripSetup regions = Backgrounds(FALSE);
  regions.kind = RES_KIND_REGION;
  regions.defaultCell = TRUE;
  CObjListWndEx* strip = MakeStrip(regions);
  strip->LoadPage(lib, strip, 0, 0, -1);
  ASSERT_EQ(strip->GetItems().size(), 3u);

  DragCell(*strip, 0, {400, 200});
  DragCell(*strip, 1, {400, 200});
  ASSERT_EQ(recorder.drops.size(), 2u);
  EXPECT_EQ(recorder.drops[0].strPath, L"");
  EXPECT_EQ(recorder.drops[0].nKind, RES_KIND_REGION);
  EXPECT_EQ(recorder.drops[0].nSerial, -1);
  EXPECT_EQ(recorder.drops[1].strPath, root + L"Region/r02.png");
}

TEST_F(StripDragTest, AReleaseOutsideTheMainWindowEndsTheDragWithoutADrop) {
  // The main window lies elsewhere on the screen: the canvas beside the
  // strip is outside it.
  CStripHost mainWindow;
  ASSERT_TRUE(mainWindow.CreateHost(200, 100));
  mainWindow.MoveWindow(1000, 0, 200, 100);
  mainWnd.reset();
  mainWnd = std::make_unique<ScopedMainWnd>(&mainWindow);
  InstallBackgrounds(2);
  CObjListWndEx* strip = MakeStrip(Backgrounds(FALSE));
  strip->LoadPage(lib, strip, 0, 0, -1);
  DragCell(*strip, 0, {400, 200});
  EXPECT_TRUE(recorder.drops.empty());
  EXPECT_EQ(DragImageWindow(), nullptr);
  const auto told = mainWindow.Only(UWM_OBJLIST_NOTIFY);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].wParam, 0u);
  mainWnd.reset();
  mainWindow.DestroyWindow();
}

// A strip that keeps what its drop-target callbacks were given.
class CDropStrip : public CObjListWndEx {
 public:
  CDropStrip() : CObjListWndEx(L"", UWM_APPLY_TEMPLATE_FILE, &uitest::CBackdropHost::BkDC, FALSE) {}
  std::vector<std::wstring> events;
  bool imageWhileOver = false;

  DROPEFFECT DragEnterItem(CWnd* pWnd, COleDataObject* data, DWORD keys, CPoint point) override {
    const DROPEFFECT effect = CObjListWndEx::DragEnterItem(pWnd, data, keys, point);
    events.push_back(L"enter");
    imageWhileOver = imageWhileOver || m_pDragImage != nullptr;
    return effect;
  }
  BOOL DropItem(CWnd* pWnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    const BOOL taken = CObjListWndEx::DropItem(pWnd, data, effect, point);
    events.push_back(taken ? L"drop" : L"refused");
    return taken;
  }
};

TEST_F(StripDragTest, AStripWhoseTargetAHostRegistersShowsTheDraggedPictureAndTakesNothing) {
  InstallBackgrounds(2);
  CObjListWndEx* source = MakeStrip(Backgrounds(FALSE));
  source->LoadPage(lib, source, 0, 0, -1);
  StripSetup beside = Backgrounds(FALSE);
  beside.rect = {230, 10, 290, 410};  // between the strip and the canvas
  auto* target = static_cast<CDropStrip*>(MakeStrip(beside, new CDropStrip));
  ASSERT_TRUE(target->m_pDropTarget->Register(target));

  DragCell(*source, 0, {250, 200});  // over the second strip
  ASSERT_FALSE(target->events.empty());
  EXPECT_EQ(target->events.front(), L"enter");
  EXPECT_EQ(target->events.back(), L"drop");
  EXPECT_TRUE(target->imageWhileOver);
  EXPECT_EQ(target->m_pDragImage, nullptr);
  EXPECT_TRUE(target->GetItems().empty());
  EXPECT_TRUE(recorder.drops.empty());
  target->m_pDropTarget->Revoke();
}

TEST_F(StripDragTest, AThemeCellShowsItsTitleAndDropsItsTemplateSerialNumber) {
  WritePicture(root + L"Theme/夏天.tmp", 160, 120, QColor(0x8C, 0xC8, 0x9C));
  WritePicture(root + L"Theme/春天.tmp", 160, 120, QColor(0xF4, 0xA8, 0x8C));
  lib->RefreshAllCaches();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Narrow(lib->GetCachePath(RES_KIND_THEME, CACHE_SOURCE_LOCAL)).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table TemplateIndexTable(TemplateNo INTEGER, SerialNumber INTEGER);"
                           "insert into TemplateIndexTable values (1, 1001), (2, 1002);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  StripSetup themes = UserPhotos();
  themes.kind = RES_KIND_THEME;
  themes.userPhotoMode = FALSE;
  CObjListWndEx* strip = MakeStrip(themes);
  strip->LoadPage(lib, strip, 0, 0, -1);
  ASSERT_EQ(strip->GetItems().size(), 2u);
  // The newest (ImgNo 2, "春天" after "夏天" in name order) comes first.
  const ResItemInfo& first = *strip->GetItems()[0];
  EXPECT_EQ(first.strLabel, L"春天");
  EXPECT_EQ(first.nSerial, 1002);
  EXPECT_EQ(strip->GetItems()[1]->strLabel, L"夏天");
  EXPECT_EQ(strip->GetItems()[1]->nSerial, 1001);
  ASSERT_NE(first.pImage, nullptr);

  DragCell(*strip, 0, {400, 200});
  ASSERT_EQ(recorder.drops.size(), 1u);
  EXPECT_EQ(recorder.drops[0].strPath, root + L"Theme/春天.tmp");
  EXPECT_EQ(recorder.drops[0].nKind, RES_KIND_THEME);
  EXPECT_EQ(recorder.drops[0].nSerial, 1002);
}

}  // namespace
}  // namespace striptest
