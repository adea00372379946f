// The grid's thumbnail worker over a real person folder: each listed photo's
// file fitted into 200 × 150 (never enlarged) and handed to its item; missing
// and unreadable files leave the item without pictures; a stop asked before
// the start reads nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "foundation/CSectionOvelle.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "media/LoadImgThumbThread.h"
#include "media/PhotoThumbView.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

std::string Png(int width, int height, QColor colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class PhotoThumbWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::user::test::EnsureApplication();
    THREAD::CreateProcessLock();
    std::wstring folder = data_.wpath();
    while (!folder.empty() && folder.back() == L'/') folder.pop_back();
    person_ = std::make_unique<CPerson>(folder);
    CPerson::SetCurrent(person_.get());
  }
  void TearDown() override {
    grid_.ClearPhotos();
    CPerson::SetCurrent(nullptr);
  }

  // Lists a photo of that stored path; its file holds bytes unless null.
  void List(const std::wstring& photoPath, const std::string* bytes) {
    if (bytes) {
      std::string relative = platform::NativePath(photoPath);
      data_.Write(relative.substr(1), *bytes);
    }
    auto* item = new PhotoThumbItem;
    item->PhotoPath = photoPath;
    item->PhotoDay = 1347314400;
    grid_.AddPhoto(item);
  }

  testkit::TempDir data_;
  std::unique_ptr<CPerson> person_;
  CPhotoThumbView grid_;
};

}  // namespace

TEST_F(PhotoThumbWorkerTest, EveryListedPhotoGetsItsFittedThumbnail) {
  const QColor blue(30, 60, 200);
  const std::string wide = Png(400, 100, blue);
  const std::string small = Png(80, 60, blue);
  const std::string tall = Png(100, 600, blue);
  const std::string junk = "no picture";
  struct Case {
    const wchar_t* path;
    const std::string* bytes;
    int width, height;  // 0: no thumbnail
  } const cases[] = {
      {L"\\PersonalPhoto\\201209\\wide.png", &wide, 200, 50},
      {L"\\PersonalPhoto\\201209\\small.png", &small, 80, 60},
      {L"\\PersonalPhoto\\201209\\tall.png", &tall, 25, 150},
      {L"\\PersonalPhoto\\201209\\missing.png", nullptr, 0, 0},
      {L"\\PersonalPhoto\\201209\\junk.jpg", &junk, 0, 0},
  };
  for (const Case& c : cases) List(c.path, c.bytes);
  THREAD::CLoadImgThumbThread worker;
  ASSERT_TRUE(worker.Start(&grid_));
  ASSERT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
  ASSERT_EQ(grid_.m_vecPhotos.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(i));
    Gdiplus::Bitmap* thumb = grid_.m_vecPhotos[i]->pThumbnail;
    if (c.width == 0) {
      EXPECT_EQ(thumb, nullptr);
      continue;
    }
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), UINT(c.width));
    EXPECT_EQ(thumb->GetHeight(), UINT(c.height));
    Gdiplus::Color centre;
    thumb->GetPixel(c.width / 2, c.height / 2, &centre);
    EXPECT_NEAR(centre.GetB(), blue.blue(), 8);
    EXPECT_NEAR(centre.GetR(), blue.red(), 8);
  }
}

TEST_F(PhotoThumbWorkerTest, AStopAskedBeforeTheStartReadsNothing) {
  const std::string wide = Png(400, 100, QColor(10, 200, 10));
  List(L"\\PersonalPhoto\\201209\\wide.png", &wide);
  THREAD::CLoadImgThumbThread worker;
  SetEvent(worker.m_hStopEvent);
  worker.Run(&grid_);
  EXPECT_EQ(grid_.m_vecPhotos[0]->pThumbnail, nullptr);
  EXPECT_EQ(worker.Run(nullptr), 0u);
}

// A photo deleted while the worker runs shifts the later ones back a place:
// the worker still reaches every photo left. The second photo's file is a
// pipe, so the worker waits on it until the test has deleted the first.
TEST_F(PhotoThumbWorkerTest, APhotoDeletedDuringTheRunSkipsNoOther) {
  const std::string red = Png(40, 30, QColor(200, 30, 30));
  List(L"\\PersonalPhoto\\201209\\a.png", &red);
  List(L"\\PersonalPhoto\\201209\\b.png", nullptr);
  List(L"\\PersonalPhoto\\201209\\c.png", &red);
  const std::string pipe = data_.path() + "/PersonalPhoto/201209/b.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  THREAD::CLoadImgThumbThread worker;
  ASSERT_TRUE(worker.Start(&grid_));
  // Each time the worker opens the pipe, a writer lets it go on; the first
  // time, the first photo is deleted meanwhile.
  bool deleted = false;
  while (WaitForSingleObject(worker.m_hThread, 5) == WAIT_TIMEOUT) {
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) continue;  // the worker is not reading the pipe yet
    if (!deleted) {
      grid_.RemovePhoto(grid_.m_vecPhotos.front());
      deleted = true;
    }
    close(writer);
  }
  ASSERT_TRUE(deleted);
  ASSERT_EQ(grid_.m_vecPhotos.size(), 2u);
  EXPECT_EQ(grid_.m_vecPhotos[1]->PhotoPath, L"\\PersonalPhoto\\201209\\c.png");
  EXPECT_NE(grid_.m_vecPhotos[1]->pThumbnail, nullptr);
}
