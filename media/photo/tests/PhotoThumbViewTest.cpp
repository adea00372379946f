// The photo grid over a real person folder (photo rows, JPEG files made at
// test time): the month caption, cells of three per row under the caption,
// hover buttons and their commands, the one-by-one view with its side
// cursors, scrolling by bar and wheel, deleting through the page (row first,
// file after; a failing store keeps file, row and cell), sharing the library
// photo itself, the thumbnail-only keeping of the photos (the one-by-one
// view reads the file again, and meets a file gone since soundly), and how
// it looks.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/ImageButton.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "media/LoadImgThumbThread.h"
#include "media/PhotoThumbView.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using testkit::LocalSerial;

constexpr int kThumbViewId = 10760;
constexpr int kViewWidth = 740;
constexpr int kCellW = 210;    // the layout's cell frame
constexpr int kCellH = 170;
constexpr int kGridTop = 41;   // the caption's 35 and the separator's 6

// The photo manage page's stand-in: a confirmed delete takes the photo's row
// out of the store and only then its file off the disk; a store that fails
// answers non-zero, so file, row and cell all stay.
class CPageHost : public uitest::CRequestHost {
 public:
  std::wstring folder;
  CPhotoDBInfo* store = nullptr;
  std::vector<std::wstring> asked;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_THUMBVIEW_NOTIFY) {
      const std::wstring path = *reinterpret_cast<const std::wstring*>(lParam);
      asked.push_back(path);
      if (!store || store->DeletePhotoByPath(path) != 0) return 1;
      std::error_code error;
      std::filesystem::remove(platform::NativePath(folder + path), error);
      return 0;
    }
    return uitest::CRequestHost::WindowProc(message, wParam, lParam);
  }
};

// A view whose poster start is recorded (and fails, as without the poster).
class CPostingView : public CPhotoThumbView {
 public:
  CPostingView() : CPhotoThumbView(&uitest::CBackdropHost::BkDC) {}
  std::vector<std::wstring> posters;

 protected:
  BOOL StartPoster(const std::wstring& poster, const std::wstring& args) override {
    posters.push_back(poster + L" " + args);
    return FALSE;
  }
};

class PhotoThumbTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    folder_ = data_.wpath();
    while (!folder_.empty() && (folder_.back() == L'/' || folder_.back() == L'\\')) folder_.pop_back();
    person_ = std::make_unique<CPerson>(folder_);
    CPerson::SetCurrent(person_.get());
    store_ = std::make_unique<CPhotoDBInfo>(folder_);
    host_.folder = folder_;
    host_.store = store_.get();
    ASSERT_TRUE(host_.CreateMainBackdrop(800, 620));
    kit::MoveMouse(host_.m_hWnd, POINT{799, 619});
    kit::RunUntilIdle(100);
  }

  void TearDown() override {
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    view_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    store_.reset();
    person_.reset();
    kit::RunUntilIdle(100);
    uitest::ProgramTest::TearDown();
  }

  void MakeView(int height = 580, std::unique_ptr<CPhotoThumbView> view = nullptr) {
    view_ = view ? std::move(view) : std::make_unique<CPhotoThumbView>(&uitest::CBackdropHost::BkDC);
    ASSERT_EQ(view_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
    ASSERT_TRUE(view_->Create(nullptr, L"PhotoThumbview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                              CRect(20, 20, 20 + kViewWidth, 20 + height), &host_, kThumbViewId));
    kit::RunUntilIdle(100);
  }

  // A stored photo of one colour taken at noon of that day, its file under
  // PersonalPhoto\<yyyymm>\, handed to the grid (pictures not read yet).
  PhotoThumbItem* AddPhoto(const std::wstring& name, int year, int month, int day, QColor colour,
                           QSize size = QSize(400, 300)) {
    wchar_t sub[16], taken[32];
    std::swprintf(sub, 16, L"%04d%02d", year, month);
    std::swprintf(taken, 32, L"%04d:%02d:%02d 12:00:00", year, month, day);
    PhotoRecord record;
    record.PhotoTime = taken;
    record.PhotoDay = LocalSerial(year, month, day, 0);
    record.PhotoPath = std::wstring(L"\\PersonalPhoto\\") + sub + L"\\" + name;
    record.PhotoName = name;
    const std::string file = platform::NativePath(folder_ + record.PhotoPath);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(QString::fromStdString(file), "JPEG"));
    EXPECT_EQ(store_->AddPhoto(record), 0);
    auto* item = new PhotoThumbItem(record);
    view_->AddPhoto(item);
    return item;
  }

  // What the thumbnail worker does for the photo at index: a thumbnail of
  // the file's picture fitted into 200 × 150.
  void ReadPictures(int index, QColor colour) {
    std::wstring path;
    ASSERT_TRUE(view_->GetPhotoPath(index, &path));
    const QImage picture(QString::fromStdString(platform::NativePath(folder_ + path)));
    ASSERT_FALSE(picture.isNull());
    const RECT fit = CTools::CalcFitRect(200, 150, picture.width(), picture.height());
    auto* thumb = new Gdiplus::Bitmap(fit.right - fit.left, fit.bottom - fit.top, PixelFormat32bppPARGB);
    {
      Gdiplus::Graphics g(thumb);
      g.Clear(Gdiplus::Color(255, colour.red(), colour.green(), colour.blue()));
    }
    ASSERT_TRUE(view_->StoreThumbnail(index, path, thumb));
  }

  void Paint() {
    view_->Invalidate(FALSE);
    view_->UpdateWindow();
    kit::RunUntilIdle(100);
  }

  int ClientWidth() const {
    CRect client;
    view_->GetClientRect(&client);
    return client.Width();
  }
  int ClientHeight() const {
    CRect client;
    view_->GetClientRect(&client);
    return client.Height();
  }

  static POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

  // Hovers the photo's cell and clicks its n-th drawn button.
  void ClickButton(PhotoThumbItem* photo, size_t button) {
    kit::MoveMouse(view_->m_hWnd, POINT{photo->rcCell.left + 10, photo->rcCell.top + 10});
    kit::RunUntilIdle(100);
    ASSERT_EQ(view_->m_pHoverPhoto, photo);
    ASSERT_LT(button, view_->m_vecButtons.size());
    kit::Click(view_->m_hWnd, Centre(view_->m_vecButtons[button]->rc));
    kit::RunUntilIdle(100);
  }

  int RowsOf(const std::wstring& path) {
    std::vector<PhotoRecord> rows;
    EXPECT_EQ(store_->QueryPhotos(&rows, 1, 0x7fffffff), 0);
    int n = 0;
    for (const PhotoRecord& r : rows) n += r.PhotoPath == path;
    return n;
  }
  bool FileExists(const std::wstring& path) const {
    return std::filesystem::exists(platform::NativePath(folder_ + path));
  }

  static bool Near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }

  testkit::TempDir data_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
  std::unique_ptr<CPhotoDBInfo> store_;
  CPageHost host_;
  std::unique_ptr<CPhotoThumbView> view_;
};

const QColor kColours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 70, 200), QColor(220, 180, 30),
                           QColor(150, 60, 170), QColor(30, 170, 170), QColor(240, 120, 40)};

