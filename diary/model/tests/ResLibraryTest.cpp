// The resource library's catalogue: counting, paging across the local and
// user caches (also after deletions), item paths, categories, template serial
// numbers, online addresses, and what it answers for bad kinds, sources and
// damaged, locked or missing caches.
#include "ResFixture.h"

namespace restest {
namespace {

// 20 local backgrounds l1 … l20 and 10 user ones at /imports/u1 … u10.
class PagingTest : public ResTest {
 protected:
  // SQLite numbers the inserted rows from 1 in each cache, so lN has ImgNo N in the local cache
  // and uN has ImgNo N in the user cache. The tests below delete and address rows by these
  // numbers. A failed assertion here makes gtest skip the test body, so the tests can rely on all
  // 30 rows being present.
  void SetUp() override {
    ResTest::SetUp();
    RawCache local(Cache(L"BKGround", L"ovthumbs.db"), true);
    ASSERT_TRUE(local.CreateTable());
    for (int i = 1; i <= 20; ++i) ASSERT_TRUE(local.AddRow("l" + std::to_string(i) + ".bkg"));
    RawCache user(Cache(L"BKGround", L"ovuserthumbs.db"), true);
    ASSERT_TRUE(user.CreateTable());
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(user.AddRow("/imports/u" + std::to_string(i) + ".bkg"));
    int total = 0;
    // Both RawCache connections are still open, but each insert was committed on its own, so no
    // lock stands in the way of the library's reading.
    ASSERT_EQ(lib->GetItemCount(RES_KIND_BKGROUND, &total), 0);
    ASSERT_EQ(total, 30);
  }
  // Both ends are included: Local(15, 20) gives six names, l15 to l20.
  static std::vector<std::wstring> Local(int from, int to) {
    std::vector<std::wstring> v;
    for (int i = from; i <= to; ++i) v.push_back(L"l" + std::to_wstring(i) + L".bkg");
    return v;
  }
  // Takes single numbers rather than a range because the user rows are no longer consecutive once
  // some have been deleted.
  static std::vector<std::wstring> User(std::vector<int> numbers) {
    std::vector<std::wstring> v;
    for (int i : numbers) v.push_back(L"/imports/u" + std::to_wstring(i) + L".bkg");
    return v;
  }
  static std::vector<std::wstring> Join(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(PagingTest, PagesSplitAcrossTheLocalAndTheUserCache) {
  struct Case {
    int first, last;
    std::vector<std::wstring> names;
  };
  // The upper end counts differently by case. 1..11 stays inside the local cache and gives ten
  // names, so position 11 is left out. 15..25 gives the six names l15 to l20 plus u1 to u5, eleven
  // in all, so position 25 is included. User positions follow the 20 local ones, which makes
  // position 25 the row u5.
  const Case cases[] = {
      {1, 11, Local(1, 10)},                            // inside the local cache
      {15, 25, Join(Local(15, 20), User({1, 2, 3, 4, 5}))},  // straddling: one item more
      {21, 31, User({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},  // inside the user cache
      {25, 35, User({5, 6, 7, 8, 9, 10})},              // running past the end
      {31, 41, {}},                                     // wholly past the end
  };
  for (const Case& c : cases) {
    // A new holder for each case starts with an empty list and frees the pixels at the end of the
    // round.
    ListHolder page;
    EXPECT_EQ(lib->GetItemRange(RES_KIND_BKGROUND, c.first, c.last, page.list), 0);
    EXPECT_EQ(Names(page.list), c.names) << c.first << ".." << c.last;
    for (const ResThumbInfo& info : page.list) {
      // In this fixture only user rows are stored with a full path, so a leading slash tells which
      // cache a record came from.
      const bool user = info.szName[0] == L'/';
      EXPECT_EQ(info.nSource, user ? CACHE_SOURCE_USER : CACHE_SOURCE_LOCAL);
      ASSERT_NE(info.pPixels, nullptr);
      // AddRow fills each blob with bytes of value 7 by default, so the first pixel byte shows
      // that the stored blob was handed over.
      EXPECT_EQ(info.pPixels[0], 7);
    }
  }
  ListHolder page;
  lib->GetItemRange(RES_KIND_BKGROUND, 1, 11, page.list);
  ASSERT_FALSE(page.list.empty());
  // The title is the stored name without its extension, l1 for l1.bkg, while szName keeps the
  // extension.
  EXPECT_STREQ(page.list.front().szTitle, L"l1");
  EXPECT_EQ(page.list.front().nImgNo, 1);
}

TEST_F(PagingTest, DeletionsLeaveNoHolesInPagesOrPositions) {
  // The list holds ImgNo values of the user cache, not positions in the joined list: 2 and 3
  // remove u2 and u3, which stood at positions 22 and 23.
  ASSERT_EQ(lib->DeleteUserItem(RES_KIND_BKGROUND, ResImgNoList{2, 3}), 0);
  RawCache local(Cache(L"BKGround", L"ovthumbs.db"));
  // The local row is removed with direct SQL, past the library, so the next count is right only if
  // it is read from the files again: 19 local and 8 user rows make 27.
  ASSERT_TRUE(local.Exec("delete from ovThumbsTable where ImgNo = 5"));
  int total = 0;
  lib->GetItemCount(RES_KIND_BKGROUND, &total);
  EXPECT_EQ(total, 27);

  ListHolder page;
  // With 19 local rows left, position 20 is the first user row. The range reaches beyond position
  // 27, so it ends after the eight remaining rows.
  lib->GetItemRange(RES_KIND_BKGROUND, 20, 30, page.list);
  EXPECT_EQ(Names(page.list), User({1, 4, 5, 6, 7, 8, 9, 10}));
  ListHolder first;
  // Positions 4 and 5 are now l4 and l6. Position 6 is left out, as for the other pages that lie
  // inside the local cache.
  lib->GetItemRange(RES_KIND_BKGROUND, 4, 6, first.list);
  EXPECT_EQ(Names(first.list), (std::vector<std::wstring>{L"l4.bkg", L"l6.bkg"}));

  // Positions agree with the pages: the strip and the canvas see one item.
  struct Case {
    int index;
    std::wstring path;
  };
  // Positions are counted over the rows that still exist. Index 5 is l6 because row 5 is gone, 19
  // is the last local row, 20 is the first user row, 21 is u4 because u2 and u3 are gone, and 27 =
  // 19 + 8 is the last item. Local names get the kind folder in front, user rows already hold a
  // full path.
  const Case cases[] = {
      {4, Folder(L"BKGround") + L"l4.bkg"},
      {5, Folder(L"BKGround") + L"l6.bkg"},
      {19, Folder(L"BKGround") + L"l20.bkg"},
      {20, L"/imports/u1.bkg"},
      {21, L"/imports/u4.bkg"},
      {27, L"/imports/u10.bkg"},
  };
  for (const Case& c : cases) {
    std::wstring path = L"untouched";
    EXPECT_EQ(lib->GetItemPathByIndex(RES_KIND_BKGROUND, c.index, path), 0);
    EXPECT_EQ(path, c.path) << c.index;
  }
  std::wstring path = L"untouched";
  // One position past the end still returns 0 and leaves the string alone, so a caller can't tell
  // from the result alone that an item was found.
  EXPECT_EQ(lib->GetItemPathByIndex(RES_KIND_BKGROUND, 28, path), 0);
  EXPECT_EQ(path, L"untouched");

  // An empty list empties the user cache; the files are not the library's.
  EXPECT_EQ(lib->DeleteUserItem(RES_KIND_BKGROUND, ResImgNoList{}), 0);
  lib->GetItemCount(RES_KIND_BKGROUND, &total);
  EXPECT_EQ(total, 19);
}

TEST_F(ResTest, RowsWithoutUsableThumbnailsAreLeftOutButThemesComeWithoutPixels) {
  // Both kinds get the same seven rows, so any difference in the two results comes from the kind
  // and not from the data.
  for (const wchar_t* kind : {L"BKGround", L"Theme"}) {
    RawCache cache(Cache(kind, L"ovthumbs.db"), true);
    ASSERT_TRUE(cache.CreateTable());
    ASSERT_TRUE(cache.AddRow("good", 2, 2));
    // A blobBytes of -2 binds no blob, which leaves ImgThumb NULL.
    ASSERT_TRUE(cache.AddRow("null", 2, 2, -1, -2));
    // A 2 × 2 thumbnail needs 2 × 2 × 4 = 16 bytes, so 15 is one too few.
    ASSERT_TRUE(cache.AddRow("short", 2, 2, -1, 15));
    // This row and the next are each one pixel over the largest accepted size, 80 wide and 60
    // high. The row last.jpg is exactly 80 × 60 and must be kept.
    ASSERT_TRUE(cache.AddRow("wide", 81, 1));
    ASSERT_TRUE(cache.AddRow("high", 1, 61));
    // A height of 0 gives an empty blob whose length does match 5 × 0 × 4, so the size itself has
    // to be checked as well.
    ASSERT_TRUE(cache.AddRow("flat", 5, 0));
    ASSERT_TRUE(cache.AddRow("last.jpg", 80, 60));
  }
  ListHolder backgrounds;
  // The range 1..8 covers all seven rows, so a missing name was left out for its thumbnail and not
  // for its position.
  EXPECT_EQ(lib->QueryItems(RES_KIND_BKGROUND, CACHE_SOURCE_LOCAL, 1, 8, backgrounds.list), 0);
  EXPECT_EQ(Names(backgrounds.list), (std::vector<std::wstring>{L"good", L"last.jpg"}));
  EXPECT_EQ(backgrounds.list.back().nWidth, 80);
  EXPECT_EQ(backgrounds.list.back().nHeight, 60);

  ListHolder themes;
  EXPECT_EQ(lib->QueryItems(RES_KIND_THEME, CACHE_SOURCE_LOCAL, 1, 8, themes.list), 0);
  ASSERT_EQ(themes.list.size(), 7u);
  int withPixels = 0;
  // All seven themes are listed, but only good and last.jpg have pixels. For the other five at
  // least one side must be 0, so code that multiplies width by height finds nothing to draw.
  for (const ResThumbInfo& info : themes.list) {
    if (info.pPixels) ++withPixels;
    else EXPECT_EQ(info.nWidth * info.nHeight, 0) << info.szName;
  }
  EXPECT_EQ(withPixels, 2);
}

TEST_F(ResTest, QueryByCategoryCountsPositionsAmongThatCategory) {
  RawCache cache(Cache(L"Ornament", L"ovthumbs.db"), true);
  ASSERT_TRUE(cache.CreateTable());
  // Category 2 holds o2, o4, o5 and o7, which gives the count of 4 and the positions 1 to 4 used
  // in the cases.
  const int types[] = {1, 2, 1, 2, 2, 1, 2};
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(cache.AddRow("o" + std::to_string(i + 1), 2, 2, types[i]));

  int count = 0;
  EXPECT_EQ(lib->CountCacheItems(RES_KIND_ORNAMENT, CACHE_SOURCE_LOCAL, &count, 2), 0);
  EXPECT_EQ(count, 4);
  struct Case {
    int first, last, type;
    std::vector<std::wstring> names;
  };
  // A range reads last - first rows starting at first: 1..3 gives two rows, 2..5 gives three, and
  // 0..2 gives two from the first row on. Equal ends give the one row at that position instead,
  // except 0..0, which gives none. With a type, positions count only rows of that type, so 3..3 is
  // o5 for type 2 but o3 when all rows count.
  const Case cases[] = {
      {1, 3, 2, {L"o2", L"o4"}},
      {2, 5, 2, {L"o4", L"o5", L"o7"}},
      {3, 3, 2, {L"o5"}},          // one row: the third of the category
      {3, 3, -1, {L"o3"}},
      {0, 2, -1, {L"o1", L"o2"}},  // position 0 starts at the first row
      {0, 0, -1, {}},
      {5, 3, -1, {}},              // a reversed range reads nothing
      {9, 9, -1, {}},              // beyond the last row
  };
  for (const Case& c : cases) {
    ListHolder rows;
    EXPECT_EQ(lib->QueryItems(RES_KIND_ORNAMENT, CACHE_SOURCE_LOCAL, c.first, c.last, rows.list, c.type), 0);
    EXPECT_EQ(Names(rows.list), c.names) << c.first << ".." << c.last << " type " << c.type;
    // Rows are numbered from 1 and the array from 0, hence the minus one. The record keeps its
    // real ImgNo, 4 for o4, and not its position within the category.
    for (const ResThumbInfo& info : rows.list) EXPECT_EQ(info.nType, types[info.nImgNo - 1]);
  }
}

TEST_F(ResTest, BadKindsSourcesAndCachesAnswerWithoutTouchingAnything) {
  ListHolder list;
  std::wstring text = L"untouched";
  // The sentinels 42 and "untouched" run through nearly all the calls below and are checked once
  // at the end of each block, so a single call that writes its output on failure is noticed.
  int count = 42;
  int total = 42;
  ResTypeList types;

  // The total is the exception for a bad kind: it is set to 0 and the call returns 0, while the
  // other calls answer with an error and leave their outputs alone.
  EXPECT_EQ(lib->GetItemCount(7, &total), 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(lib->CountCacheItems(7, CACHE_SOURCE_LOCAL, &count), -1);
  EXPECT_EQ(lib->QueryItems(7, CACHE_SOURCE_LOCAL, 1, 5, list.list), -1);
  EXPECT_EQ(lib->GetItemRange(-1, 1, 5, list.list), -1);
  EXPECT_EQ(lib->GetItemPath(7, CACHE_SOURCE_LOCAL, 1, text), -1);
  EXPECT_EQ(lib->GetItemPathByIndex(7, 1, text), -1);
  EXPECT_EQ(lib->GetRootFolder(7, text), -1);
  EXPECT_NE(lib->AppendKindFolder(7, text), 0);
  EXPECT_NE(lib->AppendKindExtension(7, text), 0);
  EXPECT_EQ(lib->GetTypeList(7, CACHE_SOURCE_LOCAL, types), -1);
  EXPECT_EQ(lib->DeleteUserItem(7, {}), -1);
  EXPECT_EQ(lib->UpdateUserCache(7, CACHE_SOURCE_USER, {}), -1);

  // The kind is valid from here on and only the source is unknown. Counting, querying and updating
  // fail with -1, but GetItemPath and GetTypeList return 0 with their outputs unchanged, so 0 is
  // no proof of a result.
  EXPECT_EQ(lib->CountCacheItems(RES_KIND_BKGROUND, 4, &count), -1);
  EXPECT_EQ(lib->QueryItems(RES_KIND_BKGROUND, 4, 1, 5, list.list), -1);
  EXPECT_EQ(lib->UpdateUserCache(RES_KIND_BKGROUND, 4, {}), -1);
  EXPECT_EQ(lib->GetItemPath(RES_KIND_BKGROUND, 4, 1, text), 0);
  EXPECT_EQ(lib->GetTypeList(RES_KIND_BKGROUND, 4, types), 0);
  EXPECT_NE(lib->AppendCacheDbName(4, text), 0);
  EXPECT_EQ(text, L"untouched");
  EXPECT_EQ(count, 42);
  EXPECT_TRUE(list.list.empty());
  EXPECT_TRUE(types.empty());

  // A missing cache is not made by readers; one without its table answers −1.
  EXPECT_EQ(lib->CountCacheItems(RES_KIND_REGION, CACHE_SOURCE_LOCAL, &count), -1);
  EXPECT_EQ(lib->QueryItems(RES_KIND_REGION, CACHE_SOURCE_USER, 1, 5, list.list), -1);
  EXPECT_EQ(lib->DeleteUserItem(RES_KIND_REGION, {}), -1);
  EXPECT_EQ(lib->GetItemPath(RES_KIND_REGION, CACHE_SOURCE_LOCAL, 1, text), 0);
  // Opening a SQLite file with the create flag leaves an empty file behind even when only reading
  // was meant, so both names are checked after the calls.
  EXPECT_FALSE(std::filesystem::exists(Narrow(Cache(L"Region", L"ovthumbs.db"))));
  EXPECT_FALSE(std::filesystem::exists(Narrow(Cache(L"Region", L"ovuserthumbs.db"))));
  { RawCache empty(Cache(L"Region", L"ovthumbs.db"), true); ASSERT_TRUE(empty.Exec("create table other(a)")); }
  // The file is now a valid database without ovThumbsTable. Counting and querying still fail, and
  // GetItemPath again returns 0 with the path untouched.
  EXPECT_EQ(lib->CountCacheItems(RES_KIND_REGION, CACHE_SOURCE_LOCAL, &count), -1);
  EXPECT_EQ(lib->QueryItems(RES_KIND_REGION, CACHE_SOURCE_LOCAL, 1, 5, list.list), -1);
  EXPECT_EQ(lib->GetItemPath(RES_KIND_REGION, CACHE_SOURCE_LOCAL, 1, text), 0);
  EXPECT_EQ(text, L"untouched");
  EXPECT_EQ(count, 42);
}

TEST_F(ResTest, DamagedAndLockedCachesFailAndStayAsTheyAre) {
  // Not a database at all.
  const std::wstring damaged = Cache(L"Ornament", L"ovuserthumbs.db");
  // These bytes lack the SQLite file header. SQLite may open such a file without complaint and
  // report the error only at the first statement, so a successful open is not enough to accept a
  // cache.
  const std::string junk(4096, 'x');
  WriteBytes(damaged, junk);
  // The picture is real, so the failing update below is due to the cache and not to the imported
  // file.
  WritePicture(Folder(L"Ornament") + L"a.orn", 10, 10, 0xFF00FF00);
  int count = 0;
  ListHolder list;
  ResTypeList types;
  EXPECT_EQ(lib->CountCacheItems(RES_KIND_ORNAMENT, CACHE_SOURCE_USER, &count), -1);
  EXPECT_EQ(lib->QueryItems(RES_KIND_ORNAMENT, CACHE_SOURCE_USER, 1, 5, list.list), -1);
  EXPECT_EQ(lib->UpdateUserCache(RES_KIND_ORNAMENT, CACHE_SOURCE_USER, {Folder(L"Ornament") + L"a.orn"}), -1);
  EXPECT_EQ(lib->DeleteUserItem(RES_KIND_ORNAMENT, {}), -1);
  EXPECT_EQ(lib->GetTypeList(RES_KIND_ORNAMENT, CACHE_SOURCE_USER, types), -1);
  // Refreshing everything returns 0 even with a damaged cache among the files, and the comparison
  // after it shows that the cache was neither repaired nor replaced.
  EXPECT_EQ(lib->RefreshAllCaches(), 0);
  EXPECT_EQ(ReadBytes(damaged), junk);

  // A sound cache held by another writer.
  const std::wstring userCache = Cache(L"Region", L"ovuserthumbs.db");
  {
    RawCache cache(userCache, true);
    ASSERT_TRUE(cache.CreateTable());
    ASSERT_TRUE(cache.AddRow("/x/one.png"));
  }
  WritePicture(Folder(L"Region") + L"b.png", 10, 10, 0xFF0000FF);
  {
    RawCache holder(userCache);
    // In SQLite's default journal mode an exclusive transaction keeps other connections from
    // reading as well as writing, so even counting must fail here.
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE"));
    count = 0;
    EXPECT_EQ(lib->CountCacheItems(RES_KIND_REGION, CACHE_SOURCE_USER, &count), -1);
    EXPECT_EQ(lib->QueryItems(RES_KIND_REGION, CACHE_SOURCE_USER, 1, 5, list.list), -1);
    EXPECT_EQ(lib->UpdateUserCache(RES_KIND_REGION, CACHE_SOURCE_USER, {Folder(L"Region") + L"b.png"}), -1);
    EXPECT_EQ(lib->DeleteUserItem(RES_KIND_REGION, {}), -1);
    ASSERT_TRUE(holder.Exec("COMMIT"));
  }
  RawCache after(userCache);
  // Read after the lock is gone: the single old row shows that neither the refused import nor the
  // refused emptying took effect later.
  EXPECT_EQ(after.Texts("select ImgName from ovThumbsTable"), (std::vector<std::string>{"/x/one.png"}));
  EXPECT_TRUE(list.list.empty());
}

TEST_F(ResTest, ItemPathsOfEachCacheAndKind) {
  {
    RawCache fonts(Cache(L"Font", L"ovthumbs.db"), true);
    ASSERT_TRUE(fonts.CreateTable());
    ASSERT_TRUE(fonts.AddRow("Brush Script.fon"));
    ASSERT_TRUE(fonts.AddRow("Region/elsewhere.fon"));  // a name with a folder stays in the kind folder
    RawCache photos(personFolder + L"UserPhoto/ovuserthumbs.db", true);
    ASSERT_TRUE(photos.CreateTable());
    // The photo row stores the full path, unlike the font and theme rows, which hold names.
    ASSERT_TRUE(photos.AddRow(Narrow(personFolder + L"UserPhoto/我.jpg")));
    RawCache themes(Cache(L"Theme", L"ovuserthumbs.db"), true);
    ASSERT_TRUE(themes.CreateTable());
    ASSERT_TRUE(themes.AddRow("mine.tmp"));
  }
  int total = 0;
  lib->GetItemCount(RES_KIND_FONT, &total);
  // This call overwrites the font total, so the 1 checked next is the number of user photos.
  lib->GetItemCount(RES_KIND_USERPHOTO, &total);
  EXPECT_EQ(total, 1);

  struct Case {
    int kind, index;
    std::wstring path;
  };
  // For fonts the index lookup gives the bare face name without folder or extension, Brush Script
  // for Brush Script.fon. GetItemPath further down gives the file's full path for the same row.
  const Case cases[] = {
      {RES_KIND_FONT, 1, L"Brush Script"},
      {RES_KIND_FONT, 2, L"elsewhere"},
      // User photos have no local cache: item 1 is the user cache's first row,
      // in the person's own (moved) data folder.
      {RES_KIND_USERPHOTO, 1, personFolder + L"UserPhoto/我.jpg"},
  };
  for (const Case& c : cases) {
    std::wstring path;
    EXPECT_EQ(lib->GetItemPathByIndex(c.kind, c.index, path), 0);
    EXPECT_EQ(path, c.path);
  }
  std::wstring path;
  EXPECT_EQ(lib->GetItemPath(RES_KIND_FONT, CACHE_SOURCE_LOCAL, 2, path), 0);
  EXPECT_EQ(path, Folder(L"Font") + L"elsewhere.fon");
  // A theme's user row holds only the file name: it lies in the person's
  // theme folder, where imports go.
  EXPECT_EQ(lib->GetItemPath(RES_KIND_THEME, CACHE_SOURCE_USER, 1, path), 0);
  EXPECT_EQ(path, personFolder + L"Theme/mine.tmp");

  std::wstring rootOf;
  EXPECT_EQ(lib->GetRootFolder(RES_KIND_USERPHOTO, rootOf), 0);
  EXPECT_EQ(rootOf, personFolder);
  EXPECT_EQ(lib->GetRootFolder(RES_KIND_REGION, rootOf), 0);
  EXPECT_EQ(rootOf, root);
  // User photos live in the current person's data folder, so without a person that kind has no
  // root. The fixture keeps its own pointer and still deletes the person in TearDown.
  CPerson::SetCurrent(nullptr);
  rootOf = L"untouched";
  EXPECT_EQ(lib->GetRootFolder(RES_KIND_USERPHOTO, rootOf), -1);
  EXPECT_EQ(rootOf, L"untouched");
}

TEST_F(ResTest, OnlineItemsAreKeptInTheKindFolderAndAddressedByEncodedNames) {
  {
    RawCache online(Cache(L"PhotoFrame", L"ovthumbsonline.db"), true);
    ASSERT_TRUE(online.CreateTable());
    ASSERT_TRUE(online.AddRow("leaf.jpg"));
    // Row 2 tries to leave the kind folder. Unlike the font row with a folder in its name, it is
    // not cut down to its last part but refused with -1.
    ASSERT_TRUE(online.AddRow("../escape.jpg"));
    ASSERT_TRUE(online.AddRow("there.jpg"));
  }
  WritePicture(Folder(L"PhotoFrame") + L"there.jpg", 4, 4, 0xFF000000);

  // Without a server nothing is fetched and the path names the missing file.
  std::wstring path;
  // The result is 0 although the file does not exist, so a caller has to check for the file before
  // using the path.
  EXPECT_EQ(lib->GetItemPath(RES_KIND_PHOTOFRAME, CACHE_SOURCE_ONLINE, 1, path), 0);
  EXPECT_EQ(path, Folder(L"PhotoFrame") + L"leaf.jpg");
  EXPECT_FALSE(std::filesystem::exists(Narrow(path)));
  EXPECT_EQ(lib->GetItemPath(RES_KIND_PHOTOFRAME, CACHE_SOURCE_ONLINE, 3, path), 0);
  EXPECT_EQ(path, Folder(L"PhotoFrame") + L"there.jpg");
  path = L"untouched";
  EXPECT_EQ(lib->GetItemPath(RES_KIND_PHOTOFRAME, CACHE_SOURCE_ONLINE, 2, path), -1);
  EXPECT_EQ(path, L"untouched");

  std::wstring url = L"untouched";
  // No base address is set yet, so there is nothing to build an address from and the call fails.
  EXPECT_EQ(lib->GetOnlineUrl(CACHE_SOURCE_ONLINE, RES_KIND_THEME, L"a.tmp", url), -1);
  CGetDiaryEditRes::SetOnlineBaseUrl(L"http://127.0.0.1:9/Photo/");
  struct Case {
    int source, kind;
    std::wstring name;
    int result;
    std::wstring url;
  };
  // The kind decides the online folder, which for themes is Template and not the local name Theme.
  // Names are encoded as UTF-8 bytes, so 春 becomes %E6%98%A5. The characters #, &, = and % are
  // escaped too, since a bare # would start a fragment and cut the name off. Names that climb out,
  // empty names, source 1 and unknown kinds are refused with the output untouched.
  const Case cases[] = {
      {2, RES_KIND_THEME, L"a.tmp", 0, L"http://127.0.0.1:9/Photo/Template/a.tmp"},
      {2, RES_KIND_BKGROUND, L"春天 花#1&x=%.bkg", 0,
       L"http://127.0.0.1:9/Photo/BKGround/%E6%98%A5%E5%A4%A9%20%E8%8A%B1%231%26x%3D%25.bkg"},
      {2, RES_KIND_REGION, L"../up.png", -1, L"untouched"},
      {2, RES_KIND_REGION, L"", -1, L"untouched"},
      {1, RES_KIND_REGION, L"a.png", -1, L"untouched"},
      {2, 7, L"a.png", -1, L"untouched"},
  };
  for (const Case& c : cases) {
    url = L"untouched";
    EXPECT_EQ(lib->GetOnlineUrl(c.source, c.kind, c.name, url), c.result) << Narrow(c.name);
    EXPECT_EQ(url, c.url);
  }
  // With an address the fetch is tried; the unreachable server makes no file.
  EXPECT_EQ(lib->GetItemPath(RES_KIND_PHOTOFRAME, CACHE_SOURCE_ONLINE, 1, path), 0);
  EXPECT_EQ(path, Folder(L"PhotoFrame") + L"leaf.jpg");
  EXPECT_FALSE(std::filesystem::exists(Narrow(path)));
  // The address is set through a static function and belongs to no single library object, so it
  // would outlast this test if it were not put back.
  CGetDiaryEditRes::SetOnlineBaseUrl(L"");
}

TEST_F(ResTest, CategoriesAndTemplateSerialNumbers) {
  {
    RawCache cache(Cache(L"Ornament", L"ovthumbs.db"), true);
    ASSERT_TRUE(cache.CreateTable());
    ASSERT_TRUE(cache.Exec("create table ovThumbsTypeTable(TypeNumber, TypeContent)"));
    // The rows go in with 3 before 1, and the list is expected in that same order, so categories
    // come as stored and are not sorted by number.
    ASSERT_TRUE(cache.Exec("insert into ovThumbsTypeTable values (3, '花边'), (1, '动物')"));
    RawCache bare(Cache(L"Region", L"ovthumbs.db"), true);
    ASSERT_TRUE(bare.CreateTable());
  }
  ResTypeList types;
  EXPECT_EQ(lib->GetTypeList(RES_KIND_ORNAMENT, CACHE_SOURCE_LOCAL, types), 0);
  EXPECT_EQ(types, (ResTypeList{{3, L"花边"}, {1, L"动物"}}));
  ResTypeList none;
  // A cache without the category table and a missing cache both count as having no categories and
  // give 0. User photos and fonts are kinds without categories here and give -1.
  EXPECT_EQ(lib->GetTypeList(RES_KIND_REGION, CACHE_SOURCE_LOCAL, none), 0);
  EXPECT_EQ(lib->GetTypeList(RES_KIND_REGION, CACHE_SOURCE_USER, none), 0);
  EXPECT_EQ(lib->GetTypeList(RES_KIND_USERPHOTO, CACHE_SOURCE_USER, none), -1);
  EXPECT_EQ(lib->GetTypeList(RES_KIND_FONT, CACHE_SOURCE_LOCAL, none), -1);
  EXPECT_TRUE(none.empty());

  int serial = 99;
  EXPECT_EQ(lib->GetTemplateSerialNumber(RES_KIND_BKGROUND, 1, &serial), -1);
  // A missing theme cache gives 0 and leaves the number at 99, so the caller's starting value is
  // what tells that nothing was found.
  EXPECT_EQ(lib->GetTemplateSerialNumber(RES_KIND_THEME, 1, &serial), 0);  // no file
  EXPECT_EQ(serial, 99);
  EXPECT_FALSE(std::filesystem::exists(Narrow(Cache(L"Theme", L"ovthumbs.db"))));
  {
    RawCache theme(Cache(L"Theme", L"ovthumbs.db"), true);
    ASSERT_TRUE(theme.Exec("create table TemplateIndexTable(TemplateName, SerialNumber, TemplateNo)"));
    ASSERT_TRUE(theme.Exec("insert into TemplateIndexTable values ('a', 5001, 1), ('b', 5002, 2)"));
  }
  // No row has TemplateNo 3, which is answered like the missing file: 0, and the number unchanged.
  EXPECT_EQ(lib->GetTemplateSerialNumber(RES_KIND_THEME, 3, &serial), 0);
  EXPECT_EQ(serial, 99);
  // TemplateNo 2 belongs to row b, whose SerialNumber is 5002.
  EXPECT_EQ(lib->GetTemplateSerialNumber(RES_KIND_THEME, 2, &serial), 0);
  EXPECT_EQ(serial, 5002);
}

}  // namespace
}  // namespace restest
