/*
 * Checks what saving a diary page leaves in the database and in its date folder, and what loading
 * gives back. The fixture drives a CDiaryStore and the CDiaryDBInfo it holds, while a separate raw
 * connection reads the tables, so a save is judged without the loaders. Saving puts pictures and
 * frames into the folder under names built from the page's serial and writes bare names to the
 * rows; loading turns these into full paths. In a batch, rows reach the file only when the
 * outermost batch ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "PageFixture.h"
#include "RawDatabase.h"
#include "foundation/ImageFromMemory.h"
#include "kernel/CodePage.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/DiaryDBInfo.h"
#include "store/DiaryStore.h"

using pagetest::Exists;
using pagetest::Read;

namespace {

const int kPage = 1300000000;  // 2011-03-13, a moment well inside its day

class DiaryPageContentTest : public pagetest::DiaryFolderTest {
 protected:
  DiaryPageContentTest() : DiaryFolderTest(L"宝宝 的 数据", "照片 源/") {}
  std::string dbPath() const { return pagetest::Native(folder()) + "/UserData.db"; }
  std::wstring inPage(int serial, const std::wstring& name) const {
    return CTools::GetDateFolder(folder() + L"/", serial) + name;
  }
  // A photo object as the page hands it to the store, with its box.
  static std::unique_ptr<CPhotoObj> Photo(int serial, const std::wstring& image,
                                          const std::wstring& frame = L"") {
    auto o = DiaryFolderTest::Photo(serial, image, frame);
    o->m_rect = RECT{10, 20, 210, 170};
    return o;
  }
  // Goes through DeleteRemovedImages, which also stores the page's photos: a Load afterwards finds
  // them. The list only borrows the pointers; ownership stays with the caller's vector.
  int Save(int serial, std::vector<std::unique_ptr<CPhotoObj>>& objects) {
    std::vector<CPhotoObj*> list;
    for (auto& o : objects) list.push_back(o.get());
    return holder.DeleteRemovedImages(list, serial);
  }
  // The store hands out raw pointers that the caller must delete, so they are wrapped at once.
  // EXPECT is used because gtest's ASSERT macros need a function returning void.
  std::vector<std::unique_ptr<CPhotoObj>> Load(int serial) {
    std::vector<CPhotoObj*> loaded;
    EXPECT_EQ(0, store->LoadPhotoObjects(&loaded, serial));
    std::vector<std::unique_ptr<CPhotoObj>> owned;
    for (CPhotoObj* o : loaded) owned.emplace_back(o);
    return owned;
  }

  // Must stay declared before store, which is initialised from it; members are built in order of
  // declaration, after the base class that supplies folder().
  CDiaryStore holder{folder()};
  CDiaryDBInfo* store = static_cast<CDiaryDBInfo*>(holder.m_pDiaryDB);
};

std::string Narrow(const wchar_t* text) { return platform::ToUtf8(text); }

}  // namespace

TEST_F(DiaryPageContentTest, TextRowsCarryStyleOutlineAndAngle) {
  CTextObj text;
  text.SerialNumber = kPage;
  // A single quote would end an SQL string literal if it were not escaped; the text has to come
  // back unchanged, quotes and backslash included.
  text.TextContent = L"第一步 'quoted' \\ \"x\"";
  text.FontType = L"宋体";
  text.m_bBold = text.m_bUnderline = 1;
  text.m_bLocked = 1;
  text.m_fOutlineWidth = 1.5f;
  text.m_dAngle = 30.4;
  text.ReservInt1 = 0x112233;
  text.ReservInt3 = 4;
  text.ReservStr2 = L"r2";
  text.m_rect = RECT{5, 6, 105, 56};
  CTextObj thin = text;
  thin.m_fOutlineWidth = 1.234f;
  thin.m_bBold = thin.m_bUnderline = thin.m_bLocked = 0;
  ASSERT_EQ(0, store->SaveTextObjects({text, thin, thin}, kPage));
  ASSERT_EQ(0, store->SaveTextObjects({text, thin}, kPage));  // replaces the rows

  RawDatabase raw(dbPath());
  // Bold, underline and locked share one integer, each with its own bit: 69 is 64 + 4 + 1, and the
  // row with all three off holds 0.
  EXPECT_EQ((std::vector<long long>{69, 0}), raw.Ints("select Style from DiaryTextObjectTable"));
  // The outline width is kept in whole hundredths: 1.5 becomes 150, and 1.234 becomes 123 and
  // loses its last digit. The angle loses its fraction too, 30.4 turning into 30.
  EXPECT_EQ((std::vector<long long>{150, 123}),
            raw.Ints("select ReservInt2 from DiaryTextObjectTable"));
  EXPECT_EQ(30, raw.Int("select Angle from DiaryTextObjectTable"));
  // Twelve characters is the length of CREATE TABLE, which SQLite stores in upper case however it
  // was written; only the rest has to match.
  EXPECT_EQ(Narrow(CDiaryDBInfo::kCreateDiaryTextObjectTable).substr(12),
            raw.CreateText("DiaryTextObjectTable").substr(12));

  std::vector<CTextObj> loaded;
  ASSERT_EQ(0, store->LoadTextObjects(&loaded, kPage));
  ASSERT_EQ(2u, loaded.size());
  EXPECT_EQ(text.TextContent, loaded[0].TextContent);
  EXPECT_EQ(1, loaded[0].m_bBold);
  EXPECT_EQ(1, loaded[0].m_bUnderline);
  EXPECT_EQ(0, loaded[0].m_bItalic);
  EXPECT_TRUE(loaded[0].IsLocked());
  EXPECT_EQ(69, loaded[0].Style);
  EXPECT_FLOAT_EQ(1.5f, loaded[0].m_fOutlineWidth);
  EXPECT_EQ(30.0, loaded[0].m_dAngle);
  EXPECT_EQ(0x112233, loaded[0].ReservInt1);
  EXPECT_EQ(4, loaded[0].ReservInt3);
  EXPECT_EQ(L"r2", loaded[0].ReservStr2);
  EXPECT_EQ(105, loaded[0].m_rect.right);
  EXPECT_EQ(56, loaded[0].m_rect.bottom);
  EXPECT_FALSE(loaded[1].IsLocked());
}

TEST_F(DiaryPageContentTest, PhotoSaveWritesEditedPicturesAndCopiesTheRest) {
  const std::wstring original = dir.wpath() + L"照片 源/a.JPG";
  ASSERT_TRUE(pagetest::WritePicture(original, L"image/png"));  // a PNG under a JPG name
  const std::wstring frame = dir.wpath() + L"照片 源/f.jpg";
  ASSERT_TRUE(pagetest::WritePicture(frame, L"image/jpeg"));
  ASSERT_TRUE(pagetest::WritePicture(dir.wpath() + L"照片 源/fMask.png", L"image/png"));
  // The page save hands the store a copy that shares the edited picture.
  Gdiplus::Bitmap edited(4, 3, PixelFormat32bppARGB);
  auto first = Photo(kPage, original, frame);
  CPhotoObj& copy = *first;
  copy.m_pImage = &edited;
  copy.m_bOwnsImage = FALSE;
  auto second = Photo(kPage, Source("b.png", "B"));
  // A shape is given as a full path, but its row holds the bare name without the extension, while
  // the copied file keeps the extension.
  second->RgnShapeType = Source("心形.png", "S");
  second->m_nOpacity = 40;
  second->SetColorMode(1);
  second->m_bOrnament = 1;
  // A source without an extension is not taken into the page: its path ends up empty, yet its row
  // is still written.
  auto third = Photo(kPage, Source("noextension", "N"));
  std::vector<CPhotoObj*> list{&copy, second.get(), third.get()};
  ASSERT_EQ(0, store->SavePhotoObjects(list, kPage));

  // Photo i is named serial + i and its frame serial + 100 + i, each with its source's extension,
  // so the first frame becomes 1300000100.jpg and the second picture 1300000001.png.
  EXPECT_EQ(L"1300000000.JPG", copy.ImagePath);
  EXPECT_EQ(nullptr, copy.GetPicture());  // the copy lets go of the shared picture
  // The edited picture is encoded afresh in the format its extension calls for; copying the source
  // would have left PNG bytes here.
  EXPECT_TRUE(pagetest::IsJpeg(Read(inPage(kPage, L"1300000000.JPG"))));
  EXPECT_EQ(Read(frame), Read(inPage(kPage, L"1300000100.jpg")));
  // The photo object does not name the mask; the store finds it beside the frame, as the frame's
  // name plus Mask.png, and copies it along.
  EXPECT_EQ(Read(dir.wpath() + L"照片 源/fMask.png"), Read(inPage(kPage, L"1300000100Mask.png")));
  EXPECT_EQ("B", Read(inPage(kPage, L"1300000001.png")));
  EXPECT_EQ("S", Read(inPage(kPage, L"心形.png")));
  EXPECT_EQ(L"", third->ImagePath);

  RawDatabase raw(dbPath());
  EXPECT_EQ((std::vector<std::string>{"1300000000.JPG", "1300000001.png", ""}),
            raw.Texts("select ImagePath from DiaryPhotoObjectTable"));
  EXPECT_EQ((std::vector<std::string>{"", "心形", ""}),
            raw.Texts("select RgnShapeType from DiaryPhotoObjectTable"));
  EXPECT_EQ(2, raw.Int("select ResvInt1 from DiaryPhotoObjectTable where PhotoNo = 2"));
  EXPECT_EQ(Narrow(CDiaryDBInfo::kCreateDiaryPhotoObjectTable).substr(12),
            raw.CreateText("DiaryPhotoObjectTable").substr(12));

  auto loaded = Load(kPage);
  ASSERT_EQ(3u, loaded.size());
  EXPECT_EQ(platform::NormalizePath(inPage(kPage, L"1300000000.JPG")),
            platform::NormalizePath(loaded[0]->ImagePath));
  EXPECT_EQ(Read(frame), Read(loaded[0]->Frame));
  EXPECT_EQ(40, loaded[1]->GetOpacity());
  EXPECT_EQ(1, loaded[1]->GetColorMode());
  EXPECT_EQ(1, loaded[1]->m_bOrnament);
  EXPECT_EQ(210, loaded[1]->m_rect.right);
  EXPECT_TRUE(loaded[2]->ImagePath.empty());

  std::vector<CPhotoObj*> none;
  EXPECT_EQ(-1, store->LoadPhotoObjects(&none, 0));
  EXPECT_TRUE(none.empty());
}

TEST_F(DiaryPageContentTest, RowsNamingMissingFilesLoadWithoutThosePictures) {
  auto photo = Photo(kPage, Source("a.jpg", "A"), Source("f.png", "F"));
  // A shape the installation does not hold: an installed one of the same name
  // would stand in for the page's lost copy.
  photo->RgnShapeType = Source("grandmas-quilt.png", "S");
  std::vector<std::unique_ptr<CPhotoObj>> page;
  page.push_back(std::move(photo));
  ASSERT_EQ(0, Save(kPage, page));
  // Only the files go; the row still names them. Loading clears the two names whose files are
  // missing and keeps the photo with its picture.
  std::filesystem::remove(pagetest::Native(inPage(kPage, L"1300000100.png")));
  std::filesystem::remove(pagetest::Native(inPage(kPage, L"grandmas-quilt.png")));
  auto loaded = Load(kPage);
  ASSERT_EQ(1u, loaded.size());
  EXPECT_TRUE(loaded[0]->Frame.empty());
  EXPECT_TRUE(loaded[0]->RgnShapeType.empty());
  EXPECT_EQ("A", Read(loaded[0]->ImagePath));
}

TEST_F(DiaryPageContentTest, BackgroundAndThumbRowsAreReplaced) {
  std::wstring path;
  EXPECT_EQ(-1, store->SaveBackground(path, L"", kPage));
  path = Source("sea.png", "sea");
  ASSERT_EQ(0, store->SaveBackground(path, L"", kPage));
  // The path argument is rewritten to the stored name, so it must be set to a source again before
  // the next save.
  EXPECT_EQ(L"BackGround_1300000000.png", path);
  path = Source("hill.png", "hill");
  ASSERT_EQ(0, store->SaveBackground(path, L"", kPage));
  RawDatabase raw(dbPath());
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryBKGTable"));
  EXPECT_EQ(1, raw.Int("select EffectPath is null from DiaryBKGTable"));

  std::wstring loaded = L"unchanged";
  // A page without a background is no error: the call returns 0 and leaves the output alone. A
  // page without a thumbnail, further down, gives -1 instead.
  ASSERT_EQ(0, store->LoadBackground(&loaded, nullptr, kPage + 1));
  EXPECT_EQ(L"unchanged", loaded);
  ASSERT_EQ(0, store->LoadBackground(&loaded, nullptr, kPage));
  EXPECT_EQ("hill", Read(loaded));
  EXPECT_EQ(-1, store->LoadBackground(&loaded, nullptr, 0));

  std::vector<unsigned char> thumb(IDiaryDBInfo::kThumbBytes, 7);
  EXPECT_EQ(-1, store->SaveThumb(nullptr, kPage));
  ASSERT_EQ(0, store->SaveThumb(thumb.data(), kPage));
  thumb[0] = 9;
  ASSERT_EQ(0, store->SaveThumb(thumb.data(), kPage));
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryThumbsTable"));
  std::vector<unsigned char> out(IDiaryDBInfo::kThumbBytes, 0);
  ASSERT_EQ(0, store->LoadThumb(out.data(), kPage));
  EXPECT_EQ(thumb, out);
  // A short blob is no thumbnail: nothing is read past its end.
  ASSERT_TRUE(raw.Exec("update DiaryThumbsTable set Img = x'0102'"));
  // Cleared first, so that even a partial copy of the two-byte blob would show in out[0].
  std::fill(out.begin(), out.end(), 0);
  EXPECT_EQ(-1, store->LoadThumb(out.data(), kPage));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(-1, store->LoadThumb(out.data(), kPage + 1));
}

TEST_F(DiaryPageContentTest, ReadersOfAMissingTableAndAFileThatIsNoDatabase) {
  std::vector<CTextObj> texts;
  std::vector<CPhotoObj*> photos;
  std::wstring path;
  std::vector<unsigned char> thumb(IDiaryDBInfo::kThumbBytes);
  // No save has run yet, so there is no table to read; each loader reports -1 rather than an empty
  // page.
  EXPECT_EQ(-1, store->LoadTextObjects(&texts, kPage));
  EXPECT_EQ(-1, store->LoadPhotoObjects(&photos, kPage));
  EXPECT_EQ(-1, store->LoadBackground(&path, nullptr, kPage));
  EXPECT_EQ(-1, store->LoadThumb(thumb.data(), kPage));

  {
    std::FILE* f = std::fopen(dbPath().c_str(), "wb");
    std::fputs("not a database at all, but some text of a page in length", f);
    std::fclose(f);
  }
  const std::string before = testkit::ReadFileBytes(dbPath());
  CTextObj text;
  path = Source("sea.png", "sea");
  EXPECT_EQ(-1, store->SaveTextObjects({text}, kPage));
  EXPECT_EQ(-1, store->SaveBackground(path, L"", kPage));
  EXPECT_EQ(-1, store->SaveThumb(thumb.data(), kPage));
  EXPECT_EQ(before, testkit::ReadFileBytes(dbPath()));
  EXPECT_EQ(nullptr, store->GetDBHandle());
}

TEST_F(DiaryPageContentTest, ThumbnailFileRoundTrips) {
  EXPECT_EQ(nullptr, holder.LoadThumbnail(kPage));  // no file yet
  Gdiplus::Bitmap picture(6, 5, PixelFormat32bppARGB);
  ASSERT_EQ(0, holder.SaveThumbnail(&picture, kPage));
  EXPECT_TRUE(pagetest::IsJpeg(Read(inPage(kPage, L"1300000000ss.jpg"))));
  // A MemoryImage is released with FreeMemoryImage, whereas the Bitmap from LoadThumbnailFile is
  // deleted by the caller.
  std::unique_ptr<MemoryImage, void (*)(MemoryImage*)> image(holder.LoadThumbnail(kPage),
                                                             FreeMemoryImage);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(6u, image->pImage->GetWidth());
  std::unique_ptr<Gdiplus::Bitmap> file(holder.LoadThumbnailFile(kPage));
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(5u, file->GetHeight());
  // Bytes that are not a picture give no image.
  std::filesystem::resize_file(pagetest::Native(inPage(kPage, L"1300000000ss.jpg")), 0);
  EXPECT_EQ(nullptr, holder.LoadThumbnail(kPage));
}

// A page written by several operations in a batch reaches the file as one
// transaction; an operation that fails inside it undoes only its own rows.
TEST_F(DiaryPageContentTest, ABatchWritesItsOperationsAsOne) {
  CTextObj text;
  text.SerialNumber = kPage;
  text.TextContent = L"kept";
  // This save creates the table, which has to exist before a trigger can be put on it.
  ASSERT_EQ(0, store->SaveTextObjects({text}, kPage));
  {
    RawDatabase raw(dbPath());
    ASSERT_TRUE(raw.Exec("create trigger refuse before insert on DiaryTextObjectTable "
                         "when new.TextContent = 'bad' begin select raise(abort, 'refused'); end;"));
  }
  {
    CDBBatch batch(store);
    DiaryIndexRecord row;
    row.SerialNumber = row.Time = kPage;
    row.DiaryName = L"一页";
    EXPECT_EQ(0, store->AddDiary(row));
    CTextObj bad = text;
    bad.TextContent = L"bad";
    // The good row comes before the one the trigger refuses, so the failure has to undo this
    // operation's own work and bring back the old row, while the diary added above stays in the
    // batch.
    EXPECT_EQ(-1, store->SaveTextObjects({text, bad}, kPage));
    {
      // Leaving a nested batch does not commit; its background waits for the outer batch like the
      // rest.
      CDBBatch inner(store);
      std::wstring background = Source("bg.png", "background");
      EXPECT_EQ(0, store->SaveBackground(background, L"", kPage));
    }
    // Still one open connection, and nothing in the file yet.
    EXPECT_NE(nullptr, store->GetDBHandle());
    // A second connection sees committed data only. It asks sqlite_master because DiaryIndexTable
    // itself does not exist for it yet.
    RawDatabase raw(dbPath());
    EXPECT_EQ(0, raw.Int("select count(*) from sqlite_master where name = 'DiaryIndexTable'"));
  }
  // Leaving the outer scope has committed the batch and closed its connection.
  EXPECT_EQ(nullptr, store->GetDBHandle());
  RawDatabase raw(dbPath());
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryIndexTable"));
  EXPECT_EQ((std::vector<std::string>{"kept"}), raw.Texts("select TextContent from DiaryTextObjectTable"));
  EXPECT_EQ(1, raw.Int("select count(*) from DiaryBKGTable"));
  // Without a batch every operation is its own again.
  ASSERT_EQ(0, store->SaveTextObjects({text, text}, kPage));
  EXPECT_EQ(2, raw.Int("select count(*) from DiaryTextObjectTable"));
}