TEST_F(PhotoThumbTest, CellsLieThreeToARowUnderTheCaptionOfTheFirstPhotosMonth) {
  MakeView();
  // The caption is the first photo's month, whatever the others' dates.
  std::vector<PhotoThumbItem*> photos;
  photos.push_back(AddPhoto(L"a.jpg", 2012, 9, 11, kColours[0]));
  photos.push_back(AddPhoto(L"b.jpg", 2013, 1, 2, kColours[1]));
  photos.push_back(AddPhoto(L"c.jpg", 2012, 9, 30, kColours[2]));
  photos.push_back(AddPhoto(L"d.jpg", 2012, 9, 1, kColours[3]));
  for (int i = 0; i < 3; ++i) ReadPictures(i, kColours[i]);  // the fourth is not read yet
  view_->UpdateScrollBar();
  Paint();
  EXPECT_EQ(view_->m_strMonth, L"2012.09");
  EXPECT_EQ(view_->ContentHeight(), kGridTop + 2 * 190);
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);

  const int gap = (kViewWidth - 3 * kCellW) / 4;
  struct Cell { int column, row; };
  const Cell cells[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int left = gap + cells[i].column * (kCellW + gap);
    const int top = kGridTop + 190 * cells[i].row;
    const RECT expected = {left, top, left + kCellW, top + kCellH};
    EXPECT_TRUE(::EqualRect(&photos[i]->rcCell, &expected))
        << photos[i]->rcCell.left << "," << photos[i]->rcCell.top << " " << photos[i]->rcCell.right << ","
        << photos[i]->rcCell.bottom;
    int index = -1;
    EXPECT_EQ(view_->HitPhoto(Centre(expected), &index), photos[i]);
    EXPECT_EQ(index, i);
  }
  EXPECT_EQ(view_->m_nFirstIndex, 0);
  EXPECT_EQ(view_->m_nLastPainted, 3);
  EXPECT_EQ(view_->HitPhoto(POINT{gap / 2, kGridTop + 50}, nullptr), nullptr);        // the gap
  EXPECT_EQ(view_->HitPhoto(POINT{gap + 100, kGridTop + kCellH + 5}, nullptr), nullptr);  // the caption line

  const QImage shot = kit::Capture(view_->m_hWnd);
  if (!testkit::CaptureFolder().empty())
    shot.save(QString::fromStdString(testkit::CaptureFolder() + "/photo-grid.png"));
  for (int i = 0; i < 3; ++i)  // the thumbnail, centred in the cell
    EXPECT_TRUE(Near(shot.pixelColor(Centre(photos[i]->rcCell).x, Centre(photos[i]->rcCell).y), kColours[i])) << i;
  // A photo not read yet: frame and caption only, white where the thumbnail goes.
  EXPECT_TRUE(Near(shot.pixelColor(Centre(photos[3]->rcCell).x, Centre(photos[3]->rcCell).y), Qt::white));
  // The date caption under each cell is dark text.
  int dark = 0;
  for (int y = photos[0]->rcCell.bottom; y < photos[0]->rcCell.bottom + 20; ++y)
    for (int x = photos[0]->rcCell.left; x < photos[0]->rcCell.right; ++x) dark += shot.pixelColor(x, y).value() < 90;
  EXPECT_GT(dark, 30);
  // The month caption in the top band.
  dark = 0;
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 150; ++x) dark += shot.pixelColor(x, y).value() < 90;
  EXPECT_GT(dark, 30);

  // After a clear the next photo names the month again.
  view_->ClearPhotos();
  EXPECT_TRUE(view_->m_strMonth.empty());
  EXPECT_EQ(view_->m_nFirstIndex, -1);
  AddPhoto(L"e.jpg", 2012, 12, 31, kColours[4]);
  EXPECT_EQ(view_->m_strMonth, L"2012.12");
}

