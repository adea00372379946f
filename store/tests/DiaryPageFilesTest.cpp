#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "PageFixture.h"
#include "RawDatabase.h"
#include "objects/PhotoObj.h"
#include "store/BaseDBInterface.h"
#include "store/DiaryDBInfo.h"
#include "store/DiaryStore.h"

using pagetest::Exists;
using pagetest::Read;

namespace {

const int kFilesPage = 1300000000;  // 2011-03-13; the pages below share its day

class DiaryPageFilesTest : public pagetest::DiaryFolderTest {
 protected:
  DiaryPageFilesTest() : DiaryFolderTest(L"数据 folder", "源/") {}
  std::wstring inDay(const std::wstring& name) const {
    return CTools::GetDateFolder(folder() + L"/", kFilesPage) + name;
  }
  using Page = std::vector<std::unique_ptr<CPhotoObj>>;
  // A page save as the page model runs it: index row, then the photos.
  int Save(int serial, Page& objects) {
    DiaryIndexRecord record;
    record.SerialNumber = serial;
    record.Time = serial;
    std::vector<DiaryIndexRecord> rows;
    store->QueryDiaries(&rows, 0, 0, 0, serial, nullptr);
    if (rows.empty()) store->AddDiary(record);
    std::vector<CPhotoObj*> list;
    for (auto& o : objects) list.push_back(o.get());
    return holder.DeleteRemovedImages(list, serial);
  }
  // The page as stored, with full paths (what the page model reloads).
  Page Load(int serial) {
    std::vector<CPhotoObj*> loaded;
    store->LoadPhotoObjects(&loaded, serial);
    Page page;
    for (CPhotoObj* o : loaded) {
      page.emplace_back(o);
      // The frame path stays even where the frame file is no picture.
      o->Frame.clear();
    }
    RawDatabase raw(pagetest::Native(folder()) + "/UserData.db");
    const auto frames = raw.Texts("select Frame from DiaryPhotoObjectTable where SerialNumber = " +
                                  std::to_string(serial));
    for (size_t i = 0; i < page.size() && i < frames.size(); ++i)
      if (!frames[i].empty()) page[i]->Frame = inDay(platform::FromNativePath(frames[i]));
    return page;
  }

  CDiaryStore holder{folder()};
  CDiaryDBInfo* store = static_cast<CDiaryDBInfo*>(holder.m_pDiaryDB);
};

}  // namespace

TEST_F(DiaryPageFilesTest, PagesOfOneDayNeverShareAFileName) {
  Page first;
  first.push_back(Photo(kFilesPage, Source("a.jpg", "A0"), Source("f.png", "F0")));
  first.push_back(Photo(kFilesPage, Source("b.jpg", "A1")));
  first[1]->RgnShapeType = Source("heart.png", "H");
  ASSERT_EQ(0, Save(kFilesPage, first));

  // Page n + 1's photo 0 would be "n+1.jpg", page n + 100's photo 0 page n's
  // frame "n+100.png", and both use the shape "heart".
  Page next;
  next.push_back(Photo(kFilesPage + 1, Source("c.jpg", "C")));
  next[0]->RgnShapeType = Source("other/heart.png", "H2");
  ASSERT_EQ(0, Save(kFilesPage + 1, next));
  Page later;
  later.push_back(Photo(kFilesPage + 100, Source("d.png", "D")));
  ASSERT_EQ(0, Save(kFilesPage + 100, later));

  EXPECT_EQ(L"1300000001_1.jpg", next[0]->ImagePath);
  EXPECT_EQ(L"heart_1", next[0]->RgnShapeType);
  EXPECT_EQ(L"1300000100_1.png", later[0]->ImagePath);
  EXPECT_EQ("A1", Read(inDay(L"1300000001.jpg")));
  EXPECT_EQ("F0", Read(inDay(L"1300000100.png")));
  EXPECT_EQ("H", Read(inDay(L"heart.png")));
  EXPECT_EQ("C", Read(inDay(L"1300000001_1.jpg")));
  EXPECT_EQ("H2", Read(inDay(L"heart_1.png")));

  // Saving a page again keeps its names and files.
  Page again = Load(kFilesPage + 1);
  ASSERT_EQ(0, Save(kFilesPage + 1, again));
  EXPECT_EQ(L"1300000001_1.jpg", again[0]->ImagePath);
  EXPECT_EQ("C", Read(inDay(L"1300000001_1.jpg")));

  // Deleting page n + 1 leaves every file page n names.
  DiaryIndexRecord record;
  record.SerialNumber = kFilesPage + 1;
  ASSERT_EQ(0, holder.DeleteDiaryFiles(record));
  EXPECT_FALSE(Exists(inDay(L"1300000001_1.jpg")));
  EXPECT_FALSE(Exists(inDay(L"heart_1.png")));
  EXPECT_EQ("A1", Read(inDay(L"1300000001.jpg")));
  EXPECT_EQ("H", Read(inDay(L"heart.png")));
}

