// The photo object: picture, crop, shape, frame and mask, their cached
// renders, the drawing through the shared scratch DC, and the copies.
#include "objects/PhotoObj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <mutex>

#include "foundation/Tools.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"
#include "mfc/Menu.h"

namespace {

// The size bounds three things: the scratch bitmap, the area DrawPhoto paints, and the pixel size
// SetImage keeps pictures at.
constexpr int kScratchWidth = 800;
constexpr int kScratchHeight = 600;

// The scratch DC and its bitmap; one thread draws through them at a time.
std::recursive_mutex g_scratchMu;
// These three are set together by EnsureScratchDC once everything has succeeded, and cleared
// together by ReleaseScratchDC. A null g_pScratchDC therefore means that nothing is held.
CDC* g_pScratchDC = nullptr;
CBitmap* g_pScratchBitmap = nullptr;
CGdiObject* g_pScratchOldBitmap = nullptr;

// Takes the pointer by reference and nulls it, so a later delete or null test on the same member
// stays valid. A null pointer may be passed.
template <typename T>
void DeletePtr(T*& p) {
  delete p;
  p = nullptr;
}

// GDI+ constructors return an object even when the file can't be read, so a non-null pointer isn't
// enough; the status and the size tell whether there is a picture.
bool Usable(Gdiplus::Image* image) {
  return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0 && image->GetHeight() > 0;
}

// The picture scaled to (w, h) by the thumbnail scaling; null on failure.
Gdiplus::Bitmap* Scaled(Gdiplus::Image* image, int w, int h) {
  if (!Usable(image) || w < 1 || h < 1) return nullptr;
  // The thumbnail belongs to the caller, so the failure path below deletes it, and on success
  // ownership passes on with the returned pointer.
  Gdiplus::Image* thumb = image->GetThumbnailImage(static_cast<UINT>(w), static_cast<UINT>(h));
  if (!thumb) return nullptr;
  Gdiplus::Bitmap* bitmap = dynamic_cast<Gdiplus::Bitmap*>(thumb);
  if (!bitmap || thumb->GetLastStatus() != Gdiplus::Ok) {
    delete thumb;
    return nullptr;
  }
  return bitmap;
}

// A 32-bit ARGB copy of (x, y, w, h) of the bitmap; null on failure.
Gdiplus::Bitmap* ArgbCopy(Gdiplus::Bitmap* source, int x, int y, int w, int h) {
  if (!source || w < 1 || h < 1) return nullptr;
  // GDI+ refuses a rectangle that reaches outside the source, so a crop beyond the picture ends as
  // null here rather than as a smaller copy.
  Gdiplus::Bitmap* copy = source->Clone(x, y, w, h, PixelFormat32bppARGB);
  if (copy && copy->GetLastStatus() != Gdiplus::Ok) DeletePtr(copy);
  return copy;
}

// The area clipped to the bitmap's size.
Gdiplus::Rect Clipped(Gdiplus::Bitmap* bitmap, const Gdiplus::Rect& area) {
  const int w = static_cast<int>(bitmap->GetWidth());
  const int h = static_cast<int>(bitmap->GetHeight());
  // The area may start at a negative place or run past the edge. For a 100 × 100 bitmap, (-10, 20,
  // 50, 200) becomes (0, 20, 40, 80). An area wholly outside gets width or height 0, which
  // ForEachPixel skips.
  const int l = std::max(area.X, 0), t = std::max(area.Y, 0);
  const int r = std::min(area.X + area.Width, w), b = std::min(area.Y + area.Height, h);
  return Gdiplus::Rect(l, t, std::max(r - l, 0), std::max(b - t, 0));
}

// Clipping to one bitmap and then to the other gives the part both have, which LockBits needs when
// two bitmaps are walked side by side.
Gdiplus::Rect Common(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b, const Gdiplus::Rect& area) {
  return Clipped(b, Clipped(a, area));
}

// Visits every pixel (B, G, R, A bytes) of the target's area, with the
// source's pixel at the same place when a source is given.
template <typename Fn>
void ForEachPixel(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target, const Gdiplus::Rect& area, Fn fn) {
  if (area.Width <= 0 || area.Height <= 0) return;
  Gdiplus::BitmapData src{}, dst{};
  // The area must already lie inside both bitmaps. If the source can't be locked nothing has been
  // locked yet, so leaving at once is correct; if the target fails, the source is still unlocked
  // at the end.
  if (source && source->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &src) != Gdiplus::Ok) {
    return;
  }
  if (target->LockBits(&area, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                       &dst) == Gdiplus::Ok) {
    for (int y = 0; y < area.Height; ++y) {
      // Rows are found through Stride, not width × 4, because GDI+ may pad rows or store them
      // bottom up with a negative stride. The signed ptrdiff_t product keeps that case right.
      BYTE* d = static_cast<BYTE*>(dst.Scan0) + static_cast<ptrdiff_t>(y) * dst.Stride;
      const BYTE* s = source ? static_cast<const BYTE*>(src.Scan0) + static_cast<ptrdiff_t>(y) * src.Stride : nullptr;
      for (int x = 0; x < area.Width; ++x) fn(d + x * 4, s ? s + x * 4 : nullptr);
    }
    // Unlocking is what hands the changed bytes back to the bitmap, so it must come after the last
    // row.
    target->UnlockBits(&dst);
  }
  if (source) source->UnlockBits(&src);
}

// Each pixel's alpha times percent / 100, rounded, as a colour matrix with
// that alpha factor gives it.
void ScaleAlpha(Gdiplus::Bitmap* bitmap, const Gdiplus::Rect& area, int percent) {
  // The table computes the 256 possible results once instead of per pixel. At 50 percent an alpha
  // of 255 gives 127.5, which lround turns into 128. The clamp keeps percentages below 0 or above
  // 100 within a byte.
  const double factor = static_cast<double>(static_cast<float>(percent) / 100.0f);
  BYTE table[256];
  for (int a = 0; a < 256; ++a)
    table[a] = static_cast<BYTE>(std::lround(std::clamp(a / 255.0 * factor, 0.0, 1.0) * 255.0));
  ForEachPixel(nullptr, bitmap, Clipped(bitmap, area), [&table](BYTE* d, const BYTE*) { d[3] = table[d[3]]; });
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The bare name of a path: no folder, no extension.
std::wstring BareName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // Only the last dot counts: "a/heart.v2.png" gives "heart.v2", and a name without a dot is kept
  // whole. The folder is cut off first so that a dot in a folder name isn't taken for the
  // extension.
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) {
  const std::wstring other(b);
  // Comparing the lengths first lets the loop index both strings with one counter.
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(other[i])) return false;
  }
  return true;
}