TEST_F(PhotoThumbTest, HoverPlacesTheButtonsOnTheCellAndTheyActOnIt) {
  MakeView();
  std::vector<PhotoThumbItem*> photos;
  for (int i = 0; i < 4; ++i) photos.push_back(AddPhoto(L"p" + std::to_wstring(i) + L".jpg", 2012, 9, i + 1, kColours[i]));
  for (int i = 0; i < 4; ++i) ReadPictures(i, kColours[i]);
  view_->UpdateScrollBar();
  Paint();

  kit::MoveMouse(view_->m_hWnd, POINT{photos[1]->rcCell.left + 10, photos[1]->rcCell.top + 10});
  kit::RunUntilIdle(100);
  ASSERT_EQ(view_->m_pHoverPhoto, photos[1]);
  EXPECT_EQ(view_->m_nHoverIndex, 1);
  // View, delete, share at the cell's (45, 140), 35 px apart.
  ASSERT_EQ(view_->m_vecButtons.size(), 3u);
  const UINT ids[] = {11251, 11252, 11254};
  for (size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    const int left = photos[1]->rcCell.left + 45 + static_cast<int>(b) * 55;
    const RECT expected = {left, photos[1]->rcCell.top + 140, left + 20, photos[1]->rcCell.top + 160};
    EXPECT_TRUE(::EqualRect(&view_->m_vecButtons[b]->rc, &expected));
    EXPECT_EQ(view_->m_vecButtons[b]->nCmdID, ids[b]);
  }
  // Over a button: hover state; the cell's look changes (the strip shows).
  kit::MoveMouse(view_->m_hWnd, Centre(view_->m_vecButtons[2]->rc));
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_vecButtons[2]->nState, 1);
  EXPECT_EQ(view_->m_vecButtons[0]->nState, 0);
  if (!testkit::CaptureFolder().empty())
    kit::Capture(view_->m_hWnd).save(QString::fromStdString(testkit::CaptureFolder() + "/photo-grid-hover.png"));
  // Leaving the view drops the hovered photo.
  kit::MoveMouse(host_.m_hWnd, POINT{799, 619});
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverPhoto, nullptr);

  // View: the one-by-one view at that photo; the mode buttons swap.
  ClickButton(photos[1], 0);
  EXPECT_EQ(view_->m_nMode, 1);
  EXPECT_EQ(view_->m_nFirstIndex, 1);
  EXPECT_EQ(view_->m_pCmdPhoto, photos[1]);
  ASSERT_NE(view_->m_pBtnViewAll, nullptr);
  ASSERT_NE(view_->m_pBtnGrid, nullptr);
  EXPECT_FALSE(view_->m_pBtnViewAll->IsWindowVisible());
  EXPECT_TRUE(view_->m_pBtnGrid->IsWindowVisible());
  // A click where the grid's buttons were is a step, never a command.
  host_.asked.clear();
  kit::Click(view_->m_hWnd, POINT{photos[1]->rcCell.left + 45 + 55 + 10, photos[1]->rcCell.top + 150});
  kit::RunUntilIdle(100);
  EXPECT_TRUE(host_.asked.empty());

  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11256, 0), 0);
  EXPECT_EQ(view_->m_nMode, 0);
  EXPECT_TRUE(view_->m_pBtnViewAll->IsWindowVisible());
  EXPECT_FALSE(view_->m_pBtnGrid->IsWindowVisible());
  Paint();
  EXPECT_EQ(view_->m_nLastPainted, 3);
}