TEST_F(DiaryPageFilesTest, AShapeTwoPagesShareInOldRowsStaysWithTheOtherPage) {
  Page first;
  first.push_back(Photo(kFilesPage, Source("a.jpg", "A")));
  first[0]->RgnShapeType = Source("star.png", "S");
  ASSERT_EQ(0, Save(kFilesPage, first));
  Page second;
  second.push_back(Photo(kFilesPage + 5, Source("b.jpg", "B")));
  ASSERT_EQ(0, Save(kFilesPage + 5, second));
  // Rows written before names were kept apart: both pages name "star".
  RawDatabase raw(pagetest::Native(folder()) + "/UserData.db");
  ASSERT_TRUE(raw.Exec("update DiaryPhotoObjectTable set RgnShapeType = 'star'"));
  DiaryIndexRecord record;
  record.SerialNumber = kFilesPage + 5;
  ASSERT_EQ(0, holder.DeleteDiaryFiles(record));
  EXPECT_EQ("S", Read(inDay(L"star.png")));
  EXPECT_FALSE(Exists(inDay(L"1300000005.jpg")));
}

TEST_F(DiaryPageFilesTest, ReorderedPhotosEachKeepTheirPicture) {
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A"), Source("fa.jpg", "FA")));
  page.push_back(Photo(kFilesPage, Source("b.jpg", "B"), Source("fb.jpg", "FB")));
  Source("faMask.png", "MA");
  Source("fbMask.png", "MB");
  ASSERT_EQ(0, Save(kFilesPage, page));
  Page loaded = Load(kFilesPage);
  ASSERT_EQ(2u, loaded.size());
  std::swap(loaded[0], loaded[1]);
  ASSERT_EQ(0, Save(kFilesPage, loaded));
  EXPECT_EQ("B", Read(inDay(L"1300000000.jpg")));
  EXPECT_EQ("A", Read(inDay(L"1300000001.jpg")));
  EXPECT_EQ("FB", Read(inDay(L"1300000100.jpg")));
  EXPECT_EQ("MB", Read(inDay(L"1300000100Mask.png")));
  EXPECT_EQ("FA", Read(inDay(L"1300000101.jpg")));
  EXPECT_EQ("MA", Read(inDay(L"1300000101Mask.png")));
  // Saved unchanged: copying each file onto itself changes nothing.
  Page same = Load(kFilesPage);
  ASSERT_EQ(0, Save(kFilesPage, same));
  EXPECT_EQ("B", Read(inDay(L"1300000000.jpg")));
  EXPECT_EQ("FA", Read(inDay(L"1300000101.jpg")));
}

TEST_F(DiaryPageFilesTest, RemovedPhotosLoseTheirFilesAndKeptOnesKeepThem) {
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A"), Source("f.jpg", "F")));
  page.push_back(Photo(kFilesPage, Source("b.jpg", "B"), Source("g.jpg", "G")));
  Source("fMask.png", "FM");
  Source("gMask.png", "GM");
  ASSERT_EQ(0, Save(kFilesPage, page));

  // A new picture in the framed photo: its frame is still in use.
  Page replaced = Load(kFilesPage);
  replaced[0]->ImagePath = Source("new.jpg", "N");
  ASSERT_EQ(0, Save(kFilesPage, replaced));
  EXPECT_EQ("N", Read(inDay(L"1300000000.jpg")));
  EXPECT_EQ("F", Read(inDay(L"1300000100.jpg")));
  EXPECT_EQ("FM", Read(inDay(L"1300000100Mask.png")));

  // The first photo removed: the second moves to position 0; what only the
  // removed one named goes, and nothing the saved one names.
  Page fewer = Load(kFilesPage);
  fewer.erase(fewer.begin());
  ASSERT_EQ(0, Save(kFilesPage, fewer));
  EXPECT_EQ("B", Read(inDay(L"1300000000.jpg")));
  EXPECT_EQ("G", Read(inDay(L"1300000100.jpg")));
  EXPECT_EQ("GM", Read(inDay(L"1300000100Mask.png")));
  EXPECT_FALSE(Exists(inDay(L"1300000001.jpg")));
  EXPECT_FALSE(Exists(inDay(L"1300000101.jpg")));
  EXPECT_FALSE(Exists(inDay(L"1300000101Mask.png")));
}

