// Image lists: equal-sized images kept as premultiplied 32-bit pixels, drawn
// with their alpha. Workers replace images while the window thread draws, so
// every list guards its images.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "CtlCommon.h"

// Implements the ImageList_* calls over GDI, holding an image as a vector of cx * cy pixels.
// Bitmaps and icons are first turned into such vectors and then moved into the list under its
// mutex; drawing copies one vector out under that mutex and blends the copy into the target DC. A
// global set records the live handles, and calls that take a list check it first. One drag at a
// time lives in g_drag: ImageList_BeginDrag fills it, the other drag calls place, show or hide its
// pop-up, and ImageList_EndDrag clears it.
struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  // Pixel (x, y) of an image sits at y * cx + x. The inner vectors must keep cx * cy entries,
  // since ImageList_DrawEx copies a whole vector into a surface of that size.
  std::vector<std::vector<uint32_t>> images;
  COLORREF bk = CLR_NONE;
  std::mutex mu;
};

namespace platform::user::ctl {
namespace {

// Guards the set of handles, not what the lists hold. It is released before a list's mutex or the
// drag's is taken, so the locks do not nest.
std::mutex g_listsMu;
std::set<HIMAGELIST> g_lists;

void ListGone(HIMAGELIST list);

bool Live(HIMAGELIST list) {
  std::lock_guard<std::mutex> lock(g_listsMu);
  return list && g_lists.count(list) != 0;
}

// The pixels of a bitmap, top row first, as premultiplied BGRA. A bitmap
// without any alpha is opaque.
bool ReadBitmap(HBITMAP bmp, int* w, int* h, std::vector<uint32_t>* px) {
  BITMAP bm{};
  if (!bmp || !GetObjectW(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  px->assign(static_cast<size_t>(*w) * static_cast<size_t>(*h), 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = *w;
  // A negative height asks for rows from the top down, the order in which Cut and the drawing code
  // index them.
  bi.bmiHeader.biHeight = -*h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  const int lines = GetDIBits(dc, bmp, 0, static_cast<UINT>(*h), px->data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines <= 0) return false;
  // Alpha counts only in a 32-bit bitmap with at least one non-zero alpha byte. Otherwise
  // 0x00FF0000 becomes 0xFFFF0000, so the image does not vanish when drawn.
  const bool hasAlpha = bm.bmBitsPixel == 32 && std::any_of(px->begin(), px->end(), [](uint32_t p) { return (p >> 24) != 0; });
  if (!hasAlpha)
    for (uint32_t& p : *px) p |= 0xFF000000u;
  return true;
}

// COLORREF keeps red in the low byte while the pixels keep blue there, so RGB(255, 0, 0), which is
// 0x0000FF, becomes 0xFF0000. The alpha byte stays zero.
uint32_t Bgr(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Cuts a bitmap into images; mask pixels that are set (or pixels of the key
// colour) become transparent.
std::vector<std::vector<uint32_t>> Cut(HIMAGELIST list, HBITMAP image, HBITMAP mask, COLORREF key, bool useKey) {
  std::vector<std::vector<uint32_t>> out;
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  if (!ReadBitmap(image, &w, &h, &px)) return out;
  std::vector<uint32_t> mpx;
  int mw = 0, mh = 0;
  // An unreadable mask does not fail the call; the image is then taken without it.
  const bool masked = (list->flags & ILC_MASK) && mask && ReadBitmap(mask, &mw, &mh, &mpx);
  const uint32_t keyBgr = Bgr(key);
  // The remainder is dropped: a width of 50 with cx 16 gives 3 images and leaves 2 columns out. A
  // narrower bitmap still gives one image, and the columns or rows it lacks stay transparent.
  const int count = std::max(1, w / list->cx);
  for (int n = 0; n < count; ++n) {
    std::vector<uint32_t> img(static_cast<size_t>(list->cx) * static_cast<size_t>(list->cy), 0);
    for (int y = 0; y < std::min(h, list->cy); ++y)
      for (int x = 0; x < list->cx && n * list->cx + x < w; ++x) {
        const int sx = n * list->cx + x;
        uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
        // ReadBitmap gives a mask without alpha an alpha of 0xFF, so the colour bits alone tell
        // set from clear. Pixels beyond the mask's edges are kept.
        if (masked && sx < mw && y < mh && (mpx[static_cast<size_t>(y) * static_cast<size_t>(mw) + static_cast<size_t>(sx)] & 0xFFFFFFu))
          p = 0;
        if (useKey && (p & 0xFFFFFFu) == keyBgr) p = 0;
        img[static_cast<size_t>(y) * static_cast<size_t>(list->cx) + static_cast<size_t>(x)] = p;
      }
    out.push_back(std::move(img));
  }
  return out;
}

// Appends a batch and returns the index of its first image, or -1 for an empty batch. One lock
// covers the batch, so its indexes are consecutive: two images added to a list of three land at 3
// and 4, and 3 is returned.
int Add(HIMAGELIST list, std::vector<std::vector<uint32_t>> images) {
  if (images.empty()) return -1;
  std::lock_guard<std::mutex> lock(list->mu);
  const int first = static_cast<int>(list->images.size());
  for (auto& img : images) list->images.push_back(std::move(img));
  return first;
}

// Mixes weight / 256 of a colour into a pixel and keeps its alpha. Scaling the colour by alpha
// first keeps the result premultiplied. An opaque channel of 0 mixed with 255 at weight 128 gives
// (0 * 128 + 255 * 128) >> 8 = 127.
uint32_t Blend(uint32_t p, uint32_t with, int weight) {
  const uint32_t a = p >> 24;
  uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (p >> shift) & 0xFF;
    const uint32_t w = ((with >> shift) & 0xFF) * a / 255;  // premultiplied
    out |= ((c * static_cast<uint32_t>(256 - weight) + w * static_cast<uint32_t>(weight)) >> 8) << shift;
  }
  return out;
}

// ---- the drag image ------------------------------------------------------------------

// The drag in progress: a copy of the dragged image (so the drag outlives
// changes to its list), where it is held, and the pop-up that shows it over
// every window. The pop-up lets the mouse through (layered and transparent,
// and HTTRANSPARENT to the hit test), so the window under the cursor stays
// the one found there while the image lies on top of it.
struct DragImage {
  HIMAGELIST list = nullptr;  // the list dragged from: destroying it ends the drag
  int cx = 0, cy = 0;
  std::vector<uint32_t> pixels;
  POINT hotSpot{};
  POINT origin{};  // screen position of the lock window's corner
  POINT at{};      // where the hot spot was last placed, from the origin
  HWND popup = nullptr;
};

// Guards g_drag. The pop-up is created, moved, shown and destroyed outside this lock, because such
// calls can send messages to the window's thread, which may itself be waiting for the lock.
std::mutex g_dragMu;
DragImage g_drag;

// What placing the drag's pop-up takes from a drag (not its pixels), copied
// while the lock is held.
DragImage PlacementOf(const DragImage& drag) {
  DragImage d;
  d.popup = drag.popup;
  d.origin = drag.origin;
  d.at = drag.at;
  d.hotSpot = drag.hotSpot;
  return d;
}

constexpr const wchar_t* kDragClass = L"OvelleDragImage";

LRESULT DragImageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {  // the picture is given whole with UpdateLayeredWindow
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND MakeDragPopup(const DragImage& d) {
  // Registration runs once and its outcome is kept, so after a failure later calls return null
  // too.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DragImageProc;
    wc.lpszClassName = kDragClass;
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  // Without WS_VISIBLE nothing shows until ImageList_DragEnter or ImageList_DragShowNolock. The
  // window belongs to the calling thread, and DestroyWindow works only from there.
  HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED,
                               kDragClass, L"", WS_POPUP, 0, 0, d.cx, d.cy, nullptr, nullptr, nullptr, nullptr);
  if (!popup) return nullptr;
  // The image with its own alpha: masked pixels show what lies beneath.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = d.cx;
  bi.bmiHeader.biHeight = -d.cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (surface && bits) {
    std::copy(d.pixels.begin(), d.pixels.end(), static_cast<uint32_t*>(bits));
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, surface);
    POINT from{0, 0};
    SIZE size{d.cx, d.cy};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The null position leaves the window where it is; PlaceDragPopup moves it later. AC_SRC_ALPHA
    // expects premultiplied pixels, the form the list keeps, and 255 adds no further fading.
    UpdateLayeredWindow(popup, nullptr, nullptr, &size, mem, &from, 0, &blend, ULW_ALPHA);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (surface) DeleteObject(surface);
  return popup;
}

// Puts the pop-up with its hot spot at the drag's point.
void PlaceDragPopup(const DragImage& d) {
  if (!d.popup) return;
  // With the origin at (100, 50), the point at (20, 10) and the hot spot at (8, 8), the corner
  // goes to (112, 52).
  SetWindowPos(d.popup, HWND_TOPMOST, d.origin.x + d.at.x - d.hotSpot.x, d.origin.y + d.at.y - d.hotSpot.y, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}

// The pop-up of the drag, taken out of the state under the lock.
HWND TakeDragPopup() {
  std::lock_guard<std::mutex> lock(g_dragMu);
  HWND popup = g_drag.popup;
  g_drag = DragImage{};
  return popup;
}

void ListGone(HIMAGELIST list) {
  HWND popup = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_dragMu);
    if (g_drag.list != list) return;
    // The pop-up is its thread's to destroy; elsewhere the drag goes on
    // with its copy of the image.
    if (g_drag.popup && GetWindowThreadProcessId(g_drag.popup, nullptr) != GetCurrentThreadId()) {
      // Clearing the pointer matters because a later list may be allocated at the same address and
      // must not be taken for this one.
      g_drag.list = nullptr;
      return;
    }
    popup = g_drag.popup;
    g_drag = DragImage{};
  }
  if (popup) DestroyWindow(popup);
}

}  // namespace
}  // namespace platform::user::ctl

using namespace platform::user::ctl;

BOOL ImageList_BeginDrag(HIMAGELIST list, int track, int dxHotspot, int dyHotspot) {
  if (!Live(list)) return FALSE;
  DragImage d;
  {
    std::lock_guard<std::mutex> lock(list->mu);
    // Checked before the running drag is ended, so a bad index leaves that drag as it was.
    if (track < 0 || track >= static_cast<int>(list->images.size())) return FALSE;
    d.cx = list->cx;
    d.cy = list->cy;
    d.pixels = list->images[static_cast<size_t>(track)];
  }
  d.list = list;
  d.hotSpot = POINT{dxHotspot, dyHotspot};
  // Takes g_dragMu itself, and a std::mutex cannot be locked twice by one thread, so it runs
  // before the lock below. The earlier drag is gone even if the new pop-up cannot be made.
  ImageList_EndDrag();
  d.popup = MakeDragPopup(d);
  if (!d.popup) return FALSE;
  std::lock_guard<std::mutex> lock(g_dragMu);
  g_drag = std::move(d);
  return TRUE;
}

// The point counts from the outer corner of the lock window. With no window, with the desktop, or
// when the rectangle cannot be read, it is a screen position.
BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  DragImage d;
  {
    std::lock_guard<std::mutex> guard(g_dragMu);
    if (!g_drag.popup) return FALSE;
    g_drag.origin = POINT{0, 0};
    if (lock && lock != GetDesktopWindow()) {
      RECT rc{};
      if (GetWindowRect(lock, &rc)) g_drag.origin = POINT{rc.left, rc.top};
    }
    g_drag.at = POINT{x, y};
    d = PlacementOf(g_drag);
  }
  PlaceDragPopup(d);
  ShowWindow(d.popup, SW_SHOWNOACTIVATE);
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  DragImage d;
  {
    std::lock_guard<std::mutex> guard(g_dragMu);
    if (!g_drag.popup) return FALSE;
    g_drag.at = POINT{x, y};
    d = PlacementOf(g_drag);
  }
  PlaceDragPopup(d);
  return TRUE;
}

// Hides the pop-up but keeps the drag, so ImageList_DragEnter can show it again.
BOOL ImageList_DragLeave(HWND) {
  HWND popup = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_dragMu);
    popup = g_drag.popup;
  }
  if (!popup) return FALSE;
  ShowWindow(popup, SW_HIDE);
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
  HWND popup = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_dragMu);
    popup = g_drag.popup;
  }
  if (!popup) return FALSE;
  ShowWindow(popup, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  return TRUE;
}