TEST_F(PhotoThumbTest, OneByOneViewStepsBySidesWithTheSideCursorsAndShowsTheFittedPhoto) {
  MakeView();
  // 1300 × 650 fits the 650 × 465 box as 650 × 325; 400 × 300 keeps its size.
  AddPhoto(L"wide.jpg", 2012, 9, 1, kColours[0], QSize(1300, 650));
  AddPhoto(L"small.jpg", 2012, 9, 2, kColours[1], QSize(400, 300));
  AddPhoto(L"missing.jpg", 2012, 9, 3, kColours[2]);
  ReadPictures(0, kColours[0]);
  ReadPictures(1, kColours[1]);  // the third is never read: its file went
  view_->UpdateScrollBar();
  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11255, 0), 0);
  Paint();
  ASSERT_EQ(view_->m_nMode, 1);
  EXPECT_EQ(view_->m_nFirstIndex, 0);

  const int band = (ClientHeight() - 453) / 2 + 35;
  const POINT left = {100, band + 200};
  const POINT right = {ClientWidth() - 100, band + 200};
  const POINT outside = {100, band - 5};
  struct Step {
    const char* what;
    POINT click;   // {-1,-1}: none
    POINT hover;
    int index;     // shown photo after the step
    UINT cursor;   // 0 the arrow
  };
  const Step steps[] = {
      {"first: left says no previous", {-1, -1}, left, 0, 178},
      {"first: right says next", {-1, -1}, right, 0, 163},
      {"left at the first stays", left, left, 0, 178},
      {"right steps on", right, right, 1, 163},
      {"left of the second", {-1, -1}, left, 1, 164},
      {"right to the last", right, right, 2, 179},
      {"right at the last stays", right, right, 2, 179},
      {"above the band: the arrow", {-1, -1}, outside, 2, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.click.x >= 0) kit::Click(view_->m_hWnd, s.click);
    kit::MoveMouse(view_->m_hWnd, s.hover);
    kit::RunUntilIdle(100);
    EXPECT_EQ(view_->m_nFirstIndex, s.index);
    EXPECT_EQ(view_->m_nCursorId, s.cursor);
  }

  // Each photo is drawn fitted at ((client - 650) / 2 + fit left, 45 + fit top).
  struct Shown {
    int index;
    RECT fit;  // in the 650 × 465 box
    QColor colour;
  };
  const Shown shown[] = {{0, {0, 70, 650, 395}, kColours[0]}, {1, {125, 82, 525, 382}, kColours[1]}};
  const int x0 = (ClientWidth() - 650) / 2;
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.index);
    view_->m_nFirstIndex = s.index;
    Paint();
    const QImage shot = kit::Capture(view_->m_hWnd);
    if (s.index == 0 && !testkit::CaptureFolder().empty())
      shot.save(QString::fromStdString(testkit::CaptureFolder() + "/photo-one.png"));
    EXPECT_TRUE(Near(shot.pixelColor(x0 + s.fit.left + 3, 45 + s.fit.top + 3), s.colour));
    EXPECT_TRUE(Near(shot.pixelColor(x0 + s.fit.right - 4, 45 + s.fit.bottom - 4), s.colour));
    EXPECT_FALSE(Near(shot.pixelColor(x0 + s.fit.left + 3, 45 + s.fit.top - 4), s.colour));
    EXPECT_FALSE(Near(shot.pixelColor(x0 + s.fit.right + 3, 45 + s.fit.bottom - 4), s.colour));
  }
  // The photo never read shows nothing.
  view_->m_nFirstIndex = 2;
  Paint();
  const QImage shot = kit::Capture(view_->m_hWnd);
  EXPECT_FALSE(Near(shot.pixelColor(x0 + 325, 45 + 232), kColours[2]));
  EXPECT_EQ(shot.pixelColor(x0 + 325, 45 + 232), shot.pixelColor(x0 + 100, 45 + 100));
}