TEST_F(DiaryPageFilesTest, DeletingAPageRemovesItsFilesAndNothingElse) {
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A"), Source("a.png", "F")));
  Source("amask.png", "M");
  page[0]->RgnShapeType = Source("cloud.png", "C");
  ASSERT_EQ(0, Save(kFilesPage, page));
  std::wstring background = Source("sea.jpg", "S");
  ASSERT_EQ(0, store->SaveBackground(background, L"", kFilesPage));
  Gdiplus::Bitmap thumb(4, 4, PixelFormat32bppARGB);
  ASSERT_EQ(0, holder.SaveThumbnail(&thumb, kFilesPage));
  EXPECT_TRUE(Exists(inDay(L"1300000100Mask.png")));

  // Rows that point out of the data folder or through a link are left alone.
  testkit::TempDir outside;
  outside.Write("victim.jpg", "V");
  std::filesystem::create_directory_symlink(
      outside.path(), pagetest::Native(CTools::GetDateFolder(folder() + L"/", kFilesPage)) + "link");
  RawDatabase raw(pagetest::Native(folder()) + "/UserData.db");
  const std::string escape = "../../../../" + std::filesystem::path(outside.path()).filename().string() +
                             "/victim.jpg";
  ASSERT_TRUE(raw.Exec("insert into DiaryPhotoObjectTable(ImagePath, SerialNumber, Frame) values ('" +
                       escape + "', " + std::to_string(kFilesPage) + ", 'link/victim.jpg')"));

  DiaryIndexRecord record;
  record.SerialNumber = kFilesPage;
  ASSERT_EQ(0, holder.DeleteDiaryFiles(record));
  for (const wchar_t* name : {L"1300000000.jpg", L"1300000100.png", L"1300000100Mask.png",
                              L"cloud.png", L"BackGround_1300000000.jpg", L"1300000000ss.jpg"})
    EXPECT_FALSE(Exists(inDay(name))) << platform::ToUtf8(name);
  EXPECT_EQ("V", testkit::ReadFileBytes(outside.path() + "/victim.jpg"));
  EXPECT_EQ(0, raw.Int("select count(*) from DiaryPhotoObjectTable"));

  // With nothing left in it, the date folder goes too.
  std::filesystem::remove(pagetest::Native(CTools::GetDateFolder(folder() + L"/", kFilesPage)) + "link");
  Page again;
  again.push_back(Photo(kFilesPage + 2, Source("c.jpg", "C")));
  ASSERT_EQ(0, Save(kFilesPage + 2, again));
  record.SerialNumber = kFilesPage + 2;
  ASSERT_EQ(0, holder.DeleteDiaryFiles(record));
  EXPECT_FALSE(Exists(CTools::GetDateFolder(folder() + L"/", kFilesPage)));
}