std::wstring PhotoResText(UINT id) {
  // Building a std::wstring from a null pointer is undefined, so a missing resource text becomes
  // an empty string.
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

}  // namespace

std::wstring FrameMaskPath(const std::wstring& framePath) {
  const size_t slash = framePath.find_last_of(L"/\\");
  const size_t dot = framePath.rfind(L'.');
  // A dot counts as the start of an extension only after the last slash. "frames/gold.png" gives
  // "frames/goldMask.png", while "set.1/gold" has its dot in the folder and gives
  // "set.1/goldMask.png".
  const bool inName = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (inName ? framePath.substr(0, dot) : framePath) + L"Mask.png";
}

// Grey is the plain integer mean of the three colours: 10, 20 and 40 give 23. Every visited pixel
// also becomes opaque, so transparency from a mask or shape has to be applied after this step, as
// RebuildRenders does.
void GrayscaleBitmap(Gdiplus::Bitmap* bitmap, const Gdiplus::Rect& area) {
  if (!bitmap) return;
  ForEachPixel(nullptr, bitmap, Clipped(bitmap, area), [](BYTE* d, const BYTE*) {
    const BYTE grey = static_cast<BYTE>((d[0] + d[1] + d[2]) / 3);
    d[0] = d[1] = d[2] = grey;
    d[3] = 255;
  });
}

// Replaces the target's alpha outright and leaves its colours alone. Whatever alpha the target had
// before is lost, which is why this runs before ApplyMaskAlpha.
void CopyAlphaChannel(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target, const Gdiplus::Rect& area) {
  if (!source || !target) return;
  ForEachPixel(source, target, Common(source, target, area), [](BYTE* d, const BYTE* s) { d[3] = s[3]; });
}

void ApplyMaskAlpha(const Gdiplus::Rect& area, Gdiplus::Bitmap* source, Gdiplus::Bitmap* target) {
  if (!source || !target || source->GetLastStatus() != Gdiplus::Ok) return;
  ForEachPixel(source, target, Common(source, target, area), [](BYTE* d, const BYTE* s) {
    // Only fully opaque pixels take the source's alpha. A pixel the frame mask has already set to
    // 120 stays at 120, so the shape can't make it visible again.
    if (d[3] == 255) d[3] = s[3];
  });
}

// ---- life ------------------------------------------------------------------------

CPhotoObj::CPhotoObj()
    : m_pFrameImage(nullptr), m_pImage(nullptr), PhotoNo(0), m_nResvInt{}, ResvInt1(0),
      m_bFlipXRequest(0), m_bShapeSet(0), m_bFlipYRequest(0), m_bClampRequest(0), m_bOrnament(0),
      m_pShapeImage(nullptr), m_pFrameMask(nullptr), m_rcImage{}, ImgAngle(0.0),
      m_pCropRender(nullptr), m_pShapeRender(nullptr), m_pFrameRender(nullptr),
      m_pMaskRender(nullptr), m_bRefit(0), m_nColorMode(0), m_nOpacity(100), m_nHeldFlips(0),
      m_bOwnsImage(TRUE) {
  m_nKind = OBJ_KIND_PHOTO;
}


// Delegating to the default constructor first nulls the owned pointers; CopyFields starts by
// deleting them and would otherwise free garbage.
CPhotoObj::CPhotoObj(const CPhotoObj& other) : CPhotoObj() { CopyFields(other); }

// The self test is required: CopyFields deletes this object's pictures before it reads the
// other's.
CPhotoObj& CPhotoObj::operator=(const CPhotoObj& other) {
  if (this != &other) CopyFields(other);
  return *this;
}

CPhotoObj::~CPhotoObj() { DeleteOwned(); }

// Invalidates the key along with the renders, so the next DrawPhoto rebuilds. m_pShapeRender isn't
// dropped here; RebuildRenders and DeleteOwned delete it themselves.
void CPhotoObj::DropRenders() {
  m_renderKey.valid = false;
  DeletePtr(m_pCropRender);
  DeletePtr(m_pFrameRender);
  DeletePtr(m_pMaskRender);
}

// Leaves the pointers null, so the object can be filled again, as CopyFields does, or destroyed.
void CPhotoObj::DeleteOwned() {
  DetachPicture();
  DeletePtr(m_pFrameImage);
  DeletePtr(m_pShapeImage);
  DeletePtr(m_pFrameMask);
  DropRenders();
  DeletePtr(m_pShapeRender);
}

// Frees the picture only when this object owns it; one lent by CopyForStore is merely forgotten.
// Ownership goes back to TRUE and the held flips to 0, so anyone who attaches a new picture must
// set both afterwards if they differ.
void CPhotoObj::DetachPicture() {
  if (m_bOwnsImage) delete m_pImage;
  m_pImage = nullptr;
  m_bOwnsImage = TRUE;
  m_nHeldFlips = 0;
}

