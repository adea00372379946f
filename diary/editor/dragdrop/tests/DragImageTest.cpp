// The drag image of a resource picture: at most 80 pixels on its longer side,
// never enlarged, held by its centre, black see-through.
#include "DragFixture.h"

namespace dragtest {
namespace {

// Each test writes small pictures into its own temporary folder, has CreateDragImage turn them
// into image lists, and checks the result by size, hot spot or drawn pixels. A null result means
// refusal; a list that comes back belongs to the caller, so the tests delete it.
class DragImageTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::EnsureApplication(); }
  testkit::TempDir files_;
};

TEST_F(DragImageTest, SizeAndHotSpot) {
  // The shorter side is rounded down: 300x7 expects 7 * 80 / 300 = 1, and 30x90 expects 30 * 80 /
  // 90 = 26.
  const struct {
    int w, h;
    int cx, cy;
  } cases[] = {
      {200, 100, 80, 40}, {100, 200, 40, 80}, {50, 30, 50, 30}, {80, 80, 80, 80},
      {81, 81, 80, 80},   {300, 7, 80, 1},    {30, 90, 26, 80}, {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::wstring path = WritePicture(files_.wpath() + L"p.png", c.w, c.h);
    // Starts at -1 because the 1x1 case expects (0, 0), which an untouched zero point would pass.
    CPoint hot(-1, -1);
    CImageList* list = CreateDragImage(&hot, path.c_str());
    ASSERT_NE(list, nullptr);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy));
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, c.cy);
    EXPECT_EQ(list->GetImageCount(), 1);
    EXPECT_EQ(hot, CPoint(c.cx / 2, c.cy / 2));
    delete list;
  }
  // The hot spot is optional.
  const std::wstring path = WritePicture(files_.wpath() + L"q.png", 200, 100);
  CImageList* list = CreateDragImage(nullptr, path.c_str());
  EXPECT_NE(list, nullptr);
  delete list;
}

TEST_F(DragImageTest, NoImageOfWhatIsNoPicture) {
  const std::string text = files_.Write("notes.png", "these are words, not pixels");
  const std::string empty = files_.Write("empty.png", "");
  WritePicture(files_.wpath() + L"whole.png", 120, 90);
  const std::string png = testkit::ReadFileBytes(files_.path() + "/whole.png");
  // The first third still begins like a PNG, but its data breaks off.
  const std::string cut = files_.Write("cut.png", png.substr(0, png.size() / 3));
  for (const std::string& path : {text, empty, cut, files_.path() + "/missing.png", std::string()}) {
    SCOPED_TRACE(path);
    CPoint hot(-5, -5);
    const std::wstring wide(path.begin(), path.end());  // the run's folders are ASCII
    EXPECT_EQ(CreateDragImage(&hot, wide.c_str()), nullptr);
    // A refusal must leave the caller's hot spot as it was.
    EXPECT_EQ(hot, CPoint(-5, -5));
  }
  EXPECT_EQ(CreateDragImage(nullptr, nullptr), nullptr);
}

TEST_F(DragImageTest, BlackIsSeeThrough) {
  // Left half black, right half red; drawn over white.
  const std::wstring path = WritePicture(files_.wpath() + L"half.png", 40, 20, 0xFF000000, 0xFFFF0000);
  CImageList* list = CreateDragImage(nullptr, path.c_str());
  ASSERT_NE(list, nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 40, 20);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
  EXPECT_TRUE(list->Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  // At 40x20 nothing is scaled, so x = 5 falls in the black half and x = 35 in the red.
  EXPECT_EQ(dc.GetPixel(5, 10), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(35, 10), RGB(255, 0, 0));
  // The bitmap is destroyed before the DC, being declared later, and GDI does not delete a
  // selected bitmap.
  dc.SelectObject(old);
  delete list;
}

}  // namespace
}  // namespace dragtest