// A person's folder may come from elsewhere: a name in a page's rows that
// leads out of the page's folder loads as missing, whatever its form, while
// the page's own names load as full paths.
TEST_F(DiaryPageFilesTest, NamesLeadingOutOfThePageFolderLoadAsMissing) {
  namespace fs = std::filesystem;
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A")));
  ASSERT_EQ(0, Save(kFilesPage, page));
  std::wstring background = Source("sea.jpg", "S");
  ASSERT_EQ(0, store->SaveBackground(background, L"", kFilesPage));

  testkit::TempDir outside;
  // Real pictures, so that a frame named by a row would load.
  const std::wstring away = platform::FromNativePath(outside.path()) + L"/";
  ASSERT_TRUE(pagetest::WritePicture(away + L"victim.jpg", L"image/jpeg"));
  ASSERT_TRUE(pagetest::WritePicture(away + L"victimMask.png", L"image/png"));
  ASSERT_TRUE(pagetest::WritePicture(away + L"victim.png", L"image/png"));
  const std::string day = pagetest::Native(inDay(L""));
  const std::string up = fs::relative(outside.path(), day).string();  // "../../…/<folder>"
  std::string back = up;
  std::replace(back.begin(), back.end(), '/', '\\');
  fs::create_directory_symlink(outside.path(), day + "link");
  fs::create_symlink(outside.path() + "/victim.jpg", day + "alias.jpg");
  fs::create_symlink(outside.path() + "/victimMask.png", day + "aliasMask.png");
  fs::create_symlink(outside.path() + "/victim.png", day + "alias.png");
  struct Case {
    std::string image;  // also the frame's; the shape's is this without ".jpg"
    std::string background;
  };
  const Case cases[] = {
      {up + "/victim.jpg", up + "/victim.jpg"},
      {back + "\\victim.jpg", back + "\\victim.jpg"},
      {"sub/../" + up + "/victim.jpg", "./" + up + "/victim.jpg"},
      {outside.path() + "/victim.jpg", outside.path() + "/victim.jpg"},  // stays a name in the folder
      {"link/victim.jpg", "link\\victim.jpg"},
      {"alias.jpg", "alias.jpg"},
  };
  RawDatabase raw(pagetest::Native(folder()) + "/UserData.db");
  int serial = kFilesPage + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const std::string shape = c.image.substr(0, c.image.size() - 4);
    ASSERT_TRUE(raw.Exec("insert into DiaryPhotoObjectTable(ImagePath, SerialNumber, Frame, RgnShapeType) "
                         "values ('" + c.image + "', " + std::to_string(serial) + ", '" + c.image + "', '" +
                         shape + "')"));
    ASSERT_TRUE(raw.Exec("insert into DiaryBKGTable values ('" + c.background + "', '', " +
                         std::to_string(serial) + ")"));
    std::vector<CPhotoObj*> loaded;
    ASSERT_EQ(0, store->LoadPhotoObjects(&loaded, serial));
    ASSERT_EQ(1u, loaded.size());
    for (const std::wstring& name : {loaded[0]->ImagePath, loaded[0]->Frame, loaded[0]->RgnShapeType})
      EXPECT_TRUE(name.empty() || !Exists(name)) << pagetest::Native(name);
    delete loaded[0];
    std::wstring loadedBackground;
    ASSERT_EQ(0, store->LoadBackground(&loadedBackground, nullptr, serial));
    EXPECT_TRUE(loadedBackground.empty() || !Exists(loadedBackground)) << pagetest::Native(loadedBackground);
    ++serial;
  }

  // The page's own names still load.
  const Page own = Load(kFilesPage);
  ASSERT_EQ(1u, own.size());
  EXPECT_EQ("A", Read(own[0]->ImagePath));
  ASSERT_EQ(0, store->LoadBackground(&background, nullptr, kFilesPage));
  EXPECT_EQ("S", Read(background));
}

// A year or month folder of the person's that is a link: the page's names
// reach files elsewhere through it, and load as missing.
TEST_F(DiaryPageFilesTest, ADateFolderReachedThroughALinkLoadsAsMissing) {
  namespace fs = std::filesystem;
  for (int up : {1, 2}) {  // the month folder, the year folder
    SCOPED_TRACE(up);
    const int serial = kFilesPage + up;
    Page page;
    page.push_back(Photo(serial, Source("a.jpg", "A")));
    ASSERT_EQ(0, Save(serial, page));
    std::wstring background = Source("sea.jpg", "S");
    ASSERT_EQ(0, store->SaveBackground(background, L"", serial));
    ASSERT_EQ("A", Read(Load(serial).at(0)->ImagePath));

    fs::path linked = fs::path(pagetest::Native(inDay(L""))).parent_path();  // the day folder
    for (int i = 0; i < up; ++i) linked = linked.parent_path();
    testkit::TempDir outside;
    const fs::path moved = fs::path(outside.path()) / linked.filename();
    fs::rename(linked, moved);
    fs::create_directory_symlink(moved, linked);

    std::vector<CPhotoObj*> loaded;
    ASSERT_EQ(0, store->LoadPhotoObjects(&loaded, serial));
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(L"", loaded[0]->ImagePath);
    delete loaded[0];
    std::wstring loadedBackground;
    ASSERT_EQ(0, store->LoadBackground(&loadedBackground, nullptr, serial));
    EXPECT_EQ(L"", loadedBackground);
    fs::remove(linked);
    fs::rename(moved, linked);
  }
}