void CPhotoObj::CopyFields(const CPhotoObj& other) {
  // The old pictures go first, while m_bOwnsImage still tells whether m_pImage may be deleted.
  DeleteOwned();
  CBaseObj::operator=(other);
  ImagePath = other.ImagePath;
  Frame = other.Frame;
  PhotoNo = other.PhotoNo;
  std::copy(std::begin(other.m_nResvInt), std::end(other.m_nResvInt), std::begin(m_nResvInt));
  ResvStr1 = other.ResvStr1;
  ResvStr2 = other.ResvStr2;
  ResvStr3 = other.ResvStr3;
  ResvInt1 = other.ResvInt1;
  m_bFlipXRequest = other.m_bFlipXRequest;
  m_bShapeSet = other.m_bShapeSet;
  m_bFlipYRequest = other.m_bFlipYRequest;
  m_bClampRequest = other.m_bClampRequest;
  m_bOrnament = other.m_bOrnament;
  RgnShapeType = other.RgnShapeType;
  m_rcImage = other.m_rcImage;
  ImgAngle = other.ImgAngle;
  m_bRefit = other.m_bRefit;
  m_nColorMode = other.m_nColorMode;
  m_nOpacity = other.m_nOpacity;
  // A copy owns copies of the pictures; its renders are made when it draws.
  if (other.m_pImage) {
    m_pImage = ArgbCopy(other.m_pImage, 0, 0, static_cast<int>(other.m_pImage->GetWidth()),
                        static_cast<int>(other.m_pImage->GetHeight()));
    // The held flips describe the pixels in m_pImage, so they are taken over only when the copy of
    // those pixels succeeded. DetachPicture has already set them to 0.
    if (m_pImage) m_nHeldFlips = other.m_nHeldFlips;
  }
  if (other.m_pFrameImage) m_pFrameImage = static_cast<Gdiplus::Bitmap*>(other.m_pFrameImage->Clone());
  if (other.m_pFrameMask) m_pFrameMask = static_cast<Gdiplus::Bitmap*>(other.m_pFrameMask->Clone());
  if (other.m_pShapeImage) m_pShapeImage = other.m_pShapeImage->Clone();
}

// Unlike the copy constructor, this builds the new object from its paths, so the picture, shape
// and frame are loaded from their files again. The caller owns the result.
CBaseObj* CPhotoObj::Clone() const {
  CPhotoObj* copy = new CPhotoObj();
  // The picture comes before the crop because SetImage resets m_rcImage to the full picture; set
  // the other way round, the crop would be lost.
  copy->SetImage(ImagePath);
  copy->m_rect = m_rect;
  copy->m_rcImage = m_rcImage;
  copy->SetShape(RgnShapeType);
  copy->m_nKind = m_nKind;
  copy->m_nHitFlag = m_nHitFlag;
  // The cast cuts the fraction towards zero: 12.7 becomes 12 and -12.7 becomes -12.
  copy->ImgAngle = static_cast<double>(static_cast<int>(ImgAngle));
  copy->m_dAngle = static_cast<double>(GetWholeAngle());
  copy->SetColorMode(m_nColorMode);
  copy->m_nOpacity = m_nOpacity;
  copy->m_bOrnament = m_bOrnament;
  copy->m_bLocked = m_bLocked;
  copy->SetFrame(Frame);
  copy->ResvInt1 = ResvInt1;
  copy->ResvStr1 = ResvStr1;
  // The reloaded picture is flipped like this one at its first draw.
  copy->RequestStoredFlips();
  return copy;
}

// ---- picture, shape and frame ---------------------------------------------------

int CPhotoObj::SetImage(const std::wstring& path) {
  // The same path is no work and returns 0. An empty or missing file returns -1 and keeps the
  // current picture.
  if (path == ImagePath) return 0;
  if (path.empty() || !PathFileExistsW(path.c_str())) return -1;
  ImagePath = path;
  DetachPicture();
  // The render key compares pointers, and a new bitmap can land at the address of the old one.
  // Removing the crop render makes DrawPhoto rebuild whatever the key says.
  DeletePtr(m_pCropRender);
  m_rcImage = RECT{0, 0, 0, 0};
  {
    // GDI+ keeps a file open while its Bitmap lives. The enclosing block ends that as soon as the
    // pixels are copied, so the kept picture doesn't lock its file.
    Gdiplus::Bitmap decoded(path.c_str());
    const long long w = decoded.GetLastStatus() == Gdiplus::Ok ? decoded.GetWidth() : 0;
    const long long h = decoded.GetLastStatus() == Gdiplus::Ok ? decoded.GetHeight() : 0;
    if (w > 0 && h > 0) {
      // Pictures are kept at most 800 × 600.
      long long sw = w, sh = h;
      // Fits the picture to the width first and, if it is then too high, to the height. 4000 ×
      // 3000 becomes 800 × 600; 1000 × 2000 would be 800 × 1600 and so becomes 300 × 600. A small
      // picture with neither side at the limit keeps its size. The minimum of 1 saves very flat
      // pictures: 10000 × 5 would otherwise get height 0.
      if (w >= kScratchWidth || h >= kScratchHeight) {
        sw = kScratchWidth;
        sh = std::max(1LL, kScratchWidth * h / w);
        if (sh > kScratchHeight) {
          sw = std::max(1LL, kScratchHeight * w / h);
          sh = kScratchHeight;
        }
      }
      auto* picture = new Gdiplus::Bitmap(static_cast<INT>(sw), static_cast<INT>(sh), PixelFormat32bppARGB);
      if (picture->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics g(picture);
        g.DrawImage(&decoded, 0, 0, static_cast<INT>(sw), static_cast<INT>(sh));
      }
      if (picture->GetLastStatus() == Gdiplus::Ok) {
        // m_pImage is set only for a finished picture. If decoding fails the method still returns
        // 0, with the path stored, no picture and an empty crop, and the object draws as an empty
        // slot.
        m_pImage = picture;
        m_rcImage = RECT{0, 0, static_cast<LONG>(sw), static_cast<LONG>(sh)};
      } else {
        delete picture;
      }
    }
  }
  m_bRefit = 1;
  return 0;
}

int CPhotoObj::ClearImage() {
  ImagePath.clear();
  DetachPicture();
  return 0;
}

std::wstring ShapeFilePath(const std::wstring& value) {
  if (value.empty()) return std::wstring();
  // A full path names its own file: missing is missing. A relative one is
  // never looked for in the working folder.
  const bool full = value[0] == L'/' || value[0] == L'\\' || (value.size() > 1 && value[1] == L':');
  if (full) return PathFileExistsW(value.c_str()) ? value : std::wstring();
  // Installed rows keep "Region\<file>" (no absolute path), so a relative
  // value is the shape of that file name in the program's Region folder.
  const size_t cut = value.find_last_of(L"/\\");
  const std::wstring name = cut == std::wstring::npos ? value : value.substr(cut + 1);
  // These names would point at a folder, and PathFileExistsW also accepts folders.
  if (name.empty() || name == L"." || name == L"..") return std::wstring();
  const std::wstring installed = CTools::ExeFolder() + L"Region/" + name;
  return PathFileExistsW(installed.c_str()) ? installed : std::wstring();
}