// The items hold their thumbnails alone; the one-by-one view reads the
// shown photo's file again, so it shows the file as it is now: a photo
// changed on disk since the grid was filled shows its new picture, one whose
// file has gone shows nothing (and nothing breaks), and one that comes back
// shows again.
TEST_F(PhotoThumbTest, TheGridKeepsOnlyThumbnailsAndTheOneByOneViewReadsTheFileAgain) {
  MakeView();
  for (int i = 0; i < 3; ++i) AddPhoto(L"k" + std::to_wstring(i) + L".jpg", 2012, 9, i + 1, kColours[i]);
  for (int i = 0; i < 3; ++i) ReadPictures(i, kColours[i]);
  for (PhotoThumbItem* item : view_->m_vecPhotos) EXPECT_NE(item->pThumbnail, nullptr);
  // A worker's result for a list that changed meanwhile is not taken.
  auto* stale = new Gdiplus::Bitmap(10, 10, PixelFormat32bppARGB);
  EXPECT_FALSE(view_->StoreThumbnail(0, L"\\PersonalPhoto\\201209\\other.jpg", stale));
  EXPECT_FALSE(view_->StoreThumbnail(0, view_->m_vecPhotos[0]->PhotoPath, stale));  // already read
  EXPECT_FALSE(view_->StoreThumbnail(7, L"", stale));
  delete stale;
  Paint();

  const std::string second = platform::NativePath(folder_ + view_->m_vecPhotos[1]->PhotoPath);
  const std::string third = platform::NativePath(folder_ + view_->m_vecPhotos[2]->PhotoPath);
  // After the grid was filled: the second photo's file now holds another
  // picture, the third's is gone.
  QImage changed(400, 300, QImage::Format_RGB32);
  changed.fill(kColours[5]);
  ASSERT_TRUE(changed.save(QString::fromStdString(second), "JPEG"));
  const std::string kept = third + ".kept";
  std::filesystem::rename(third, kept);

  view_->SendMessage(WM_COMMAND, MAKEWPARAM(11255, 0), 0);
  const POINT centre = {(ClientWidth() - 650) / 2 + 325, 45 + 232};
  struct Case {
    int index;
    QColor colour;  // invalid: nothing shown
  } const cases[] = {{0, kColours[0]}, {1, kColours[5]}, {2, QColor()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    view_->m_nFirstIndex = c.index;
    Paint();
    const QImage shot = kit::Capture(view_->m_hWnd);
    if (c.colour.isValid()) {
      EXPECT_TRUE(Near(shot.pixelColor(centre.x, centre.y), c.colour));
    } else {
      EXPECT_EQ(shot.pixelColor(centre.x, centre.y), shot.pixelColor(centre.x - 225, centre.y - 132));
    }
  }
  // Its thumbnail stays in the grid; the file back, the photo shows again.
  EXPECT_NE(view_->m_vecPhotos[2]->pThumbnail, nullptr);
  std::filesystem::rename(kept, third);
  view_->m_nFirstIndex = 0;
  Paint();
  view_->m_nFirstIndex = 2;
  Paint();
  EXPECT_TRUE(Near(kit::Capture(view_->m_hWnd).pixelColor(centre.x, centre.y), kColours[2]));
}

TEST_F(PhotoThumbTest, BarAndWheelScrollByRowsAndTheLastRowComesIntoView) {
  MakeView(400);
  std::vector<PhotoThumbItem*> photos;
  for (int i = 0; i < 10; ++i) photos.push_back(AddPhoto(L"s" + std::to_wstring(i) + L".jpg", 2012, 9, i + 1, kColours[i % 7]));
  view_->UpdateScrollBar();
  Paint();
  ASSERT_TRUE(view_->GetStyle() & WS_VSCROLL);
  const int content = kGridTop + 4 * 190;
  ASSERT_EQ(view_->ContentHeight(), content);
  const int most = content - ClientHeight();
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  view_->GetScrollInfo(SB_VERT, &info);
  EXPECT_EQ(info.nMax, content);
  EXPECT_EQ(static_cast<int>(info.nPage), ClientHeight());

  struct Step {
    const char* what;
    int wheel;     // 0: the bar message instead
    UINT code;
    int pos;
    int first;     // first painted index after a paint
  };
  const Step steps[] = {
      {"wheel down", -120, 0, 190, 0},
      {"wheel down again: a row out of view", -120, 0, 380, 3},
      {"wheel up", 120, 0, 190, 0},
      {"line up", 0, SB_LINEUP, 0, 0},
      {"line up at the top stays", 0, SB_LINEUP, 0, 0},
      {"page down", 0, SB_PAGEDOWN, ClientHeight(), 3 * ((ClientHeight() - kGridTop) / 190)},
      {"page down at the end", 0, SB_PAGEDOWN, most, 3 * ((most - kGridTop) / 190)},
      {"line down at the end stays", 0, SB_LINEDOWN, most, 3 * ((most - kGridTop) / 190)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.wheel)
      kit::Wheel(view_->m_hWnd, POINT{300, 200}, s.wheel);
    else
      view_->SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, 0), 0);
    kit::RunUntilIdle(100);
    Paint();
    EXPECT_EQ(view_->m_nScrollPos, s.pos);
    EXPECT_EQ(view_->GetScrollPos(SB_VERT), s.pos);
    EXPECT_EQ(view_->m_nFirstIndex, s.first);
  }
  // At the end the last row lies whole in view, caption included.
  EXPECT_EQ(view_->m_nLastPainted, 9);
  EXPECT_GE(photos[9]->rcCell.top, 0);
  EXPECT_LE(photos[9]->rcCell.bottom + 20, ClientHeight());

  // The wheel does nothing when the content fits.
  for (int i = 9; i >= 3; --i) view_->RemovePhoto(photos[i]);
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(view_->m_nScrollPos, 0);
  kit::Wheel(view_->m_hWnd, POINT{300, 200}, -120);
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_nScrollPos, 0);
}