// ---- a save killed at any step -------------------------------------------------

namespace {

using pagetest::Ending;
using pagetest::SaveInChild;

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FolderFiles(const std::wstring& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(pagetest::Native(folder), ec))
    files[entry.path().filename().string()] = testkit::ReadFileBytes(entry.path().string());
  return files;
}

}  // namespace

// Two framed photos change places and the program is killed at each step of
// the save in turn. Opened again, the page is wholly the old one or wholly the
// new one: every row shows its own picture, frame and mask, and no temporary
// is left. Inside a batch the files wait for the batch's commit.
TEST_F(DiaryPageFilesTest, AKilledSaveLeavesEveryPhotoWithItsOwnFiles) {
  struct Case {
    const char* name;
    bool inBatch;
    int steps;  // prepared, rows written, committed; then one per file and the record cleared
  };
  const Case cases[] = {{"plain", false, 3 + 6 + 1}, {"in a batch", true, 3}};
  struct Pictures {
    std::string picture, frame, mask;
  };
  const Pictures a{"A", "FA", "MA"}, b{"B", "FB", "MB"};
  const std::set<std::string> dayFiles = {"1300000000.jpg", "1300000001.jpg",     "1300000100.jpg",
                                          "1300000100Mask.png", "1300000101.jpg", "1300000101Mask.png"};
  for (const Case& c : cases) {
    int kills = 0;
    for (int killAt = 1; killAt < 30; ++killAt) {
      SCOPED_TRACE(std::string(c.name) + ", killed after step " + std::to_string(killAt));
      std::filesystem::remove_all(pagetest::Native(folder()));
      std::filesystem::create_directories(pagetest::Native(folder()));
      Page page;
      page.push_back(Photo(kFilesPage, Source("a.jpg", a.picture), Source("fa.jpg", a.frame)));
      page.push_back(Photo(kFilesPage, Source("b.jpg", b.picture), Source("fb.jpg", b.frame)));
      Source("faMask.png", a.mask);
      Source("fbMask.png", b.mask);
      ASSERT_EQ(0, Save(kFilesPage, page));

      const Ending ending = SaveInChild(killAt, [&] {
        Page swapped = Load(kFilesPage);
        if (swapped.size() != 2) return false;
        std::swap(swapped[0], swapped[1]);
        if (!c.inBatch) return Save(kFilesPage, swapped) == 0;
        CDBBatch batch(store);
        return Save(kFilesPage, swapped) == 0;
      });
      ASSERT_NE(Ending::kFailed, ending);
      if (ending == Ending::kKilled) ++kills;

      // Opened again, as the next start does.
      CDiaryStore reopened(folder());
      std::vector<CPhotoObj*> loaded;
      ASSERT_EQ(0, reopened.m_pDiaryDB->LoadPhotoObjects(&loaded, kFilesPage));
      Page rows(loaded.begin(), loaded.end());
      ASSERT_EQ(2u, rows.size());
      const bool committed = ending == Ending::kSaved || killAt > (c.inBatch ? 3 : 2);
      const Pictures* expected[] = {committed ? &b : &a, committed ? &a : &b};
      RawDatabase raw(pagetest::Native(folder()) + "/UserData.db");
      const auto frames = raw.Texts("select Frame from DiaryPhotoObjectTable order by PhotoNo");
      ASSERT_EQ(2u, frames.size());
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(expected[i]->picture, Read(rows[i]->ImagePath)) << "row " << i;
        const std::wstring frame = inDay(platform::FromNativePath(frames[i]));
        EXPECT_EQ(expected[i]->frame, Read(frame)) << "row " << i;
        EXPECT_EQ(expected[i]->mask, Read(FrameMaskPath(frame))) << "row " << i;
      }
      std::set<std::string> names;
      for (const auto& file : FolderFiles(inDay(L""))) names.insert(file.first);
      EXPECT_EQ(dayFiles, names);
      EXPECT_TRUE(raw.Texts("select FileName from DiaryFileMoveTable").empty());
      if (ending == Ending::kSaved) break;
    }
    EXPECT_EQ(c.steps, kills) << c.name;
  }
}

