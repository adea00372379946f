// The photo object: loaded sizes, crops, shapes, frames and masks, the
// pixels it draws, its copies, and what a stored and reloaded photo shows.
#include "ObjFixture.h"

#include <memory>

#include "mfc/Menu.h"
#include "objects/PhotoObj.h"

using namespace objtest;

namespace {

constexpr Gdiplus::ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
constexpr Gdiplus::ARGB kClear = 0x00000000;

// A photo whose region (100, 100, 300, 200) shows the whole 200 × 100 picture.
void Place(CPhotoObj& photo, const std::wstring& picture) {
  photo.SetRegionRect(RECT{100, 100, 300, 200});
  ASSERT_EQ(photo.SetImage(picture), 0);
}

class PhotoObjTest : public ObjTest {};

}  // namespace

TEST_F(PhotoObjTest, PicturesAreKeptAtMost800By600) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {{1600, 1200, 800, 600}, {1000, 2000, 300, 600}, {799, 599, 799, 599}, {800, 10, 800, 10}};
  for (const Case& c : cases) {
    const std::wstring path = WriteFlat(dir, L"p" + std::to_wstring(c.w) + L"x" + std::to_wstring(c.h) + L".png",
                                        c.w, c.h, kRed);
    CPhotoObj photo;
    ASSERT_EQ(photo.SetImage(path), 0);
    ASSERT_NE(photo.GetPicture(), nullptr);
    EXPECT_EQ(photo.GetPicture()->GetWidth(), UINT(c.wantW)) << c.w << "x" << c.h;
    EXPECT_EQ(photo.GetPicture()->GetHeight(), UINT(c.wantH)) << c.w << "x" << c.h;
    EXPECT_EQ(photo.GetPicture()->GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(photo.GetImageRect().right, c.wantW);  // the crop is the whole picture
    EXPECT_EQ(photo.GetImageRect().bottom, c.wantH);
  }
}

TEST_F(PhotoObjTest, MissingAndUnreadableFiles) {
  const std::wstring good = WriteFlat(dir, L"good.png", 20, 10, kRed);
  CPhotoObj photo;
  ASSERT_EQ(photo.SetImage(good), 0);
  // A missing file changes nothing; the same path again is nothing to do.
  EXPECT_EQ(photo.SetImage(dir.wpath() + L"gone.png"), -1);
  EXPECT_EQ(photo.ImagePath, good);
  EXPECT_NE(photo.GetPicture(), nullptr);
  EXPECT_EQ(photo.SetImage(good), 0);
  // A file that is no picture leaves the object without one.
  const std::string junk = dir.Write("junk.png", "no picture here");
  EXPECT_EQ(photo.SetImage(dir.wpath() + L"junk.png"), 0);
  EXPECT_EQ(photo.GetPicture(), nullptr);
  EXPECT_EQ(photo.ResetImageRect(), -1);
  POINT from{1, 2}, to{3, 4};
  EXPECT_EQ(photo.FitRegionToImage(from, to), -1);
  EXPECT_EQ(photo.SetShape(dir.wpath() + L"gone.png"), -1);
  EXPECT_EQ(photo.SetFrame(dir.wpath() + L"gone.png"), -1);
}