// Returns 0 when the shape is set or already current. -1 covers two cases: an empty path, which
// removes the shape, and a file that can't be found, which keeps the current one.
int CPhotoObj::SetShape(const std::wstring& path) {
  if (path == RgnShapeType) return 0;
  if (path.empty()) {
    RgnShapeType.clear();
    DeletePtr(m_pShapeImage);
    m_bRefit = 1;
    m_bShapeSet = 1;
    return -1;
  }
  const std::wstring file = ShapeFilePath(path);
  if (file.empty()) return -1;
  // The stored value is the resolved path, so a relative value has to be compared again after
  // ShapeFilePath to avoid reloading the same file.
  if (file == RgnShapeType) return 0;
  RgnShapeType = file;
  DeletePtr(m_pShapeImage);
  m_pShapeImage = new Gdiplus::Image(file.c_str());
  // The refit also drops the renders at the next draw, so a new shape at the old one's address
  // can't pass for it in the render key.
  m_bRefit = 1;
  m_bShapeSet = 1;
  return 0;
}

int CPhotoObj::SetFrame(const std::wstring& path) {
  if (path == Frame) return 0;
  if (path.empty() || !PathFileExistsW(path.c_str())) return -1;
  DeletePtr(m_pFrameImage);
  // With the render gone, DrawPhoto rebuilds even if the new frame bitmap gets the address of the
  // old one and the key looks unchanged.
  DeletePtr(m_pFrameRender);
  DeletePtr(m_pFrameMask);
  m_pFrameImage = new Gdiplus::Bitmap(path.c_str());
  if (!Usable(m_pFrameImage)) {
    DeletePtr(m_pFrameImage);
    return 0;
  }
  // A frame without its mask is no frame.
  m_pFrameMask = new Gdiplus::Bitmap(FrameMaskPath(path).c_str());
  if (!Usable(m_pFrameMask)) {
    DeletePtr(m_pFrameImage);
    DeletePtr(m_pFrameMask);
    return 0;
  }
  Frame = path;
  m_bRefit = 1;
  return 0;
}

// The frame render may stay for now: the key holds the frame pointer, which is now null, so the
// next draw no longer matches and rebuilds.
int CPhotoObj::ClearFrame() {
  Frame.clear();
  DeletePtr(m_pFrameImage);
  return 0;
}

int CPhotoObj::SetRegionRect(const RECT& rect) {
  m_rect = rect;
  return 0;
}

int CPhotoObj::SetColorMode(int mode) {
  // An unchanged mode asks for no refit, so setting it repeatedly doesn't throw the renders away.
  if (mode != m_nColorMode) {
    m_nColorMode = mode;
    m_bRefit = 1;
  }
  return 0;
}

// Shows the whole picture again, or returns -1 without a usable one. No refit is requested,
// because the crop is part of the render key and the change is noticed there.
int CPhotoObj::ResetImageRect() {
  if (!Usable(m_pImage)) return -1;
  m_rcImage = RECT{0, 0, static_cast<LONG>(m_pImage->GetWidth()), static_cast<LONG>(m_pImage->GetHeight())};
  return 0;
}

// Resizes the region to the picture's size by simulated handle drags, which go through Transform
// and so obey its lock and active tests. from and to receive the points of the last drag and stay
// untouched if the size already fits.
int CPhotoObj::FitRegionToImage(POINT& from, POINT& to) {
  if (!m_pImage) return -1;
  const int pw = static_cast<int>(m_pImage->GetWidth());
  const int ph = static_cast<int>(m_pImage->GetHeight());
  // Each pass drags the bottom and the right edge toward the picture's size;
  // turned regions may need a few passes, and a pass that changes nothing ends it.
  for (int pass = 0; pass < 64; ++pass) {
    const int rw = Width(m_rect), rh = Height(m_rect);
    // Up to 2 pixels of difference are accepted. TransformedBox builds the box from whole half
    // sizes, so its sides are even and a 101 pixel wide picture can't be met exactly.
    if (std::abs(rh - ph) < 3 && std::abs(rw - pw) < 3) break;
    const POINT c = GetCenter();
    const int a = GetWholeAngle();
    POINT p{m_rect.right, m_rect.bottom};
    POINT q{m_rect.left + pw, m_rect.top + ph};
    // Both corners are turned about the centre, since Transform expects the points where the mouse
    // would be on the turned region.
    RotatePoint(a, c.x, c.y, p);
    RotatePoint(a, c.x, c.y, q);
    from = p;
    to = q;
    Transform(HANDLE_BOTTOM, p.x, p.y, p.x, q.y);
    Transform(HANDLE_RIGHT, p.x, q.y, q.x, q.y);
    m_rcImage = RECT{0, 0, pw, ph};
    // A locked or inactive object ends here after one pass, because Transform leaves its region
    // alone.
    if (Width(m_rect) == rw && Height(m_rect) == rh) break;
  }
  return 0;
}

void CPhotoObj::NarrowImageRect() {
  RECT& c = m_rcImage;
  // Narrowing stops once the region is larger than the crop in both directions.
  if (Width(m_rect) > Width(c) && Height(m_rect) > Height(c)) return;
  const int mx = (c.left + c.right) / 2;
  const int my = (c.top + c.bottom) / 2;
  c.left += (mx - c.left) / 10;
  const int d = (mx - c.left) / 10;
  c.right -= d;
  c.top += (my - c.top) / 10;
  c.bottom -= d;
  // The clamp is carried out by the next DrawPhoto, which then also drops the renders.
  m_bClampRequest = 1;
}

void CPhotoObj::WidenImageRect() {
  if (!m_pImage) return;
  RECT& c = m_rcImage;
  // A crop as wide or as high as the picture can't grow further without changing its proportions.
  if (Width(c) == static_cast<int>(m_pImage->GetWidth()) || Height(c) == static_cast<int>(m_pImage->GetHeight())) {
    return;
  }
  const int mx = (c.left + c.right) / 2;
  const int my = (c.top + c.bottom) / 2;
  c.left -= (mx - c.left) / 10;
  const int d = (mx - c.left) / 10;
  c.right += d;
  c.top -= (my - c.top) / 10;
  c.bottom += d;
  // Widening can push an edge outside the picture, and ArgbCopy would then give nothing; the
  // requested clamp brings it back before the render is made.
  m_bClampRequest = 1;
}