// A new background, killed at each step: the row shows the old picture or the
// new one, never a lost one, and no temporary is left.
TEST_F(DiaryPageFilesTest, AKilledBackgroundSaveLeavesOldOrNewPicture) {
  int kills = 0;
  for (int killAt = 1; killAt < 20; ++killAt) {
    SCOPED_TRACE("killed after step " + std::to_string(killAt));
    std::filesystem::remove_all(pagetest::Native(folder()));
    std::filesystem::create_directories(pagetest::Native(folder()));
    std::wstring first = Source("sea.jpg", "S1");
    ASSERT_EQ(0, store->SaveBackground(first, L"", kFilesPage));
    const std::wstring second = Source("hill.jpg", "S2");
    const Ending ending = SaveInChild(killAt, [&] {
      std::wstring path = second;
      return store->SaveBackground(path, L"", kFilesPage) == 0;
    });
    ASSERT_NE(Ending::kFailed, ending);
    if (ending == Ending::kKilled) ++kills;
    CDiaryDBInfo reopened(folder());
    std::wstring background;
    ASSERT_EQ(0, reopened.LoadBackground(&background, nullptr, kFilesPage));
    EXPECT_EQ(ending == Ending::kSaved || killAt > 2 ? "S2" : "S1", Read(background));
    const auto files = FolderFiles(inDay(L""));
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("BackGround_1300000000.jpg", files.begin()->first);
    if (ending == Ending::kSaved) break;
  }
  EXPECT_EQ(5, kills);  // prepared, row written, committed, moved, record cleared
}

