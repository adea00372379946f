/*
 * Runs the template store on a real database and picture files in temporary folders, and checks
 * both what it returns and what lies on disk. The usual path is that a test writes a tagged source
 * picture, the store copies it into the template's numbered folder and shortens the path in the
 * record, and a later load gives full paths back. A second database connection and plain file
 * reads confirm the result apart from the store. Further tests kill a save at each step in a child
 * process, put links or bad data in the store's way, or reach the store through the person object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "LockingProcess.h"
#include "PageFixture.h"
#include "RawDatabase.h"
#include "kernel/CodePage.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/Person.h"
#include "store/TemplateDBInfo.h"
#include "store/TemplateStore.h"

using pagetest::Exists;
using pagetest::Read;

namespace {

// Also the base of the names on disk: the folder is 7001, the background Bgk_7001 and the first
// two photos 7001 and 7002.
const int kSerial = 7001;

// A program folder of its own: the store writes Theme/ there.
class TemplateStoreTest : public ::testing::Test {
 protected:
  // The folder name holds Chinese and a space, so every test also covers such paths. The store
  // member was constructed before the folder existed.
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::filesystem::create_directories(dir.path() + "/程序 目录/Theme");
  }
  std::wstring theme() const { return dir.wpath() + L"程序 目录/Theme/"; }
  std::string dbPath() const { return dir.path() + "/程序 目录/Theme/ovthumbs.db"; }
  // Where a template's file is expected: the theme folder, then the serial number as a folder,
  // then the name.
  std::wstring inTemplate(int serial, const std::wstring& name) const {
    return theme() + std::to_wstring(serial) + L"/" + name;
  }
  // Writes a picture whose content is just the tag. Reading a copy gives the tag back, which tells
  // which source ended up under which name.
  std::wstring Source(const std::string& name, const std::string& tag) {
    return pagetest::WriteTagged(dir, "源/" + name, tag);
  }
  TemplateRecord Template(int serial, const std::wstring& name = L"t") {
    TemplateRecord r;
    r.SerialNumber = serial;
    r.TemplateName = name;
    r.PreTime = 0;
    r.EndTime = 30;
    r.TemplateType = 3;
    return r;
  }

  // Must stay above the store, whose initializer calls theme() and so reads this member.
  testkit::TempDir dir;
  CTemplateDBInfo store{theme()};
};

// The raw connection gives UTF-8 text, so wide strings are converted before they are compared with
// it.
std::string Narrow(const wchar_t* text) { return platform::ToUtf8(text); }

}  // namespace

TEST_F(TemplateStoreTest, AddCopiesThePicturesAndQueryGivesFullPaths) {
  TemplateRecord added = Template(kSerial, L"满月 'one' month");
  added.TempBkgPath = Source("sea.jpg", "sea");
  added.TempHintContent = L"hint";
  added.ThumbImgSize = 3;
  // The buffer holds exactly ThumbImgSize bytes with no terminator, since the picture is binary
  // data with its length kept beside it.
  added.ThumbImg = static_cast<unsigned char*>(malloc(3));
  std::memcpy(added.ThumbImg, "abc", 3);
  added.ThumbWidth = 2;
  added.ReservInt2 = 1;
  ASSERT_EQ(0, store.AddTemplate(added));
  // The call rewrites the caller's record: the full source path becomes the bare name made of the
  // serial number and the source's extension.
  EXPECT_EQ(L"Bgk_7001.jpg", added.TempBkgPath);
  EXPECT_EQ(L"Effect_", added.TempEffectPath);  // nothing to copy
  EXPECT_EQ("sea", Read(inTemplate(kSerial, L"Bgk_7001.jpg")));
  // No connection stays open between operations.
  EXPECT_EQ(nullptr, store.GetDBHandle());

  RawDatabase raw(dbPath());
  ASSERT_TRUE(raw.ok());
  // SQLite keeps the text after its own "CREATE TABLE".
  EXPECT_EQ(Narrow(CTemplateDBInfo::kCreateTemplateIndexTable).substr(12),
            raw.CreateText("TemplateIndexTable").substr(12));
  EXPECT_EQ(std::vector<std::string>{"abc"}, raw.Texts("select ThumbImg from TemplateIndexTable"));

  // The query hands out records that the caller owns; each one must go through
  // DeleteTemplateRecord. The zeros mean no filter on moment, type or serial.
  std::vector<TemplateRecord*> found;
  ASSERT_EQ(0, store.QueryTemplates(&found, 0, 0, 0));
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(added.TemplateName, found[0]->TemplateName);
  EXPECT_EQ(1, found[0]->TemplateNo);
  EXPECT_EQ(1, found[0]->ReservInt2);
  EXPECT_EQ(3, found[0]->ThumbImgSize);
  // A query reports the size of the thumbnail but does not load its bytes, so a size above zero
  // does not mean there is a buffer to read.
  EXPECT_EQ(nullptr, found[0]->ThumbImg);
  EXPECT_EQ(platform::NormalizePath(inTemplate(kSerial, L"Bgk_7001.jpg")),
            platform::NormalizePath(found[0]->TempBkgPath));
  EXPECT_EQ("sea", Read(found[0]->TempBkgPath));
  for (TemplateRecord* r : found) DeleteTemplateRecord(r);

  // A new background replaces the stored name and the file.
  TemplateRecord update = Template(kSerial);
  // The stored name takes its extension from the new source, so going from jpg to png changes the
  // name in the row as well.
  update.TempBkgPath = Source("hill.png", "hill");
  // Here success is 1, unlike the other operations, which give 0.
  EXPECT_EQ(1, store.UpdateTemplateBackground(update));
  EXPECT_EQ(L"Bgk_7001.png", update.TempBkgPath);
  EXPECT_EQ((std::vector<std::string>{"Bgk_7001.png"}),
            raw.Texts("select TempBkgPath from TemplateIndexTable"));
  // A record that names no stored template gives 0. The parameter needs a named object rather than
  // a temporary, which the dereferenced pointer provides until the statement ends.
  EXPECT_EQ(0, store.UpdateTemplateBackground(*std::make_unique<TemplateRecord>()));
}

TEST_F(TemplateStoreTest, QueryFiltersByMomentTypeNameAndSerial) {
  struct Row {
    int serial, pre, end, type;
    const wchar_t* name;
  };
  // Moment 7 lies in the ranges of rows 1 and 2, and moment 30 in those of rows 2 and 3, so a
  // wrong bound changes the result.
  for (const Row& r : {Row{1, 0, 10, 1, L"男孩"}, Row{2, 5, 40, 2, L"it's"}, Row{3, 28, 31, 21, L"x"}}) {
    TemplateRecord t = Template(r.serial, r.name);
    t.PreTime = r.pre;
    t.EndTime = r.end;
    t.TemplateType = r.type;
    ASSERT_EQ(0, store.AddTemplate(t));
  }
  struct Case {
    int moment, type, serial;
    std::wstring name;
    std::vector<int> expected;
  };
  // Moment 0 returns row 2 although it starts at 5, so 0 means any moment. Moment 30 fits rows 2
  // and 3, and type 21 leaves row 3. The name with quotes and "or" must match nothing, as it would
  // match every row if it were read as SQL.
  for (const Case& c : {Case{0, 0, 0, L"", {1, 2, 3}}, Case{7, 0, 0, L"", {1, 2}},
                        Case{30, 21, 0, L"", {3}}, Case{0, 0, 0, L"it's", {2}},
                        Case{0, 0, 0, L"男孩", {1}}, Case{0, 0, 0, L"x' or '1'='1", {}},
                        Case{0, 0, 3, L"", {3}}, Case{6, 2, 2, L"it's", {2}}}) {
    std::vector<TemplateRecord*> found;
    ASSERT_EQ(0, store.QueryTemplates(&found, c.moment, c.type, c.serial, c.name));
    // Compared as a list, so the order of the rows counts as well as which ones come back.
    std::vector<int> serials;
    for (TemplateRecord* r : found) {
      serials.push_back(r->SerialNumber);
      DeleteTemplateRecord(r);
    }
    EXPECT_EQ(c.expected, serials) << c.moment << " " << c.type << " " << c.serial;
  }
}

TEST_F(TemplateStoreTest, TextRowsKeepTheStyleWordAndReplaceTheOldRows) {
  CTextObj text;
  text.SerialNumber = kSerial;
  text.TextContent = L"宝宝 'said' \"hi\"";
  text.FontType = L"微软雅黑";
  text.Style = 69;
  // A fraction is needed to show the difference between what is stored and what is loaded, both
  // checked below.
  text.m_dAngle = -30.7;
  text.m_rect = RECT{10, 20, 110, 70};
  text.m_nResvInt1 = 5;
  text.m_nResvInt2 = 6;
  text.ReservInt3 = 7;
  // Two equal objects go in first, so the single row found after the next save proves that the old
  // rows were removed.
  ASSERT_EQ(0, store.SaveTextObjects({text, text}, kSerial));
  ASSERT_EQ(0, store.SaveTextObjects({text}, kSerial));  // replaces, not adds

  std::vector<CTextObj> loaded;
  ASSERT_EQ(0, store.LoadTextObjects(&loaded, kSerial));
  ASSERT_EQ(1u, loaded.size());
  const CTextObj& got = loaded[0];
  EXPECT_EQ(text.TextContent, got.TextContent);
  EXPECT_EQ(69, got.Style);
  EXPECT_EQ(0, got.m_bBold);  // templates keep the word, not the flags
  EXPECT_EQ(0, got.m_bLocked);
  // Loading cuts the fraction towards zero; rounding down would have given -31.
  EXPECT_EQ(-30.0, got.m_dAngle);
  EXPECT_EQ(110, got.m_rect.right);
  EXPECT_EQ(70, got.m_rect.bottom);
  EXPECT_EQ(5, got.m_nResvInt1);
  EXPECT_EQ(6, got.m_nResvInt2);
  EXPECT_EQ(7, got.ReservInt3);
  RawDatabase raw(dbPath());
  // The column itself still holds the full angle; only the loaded object loses the fraction.
  EXPECT_EQ(std::vector<std::string>{"-30.7"},
            raw.Texts("select Angle from TemplateTextObjectTable"));
  EXPECT_EQ(Narrow(CTemplateDBInfo::kCreateTemplateTextObjectTable).substr(12),
            raw.CreateText("TemplateTextObjectTable").substr(12));

  // Serial 0 is refused, and the list keeps the one object from the load before.
  EXPECT_EQ(-1, store.LoadTextObjects(&loaded, 0));
  EXPECT_EQ(1u, loaded.size());
}

TEST_F(TemplateStoreTest, PhotoFilesAreNamedByPositionWithoutOverwritingEachOther) {
  std::vector<CPhotoObj> photos(2);
  photos[0].SerialNumber = photos[1].SerialNumber = kSerial;
  photos[0].ImagePath = Source("a.jpg", "A");
  photos[0].Frame = Source("f.jpg", "F");
  // A frame's mask is found by name beside the frame: f.jpg goes with fMask.png. No field of the
  // object mentions it.
  pagetest::WriteTagged(dir, "源/fMask.png", "M");
  photos[1].ImagePath = Source("b.jpg", "B");
  photos[1].RgnShapeType = L"heart";
  photos[1].m_nResvInt[2] = 9;
  ASSERT_EQ(0, store.SavePhotoObjects(photos, kSerial));
  // Pictures are named by serial plus position, frames by the same number plus 100. The objects
  // passed in are changed to these bare names.
  EXPECT_EQ(L"7001.jpg", photos[0].ImagePath);
  EXPECT_EQ(L"7101.jpg", photos[0].Frame);
  EXPECT_EQ("A", Read(inTemplate(kSerial, L"7001.jpg")));
  EXPECT_EQ("F", Read(inTemplate(kSerial, L"7101.jpg")));
  // The mask follows its frame's new name, so the pair can still be found together.
  EXPECT_EQ("M", Read(inTemplate(kSerial, L"7101Mask.png")));
  EXPECT_EQ("B", Read(inTemplate(kSerial, L"7002.jpg")));

  // Loaded back with full paths, then saved in the other order: each file
  // still gets the picture of the object now at its position.
  std::vector<CPhotoObj> loaded;
  ASSERT_EQ(0, store.LoadPhotoObjects(&loaded, kSerial));
  ASSERT_EQ(2u, loaded.size());
  EXPECT_EQ("A", Read(loaded[0].ImagePath));
  EXPECT_EQ("F", Read(loaded[0].Frame));
  EXPECT_EQ(9, loaded[1].m_nResvInt[2]);
  // Each object's source file is now the other one's target. Copying one straight over the other
  // would destroy a picture before it had been read.
  std::swap(loaded[0], loaded[1]);
  ASSERT_EQ(0, store.SavePhotoObjects(loaded, kSerial));
  EXPECT_EQ("B", Read(inTemplate(kSerial, L"7001.jpg")));
  EXPECT_EQ("A", Read(inTemplate(kSerial, L"7002.jpg")));
  // The frame belongs to the object that moved to second place, so it goes from 7101 to 7102 and
  // its mask goes with it.
  EXPECT_EQ("F", Read(inTemplate(kSerial, L"7102.jpg")));
  EXPECT_EQ("M", Read(inTemplate(kSerial, L"7102Mask.png")));

  // An empty list changes nothing.
  std::vector<CPhotoObj> none;
  // Refused rather than taken as a request to remove all photos; the two rows counted below are
  // still there.
  EXPECT_EQ(-1, store.SavePhotoObjects(none, kSerial));
  RawDatabase raw(dbPath());
  EXPECT_EQ(2, raw.Int("select count(*) from TemplatePhotoObjectTable"));
  EXPECT_EQ(Narrow(CTemplateDBInfo::kCreateTemplatePhotoObjectTable).substr(12),
            raw.CreateText("TemplatePhotoObjectTable").substr(12));
  EXPECT_EQ(-1, store.LoadPhotoObjects(&loaded, 0));
}

// A template's photos changing places, and a new background, each killed at
// every step of the save in turn. Opened again, the template shows wholly the
// old pictures or wholly the new ones, and no temporary or record is left.
TEST_F(TemplateStoreTest, AKilledSaveLeavesTheOldOrTheNewPictures) {
  using Pictures = std::vector<std::string>;
  // Reads what the files hold, in the order of the rows. A failed load gives an empty list, which
  // matches neither the old nor the new pictures.
  auto photos = [](CTemplateDBInfo& from) {
    std::vector<CPhotoObj> loaded;
    from.LoadPhotoObjects(&loaded, kSerial);
    Pictures pictures;
    for (const CPhotoObj& o : loaded) pictures.push_back(Read(o.ImagePath));
    return pictures;
  };
  // The same for the background, releasing the records that the query hands out.
  auto background = [](CTemplateDBInfo& from) {
    std::vector<TemplateRecord*> rows;
    from.QueryTemplates(&rows, 0, 0, kSerial);
    Pictures pictures;
    for (TemplateRecord* r : rows) {
      pictures.push_back(Read(r->TempBkgPath));
      DeleteTemplateRecord(r);
    }
    return pictures;
  };
  struct Case {
    const char* name;
    std::function<bool(CTemplateDBInfo&)> save;
    std::function<Pictures(CTemplateDBInfo&)> read;
    Pictures before, after;
    // Two photos make 3 + 2 + 1 = 6 steps and one background 3 + 1 + 1 = 5. A change in the steps
    // of the save must be carried over here.
    int steps;  // prepared, rows written, committed; then one per file and the record cleared
  };
  const Case cases[] = {
      {"photos",
       [&](CTemplateDBInfo& s) {
         std::vector<CPhotoObj> loaded;
         // Runs in the child process, so a failure is returned as false and not asserted here.
         if (s.LoadPhotoObjects(&loaded, kSerial) != 0 || loaded.size() != 2) return false;
         std::swap(loaded[0], loaded[1]);
         return s.SavePhotoObjects(loaded, kSerial) == 0;
       },
       photos, {"A", "B"}, {"B", "A"}, 3 + 2 + 1},
      {"background",
       [&](CTemplateDBInfo& s) {
         TemplateRecord r = Template(kSerial);
         r.TempBkgPath = Source("hill.jpg", "S2");
         return s.UpdateTemplateBackground(r) == 1;
       },
       background, {"S1"}, {"S2"}, 3 + 1 + 1},
  };
  for (const Case& c : cases) {
    int kills = 0;
    // The limit of 20 only bounds the loop. It normally ends when the save finishes before the
    // chosen step: with 6 steps, that is at 7.
    for (int killAt = 1; killAt < 20; ++killAt) {
      SCOPED_TRACE(std::string(c.name) + ", killed after step " + std::to_string(killAt));
      // Each kill starts from an empty folder, so nothing left by the round before can hide or
      // cause a failure.
      std::filesystem::remove_all(dir.path() + "/程序 目录/Theme");
      std::filesystem::create_directories(dir.path() + "/程序 目录/Theme");
      TemplateRecord record = Template(kSerial);
      record.TempBkgPath = Source("sea.jpg", "S1");
      ASSERT_EQ(0, store.AddTemplate(record));
      std::vector<CPhotoObj> first(2);
      first[0].SerialNumber = first[1].SerialNumber = kSerial;
      first[0].ImagePath = Source("a.jpg", "A");
      first[1].ImagePath = Source("b.jpg", "B");
      ASSERT_EQ(0, store.SavePhotoObjects(first, kSerial));

      const pagetest::Ending ending =
          pagetest::SaveInChild(killAt, [&] { return c.save(store); });
      ASSERT_NE(pagetest::Ending::kFailed, ending);
      if (ending == pagetest::Ending::kKilled) ++kills;

      // A new store object knows nothing of the interrupted save and has only the files and the
      // database to go by.
      CTemplateDBInfo reopened(theme());
      // Steps 1 and 2 come before the commit, so a kill there must leave the old pictures. From
      // step 3 on the new ones must appear, even if no file had been put in place yet.
      const bool committed = ending == pagetest::Ending::kSaved || killAt > 2;
      EXPECT_EQ(committed ? c.after : c.before, c.read(reopened));
      // Checked after the read above, since temporaries need to be gone only once the template has
      // been opened again.
      for (const auto& entry :
           std::filesystem::directory_iterator(pagetest::Native(theme() + L"7001")))
        EXPECT_NE(".tmp", entry.path().extension().string()) << entry.path();
      RawDatabase raw(dbPath());
      // A row left here would mean that file moves are still recorded as pending.
      EXPECT_EQ(0, raw.Int("select count(*) from TemplateFileMoveTable"));
      if (ending == pagetest::Ending::kSaved) break;
    }
    // Shows that every step was really hit, and that the loop did not end early on a finished
    // save.
    EXPECT_EQ(c.steps, kills) << c.name;
  }
}

TEST_F(TemplateStoreTest, DeleteRemovesTheFolderButFollowsNoLink) {
  TemplateRecord t = Template(kSerial);
  ASSERT_EQ(0, store.AddTemplate(t));
  testkit::TempDir outside;
  outside.Write("keep.txt", "keep");
  const std::string folder = dir.path() + "/程序 目录/Theme/7001";
  std::filesystem::create_directories(folder + "/sub/deeper");
  // Two kinds of link, one to a folder inside a subfolder and one to a file. Following either
  // would delete something outside the template.
  std::filesystem::create_symlink(outside.path(), folder + "/sub/link");
  std::filesystem::create_symlink(outside.path() + "/keep.txt", folder + "/file-link");
  ASSERT_EQ(0, store.DeleteTemplate(t));  // no object rows: still fine
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ("keep", testkit::ReadFileBytes(outside.path() + "/keep.txt"));
  std::vector<TemplateRecord*> found;
  ASSERT_EQ(0, store.QueryTemplates(&found, 0, 0, 0));
  EXPECT_TRUE(found.empty());

  // A link in the template folder's place goes by itself.
  TemplateRecord linked = Template(kSerial + 1);
  ASSERT_EQ(0, store.AddTemplate(linked));
  const std::string linkedFolder = dir.path() + "/程序 目录/Theme/7002";
  // The real folder is swapped for a link, so that the deletion meets the link at the top and not
  // inside the tree.
  std::filesystem::remove_all(linkedFolder);
  std::filesystem::create_directory_symlink(outside.path(), linkedFolder);
  ASSERT_EQ(0, store.DeleteTemplate(linked));
  // symlink_status looks at the link itself. A plain exists() would follow it, and could not tell
  // a link whose target is gone from no link at all.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(linkedFolder)));
  EXPECT_EQ("keep", testkit::ReadFileBytes(outside.path() + "/keep.txt"));
}

// A template's shape is a file of its own folder or an installed shape,
// found by the name its row keeps; no row reaches any other file, be it named
// by a full path, a path from the working folder, ".." or a link.
TEST_F(TemplateStoreTest, AShapeIsTheTemplatesOwnOrAnInstalledOne) {
  namespace fs = std::filesystem;
  std::vector<CPhotoObj> photos(1);
  photos[0].SerialNumber = kSerial;
  photos[0].ImagePath = Source("a.jpg", "A");
  // Creates the template folder and the single row whose shape is rewritten for each case.
  ASSERT_EQ(0, store.SavePhotoObjects(photos, kSerial));
  pagetest::WriteTagged(dir, "程序 目录/Theme/7001/own.png", "own");
  testkit::TempDir outside;
  const std::string secret = outside.Write("secret.png", "secret");
  // The link lies in the template's own folder but leads outside, so a check of the name alone
  // would accept it.
  fs::create_symlink(secret, Narrow(inTemplate(kSerial, L"alias.png").c_str()));
  std::string installed;
  // Any installed png will do. The order of the listing is not fixed, so the name is taken from
  // the folder and not written into the test.
  for (const auto& entry : fs::directory_iterator(platform::NativePath(CTools::ExeFolder() + L"Region")))
    if (entry.path().extension() == ".png") installed = entry.path().filename().string();
  ASSERT_FALSE(installed.empty());
  const std::wstring installedPath = CTools::ExeFolder() + L"Region/" + platform::FromNativePath(installed);

  // The working folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const fs::path working = fs::current_path();
  fs::current_path(outside.path());  // "secret.png" names a file from the working folder
  struct Case {
    std::string stored;
    std::wstring shape;
  };
  // An empty shape means that the stored name was refused. In the last two cases only the final
  // part of the path counts: the folders before it need not exist, and the name is looked up among
  // the installed shapes.
  const Case cases[] = {
      {"/etc/passwd", L""},
      {secret, L""},
      {"secret.png", L""},
      {fs::relative(secret, dir.path() + "/程序 目录/Theme/7001").string(), L""},
      {"alias.png", L""},
      {"own.png", inTemplate(kSerial, L"own.png")},
      {"Region\\" + installed, installedPath},
      {"/home/someone/y_2011/m_3/d_13/" + installed, installedPath},  // saved from a page
  };
  RawDatabase raw(dbPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Has no condition because the table holds just one row. Writing it directly puts in names
    // that a save through the store might not produce.
    ASSERT_TRUE(raw.Exec("update TemplatePhotoObjectTable set RgnShapeType = '" + c.stored + "'"));
    std::vector<CPhotoObj> loaded;
    // A refused shape does not make the load fail; the photo still comes back, just without a
    // shape.
    ASSERT_EQ(0, store.LoadPhotoObjects(&loaded, kSerial));
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(Narrow(c.shape.c_str()), Narrow(loaded[0].RgnShapeType.c_str()));
  }
  fs::current_path(working);
}

TEST_F(TemplateStoreTest, TypesComeBackInTheirOrder) {
  std::vector<TemplateTypeItem> types;
  EXPECT_EQ(-1, store.LoadTemplateTypes(&types));  // no table yet
  // An empty list is refused, just as for photos.
  EXPECT_EQ(-1, store.AddTemplateType({}));
  ASSERT_EQ(0, store.AddTemplateType({{L"生日", 1}, {L"满月 'a'", 21}}));
  ASSERT_EQ(0, store.AddTemplateType({{L"生日", 1}}));  // adds, never replaces
  ASSERT_EQ(0, store.LoadTemplateTypes(&types));
  // The repeated type is kept as a third row, so the order is 1, 21, 1.
  ASSERT_EQ(3u, types.size());
  EXPECT_EQ(L"满月 'a'", types[1].TemplateTypeName);
  EXPECT_EQ(21, types[1].TemplateType);
  EXPECT_EQ(1, types[2].TemplateType);
  EXPECT_EQ(Narrow(CTemplateDBInfo::kCreateTemplateTypeTable).substr(12),
            RawDatabase(dbPath()).CreateText("TemplateTypeTable").substr(12));
}

TEST_F(TemplateStoreTest, AFileThatIsNotADatabaseOrIsLockedIsLeftAsItIs) {
  {
    // Plain text in the database's place: the file exists and can be opened, but it has no SQLite
    // header.
    std::FILE* f = std::fopen(dbPath().c_str(), "wb");
    std::fputs("this is no database, only text that fills a page of bytes", f);
    std::fclose(f);
  }
  const std::string before = testkit::ReadFileBytes(dbPath());
  TemplateRecord t = Template(kSerial);
  std::vector<TemplateRecord*> found;
  std::vector<TemplateTypeItem> types;
  EXPECT_EQ(-1, store.AddTemplate(t));
  EXPECT_EQ(-1, store.QueryTemplates(&found, 0, 0, 0));
  EXPECT_EQ(-1, store.AddTemplateType({{L"a", 1}}));
  EXPECT_EQ(-1, store.LoadTemplateTypes(&types));
  EXPECT_EQ(-1, store.DeleteTemplate(t));
  // Five failed operations, writes among them, must not have changed a single byte.
  EXPECT_EQ(before, testkit::ReadFileBytes(dbPath()));
  EXPECT_EQ(nullptr, store.GetDBHandle());

  // With the text file gone, the same store object creates a new database, so the earlier failures
  // left nothing behind in it.
  std::filesystem::remove(dbPath());
  ASSERT_EQ(0, store.AddTemplateType({{L"a", 1}}));
  // The lock is held by another process, which the store's own process-wide lock cannot keep out.
  // It lasts as long as this object.
  LockingProcess locker(dbPath());
  ASSERT_TRUE(locker.locked());
  EXPECT_EQ(-1, store.AddTemplateType({{L"b", 2}}));
  EXPECT_EQ(-1, store.LoadTemplateTypes(&types));
}

TEST(TemplateHolderTest, ThePersonMakesOneTemplateStoreOnTheThemeFolder) {
  THREAD::CreateProcessLock();
  testkit::TempDir dir;
  CPerson person(dir.wpath());
  void* first = nullptr;
  void* again = nullptr;
  ASSERT_EQ(S_OK, person.GetDBObject(&first, kTemplateStore));
  ASSERT_EQ(S_OK, person.GetDBObject(&again, kTemplateStore));
  // The holder is made once and then shared, so callers must not delete what they are given.
  EXPECT_EQ(first, again);
  // The pointer comes back untyped; the cast is right only because the kind asked for was
  // kTemplateStore.
  auto* holder = static_cast<CTemplateStore*>(first);
  ASSERT_NE(nullptr, holder->m_pTemplateDB);
  EXPECT_EQ(CTools::GetThemeFolder(L""),
            static_cast<CTemplateDBInfo*>(holder->m_pTemplateDB)->GetFolder());
}