// DrawPhoto calls this with one of the two switches at a time. refit grows the crop towards the
// region's size, moves it into the picture and trims it to the region's proportions; clamp only
// cuts off what lies outside the picture.
void CPhotoObj::FitImageRect(BOOL refit, BOOL clamp) {
  if (!m_pImage) return;
  RECT& c = m_rcImage;
  const int pw = static_cast<int>(m_pImage->GetWidth());
  const int ph = static_cast<int>(m_pImage->GetHeight());
  const long long rw = Width(m_rect), rh = Height(m_rect);
  if (refit) {
    if (rw > Width(c)) {
      // Growth is split between both sides to keep the centre: a crop from 100 to 200 under a
      // region 300 wide becomes 0 to 300.
      const int grow = static_cast<int>((rw - Width(c)) / 2);
      c.left -= grow;
      c.right += grow;
      if (c.left < 0) c.left = 0;
      if (c.right > c.left + pw) c.right = c.left + pw;
    }
    if (rh > Height(c)) {
      const int grow = static_cast<int>((rh - Height(c)) / 2);
      c.top -= grow;
      c.bottom += grow;
      if (c.top < 0) c.top = 0;
      if (c.bottom > c.top + ph) c.bottom = c.top + ph;
    }
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > pw) {
      // The crop is pushed back rather than cut, so it keeps its width while there is room: 700 to
      // 900 in a picture 800 wide becomes 600 to 800.
      c.left -= c.right - pw;
      c.right = pw;
      if (c.left < 0) c.left = 0;
    }
    if (c.bottom > ph) {
      c.top -= c.bottom - ph;
      c.bottom = ph;
      if (c.top < 0) c.top = 0;
    }
    // The crop takes the region's proportions; a region without width or
    // height has none to give.
    if (rw > 0 && rh > 0) {
      // The left and top edges stay and one side shrinks. A crop of 800 × 600 for a region of 300
      // × 300 gives w = 600, so it becomes 600 × 600. For a region of 400 × 200, w would be 1200,
      // so the height is cut instead: 200 × 800 / 400 = 400. The long long products keep large
      // regions from overflowing.
      const long long w = static_cast<long long>(Height(c)) * rw / rh;
      if (w <= Width(c)) {
        c.right = static_cast<LONG>(c.left + w);
      } else {
        c.bottom = static_cast<LONG>(c.top + rh * Width(c) / rw);
      }
    }
  }
  if (clamp) {
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > pw) c.right = pw;
    if (c.bottom > ph) c.bottom = ph;
  }
}

// ---- geometry ----------------------------------------------------------------------

void CPhotoObj::Move(int dx, int dy) {
  if (m_bActive != 1) return;
  // The render key holds the region's size but not its position, so moving reuses the renders.
  OffsetRect(&m_rect, dx, dy);
}

// Works out the result of a drag without changing the object. TransformRegion stores it and
// DrawTracker only outlines it, so the preview and the final region agree. If ResizeBox refuses
// the drag, the outputs remain the current region and angle.
void CPhotoObj::TransformedBox(int handle, int x1, int y1, int x2, int y2, RECT* box, double* angle) const {
  *box = m_rect;
  *angle = m_dAngle;
  const POINT c = GetCenter();
  if (handle == HANDLE_ROTATE) {
    // A photo keeps the fraction of the turn.
    *angle = TurnedAngle(m_dAngle, AngleDeltaFromDrag(x1, y1, x2, y2, c.x, c.y));
    return;
  }
  POINT nc;
  int hw, hh;
  if (ResizeBox(handle, x1, y1, x2, y2, c.x, c.y, Width(m_rect) / 2, Height(m_rect) / 2, &nc, &hw, &hh)) {
    *box = RECT{nc.x - hw, nc.y - hh, nc.x + hw, nc.y + hh};
  }
}

void CPhotoObj::TransformRegion(int handle, int x1, int y1, int x2, int y2) {
  if (m_bLocked || m_bActive != 1) return;
  RECT box;
  double angle;
  TransformedBox(handle, x1, y1, x2, y2, &box, &angle);
  // These handles change the region's size, and the crop has to follow its proportions. A handle
  // outside the range requests no refit, since turning is applied only while drawing.
  if (handle >= HANDLE_TOP_LEFT && handle <= HANDLE_LEFT) m_bRefit = 1;
  m_rect = box;
  m_dAngle = angle;
}

void CPhotoObj::Transform(int handle, int x1, int y1, int x2, int y2) {
  TransformRegion(handle, x1, y1, x2, y2);
}

BOOL CPhotoObj::HitTest(int x, int y) {
  POINT pts[9];
  const POINT c = GetCenter();
  GetHandlePoints(pts, GetWholeAngle(), c.x, c.y);
  // Alternate fill over the polygon of handle points 1 to 8.
  bool inside = false;
  for (int i = 1, j = 8; i <= 8; j = i++) {
    const POINT& a = pts[i];
    const POINT& b = pts[j];
    // Only edges that cross the height of y count, and for those a.y and b.y differ, so the
    // division below can't be by zero. A corner exactly at y counts as not above it, so it isn't
    // counted twice. For a square from 0 to 10 and the point (5, 5) only the right edge lies
    // beyond x: one crossing, inside.
    if ((a.y > y) != (b.y > y)) {
      const double cross = static_cast<double>(b.x - a.x) * (y - a.y) / static_cast<double>(b.y - a.y) + a.x;
      if (x < cross) inside = !inside;
    }
  }
  return inside ? TRUE : FALSE;
}

void CPhotoObj::DrawTracker(CDC* pDC, int handle, int x1, int y1, int x2, int y2) {
  if (!m_bVisible || m_bActive != 1) return;
  RECT box = m_rect;
  double angle = m_dAngle;
  // A locked object shows its present outline, matching TransformRegion, which refuses the drag.
  if (!m_bLocked) TransformedBox(handle, x1, y1, x2, y2, &box, &angle);
  DrawTrackerBox(pDC, box, static_cast<int>(angle));
}