void ImageList_EndDrag() {
  if (HWND popup = TakeDragPopup()) DestroyWindow(popup);
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* list = new _IMAGELIST();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  // Reserves room only: the list starts without images, and a negative initial counts as zero.
  list->images.reserve(static_cast<size_t>(std::max(0, initial)));
  std::lock_guard<std::mutex> lock(g_listsMu);
  g_lists.insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  {
    std::lock_guard<std::mutex> lock(g_listsMu);
    // Erasing first makes Live refuse the handle from here on, and a second destroy returns FALSE
    // instead of deleting again.
    if (!list || !g_lists.erase(list)) return FALSE;
  }
  ListGone(list);
  delete list;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  if (!Live(list)) return -1;
  return Add(list, Cut(list, image, mask, 0, false));
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour) {
  if (!Live(list)) return -1;
  return Add(list, Cut(list, image, nullptr, maskColour, (list->flags & ILC_MASK) != 0));
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  if (!Live(list) || !icon) return -1;
  // The icon is drawn onto a transparent 32-bit surface of the list's size.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = list->cx;
  bi.bmiHeader.biHeight = -list->cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!surface || !bits) return -1;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, surface);
  DrawIconEx(dc, 0, 0, icon, list->cx, list->cy, 0, nullptr, 0x0003);
  SelectObject(dc, old);
  DeleteDC(dc);
  const auto* p = static_cast<const uint32_t*>(bits);
  // Copied before DeleteObject, which frees the memory behind bits.
  std::vector<uint32_t> img(p, p + static_cast<size_t>(list->cx) * static_cast<size_t>(list->cy));
  DeleteObject(surface);
  std::lock_guard<std::mutex> lock(list->mu);
  // A negative index appends, while an index equal to the count is refused.
  if (index < 0) {
    list->images.push_back(std::move(img));
    return static_cast<int>(list->images.size()) - 1;
  }
  if (index >= static_cast<int>(list->images.size())) return -1;
  list->images[static_cast<size_t>(index)] = std::move(img);
  return index;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  if (!Live(list)) return FALSE;
  auto images = Cut(list, image, mask, 0, false);
  std::lock_guard<std::mutex> lock(list->mu);
  if (images.empty() || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  // A wide bitmap is cut into several images, but the first alone replaces the entry.
  list->images[static_cast<size_t>(index)] = std::move(images.front());
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  if (!Live(list)) return FALSE;
  std::lock_guard<std::mutex> lock(list->mu);
  // -1 empties the list. Otherwise the images after the removed one move down: once 1 is removed,
  // the former 2 answers to 1.
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  if (!Live(list)) return 0;
  std::lock_guard<std::mutex> lock(list->mu);
  return static_cast<int>(list->images.size());
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  if (!Live(list)) return FALSE;
  std::lock_guard<std::mutex> lock(list->mu);
  // Growing adds fully transparent images for ImageList_Replace to fill; shrinking drops images
  // from the end.
  list->images.resize(count, std::vector<uint32_t>(static_cast<size_t>(list->cx) * static_cast<size_t>(list->cy), 0));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!Live(list)) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
  if (!Live(list) || cx <= 0 || cy <= 0) return FALSE;
  std::lock_guard<std::mutex> lock(list->mu);
  // Size and images change under one lock, because an image of the old size would not fit the
  // surface that ImageList_DrawEx makes for the new one.
  list->cx = cx;
  list->cy = cy;
  list->images.clear();  // a new size empties the list
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
  if (!Live(list)) return CLR_NONE;
  std::lock_guard<std::mutex> lock(list->mu);
  const COLORREF old = list->bk;
  list->bk = colour;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  if (!Live(list)) return CLR_NONE;
  std::lock_guard<std::mutex> lock(list->mu);
  return list->bk;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  if (!Live(list) || !dc) return FALSE;
  std::vector<uint32_t> img;
  int cx = 0, cy = 0;
  COLORREF listBk = CLR_NONE;
  {
    std::lock_guard<std::mutex> lock(list->mu);
    if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    // A copy lets the blending and GDI calls below run without the lock, and a worker's
    // replacement cannot change the picture halfway.
    img = list->images[static_cast<size_t>(index)];
    cx = list->cx;
    cy = list->cy;
    listBk = list->bk;
  }
  // The list's own colour may be CLR_NONE as well, and then no background is filled.
  if (bk == CLR_DEFAULT) bk = listBk;
  // Selected and focused items are blended with the highlight (or given) colour.
  if (style & (ILD_BLEND50 | ILD_BLEND25)) {
    const COLORREF with = (fg == CLR_DEFAULT || fg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : fg;
    // ILD_BLEND50 wins when both bits are set. The weights are a half and a quarter of the 256
    // that Blend divides by.
    const int weight = (style & ILD_BLEND50) ? 128 : 64;
    for (uint32_t& p : img) p = Blend(p, Bgr(with), weight);
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = cx;
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!surface || !bits) return FALSE;
  std::copy(img.begin(), img.end(), static_cast<uint32_t*>(bits));
  // A zero or negative extent means the list's own size; a different one makes AlphaBlend stretch
  // the image.
  const int w = dx > 0 ? dx : cx, h = dy > 0 ? dy : cy;
  if (bk != CLR_NONE && !(style & ILD_TRANSPARENT)) FillSolid(dc, RECT{x, y, x + w, y + h}, bk);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, surface);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL ok = AlphaBlend(dc, x, y, w, h, mem, 0, 0, cx, cy, blend);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(surface);
  return ok;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}