TEST_F(PhotoThumbTest, DeleteAsksThenThePageTakesRowAndFileAndAFailingStoreKeepsAll) {
  MakeView();
  PhotoThumbItem* first = AddPhoto(L"a.jpg", 2012, 9, 1, kColours[0]);
  AddPhoto(L"b.jpg", 2012, 9, 2, kColours[1]);
  view_->UpdateScrollBar();
  Paint();
  const std::wstring pathA = L"\\PersonalPhoto\\201209\\a.jpg";
  const std::wstring pathB = L"\\PersonalPhoto\\201209\\b.jpg";
  const std::string db = platform::NativePath(folder_ + L"\\PersonalPhoto\\Photo.db");
  ASSERT_TRUE(std::filesystem::exists(db));

  struct Case {
    const char* what;
    int answer;       // the question's answer
    bool storeFails;  // the store's file is damaged while the page deletes
    bool asked;
    bool gone;        // row, file and cell
  };
  const Case cases[] = {
      {"the question cancelled", IDNO, false, false, false},
      {"a failing store", IDYES, true, true, false},
      {"deleted", IDYES, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.asked.clear();
    std::string saved;
    if (c.storeFails) {
      std::ifstream in(db, std::ios::binary);
      saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      in.close();
      std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    }
    Paint();
    const std::vector<std::wstring> boxes = uitest::AnswerBoxes(c.answer, [&] { ClickButton(first, 1); });
    if (c.storeFails) std::ofstream(db, std::ios::binary | std::ios::trunc) << saved;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"是否要删除相片？");
    EXPECT_EQ(host_.asked, c.asked ? std::vector<std::wstring>{pathA} : std::vector<std::wstring>{});
    EXPECT_EQ(RowsOf(pathA), c.gone ? 0 : 1);
    EXPECT_EQ(FileExists(pathA), !c.gone);
    EXPECT_EQ(view_->m_vecPhotos.size(), c.gone ? 1u : 2u);
  }
  EXPECT_EQ(view_->m_pCmdPhoto, nullptr);  // dropped with its item
  EXPECT_EQ(view_->m_pHoverPhoto, nullptr);

  // The last photo deleted: an empty grid without a bar; clicks do nothing.
  Paint();
  PhotoThumbItem* last = view_->m_vecPhotos[0];
  uitest::AnswerBoxes(IDYES, [&] { ClickButton(last, 1); });
  EXPECT_TRUE(view_->m_vecPhotos.empty());
  EXPECT_EQ(RowsOf(pathB), 0);
  EXPECT_FALSE(FileExists(pathB));
  EXPECT_FALSE(view_->GetStyle() & WS_VSCROLL);
  Paint();
  EXPECT_EQ(view_->m_nLastPainted, -1);
  host_.asked.clear();
  kit::MoveMouse(view_->m_hWnd, POINT{200, 150});
  kit::Click(view_->m_hWnd, POINT{200, 150});
  kit::RunUntilIdle(100);
  EXPECT_EQ(view_->m_pHoverPhoto, nullptr);
  EXPECT_TRUE(host_.asked.empty());
  // Caption area and separator only: below them the background alone.
  const QImage shot = kit::Capture(view_->m_hWnd);
  EXPECT_EQ(shot.pixelColor(300, 200), shot.pixelColor(600, 500));
}