void CPhotoObj::DrawHighlight(CDC* pDC) {
  if (!m_bVisible || m_bActive != 1 || !pDC || !pDC->GetSafeHdc()) return;
  POINT pts[9];
  const POINT c = GetCenter();
  GetHandlePoints(pts, GetWholeAngle(), c.x, c.y);
  // The odd handle points are the corners; the first is repeated because DrawLines doesn't close
  // the figure.
  const Gdiplus::Point corners[5] = {{pts[1].x, pts[1].y}, {pts[3].x, pts[3].y}, {pts[5].x, pts[5].y},
                                     {pts[7].x, pts[7].y}, {pts[1].x, pts[1].y}};
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  Gdiplus::Pen pen(Gdiplus::Color(0xFF00FF00), 3.0f);
  g.DrawLines(&pen, corners, 5);
}

bool CPhotoObj::IsEqual(const CBaseObj& other) const {
  // An object of another class fails the cast and is unequal. The crop, frame, colour mode and
  // opacity aren't compared here.
  const CPhotoObj* photo = dynamic_cast<const CPhotoObj*>(&other);
  if (!photo || !CBaseObj::IsEqual(other)) return false;
  return RgnShapeType == photo->RgnShapeType && ImagePath == photo->ImagePath &&
         EqualRect(&m_rect, &photo->m_rect);
}

void CPhotoObj::BuildContextMenu(CMenu& menu) {
  // An empty CMenu gets its popup here; one that already has a handle is appended to.
  if (!menu.GetSafeHmenu() && !menu.CreatePopupMenu()) return;
  const UINT grey = MF_GRAYED | MF_DISABLED;
  menu.AppendMenu(MF_STRING, ID_OBJ_COPY, PhotoResText(426).c_str());
  menu.AppendMenu(MF_STRING, ID_OBJ_DUPLICATE, PhotoResText(429).c_str());
  menu.AppendMenu(MF_STRING, ID_OBJ_DELETE, PhotoResText(428).c_str());
  menu.AppendMenu(MF_SEPARATOR);
  AppendLockItem(menu);
  menu.AppendMenu(MF_SEPARATOR);
  // The two picture commands are greyed when there is no picture or the object is locked. The
  // remove item further down is left out altogether for ornaments and for slots without a picture.
  const UINT pictureState = (!m_pImage || m_bLocked) ? grey : 0;
  menu.AppendMenu(MF_STRING | pictureState, ID_OBJ_REGION_TO_IMAGE, PhotoResText(435).c_str());
  menu.AppendMenu(MF_STRING | pictureState, ID_OBJ_FIT_IMAGE, PhotoResText(434).c_str());
  if (m_pImage && !m_bOrnament) {
    // The plain rectangle shape has nothing to remove.
    const bool plain = EqualsNoCase(BareName(RgnShapeType), L"Rectangle");
    menu.AppendMenu(MF_STRING | ((plain || m_bLocked) ? grey : 0), ID_OBJ_REMOVE_SHAPE, PhotoResText(439).c_str());
  }
  AppendTurnAndLayerItems(menu);
}

// ---- drawing -------------------------------------------------------------------------

namespace {

// The scratch DC, made on first use; its pixels are what the last user left.
CDC* EnsureScratchDC(CDC* pDC) {
  if (!g_pScratchDC) {
    auto* dc = new CDC();
    // The caller must hold g_scratchMu. Until the globals are set below, a failure deletes what
    // was made and returns null, so the next call starts afresh.
    if (!dc->CreateCompatibleDC(pDC)) {
      delete dc;
      return nullptr;
    }
    auto* bitmap = new CBitmap();
    // A new memory DC holds a one-pixel monochrome bitmap, so the colour format is taken from pDC
    // when there is one.
    if (!bitmap->CreateCompatibleBitmap(pDC ? pDC : dc, kScratchWidth, kScratchHeight)) {
      delete bitmap;
      delete dc;
      return nullptr;
    }
    g_pScratchOldBitmap = dc->SelectObject(static_cast<CGdiObject*>(bitmap));
    g_pScratchDC = dc;
    g_pScratchBitmap = bitmap;
    CTools::SetReleaseStep(CTools::kReleasePhotoDC, &CPhotoObj::ReleaseScratchDC);
  }
  return g_pScratchDC;
}

}  // namespace

CDC* CPhotoObj::GetScratchDC(CDC* pDC) {
  std::lock_guard<std::recursive_mutex> lock(g_scratchMu);
  if (!EnsureScratchDC(pDC)) return nullptr;
  g_pScratchDC->FillSolidRect(0, 0, kScratchWidth, kScratchHeight, RGB(255, 255, 255));
  return g_pScratchDC;
}

void CPhotoObj::ReleaseScratchDC() {
  std::lock_guard<std::recursive_mutex> lock(g_scratchMu);
  if (!g_pScratchDC) return;
  // GDI doesn't delete a bitmap that is still selected into a DC, so the original one is put back
  // first, then the bitmap is deleted, then the DC.
  if (g_pScratchOldBitmap) g_pScratchDC->SelectObject(g_pScratchOldBitmap);
  g_pScratchOldBitmap = nullptr;
  delete g_pScratchBitmap;
  g_pScratchBitmap = nullptr;
  delete g_pScratchDC;
  g_pScratchDC = nullptr;
}

void CPhotoObj::ApplyFlip(int bit) {
  // RotateFlip changes the pixels in place and leaves the pointer as it was. The render key can't
  // see that, so the renders must be dropped by hand.
  DropRenders();
  if (m_pImage) {
    if (!m_bOwnsImage) {
      // Never flip a picture another object owns: flip a copy of it.
      Gdiplus::Bitmap* own = ArgbCopy(m_pImage, 0, 0, static_cast<int>(m_pImage->GetWidth()),
                                      static_cast<int>(m_pImage->GetHeight()));
      if (!own) return;
      // The lent picture is replaced, not deleted, since its owner still uses it.
      m_pImage = own;
      m_bOwnsImage = TRUE;
    }
    m_pImage->RotateFlip(bit == PHOTO_FLAG_FLIP_X ? Gdiplus::RotateNoneFlipX : Gdiplus::RotateNoneFlipY);
    // XOR makes a second flip in the same direction clear the bit, just as it restores the pixels.
    m_nHeldFlips ^= bit;
  }
}

