// Folder pages of the user-photo strip: 8 pictures a page in 2 columns of 4,
// files that are no pictures and folders passed over, the thumbnail sizes by
// proportion, and the label under each photo (its date taken, or the
// program's word for a photo of unknown date).
#include <QBuffer>
#include <QByteArray>

#include <cstdint>

#include "ExifDate.h"
#include "StripFixture.h"

namespace striptest {
namespace {

// A JPEG of w × h whose EXIF block holds only the date taken.
void WriteJpegTaken(const std::wstring& path, int w, int h, const std::string& date) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(0x9F, 0xC8, 0xA8));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "JPEG"));
  const std::string jpeg(bytes.constData(), static_cast<size_t>(bytes.size()));
  WriteText(path, uitest::WithDateTaken(jpeg, date));
}

class StripFolderTest : public StripTest {
 protected:
  std::wstring Folder(const std::wstring& name) {
    const std::wstring folder = dir.wpath() + name;
    std::filesystem::create_directories(Narrow(folder));
    return folder;
  }
};

TEST_F(StripFolderTest, NinePicturesMakeAPageOfEightAndAPageOfOne) {
  const std::wstring folder = Folder(L"nine");
  for (int i = 1; i <= 9; ++i) WritePicture(folder + L"/" + Name(L"p", i, L".png"), 40, 30, Hue(i));
  std::filesystem::create_directories(Narrow(folder + L"/zz-album.png"));  // a folder, never a cell
  CObjListWndEx* strip = MakeStrip(UserPhotos());

  strip->SetFolder(CString(folder.c_str()));
  EXPECT_EQ(strip->CountFolderImages(), 9);
  std::vector<std::wstring> page0;
  for (int i = 1; i <= 8; ++i) page0.push_back(folder + L"\\" + Name(L"p", i, L".png"));
  EXPECT_EQ(Names(*strip), page0);
  // Two columns of four, fixed.
  for (int n = 0; n < 8; ++n) {
    const RECT want = strip->CellRect(n / 4, n % 4);
    EXPECT_TRUE(::EqualRect(&strip->GetItems()[n]->rect, &want)) << n;
    EXPECT_EQ(strip->GetItems()[n]->nImgNo, -1);
    EXPECT_EQ(strip->GetItems()[n]->nSerial, -1);
  }

  strip->LoadFolderPage(1);
  EXPECT_EQ(Names(*strip), std::vector<std::wstring>{folder + L"\\p09.png"});

  // A picture added since: the folder set again is read afresh.
  WritePicture(folder + L"/p10.png", 40, 30, Hue(10));
  strip->SetFolder(CString(folder.c_str()));
  EXPECT_EQ(strip->CountFolderImages(), 10);
  EXPECT_EQ(Names(*strip), page0);
  strip->LoadFolderPage(1);
  EXPECT_EQ(Names(*strip), (std::vector<std::wstring>{folder + L"\\p09.png", folder + L"\\p10.png"}));
}

TEST_F(StripFolderTest, FilesThatAreNoPicturesAreNotCountedButTakeTheirPlaceAmongSkippedFiles) {
  const std::wstring folder = Folder(L"mixed");
  WriteText(folder + L"/a-notes.jpg", "only words, no picture");
  for (int i = 1; i <= 9; ++i) WritePicture(folder + L"/" + Name(L"p", i, L".png"), 40, 30, Hue(i));
  CObjListWndEx* strip = MakeStrip(UserPhotos());
  strip->SetFolder(CString(folder.c_str()));

  EXPECT_EQ(strip->CountFolderImages(), 9);
  // Page 0 passes over the text file and still fills its eight places.
  ASSERT_EQ(strip->GetItems().size(), 8u);
  EXPECT_EQ(strip->GetItems().front()->strName, folder + L"\\p01.png");
  EXPECT_EQ(strip->GetItems().back()->strName, folder + L"\\p08.png");
  // Page 1 skips eight files unopened, the text file among them.
  strip->LoadFolderPage(1);
  EXPECT_EQ(Names(*strip), (std::vector<std::wstring>{folder + L"\\p08.png", folder + L"\\p09.png"}));
}