TEST_F(PhotoObjTest, CropsFollowTheRegion) {
  const std::wstring path = WriteFlat(dir, L"big.png", 600, 400, kRed);
  CPhotoObj photo;
  ASSERT_EQ(photo.SetImage(path), 0);
  PageDC page;
  const RECT target = page.Page();

  // A 400 × 300 crop in a 200 × 100 region keeps its corner and takes the
  // region's proportions.
  photo.SetRegionRect(RECT{0, 0, 200, 100});
  photo.SetImageRect(RECT{0, 0, 400, 300});
  photo.MarkStale();
  photo.DrawPhoto(&page.dc, nullptr, &target);
  EXPECT_EQ(photo.GetImageRect().left, 0);
  EXPECT_EQ(photo.GetImageRect().top, 0);
  EXPECT_EQ(photo.GetImageRect().right, 400);
  EXPECT_EQ(photo.GetImageRect().bottom, 200);

  // Zooming in on (0, 0, 400, 300).
  photo.SetImageRect(RECT{0, 0, 400, 300});
  photo.NarrowImageRect();
  EXPECT_EQ(photo.GetImageRect().left, 20);
  EXPECT_EQ(photo.GetImageRect().top, 15);
  EXPECT_EQ(photo.GetImageRect().right, 382);
  EXPECT_EQ(photo.GetImageRect().bottom, 282);
  EXPECT_EQ(photo.m_bClampRequest, 1);

  // Zooming out never leaves the picture.
  photo.SetImageRect(RECT{10, 10, 590, 390});
  photo.WidenImageRect();
  photo.DrawPhoto(&page.dc, nullptr, &target);
  EXPECT_EQ(photo.GetImageRect().left, 0);
  EXPECT_EQ(photo.GetImageRect().top, 0);
  EXPECT_LE(photo.GetImageRect().right, 600);
  EXPECT_LE(photo.GetImageRect().bottom, 400);
  // At the picture's full width there is nothing more to show.
  photo.SetImageRect(RECT{0, 50, 600, 150});
  photo.WidenImageRect();
  EXPECT_EQ(photo.GetImageRect().top, 50);

  // The region at the picture's own size, the whole picture shown.
  POINT from{}, to{};
  photo.SetRegionRect(RECT{50, 50, 150, 100});
  ASSERT_EQ(photo.FitRegionToImage(from, to), 0);
  EXPECT_NEAR(photo.GetRect().right - photo.GetRect().left, 600, 2);
  EXPECT_NEAR(photo.GetRect().bottom - photo.GetRect().top, 400, 2);
  EXPECT_EQ(photo.GetImageRect().right, 600);
  EXPECT_EQ(photo.GetImageRect().bottom, 400);
}