// Lists what the renders depend on. Pictures are compared by address, so code that edits or
// replaces one must also drop the renders. Position and angle are left out because DrawPhoto
// applies them on each draw.
CPhotoObj::RenderKey CPhotoObj::CurrentRenderKey(Gdiplus::Image* shape) const {
  RenderKey key;
  key.valid = true;
  key.picture = m_pImage;
  key.shape = Usable(shape) ? shape : nullptr;
  key.frame = m_pFrameImage;
  key.mask = m_pFrameMask;
  if (m_pImage) key.crop = m_rcImage;
  key.width = Width(m_rect);
  key.height = Height(m_rect);
  key.colorMode = m_nColorMode;
  key.opacity = m_nOpacity;
  return key;
}

void CPhotoObj::RebuildRenders(Gdiplus::Image* shape) {
  DropRenders();
  DeletePtr(m_pShapeRender);
  // The key is taken before the rendering; an unusable shape enters it as null, just as the
  // rendering below ignores it.
  const RenderKey key = CurrentRenderKey(shape);
  if (shape && !Usable(shape)) shape = nullptr;
  int w, h;
  if (m_pImage) {
    w = Width(m_rcImage);
    h = Height(m_rcImage);
    // With a picture, the shape and mask are scaled to the crop's size, not the region's, so that
    // their pixels line up with those of the crop; DrawPhoto later stretches the result to the
    // region.
    m_pShapeRender = Scaled(shape, w, h);
    if (m_pFrameImage && m_pFrameMask) {
      m_pFrameRender = Scaled(m_pFrameImage, Width(m_rect), Height(m_rect));
      m_pMaskRender = Scaled(m_pFrameMask, w, h);
    }
    m_pCropRender = ArgbCopy(m_pImage, m_rcImage.left, m_rcImage.top, w, h);
  } else if (m_pFrameImage && m_pFrameMask) {
    // An empty slot in a frame shows the frame's mask.
    w = Width(m_rect);
    h = Height(m_rect);
    m_pShapeRender = Scaled(shape, w, h);
    m_pFrameRender = Scaled(m_pFrameImage, w, h);
    m_pMaskRender = Scaled(m_pFrameMask, w, h);
    m_pCropRender = ArgbCopy(m_pMaskRender, 0, 0, w, h);
  } else {
    // An empty slot shows its shape.
    w = Width(m_rect);
    h = Height(m_rect);
    m_pShapeRender = Scaled(shape, w, h);
    m_pCropRender = ArgbCopy(m_pShapeRender, 0, 0, w, h);
  }
  // Leaving here keeps the key invalid, so the next draw tries again.
  if (!m_pCropRender) return;
  const Gdiplus::Rect area(0, 0, w, h);
  // The order matters: grey makes each pixel opaque, the mask then replaces the alpha, and the
  // shape changes only pixels still at 255. Grey applied last would wipe out the cut-out.
  if (m_nColorMode == 1) GrayscaleBitmap(m_pCropRender, area);
  if (m_pMaskRender) CopyAlphaChannel(m_pMaskRender, m_pCropRender, area);
  if (m_pShapeRender) ApplyMaskAlpha(area, m_pShapeRender, m_pCropRender);
  // The opacity goes into the render once, not into every draw.
  if (m_nOpacity != 100) ScaleAlpha(m_pCropRender, area, m_nOpacity);
  m_renderKey = key;
}

// Carries out the pending refit, clamp and flips, renews the renders if needed, and then composes
// background, photo and frame in the scratch DC before copying the result back to pDC. The shape
// comes from the caller and isn't read from m_pShapeImage.
void CPhotoObj::DrawPhoto(CDC* pDC, Gdiplus::Image* shape, const RECT* target) {
  if (!m_bVisible || m_bActive != 1 || !pDC || !pDC->GetSafeHdc() || !target) return;
  // The lock is held to the end, since another thread using the scratch bitmap between the two
  // copies would mix its pixels into this drawing.
  std::lock_guard<std::recursive_mutex> lock(g_scratchMu);
  // Every scratch pixel that is drawn is first copied from pDC, so the white
  // fill of GetScratchDC would be wasted here.
  CDC* scratch = EnsureScratchDC(pDC);
  if (!scratch) return;
  // Nothing beyond the scratch bitmap can be drawn: a 1024 × 768 target is served up to 800 × 600.
  const int tw = std::min(Width(*target), kScratchWidth);
  const int th = std::min(Height(*target), kScratchHeight);
  if (tw <= 0 || th <= 0) return;

  // The refit runs before the clamp so that the crop's final edges lie inside the picture. Each
  // request is cleared once handled; a flip request left set would turn the picture back at the
  // next draw.
  if (m_bRefit) {
    DropRenders();
    FitImageRect(TRUE, FALSE);
    m_bRefit = 0;
  }
  if (m_bClampRequest) {
    DropRenders();
    FitImageRect(FALSE, TRUE);
    m_bClampRequest = 0;
  }
  if (m_bFlipXRequest) {
    ApplyFlip(PHOTO_FLAG_FLIP_X);
    m_bFlipXRequest = 0;
  }
  if (m_bFlipYRequest) {
    ApplyFlip(PHOTO_FLAG_FLIP_Y);
    m_bFlipYRequest = 0;
  }
  // The renders are kept while what they are made of stays; a render that
  // could not be made is tried again.
  if (!m_pCropRender || (m_pFrameImage && !m_pFrameRender) || (Usable(shape) && !m_pShapeRender) ||
      !(CurrentRenderKey(shape) == m_renderKey))
    RebuildRenders(shape);

  const float cx = static_cast<float>((m_rect.left + m_rect.right) / 2);
  const float cy = static_cast<float>((m_rect.top + m_rect.bottom) / 2);
  // Only the turned region's bounds (with a margin for the smoothed edges)
  // make the trip through the scratch DC and back.
  int left = 0, top = 0, right = tw, bottom = th;
  const double radians = m_dAngle * M_PI / 180.0;
  // An angle that isn't finite would give useless bounds, so the whole target area is used
  // instead.
  if (std::isfinite(radians)) {
    const double c = std::cos(radians), s = std::sin(radians);
    double minX = cx, maxX = cx, minY = cy, maxY = cy;
    const double xs[2] = {static_cast<double>(m_rect.left), static_cast<double>(m_rect.right)};
    const double ys[2] = {static_cast<double>(m_rect.top), static_cast<double>(m_rect.bottom)};
    for (double x : xs)
      for (double y : ys) {
        // Turns each corner about the centre and keeps the extremes. A region from (100, 100) to
        // (300, 200) at 0 degrees gives 98, 98, 302, 202 with the margin; at 90 degrees it spans
        // about 150 to 250 across and 50 to 250 down before the margin.
        const double px = cx + (x - cx) * c - (y - cy) * s;
        const double py = cy + (x - cx) * s + (y - cy) * c;
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
      }
    const double margin = 2.0;
    left = static_cast<int>(std::clamp(std::floor(minX - margin), 0.0, static_cast<double>(tw)));
    top = static_cast<int>(std::clamp(std::floor(minY - margin), 0.0, static_cast<double>(th)));
    right = static_cast<int>(std::clamp(std::ceil(maxX + margin), 0.0, static_cast<double>(tw)));
    bottom = static_cast<int>(std::clamp(std::ceil(maxY + margin), 0.0, static_cast<double>(th)));
  }
  // A region wholly outside the target has no bounds left after clamping and needs no copying.
  if (right <= left || bottom <= top) return;
  // The background must be in the scratch DC first, because the half-transparent pixels of the
  // photo and frame are blended with it.
  scratch->BitBlt(left, top, right - left, bottom - top, pDC, left, top, SRCCOPY);
  {
    Gdiplus::Graphics g(scratch->GetSafeHdc());
    // GDI+ puts each new transform in front of the earlier ones, so a point is first moved by
    // minus the centre, then turned, then moved back: a turn about the centre.
    g.TranslateTransform(cx, cy);
    g.RotateTransform(static_cast<float>(m_dAngle));
    g.TranslateTransform(-cx, -cy);
    const Gdiplus::Rect region(m_rect.left, m_rect.top, Width(m_rect), Height(m_rect));
    if (m_pCropRender) {
      // The render holds the opacity already (RebuildRenders).
      g.DrawImage(m_pCropRender, region, 0, 0, static_cast<INT>(m_pCropRender->GetWidth()),
                  static_cast<INT>(m_pCropRender->GetHeight()), Gdiplus::UnitPixel, nullptr);
    }
    // The frame goes on after the photo so that it covers the photo's edges. Its opacity isn't
    // scaled.
    if (m_pFrameRender) g.DrawImage(m_pFrameRender, region);
    g.ResetTransform();
  }
  // The Graphics object has ended with the block above, so its drawing has reached the scratch
  // bitmap before GDI reads it.
  pDC->BitBlt(left, top, right - left, bottom - top, scratch, left, top, SRCCOPY);
}

