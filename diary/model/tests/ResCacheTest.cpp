// The thumbnail caches: sizes and pixels of the thumbnails, the one-time
// build of a local cache from its folder, the refresh of a user cache after
// files went or changed, and adding new and changed files.
#include "ResFixture.h"

namespace restest {
namespace {

// The thumbnail record stored for one file of the background user cache.
struct Stored {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

class CacheTest : public ResTest {
 protected:
  std::vector<std::string> RowNames(const wchar_t* kind, const wchar_t* file) {
    RawCache cache(Cache(kind, file));
    return cache.Texts("select ImgName from ovThumbsTable order by ImgNo");
  }
  ResThumbList Rows(int kind, int source) {
    ResThumbList list;
    lib->QueryItems(kind, source, 1, 1000, list);
    return list;
  }
};

TEST_F(CacheTest, ThumbnailsKeepTheProportionWithinEightyBySixtyAndTheirAlpha) {
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {{800, 600, 80, 60}, {600, 800, 45, 60}, {1000, 10, 80, 1}, {10, 1000, 1, 60}, {40, 30, 80, 60}};
  ResPathList files;
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring path = dir.wpath() + L"p" + std::to_wstring(n++) + L".png";
    // Half-transparent orange: straight B, G, R, A must come back as such.
    WritePicture(path, c.w, c.h, 0x80FF8000);
    files.push_back(path);
  }
  ASSERT_EQ(lib->UpdateUserCache(RES_KIND_BKGROUND, CACHE_SOURCE_USER, files), 0);
  ListHolder rows;
  rows.list = Rows(RES_KIND_BKGROUND, CACHE_SOURCE_USER);
  ASSERT_EQ(rows.list.size(), std::size(cases));
  auto row = rows.list.begin();
  for (const Case& c : cases) {
    EXPECT_EQ(row->nWidth, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(row->nHeight, c.th) << c.w << "x" << c.h;
    const BYTE* mid = row->pPixels + ((c.th / 2) * c.tw + c.tw / 2) * 4;
    EXPECT_NEAR(mid[0], 0x00, 2);
    EXPECT_NEAR(mid[1], 0x80, 2);
    EXPECT_NEAR(mid[2], 0xFF, 2);
    EXPECT_NEAR(mid[3], 0x80, 2);
    ++row;
  }
  RawCache cache(Cache(L"BKGround", L"ovuserthumbs.db"));
  EXPECT_EQ(cache.Int("select FileSize from ovThumbsTable where ImgNo = 1"),
            static_cast<long long>(std::filesystem::file_size(Narrow(files.front()))));
  EXPECT_EQ(cache.Int("select length(ImgThumb) from ovThumbsTable where ImgNo = 2"), 45 * 60 * 4);
  EXPECT_EQ(cache.Int("select count(*) from ovThumbsTable where Type is null and ResrvInt = 0 and ResrvStr = ''"), 5);
}

TEST_F(CacheTest, TheLocalCacheIsBuiltOnceFromTheFilesOfItsFolder) {
  const std::wstring folder = Folder(L"BKGround");
  WritePicture(folder + L"y.bkg.txt", 20, 10, 0xFF112233);  // the extension may stand anywhere
  WritePicture(folder + L"x.bkg", 30, 30, 0xFF445566);
  WritePicture(folder + L"z.png", 30, 30, 0xFF778899);
  WriteBytes(folder + L"broken.bkg", "not a picture");
  std::filesystem::create_directories(Narrow(folder + L"sub.bkg"));

  EXPECT_EQ(lib->RefreshAllCaches(), 0);
  EXPECT_EQ(RowNames(L"BKGround", L"ovthumbs.db"), (std::vector<std::string>{"x.bkg", "y.bkg.txt"}));
  // Every kind folder got its local cache; fonts are drawn samples, so a
  // folder of them is a folder of pictures too.
  for (const wchar_t* kind : {L"Region", L"PhotoFrame", L"Ornament", L"Font", L"Theme"}) {
    RawCache cache(Cache(kind, L"ovthumbs.db"));
    EXPECT_EQ(cache.Int("select count(*) from ovThumbsTable"), 0) << Narrow(kind);
  }
  EXPECT_FALSE(std::filesystem::exists(Narrow(personFolder + L"UserPhoto/ovthumbs.db")));

  // Later files do not appear: the local cache is never rebuilt.
  WritePicture(folder + L"new.bkg", 30, 30, 0xFF000000);
  EXPECT_EQ(lib->RefreshAllCaches(), 0);
  EXPECT_EQ(RowNames(L"BKGround", L"ovthumbs.db"), (std::vector<std::string>{"x.bkg", "y.bkg.txt"}));
  int total = 0;
  lib->GetItemCount(RES_KIND_BKGROUND, &total);
  EXPECT_EQ(total, 2);
  std::wstring path;
  lib->GetItemPathByIndex(RES_KIND_BKGROUND, 2, path);
  EXPECT_EQ(path, folder + L"y.bkg.txt");

  // Deleting the file makes the next refresh build it again.
  std::filesystem::remove(Narrow(Cache(L"BKGround", L"ovthumbs.db")));
  EXPECT_EQ(lib->RefreshAllCaches(), 0);
  EXPECT_EQ(RowNames(L"BKGround", L"ovthumbs.db"), (std::vector<std::string>{"new.bkg", "x.bkg", "y.bkg.txt"}));
}

TEST_F(CacheTest, TheRefreshDropsRowsOfGoneFilesAndRenewsChangedOnes) {
  const std::wstring a = dir.wpath() + L"a's photo.png";  // a quote in the name
  const std::wstring b = dir.wpath() + L"b.png";
  const std::wstring c = dir.wpath() + L"c.png";
  WritePicture(a, 40, 40, 0xFF0000FF);
  WritePicture(b, 40, 40, 0xFF00FF00);
  WritePicture(c, 40, 40, 0xFFFF0000);
  ASSERT_EQ(lib->UpdateUserCache(RES_KIND_USERPHOTO, CACHE_SOURCE_USER, {a, b, c}), 0);

  std::filesystem::remove(Narrow(b));
  WritePicture(a, 600, 800, 0xFF0000FF);  // grows, and turns upright
  EXPECT_EQ(lib->RefreshAllCaches(), 0);

  RawCache cache(personFolder + L"UserPhoto/ovuserthumbs.db");
  EXPECT_EQ(cache.Texts("select ImgNo || ' ' || ImgName from ovThumbsTable order by ImgNo"),
            (std::vector<std::string>{"3 " + Narrow(c), "4 " + Narrow(a)}));
  EXPECT_EQ(cache.Int("select FileSize from ovThumbsTable where ImgNo = 4"),
            static_cast<long long>(std::filesystem::file_size(Narrow(a))));
  EXPECT_EQ(cache.Int("select ThumbWidth from ovThumbsTable where ImgNo = 4"), 45);

  // Item positions follow the rows that are left.
  int total = 0;
  lib->GetItemCount(RES_KIND_USERPHOTO, &total);
  EXPECT_EQ(total, 2);
  std::wstring path;
  lib->GetItemPathByIndex(RES_KIND_USERPHOTO, 2, path);
  EXPECT_EQ(path, a);
}

TEST_F(CacheTest, AddingFilesInsertsNewAndChangedOnesAndSkipsWhatIsNoPicture) {
  const std::wstring one = dir.wpath() + L"one.png";
  const std::wstring two = dir.wpath() + L"two.png";
  const std::wstring three = dir.wpath() + L"three.png";
  WritePicture(one, 10, 10, 0xFF000001);
  WritePicture(two, 10, 10, 0xFF000002);
  WritePicture(three, 10, 10, 0xFF000003);
  ASSERT_EQ(lib->UpdateUserCache(RES_KIND_REGION, CACHE_SOURCE_USER, {one, two, three}), 0);

  // Two change, one stays; a missing file is ignored.
  WritePicture(one, 20, 10, 0xFF000001);
  WritePicture(three, 10, 20, 0xFF000003);
  EXPECT_EQ(lib->UpdateUserCache(RES_KIND_REGION, CACHE_SOURCE_USER,
                                 {one, two, three, dir.wpath() + L"missing.png"}),
            0);
  EXPECT_EQ(RowNames(L"Region", L"ovuserthumbs.db"),
            (std::vector<std::string>{Narrow(two), Narrow(one), Narrow(three)}));

  // A file that is no picture is skipped, and says so; the rest is added.
  const std::wstring text = dir.wpath() + L"notes.png";
  const std::wstring four = dir.wpath() + L"four.png";
  WriteBytes(text, "just text");
  WritePicture(four, 10, 10, 0xFF000004);
  EXPECT_EQ(lib->UpdateUserCache(RES_KIND_REGION, CACHE_SOURCE_USER, {text, four}), -1);
  EXPECT_EQ(RowNames(L"Region", L"ovuserthumbs.db"),
            (std::vector<std::string>{Narrow(two), Narrow(one), Narrow(three), Narrow(four)}));

  // A saved theme goes into the theme folder's local cache by its file name.
  const std::wstring theme = Folder(L"Theme") + L"我的主题.tmp";
  WritePicture(theme, 800, 600, 0xFFABCDEF);
  EXPECT_EQ(lib->UpdateUserCache(RES_KIND_THEME, CACHE_SOURCE_LOCAL, {theme}), 0);
  EXPECT_EQ(lib->UpdateUserCache(RES_KIND_THEME, CACHE_SOURCE_LOCAL, {theme}), 0);
  EXPECT_EQ(RowNames(L"Theme", L"ovthumbs.db"), (std::vector<std::string>{"我的主题.tmp"}));
  int total = 0;
  lib->GetItemCount(RES_KIND_THEME, &total);
  std::wstring path;
  lib->GetItemPathByIndex(RES_KIND_THEME, 1, path);
  EXPECT_EQ(path, theme);
}

}  // namespace
}  // namespace restest