// A new thumbnail, killed before and after it takes its name: opened again,
// the page has the old thumbnail or the new one, whole, and no temporary.
TEST_F(DiaryPageFilesTest, AKilledThumbnailWriteLeavesTheOldOrTheNewOne) {
  struct Case {
    int killAt;
    UINT width;  // of the thumbnail found on reopening
  };
  const Case cases[] = {{1, 6}, {2, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE("killed after step " + std::to_string(c.killAt));
    std::filesystem::remove_all(pagetest::Native(folder()));
    std::filesystem::create_directories(pagetest::Native(folder()));
    Gdiplus::Bitmap old(6, 5, PixelFormat32bppARGB), fresh(9, 7, PixelFormat32bppARGB);
    ASSERT_EQ(0, holder.SaveThumbnail(&old, kFilesPage));
    ASSERT_EQ(Ending::kKilled,
              SaveInChild(c.killAt, [&] { return holder.SaveThumbnail(&fresh, kFilesPage) == 0; }));

    CDiaryStore reopened(folder());
    std::vector<CPhotoObj*> none;
    reopened.m_pDiaryDB->LoadPhotoObjects(&none, kFilesPage);
    std::unique_ptr<Gdiplus::Bitmap> thumbnail(reopened.LoadThumbnailFile(kFilesPage));
    ASSERT_NE(nullptr, thumbnail);
    EXPECT_EQ(c.width, thumbnail->GetWidth());
    std::set<std::string> names;
    for (const auto& file : FolderFiles(inDay(L""))) names.insert(file.first);
    EXPECT_EQ(std::set<std::string>{"1300000000ss.jpg"}, names);
  }
}

// Opening a page with nothing pending changes neither its files nor the
// database, whatever else lies in the folder.
TEST_F(DiaryPageFilesTest, OpeningAPageWithNothingPendingChangesNothing) {
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A"), Source("fa.jpg", "FA")));
  Source("faMask.png", "MA");
  ASSERT_EQ(0, Save(kFilesPage, page));
  std::wstring background = Source("sea.jpg", "S");
  ASSERT_EQ(0, store->SaveBackground(background, L"", kFilesPage));
  testkit::TempDir other;
  other.Write("notes.tmp", "N");
  other.Write("1300000000.jpg.tmp", "T");
  other.Write("1300000000.jpg.x1.tmp", "X");
  for (const char* name : {"notes.tmp", "1300000000.jpg.tmp", "1300000000.jpg.x1.tmp"})
    std::filesystem::copy_file(other.path() + "/" + name, pagetest::Native(inDay(L"")) + name);
  const auto filesBefore = FolderFiles(inDay(L""));
  const std::string databaseBefore = Read(folder() + L"/UserData.db");

  CDiaryStore reopened(folder());
  auto* db = static_cast<CDiaryDBInfo*>(reopened.m_pDiaryDB);
  std::vector<CPhotoObj*> loaded;
  ASSERT_EQ(0, db->LoadPhotoObjects(&loaded, kFilesPage));
  Page rows(loaded.begin(), loaded.end());
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("A", Read(rows[0]->ImagePath));
  std::wstring loadedBackground;
  ASSERT_EQ(0, db->LoadBackground(&loadedBackground, nullptr, kFilesPage));
  std::vector<std::wstring> files;
  ASSERT_TRUE(db->FilesOfPage(kFilesPage, true, &files));
  EXPECT_EQ(filesBefore, FolderFiles(inDay(L"")));
  EXPECT_EQ(databaseBefore, Read(folder() + L"/UserData.db"));
}

// A record of moves in a person's folder from elsewhere may name anything: a
// move that would lead out of the page's folder, through a link, or put a file
// other than a temporary of the name in its place is dropped untouched.
TEST_F(DiaryPageFilesTest, RecordedMovesNeverReachPastThePageFolder) {
  namespace fs = std::filesystem;
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A")));
  page.push_back(Photo(kFilesPage, Source("b.jpg", "B")));
  ASSERT_EQ(0, Save(kFilesPage, page));
  testkit::TempDir outside;
  outside.Write("victim.jpg", "V");
  outside.Write("victim.jpg.0.tmp", "T");
  const std::string day = pagetest::Native(inDay(L""));
  fs::create_directory_symlink(outside.path(), day + "link");
  const std::string dayBelow = fs::relative(day, pagetest::Native(folder())).string();
  const std::string up = fs::relative(outside.path(), pagetest::Native(folder())).string();
  struct Case {
    std::string folder, temporary, name;
  };
  const Case cases[] = {
      {up, "victim.jpg.0.tmp", "victim.jpg"},
      {up, "", "victim.jpg"},
      {dayBelow + "/link", "", "victim.jpg"},
      {dayBelow, "", fs::relative(outside.path(), day).string() + "/victim.jpg"},
      {dayBelow, "link/victim.jpg.0.tmp", "1300000000.jpg"},
      {dayBelow, "1300000001.jpg", "1300000000.jpg"},  // a file of the page, no temporary
      {"/" + outside.path(), "", "victim.jpg"},
  };
  RawDatabase raw(pagetest::Native(folder()) + "/UserData.db");
  ASSERT_TRUE(raw.Exec("create table if not exists DiaryFileMoveTable(Folder,TempName,FileName)"));
  for (const Case& c : cases) {
    char* row = sqlite3_mprintf("insert into DiaryFileMoveTable values(%Q,%Q,%Q)", c.folder.c_str(),
                                c.temporary.c_str(), c.name.c_str());
    ASSERT_TRUE(raw.Exec(row));
    sqlite3_free(row);
  }
  std::vector<CPhotoObj*> loaded;
  ASSERT_EQ(0, store->LoadPhotoObjects(&loaded, kFilesPage));
  Page rows(loaded.begin(), loaded.end());
  EXPECT_EQ("V", testkit::ReadFileBytes(outside.path() + "/victim.jpg"));
  EXPECT_EQ("T", testkit::ReadFileBytes(outside.path() + "/victim.jpg.0.tmp"));
  EXPECT_EQ("A", Read(inDay(L"1300000000.jpg")));
  EXPECT_EQ("B", Read(inDay(L"1300000001.jpg")));
  EXPECT_TRUE(raw.Texts("select FileName from DiaryFileMoveTable").empty());
}

// Inside a batch the page's files change only once the batch has committed,
// even when the batch reads the page again after saving it.
TEST_F(DiaryPageFilesTest, FilesSavedInABatchWaitForItsCommit) {
  Page page;
  page.push_back(Photo(kFilesPage, Source("a.jpg", "A")));
  page.push_back(Photo(kFilesPage, Source("b.jpg", "B")));
  ASSERT_EQ(0, Save(kFilesPage, page));
  {
    CDBBatch batch(store);
    Page swapped = Load(kFilesPage);
    ASSERT_EQ(2u, swapped.size());
    std::swap(swapped[0], swapped[1]);
    ASSERT_EQ(0, Save(kFilesPage, swapped));
    std::vector<std::wstring> files;
    ASSERT_TRUE(store->FilesOfPage(kFilesPage, false, &files));
    Page again = Load(kFilesPage);
    EXPECT_EQ("A", Read(inDay(L"1300000000.jpg")));
    EXPECT_EQ("B", Read(inDay(L"1300000001.jpg")));
  }
  EXPECT_EQ("B", Read(inDay(L"1300000000.jpg")));
  EXPECT_EQ("A", Read(inDay(L"1300000001.jpg")));
  std::set<std::string> names;
  for (const auto& file : FolderFiles(inDay(L""))) names.insert(file.first);
  EXPECT_EQ((std::set<std::string>{"1300000000.jpg", "1300000001.jpg"}), names);
}

// A page replaced inside a batch, as a download replaces it: its old files
// are dropped and new ones saved. Killed before the batch commits, the page
// reopens with its old rows and every old file; committed, it has the new
// picture and background, and the file no row names any more is gone.
TEST_F(DiaryPageFilesTest, FilesDroppedInABatchGoOnlyOnceItCommits) {
  struct Case {
    int killAt;  // a step of the new page's saves; 0: none
    bool replaced;
  };
  const Case cases[] = {{1, false}, {2, false}, {3, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("killed after step " + std::to_string(c.killAt));
    std::filesystem::remove_all(pagetest::Native(folder()));
    std::filesystem::create_directories(pagetest::Native(folder()));
    Page old;
    old.push_back(Photo(kFilesPage, Source("a.jpg", "A")));
    old.push_back(Photo(kFilesPage, Source("b.jpg", "B")));
    ASSERT_EQ(0, Save(kFilesPage, old));
    std::wstring background = Source("sea.jpg", "S1");
    ASSERT_EQ(0, store->SaveBackground(background, L"", kFilesPage));
    Gdiplus::Bitmap thumbnail(6, 5, PixelFormat32bppARGB);
    ASSERT_EQ(0, holder.SaveThumbnail(&thumbnail, kFilesPage));
    const std::wstring fresh = Source("n.jpg", "N"), hill = Source("hill.jpg", "S2");

    const Ending ending = SaveInChild(c.killAt, [&] {
      CDBBatch batch(store);
      std::vector<DiaryIndexRecord> rows;
      store->QueryDiaries(&rows, 0, 0, 0, kFilesPage, nullptr);
      for (const DiaryIndexRecord& row : rows) holder.DeleteDiaryFiles(row);
      Page page;
      page.push_back(Photo(kFilesPage, fresh));
      std::wstring path = hill;
      return Save(kFilesPage, page) == 0 && store->SaveBackground(path, L"", kFilesPage) == 0;
    });
    ASSERT_EQ(c.killAt != 0 ? Ending::kKilled : Ending::kSaved, ending);

    CDiaryStore reopened(folder());
    std::vector<CPhotoObj*> loaded;
    ASSERT_EQ(0, reopened.m_pDiaryDB->LoadPhotoObjects(&loaded, kFilesPage));
    Page rows(loaded.begin(), loaded.end());
    std::vector<std::string> pictures;
    for (const auto& o : rows) pictures.push_back(Read(o->ImagePath));
    std::wstring loadedBackground;
    ASSERT_EQ(0, reopened.m_pDiaryDB->LoadBackground(&loadedBackground, nullptr, kFilesPage));
    std::set<std::string> names;
    for (const auto& file : FolderFiles(inDay(L""))) names.insert(file.first);
    if (c.replaced) {
      EXPECT_EQ(std::vector<std::string>{"N"}, pictures);
      EXPECT_EQ("S2", Read(loadedBackground));
      EXPECT_EQ((std::set<std::string>{"1300000000.jpg", "BackGround_1300000000.jpg",
                                       "1300000000ss.jpg"}),
                names);
    } else {
      EXPECT_EQ((std::vector<std::string>{"A", "B"}), pictures);
      EXPECT_EQ("S1", Read(loadedBackground));
      EXPECT_EQ((std::set<std::string>{"1300000000.jpg", "1300000001.jpg",
                                       "BackGround_1300000000.jpg", "1300000000ss.jpg"}),
                names);
    }
  }
}
