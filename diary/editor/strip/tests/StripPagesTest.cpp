// Library pages of the resource strip: which items a page holds (the newest
// on page 1, a full last page for exact multiples), where its cells lie
// (column by column, the Import cell's slot left free, the default cell
// first), how the page moves, and what it tells the sheet about filling.
#include <sqlite3.h>

#include "StripFixture.h"

namespace striptest {
namespace {

class StripPagesTest : public StripTest {
 protected:
  // A library of its own holding n installed backgrounds bk01 … bkNN.
  CGetDiaryEditRes* LibraryWith(int n) {
    const std::wstring folder = dir.wpath() + L"lib" + std::to_wstring(libs.size()) + L"/";
    std::filesystem::create_directories(Narrow(folder + L"BKGround"));
    for (int i = 1; i <= n; ++i) WritePicture(folder + L"BKGround/" + Name(L"bk", i, L".bkg"), 64, 48, Hue(i));
    libs.push_back(std::make_unique<CGetDiaryEditRes>(folder));
    libs.back()->RefreshAllCaches();
    return libs.back().get();
  }

  // The names bkFROM down to bkTO.
  static std::vector<std::wstring> Down(int from, int to) {
    std::vector<std::wstring> names;
    for (int i = from; i >= to; --i) names.push_back(Name(L"bk", i, L".bkg"));
    return names;
  }

  std::vector<std::unique_ptr<CGetDiaryEditRes>> libs;
};

struct PageCase {
  const char* what;
  int total;
  BOOL importCell;
  BOOL defaultCell;
  int page;
  int newest, oldest;  // the items the page shows, newest first
  BOOL filled;         // what the strip tells the sheet about page 1
};

TEST_F(StripPagesTest, PagesHoldTheNewestItemsFirstAndTheLastPageTheOldest) {
  const PageCase cases[] = {
      {"25 items, 10 a page: page 1", 25, FALSE, FALSE, 1, 25, 16, TRUE},
      {"25 items, 10 a page: page 2", 25, FALSE, FALSE, 2, 15, 6, TRUE},
      {"25 items, 10 a page: page 3", 25, FALSE, FALSE, 3, 5, 1, TRUE},
      {"exact multiple: the last page is full", 20, FALSE, FALSE, 2, 10, 1, TRUE},
      {"Import cell: 9 a page", 25, TRUE, FALSE, 1, 25, 17, TRUE},
      {"Import cell: last page", 25, TRUE, FALSE, 3, 7, 1, TRUE},
      {"default cell: 9 a page", 12, FALSE, TRUE, 1, 12, 4, TRUE},
      {"default cell: last page", 12, FALSE, TRUE, 2, 3, 1, TRUE},
      {"fewer than a page", 5, TRUE, FALSE, 1, 5, 1, FALSE},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    StripSetup setup = Backgrounds(c.importCell);
    setup.defaultCell = c.defaultCell;
    CObjListWndEx* strip = MakeStrip(setup);
    CGetDiaryEditRes* library = LibraryWith(c.total);
    EXPECT_EQ(strip->LoadPage(library, strip, 0, 0, -1), c.total);
    if (c.page > 1) strip->LoadPage(library, strip, 1, c.page - 1, -1);
    EXPECT_EQ(strip->m_nPage, c.page);

    std::vector<std::wstring> expected = Down(c.newest, c.oldest);
    if (c.defaultCell) expected.insert(expected.begin(), L"");
    EXPECT_EQ(Names(*strip), expected);

    // Column by column, 5 rows; with the Import cell the last row of the
    // page's last column stays free for it.
    const auto& items = strip->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
      const RECT want = strip->CellRect(static_cast<int>(i) / 5, static_cast<int>(i) % 5);
      EXPECT_TRUE(::EqualRect(&items[i]->rect, &want)) << "cell " << i;
    }
    if (c.importCell) {
      const RECT slot = {105, 321, 204, 397};  // column 1, row 4
      EXPECT_TRUE(::EqualRect(&strip->m_rcImport, &slot));
      for (const ResItemInfo* item : items) {
        RECT overlap;
        EXPECT_FALSE(::IntersectRect(&overlap, &item->rect, &slot));
      }
    }
    if (c.defaultCell) {
      const ResItemInfo& first = *items.front();
      EXPECT_EQ(first.nImgNo, -1);
      EXPECT_EQ(first.nSerial, -1);
      EXPECT_EQ(first.pThumb, nullptr);
      EXPECT_NE(first.pImage, nullptr);  // the skin's picture for "none"
    }
    for (size_t i = c.defaultCell ? 1 : 0; i < items.size(); ++i) {
      ASSERT_NE(items[i]->pImage, nullptr);
      EXPECT_NE(items[i]->pThumb, nullptr);  // drawn from the cache's pixels
    }

    if (c.page == 1) {
      host->requests.clear();
      strip->NotifyFill();
      kit::RunUntilIdle();
      const auto added = host->Only(UWM_SHEET_ADD);
      ASSERT_EQ(added.size(), 1u);
      EXPECT_EQ(added[0].wParam, 1u);
      EXPECT_EQ(added[0].lParam, c.filled);
    }
  }
}

TEST_F(StripPagesTest, PagesMoveForwardAndBackByStepsAndNeverBeforeTheFirst) {
  CObjListWndEx* strip = MakeStrip(Backgrounds(FALSE));
  CGetDiaryEditRes* library = LibraryWith(45);  // 5 pages of 10
  struct Step {
    int mode, step, page;
  } steps[] = {{0, 0, 1}, {1, 1, 2}, {1, 2, 4}, {2, 1, 3}, {2, 5, 3}, {2, 3, 1}, {0, 0, 1}, {2, 0, 1}};
  for (const Step& s : steps) {
    strip->LoadPage(library, nullptr, s.mode, s.step, -1);
    EXPECT_EQ(strip->m_nPage, s.page) << "mode " << s.mode << " step " << s.step;
    const int newest = 45 - (s.page - 1) * 10;
    EXPECT_EQ(Names(*strip), Down(newest, newest - 9));
  }
}

TEST_F(StripPagesTest, AnEmptyLibraryOrAStripTooSmallForACellShowsNothing) {
  CObjListWndEx* strip = MakeStrip(Backgrounds(TRUE));
  EXPECT_EQ(strip->LoadPage(LibraryWith(0), strip, 0, 0, -1), 0);
  EXPECT_TRUE(strip->GetItems().empty());

  // A strip too low for one row has no page size: nothing is asked for.
  StripSetup tiny = Backgrounds(TRUE);
  tiny.cols = 1;
  tiny.rect = {10, 10, 110, 60};
  CObjListWndEx* small = MakeStrip(tiny);
  EXPECT_EQ(small->LoadPage(LibraryWith(3), small, 0, 0, -1), 3);
  EXPECT_TRUE(small->GetItems().empty());
}

TEST_F(StripPagesTest, AnOnlineStripPagesTheOnlineCacheByCategoryAndKeepsNoImportCell) {
  // Three items offered online: two of category 7, one of category 8.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Narrow(lib->GetCachePath(RES_KIND_ORNAMENT, CACHE_SOURCE_ONLINE)).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table ovThumbsTable(ImgNo INTEGER PRIMARY KEY,ImgName, ImgThumb,FileSize INTEGER, "
                           "ThumbWidth INTEGER,ThumbHeight INTEGER,Type INTEGER,ResrvInt INTEGER, ResrvStr)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const struct {
      const char* name;
      int type;
    } rows[] = {{"o1.orn", 7}, {"o2.orn", 8}, {"o3.orn", 7}};
    for (const auto& row : rows) {
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(db, "insert into ovThumbsTable(ImgName, ImgThumb, FileSize, ThumbWidth, ThumbHeight, Type) "
                             "values (?, ?, 100, 4, 3, ?)", -1, &insert, nullptr);
      const std::string pixels(4 * 3 * 4, static_cast<char>(0x90));
      sqlite3_bind_text(insert, 1, row.name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 2, pixels.data(), static_cast<int>(pixels.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, row.type);
      EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_finalize(insert);
    }
    sqlite3_close(db);
  }
  StripSetup online = Backgrounds(FALSE);
  online.kind = RES_KIND_ORNAMENT;
  online.online = TRUE;
  CObjListWndEx* strip = MakeStrip(online);