TEST_F(PhotoThumbTest, ShareHandsThePosterTheLibraryPhotoWhichStays) {
  auto posting = std::make_unique<CPostingView>();
  CPostingView* poster = posting.get();
  MakeView(580, std::move(posting));
  PhotoThumbItem* photo = AddPhoto(L"my \"best\" photo.jpg", 2012, 9, 1, kColours[0]);
  view_->UpdateScrollBar();
  Paint();
  const std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { ClickButton(photo, 2); });
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(poster->posters.size(), 1u);
  // "<data folder + PhotoPath>" "" "0": the poster leaves the file in place.
  const std::wstring full = folder_ + L"\\PersonalPhoto\\201209\\my \"best\" photo.jpg";
  EXPECT_EQ(view_->m_strLastShareArgs, CPhotoThumbView::QuoteArgument(full) + L" \"\" \"0\"");
  EXPECT_NE(poster->posters[0].find(L"Plovan.exe \""), std::wstring::npos);
  // A poster that could not start leaves the library photo where it was.
  EXPECT_TRUE(FileExists(photo->PhotoPath));
  EXPECT_EQ(view_->m_vecPhotos.size(), 1u);

  struct Quote {
    std::wstring in, out;
  };
  const Quote quotes[] = {{L"", L"\"\""},
                          {L"a b", L"\"a b\""},
                          {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
                          {L"C:\\dir\\", L"\"C:\\dir\\\\\""},
                          {L"x\\\"y", L"\"x\\\\\\\"y\""}};
  for (const Quote& q : quotes) EXPECT_EQ(CPhotoThumbView::QuoteArgument(q.in), q.out);
}

TEST_F(PhotoThumbTest, PhotosRemovedWhileTheWorkerReadsNeverTakeAnotherPhotosPictures) {
  MakeView();
  std::map<std::wstring, QColor> colours;
  std::vector<PhotoThumbItem*> photos;
  for (int i = 0; i < 24; ++i) {
    const QColor colour = QColor::fromHsv((i * 47) % 360, 200, 220);
    photos.push_back(AddPhoto(L"w" + std::to_wstring(i) + L".jpg", 2012, 9, 1 + i % 28, colour));
    colours[photos.back()->PhotoPath] = colour;
  }
  view_->UpdateScrollBar();
  THREAD::CLoadImgThumbThread worker;
  ASSERT_TRUE(worker.Start(view_.get()));
  // Every third photo leaves the grid while the worker goes through it.
  for (int i = 0; i < 24; i += 3) {
    view_->RemovePhoto(photos[i]);
    kit::RunUntilIdle(5);
  }
  worker.Stop();
  Paint();
  ASSERT_EQ(view_->m_vecPhotos.size(), 16u);
  for (PhotoThumbItem* item : view_->m_vecPhotos) {
    if (!item->pThumbnail) continue;
    Gdiplus::Color pixel;
    ASSERT_EQ(item->pThumbnail->GetPixel(item->pThumbnail->GetWidth() / 2, item->pThumbnail->GetHeight() / 2, &pixel),
              Gdiplus::Ok);
    EXPECT_TRUE(Near(QColor(pixel.GetR(), pixel.GetG(), pixel.GetB()), colours[item->PhotoPath]))
        << platform::NativePath(item->PhotoPath);
  }
}

}  // namespace