TEST_F(StripFolderTest, ThumbnailSizesFollowThePhotosProportions) {
  const std::wstring folder = Folder(L"sizes");
  struct Case {
    const wchar_t* name;
    int w, h;
    int tw, th;
  } cases[] = {
      {L"a-portrait.png", 600, 800, 45, 60}, {L"b-four-three.png", 800, 600, 80, 60},
      {L"c-wide.png", 400, 200, 80, 40},     {L"d-square.png", 300, 300, 60, 60},
      {L"e-nearly.png", 1000, 757, 80, 60},  // 0.757: within a hundredth of 3:4
      {L"f-tall.png", 100, 300, 20, 60},
  };
  for (const Case& c : cases) WritePicture(folder + L"/" + c.name, c.w, c.h, QColor(0xE8, 0xA8, 0x88));
  CObjListWndEx* strip = MakeStrip(UserPhotos());
  strip->SetFolder(CString(folder.c_str()));
  ASSERT_EQ(strip->GetItems().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Narrow(cases[i].name));
    const Gdiplus::Bitmap* thumb = strip->GetItems()[i]->pImage;
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(static_cast<int>(thumb->GetWidth()), cases[i].tw);
    EXPECT_EQ(static_cast<int>(thumb->GetHeight()), cases[i].th);
  }
}

TEST_F(StripFolderTest, APhotoIsLabelledWithItsDateTakenOrTheWordForAnUnknownDate) {
  const std::wstring folder = Folder(L"dates");
  WriteJpegTaken(folder + L"/a-taken.jpg", 80, 60, "2011:05:02 10:00:00");
  WritePicture(folder + L"/b-undated.png", 80, 60, QColor(0xF2, 0xB8, 0x9A));
  WriteJpegTaken(folder + L"/c-garbled.jpg", 80, 60, "2011");
  CObjListWndEx* strip = MakeStrip(UserPhotos());
  strip->SetFolder(CString(folder.c_str()));
  ASSERT_EQ(strip->GetItems().size(), 3u);
  EXPECT_EQ(strip->GetItems()[0]->strLabel, L"2011-05-02");
  EXPECT_EQ(strip->GetItems()[1]->strLabel, L"我的照片");
  EXPECT_EQ(strip->GetItems()[2]->strLabel, L"我的照片");

  // The label band under a cell is drawn in the layout's colour.
  const QImage shot = kit::Capture(strip->m_hWnd);
  shot.save(QString::fromStdString(testkit::CaptureFolder() + "/strip-user-photos.png"));
  const RECT& cell = strip->GetItems()[0]->rect;
  bool text = false;
  for (int y = cell.bottom; y < cell.bottom + 20 && !text; ++y)
    for (int x = cell.left; x < cell.right && !text; ++x) text = shot.pixelColor(x, y) != shot.pixelColor(cell.left, y);
  EXPECT_TRUE(text);
}

// A photo whose file was broken off decodes with a grey lower part: the
// strip leaves it out and does not count it, as the import dialog does.
TEST_F(StripFolderTest, APhotoCutShortIsNeitherShownNorCounted) {
  const std::wstring folder = Folder(L"cut");
  WriteJpegTaken(folder + L"/a-whole.jpg", 320, 240, "2011:05:02 10:00:00");
  WriteJpegTaken(folder + L"/b-cut.jpg", 320, 240, "2011:05:02 10:00:00");
  const std::string whole = testkit::ReadFileBytes(Narrow(folder + L"/b-cut.jpg"));
  WriteText(folder + L"/b-cut.jpg", whole.substr(0, whole.size() / 2));
  WritePicture(folder + L"/c-photo.png", 40, 30, QColor(0xE8, 0xA8, 0x88));
  CObjListWndEx* strip = MakeStrip(UserPhotos());
  strip->SetFolder(CString(folder.c_str()));
  EXPECT_EQ(Names(*strip), (std::vector<std::wstring>{folder + L"\\a-whole.jpg", folder + L"\\c-photo.png"}));
  EXPECT_EQ(strip->CountFolderImages(), 2);
}

TEST_F(StripFolderTest, AMissingFolderShowsNoCells) {
  CObjListWndEx* strip = MakeStrip(UserPhotos());
  strip->SetFolder(CString((dir.wpath() + L"gone").c_str()));
  EXPECT_TRUE(strip->GetItems().empty());
  EXPECT_EQ(strip->CountFolderImages(), 0);
}

}  // namespace
}  // namespace striptest