  EXPECT_EQ(strip->LoadPage(lib, strip, 0, 0, -1), 3);
  EXPECT_EQ(Names(*strip), (std::vector<std::wstring>{L"o3.orn", L"o2.orn", L"o1.orn"}));
  for (const ResItemInfo* item : strip->GetItems()) EXPECT_EQ(item->nSource, CACHE_SOURCE_ONLINE);
  EXPECT_EQ(strip->LoadPage(lib, strip, 0, 0, 7), 2);
  EXPECT_EQ(Names(*strip), (std::vector<std::wstring>{L"o3.orn", L"o1.orn"}));

  strip->m_nSelected = 1;
  strip->ResetSelection(TRUE);
  EXPECT_FALSE(strip->m_bImportCell);
  EXPECT_EQ(strip->m_nSelected, -1);
  EXPECT_EQ(strip->m_nPage, 1);
}

TEST_F(StripPagesTest, ACaptureOfABackgroundStripWithItsImportCellAndAHoveredCell) {
  CObjListWndEx* strip = MakeStrip(Backgrounds(TRUE));
  CGetDiaryEditRes* library = LibraryWith(12);
  strip->LoadPage(library, strip, 0, 0, -1);
  kit::MoveMouse(strip->m_hWnd, Centre(*strip, 1));
  kit::RunUntilIdle();
  EXPECT_EQ(strip->m_nSelected, 1);

  const QImage shot = kit::Capture(strip->m_hWnd);
  shot.save(QString::fromStdString(testkit::CaptureFolder() + "/strip-backgrounds.png"));
  // The thumbnails lie centred in their cells; the Import cell is drawn in
  // its slot over the host's plain background.
  const ResItemInfo& cell = *strip->GetItems()[0];
  const int w = static_cast<int>(cell.pImage->GetWidth());
  const int h = static_cast<int>(cell.pImage->GetHeight());
  Gdiplus::Color corner;
  cell.pImage->GetPixel(0, 0, &corner);
  const QColor drawn = shot.pixelColor(cell.rect.left + (99 - w) / 2, cell.rect.top + (76 - h) / 2);
  EXPECT_EQ(RGB(drawn.red(), drawn.green(), drawn.blue()), RGB(corner.GetR(), corner.GetG(), corner.GetB()));
  const QColor slot = shot.pixelColor(154, 359);
  EXPECT_NE(RGB(slot.red(), slot.green(), slot.blue()), RGB(0xFB, 0xF1, 0xE4));
}

}  // namespace
}  // namespace striptest