// ---- copies and the stores ------------------------------------------------------

int CPhotoObj::CopyForStore(CPhotoObj& target) const {
  if (&target == this) return 0;
  target.m_dAngle = m_dAngle;
  target.ImgAngle = ImgAngle;
  target.m_rect = m_rect;
  target.m_rcImage = m_rcImage;
  target.ResvInt1 = ResvInt1;
  target.ImagePath = ImagePath;
  target.m_color = m_color;
  target.Layer = Layer;
  target.SetColorMode(m_nColorMode);
  target.SetShape(RgnShapeType);
  target.Frame = Frame;
  target.ResvStr1 = ResvStr1;
  target.m_nOpacity = m_nOpacity;
  target.m_bOrnament = m_bOrnament;
  target.m_bLocked = m_bLocked;
  // The picture is shared: the copy never frees it.
  target.DetachPicture();
  // These follow DetachPicture because it resets all three. The target must not use the picture
  // after this object has freed it; a flip on the target is harmless to this one, as ApplyFlip
  // first makes its own copy.
  target.m_pImage = m_pImage;
  target.m_bOwnsImage = m_pImage ? FALSE : TRUE;
  target.m_nHeldFlips = m_nHeldFlips;
  return 0;
}

// Returns a new bitmap that the caller owns, or null without a picture. Repeating the held flips
// on the copy undoes them, so the result has the orientation from before ApplyFlip while the
// picture on screen stays flipped.
Gdiplus::Bitmap* CPhotoObj::GetPictureToSave() const {
  if (!m_pImage) return nullptr;
  Gdiplus::Bitmap* copy = ArgbCopy(m_pImage, 0, 0, static_cast<int>(m_pImage->GetWidth()),
                                   static_cast<int>(m_pImage->GetHeight()));
  if (!copy) return nullptr;
  if (m_nHeldFlips & PHOTO_FLAG_FLIP_X) copy->RotateFlip(Gdiplus::RotateNoneFlipX);
  if (m_nHeldFlips & PHOTO_FLAG_FLIP_Y) copy->RotateFlip(Gdiplus::RotateNoneFlipY);
  return copy;
}

// Brings the ornament and lock bits of ResvInt1 in line with the members and returns the word. The
// flip bits aren't derived from m_nHeldFlips here.
int CPhotoObj::UpdateFlagsWord() {
  int word = ResvInt1;
  if (m_bOrnament) word |= PHOTO_FLAG_ORNAMENT;
  else word &= PHOTO_FLAGS_MASK & ~PHOTO_FLAG_ORNAMENT;
  if (m_bLocked) word |= PHOTO_FLAG_LOCKED;
  else word &= PHOTO_FLAGS_MASK & ~PHOTO_FLAG_LOCKED;
  ResvInt1 = word;
  return word;
}

// Restores the ornament and lock state from a word. The flips aren't requested here; that takes a
// separate call of RequestStoredFlips.
void CPhotoObj::ApplyFlagsWord(int word) {
  ResvInt1 = word;
  m_bOrnament = (word & PHOTO_FLAG_ORNAMENT) ? 1 : 0;
  m_bLocked = (word & PHOTO_FLAG_LOCKED) ? 1 : 0;
}

// Only marks the flips; the next DrawPhoto performs them. It suits a freshly loaded picture,
// because ApplyFlip toggles: on one already flipped, the same bits would turn it back.
void CPhotoObj::RequestStoredFlips() {
  m_bFlipXRequest = (ResvInt1 & PHOTO_FLAG_FLIP_X) ? 1 : 0;
  m_bFlipYRequest = (ResvInt1 & PHOTO_FLAG_FLIP_Y) ? 1 : 0;
}