TEST_F(PhotoObjTest, ShapesAndFrameMasksByName) {
  struct Case {
    const wchar_t* frame;
    const wchar_t* mask;
  } cases[] = {
      {L"/res/PhotoFrame/leaf.jpg", L"/res/PhotoFrame/leafMask.png"},
      {L"/res/a.b/frame", L"/res/a.b/frameMask.png"},
      {L"C:\\x.y\\frame", L"C:\\x.y\\frameMask.png"},
      {L"f.tar.png", L"f.tarMask.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameMaskPath(c.frame), c.mask);

  const std::wstring shape = WriteFlat(dir, L"heart.png", 10, 10, kRed);
  CPhotoObj photo;
  EXPECT_EQ(photo.SetShape(L""), 0);  // no shape to clear
  EXPECT_EQ(photo.SetShape(shape), 0);
  EXPECT_EQ(photo.RgnShapeType, shape);
  EXPECT_EQ(photo.SetShape(L""), -1);  // clears it, and says so
  EXPECT_TRUE(photo.RgnShapeType.empty());
  EXPECT_EQ(photo.m_pShapeImage, nullptr);
}

TEST_F(PhotoObjTest, AFrameNeedsItsMaskFoundIgnoringCase) {
  const std::wstring frame = WriteFlat(dir, L"leaf.png", 20, 20, kBlue);
  CPhotoObj photo;
  // No mask yet: the frame is dropped.
  EXPECT_EQ(photo.SetFrame(frame), 0);
  EXPECT_TRUE(photo.Frame.empty());
  EXPECT_EQ(photo.m_pFrameImage, nullptr);
  EXPECT_EQ(photo.m_pFrameMask, nullptr);
  // A mask downloaded in lower case still belongs to the frame.
  WriteFlat(dir, L"leafmask.png", 20, 20, 0xFF000000);
  EXPECT_EQ(photo.SetFrame(frame), 0);
  EXPECT_EQ(photo.Frame, frame);
  EXPECT_NE(photo.m_pFrameImage, nullptr);
  EXPECT_NE(photo.m_pFrameMask, nullptr);
}

TEST_F(PhotoObjTest, DrawnPixels) {
  const std::wstring red = WriteFlat(dir, L"red.png", 200, 100, kRed);
  const std::wstring ochre = WriteFlat(dir, L"ochre.png", 200, 100, 0xFFC86400);  // (200, 100, 0)
  // A shape whose left half is opaque and right half clear.
  const std::wstring halfShape =
      WritePicture(dir, L"half.png", 20, 10, [](int x, int) { return x < 10 ? 0xFF000000 : kClear; });
  // A frame with a 20 px blue border and a clear opening, and a mask that
  // opens only the right half of the opening.
  const std::wstring frame = WritePicture(dir, L"border.png", 200, 100, [](int x, int y) {
    return (x < 20 || x >= 180 || y < 20 || y >= 80) ? kBlue : kClear;
  });
  WritePicture(dir, L"borderMask.png", 200, 100, [](int x, int) { return x >= 100 ? 0xFF000000 : kClear; });

  struct Case {
    const char* what;
    std::wstring picture, shape, frame;
    int opacity, colourMode;
    POINT probe;
    int r, g, b;
  } cases[] = {
      {"plain", red, L"", L"", 100, 0, {200, 150}, 255, 0, 0},
      {"outside the region", red, L"", L"", 100, 0, {320, 150}, 255, 255, 255},
      {"opacity 50 halves the photo", red, L"", L"", 50, 0, {200, 150}, 255, 128, 128},
      {"grey", ochre, L"", L"", 100, 1, {200, 150}, 100, 100, 100},
      {"grey and faded", ochre, L"", L"", 50, 1, {200, 150}, 178, 178, 178},
      {"shape keeps its opaque half", red, halfShape, L"", 100, 0, {150, 150}, 255, 0, 0},
      {"shape cuts its clear half", red, halfShape, L"", 100, 0, {250, 150}, 255, 255, 255},
      {"frame over the photo", red, L"", frame, 100, 0, {105, 105}, 0, 0, 255},
      {"frame stays opaque at opacity 50", red, L"", frame, 50, 0, {105, 105}, 0, 0, 255},
      {"mask opens the right half", red, L"", frame, 100, 0, {250, 150}, 255, 0, 0},
      {"mask closes the left half", red, L"", frame, 100, 0, {150, 150}, 255, 255, 255},
      {"empty slot shows its shape", L"", halfShape, L"", 100, 0, {150, 150}, 0, 0, 0},
      {"empty slot in a frame shows the mask", L"", L"", frame, 100, 0, {250, 150}, 0, 0, 0},
      {"empty slot without shape or frame", L"", L"", L"", 100, 0, {200, 150}, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPhotoObj photo;
    photo.SetRegionRect(RECT{100, 100, 300, 200});
    if (!c.picture.empty()) { ASSERT_EQ(photo.SetImage(c.picture), 0); }
    if (!c.shape.empty()) { ASSERT_EQ(photo.SetShape(c.shape), 0); }
    if (!c.frame.empty()) { ASSERT_EQ(photo.SetFrame(c.frame), 0); }
    photo.SetOpacity(c.opacity);
    photo.SetColorMode(c.colourMode);
    PageDC page;
    const RECT target = page.Page();
    photo.DrawPhoto(&page.dc, photo.m_pShapeImage, &target);
    EXPECT_RGB_NEAR(page.At(c.probe.x, c.probe.y), c.r, c.g, c.b, 3);
  }
}

TEST_F(PhotoObjTest, ATurnedPhotoDrawsTurned) {
  const std::wstring red = WriteFlat(dir, L"red.png", 200, 40, kRed);
  CPhotoObj photo;
  photo.SetRegionRect(RECT{100, 100, 300, 140});  // centre (200, 120)
  ASSERT_EQ(photo.SetImage(red), 0);
  photo.m_dAngle = 90.0;
  PageDC page;
  const RECT target = page.Page();
  photo.DrawPhoto(&page.dc, nullptr, &target);
  EXPECT_RGB_NEAR(page.At(200, 200), 255, 0, 0, 3);      // below the centre
  EXPECT_RGB_NEAR(page.At(280, 120), 255, 255, 255, 3);  // where the unturned end was
}

TEST_F(PhotoObjTest, AMirroredPhotoReloadsMirroredOnce) {
  // Left half red, right half blue.
  const std::wstring picture =
      WritePicture(dir, L"pair.png", 200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; });
  CPhotoObj photo;
  Place(photo, picture);
  // The canvas mirrors it: the flags word and a request for the next draw.
  photo.ResvInt1 |= PHOTO_FLAG_FLIP_X;
  photo.m_bFlipXRequest = 1;
  PageDC page;
  const RECT target = page.Page();
  photo.DrawPhoto(&page.dc, nullptr, &target);
  EXPECT_RGB_NEAR(page.At(120, 150), 0, 0, 255, 3);  // mirrored: blue on the left

  // The page's save: a copy for the store, its picture written to a file.
  auto* stored = new CPhotoObj();
  ASSERT_EQ(photo.CopyForStore(*stored), 0);
  EXPECT_EQ(stored->GetPicture(), photo.GetPicture());  // shared, not copied
  EXPECT_FALSE(stored->OwnsPicture());
  Gdiplus::Bitmap* toSave = stored->GetPictureToSave();
  ASSERT_NE(toSave, nullptr);
  const std::wstring written = dir.wpath() + L"1000.png";
  const CLSID png = PngEncoder();
  ASSERT_EQ(toSave->Save(written.c_str(), &png), Gdiplus::Ok);
  delete toSave;
  const int word = stored->UpdateFlagsWord();
  delete stored;  // the page's object keeps its picture

  // The page object still draws.
  PageDC again;
  photo.DrawPhoto(&again.dc, nullptr, &target);
  EXPECT_RGB_NEAR(again.At(120, 150), 0, 0, 255, 3);

  // The page's load: the written file, the flags word, its flips asked for.
  CPhotoObj loaded;
  Place(loaded, written);
  loaded.ApplyFlagsWord(word);
  loaded.RequestStoredFlips();
  PageDC reloaded;
  loaded.DrawPhoto(&reloaded.dc, nullptr, &target);
  EXPECT_RGB_NEAR(reloaded.At(120, 150), 0, 0, 255, 3);  // mirrored once, not twice
  EXPECT_RGB_NEAR(reloaded.At(280, 150), 255, 0, 0, 3);
}

TEST_F(PhotoObjTest, CopiesOwnTheirPicturesAndClonesFlipLikeTheSource) {
  const std::wstring picture =
      WritePicture(dir, L"pair.png", 200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; });
  const RECT target{0, 0, 800, 600};
  auto* photo = new CPhotoObj();
  Place(*photo, picture);
  photo->ResvInt1 |= PHOTO_FLAG_FLIP_X;
  photo->m_bFlipXRequest = 1;
  photo->Layer = 3;
  {
    PageDC page;
    photo->DrawPhoto(&page.dc, nullptr, &target);
  }
  std::unique_ptr<CBaseObj> clone(photo->Clone());
  CPhotoObj byValue(*photo);
  EXPECT_EQ(byValue.SelfSerialNumber, photo->SelfSerialNumber);
  EXPECT_NE(clone->SelfSerialNumber, photo->SelfSerialNumber);
  EXPECT_EQ(clone->Layer, 0);  // not copied
  delete photo;                // neither copy depends on it

  for (CPhotoObj* copy : {static_cast<CPhotoObj*>(clone.get()), &byValue}) {
    PageDC page;
    copy->DrawPhoto(&page.dc, nullptr, &target);
    EXPECT_RGB_NEAR(page.At(120, 150), 0, 0, 255, 3);
    EXPECT_RGB_NEAR(page.At(280, 150), 255, 0, 0, 3);
  }
}

TEST_F(PhotoObjTest, FlagsWordCarriesOrnamentAndLock) {
  CPhotoObj photo;
  photo.ResvInt1 = 0x40 | PHOTO_FLAG_FLIP_Y | PHOTO_FLAG_ORNAMENT;
  photo.m_bOrnament = 0;
  photo.SetLocked(TRUE);
  // Clearing a bit keeps only the six low bits.
  EXPECT_EQ(photo.UpdateFlagsWord(), PHOTO_FLAG_FLIP_Y | PHOTO_FLAG_LOCKED);
  CPhotoObj loaded;
  loaded.ApplyFlagsWord(PHOTO_FLAG_ORNAMENT | PHOTO_FLAG_LOCKED | PHOTO_FLAG_FLIP_X);
  EXPECT_EQ(loaded.m_bOrnament, 1);
  EXPECT_TRUE(loaded.IsLocked());
  EXPECT_EQ(loaded.m_bFlipXRequest, 0);  // flips are asked for separately
  loaded.RequestStoredFlips();
  EXPECT_EQ(loaded.m_bFlipXRequest, 1);
  EXPECT_EQ(loaded.m_bFlipYRequest, 0);
}

TEST_F(PhotoObjTest, ContextMenuItems) {
  const std::wstring picture = WriteFlat(dir, L"p.png", 20, 10, kGreen);
  struct Case {
    const char* what;
    bool picture, ornament, locked;
    double angle;
    bool hasRemoveShape, removeShapeGrey, turnsGrey, resetGrey, fitGrey;
    const wchar_t* lockText;
  } cases[] = {
      {"photo", true, false, false, 30.0, true, false, false, false, false, L"锁定"},
      {"unturned", true, false, false, 0.0, true, false, false, true, false, L"锁定"},
      {"locked", true, false, true, 30.0, true, true, true, true, true, L"解锁"},
      {"ornament", true, true, false, 0.0, false, false, false, true, false, L"锁定"},
      {"empty slot", false, false, false, 0.0, false, false, false, true, true, L"锁定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPhotoObj photo;
    if (c.picture) { ASSERT_EQ(photo.SetImage(picture), 0); }
    photo.m_bOrnament = c.ornament ? 1 : 0;
    photo.SetLocked(c.locked);
    photo.m_dAngle = c.angle;
    CMenu menu;
    photo.BuildContextMenu(menu);
    auto grey = [&](UINT id) { return (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_EQ(menu.GetMenuState(ID_OBJ_REMOVE_SHAPE, MF_BYCOMMAND) != UINT(-1), c.hasRemoveShape);
    if (c.hasRemoveShape) { EXPECT_EQ(grey(ID_OBJ_REMOVE_SHAPE), c.removeShapeGrey); }
    for (UINT id : {ID_OBJ_ROTATE_CW90, ID_OBJ_ROTATE_CCW90, ID_OBJ_ROTATE_180, ID_OBJ_LAYER_UP,
                    ID_OBJ_LAYER_DOWN, ID_OBJ_LAYER_TOP, ID_OBJ_LAYER_BOTTOM}) {
      EXPECT_EQ(grey(id), c.turnsGrey) << id;
    }
    EXPECT_EQ(grey(ID_OBJ_ROTATE_RESET), c.resetGrey);
    EXPECT_EQ(grey(ID_OBJ_FIT_IMAGE), c.fitGrey);
    EXPECT_EQ(grey(ID_OBJ_REGION_TO_IMAGE), c.fitGrey);
    EXPECT_FALSE(grey(ID_OBJ_COPY));
    CString lock;
    menu.GetMenuString(ID_OBJ_LOCK, lock, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(lock.GetString()), c.lockText);
  }
}
