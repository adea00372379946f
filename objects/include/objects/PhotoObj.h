// CPhotoObj: the picture element of a diary page. Its box and angle (the
// base's) form the region: a box on the page, turned about its centre, into
// which a part of a picture (the crop) is stretched. A shape picture can cut
// the region to an outline with its alpha, a frame picture is drawn over the
// region with a mask that cuts the photo to the frame's opening; the photo
// has an opacity, a black-and-white mode and horizontal and vertical flips.
// Without a picture the object is an empty slot that shows its shape or its
// frame's mask. Ornaments are photo objects with the ornament flag.
//
// The stores: a photo row maps to these fields:
//   ImagePath, RgnShapeType, Frame, ResvStr1..3   their own columns (full
//                                 paths in the object, bare names in rows);
//   m_color bkARGB; m_rect and m_dAngle  RgnTop/Left/Height/Width, RgnAngle;
//   m_rcImage and ImgAngle        ImgTop/Left/Height/Width, ImgAngle;
//   SerialNumber, SelfSerialNumber, Layer, PhotoNo (read only);
//   ResvInt1                      the flags word (UpdateFlagsWord before
//                                 writing, ApplyFlagsWord after reading);
//   m_nColorMode ResvInt2 (set with SetColorMode); m_nOpacity ResvInt3;
//   m_nResvInt[0..2]              the template ResvInt1..3.
// A loaded row marks the renders stale with MarkStale().
//
// The picture to write when a page is stored is GetPictureToSave(): the
// picture in memory holds the flips the drawing applied, and the flags word
// asks for them again at the next load, so the written picture has them
// undone. Copies made with CopyForStore share the picture without owning it.
//
// Drawing goes through one process-wide 800 × 600 memory DC (GetScratchDC),
// which one thread at a time uses and CTools::Release frees.
#pragma once

#include <string>

#include "gdiplus/GdiPlus.h"
#include "objects/BaseObj.h"

// Bits of the flags word ResvInt1.
enum PhotoFlagBits {
  PHOTO_FLAG_FLIP_X = 1,     // picture flipped horizontally
  PHOTO_FLAG_ORNAMENT = 2,
  PHOTO_FLAG_LOCKED = 4,
  PHOTO_FLAG_FLIP_Y = 16,    // picture flipped vertically
  PHOTO_FLAGS_MASK = 0x3F,   // the six bits the word keeps
};

// The mask file of a frame picture: the frame path up to the "." of its
// extension (looked for in the file name only, never in a folder name),
// followed by "Mask.png". "a.b/frame" gives "a.b/frameMask.png". Masks are
// written with this name and found ignoring case.
std::wstring FrameMaskPath(const std::wstring& framePath);

// The shape file a region shape value names: a full path itself when it is a
// file; for a relative value (installed rows store "Region\<file>") the file
// of that name in the program's Region folder, never one of the working
// folder; else empty.
std::wstring ShapeFilePath(const std::wstring& value);

// Pixel functions on 32-bit ARGB bitmaps (straight colour), each locking the
// area in PixelFormat32bppARGB; nothing for a null bitmap.
// Each pixel grey (B + G + R) / 3, alpha 255.
void GrayscaleBitmap(Gdiplus::Bitmap* bitmap, const Gdiplus::Rect& area);
// Each target pixel takes the source pixel's alpha.
void CopyAlphaChannel(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target, const Gdiplus::Rect& area);
// Each target pixel whose alpha is 255 takes the source pixel's alpha;
// nothing when the source reports an error.
void ApplyMaskAlpha(const Gdiplus::Rect& area, Gdiplus::Bitmap* source, Gdiplus::Bitmap* target);

class CPhotoObj : public CBaseObj {
 public:
  // Kind 2, opacity 100, empty paths, no pictures; a fresh SelfSerialNumber.
  CPhotoObj();
  // A copy by value (the template store's lists): every field, with its own
  // copies of the pictures; the renders are rebuilt at the next draw.
  CPhotoObj(const CPhotoObj& other);
  CPhotoObj& operator=(const CPhotoObj& other);
  // Frees the pictures it owns and the renders.
  ~CPhotoObj() override;

  // ---- slots ----------------------------------------------------------------
  // A new object that reloads the picture, shape and frame from their files
  // and asks for the source's flips at its first draw; a new identity; the
  // colour, Layer and SerialNumber are not copied. Null on failure.
  CBaseObj* Clone() const override;
  void Reserved2(int) override {}
  void Draw(CDC*) override {}  // the page draws photos with DrawPhoto
  void DrawTracker(CDC* pDC, int handle, int x1, int y1, int x2, int y2) override;
  // Offsets the region when the active flag is 1 (MoveBy checks the lock).
  void Move(int dx, int dy) override;
  // TransformRegion.
  void Transform(int handle, int x1, int y1, int x2, int y2) override;
  void Reserved9(int, int, int, int) override {}
  void Reserved10(int, int, int) override {}
  // The point lies in the turned region.
  BOOL HitTest(int x, int y) override;
  int Reserved12(int, int, int, int, int) override { return 0; }
  // Stores the colour mode (1 black and white); a change sets the refit flag.
  int SetColorMode(int mode) override;
  // Same Layer and angle, shape, picture path and region.
  bool IsEqual(const CBaseObj& other) const override;
  void BuildContextMenu(CMenu& menu) override;
  // The green outline of the object something is dragged over.
  virtual void DrawHighlight(CDC* pDC);

  // A turn keeps the fraction of the angle change; a resize sets the refit
  // flag. Nothing when locked or not active.
  void TransformRegion(int handle, int x1, int y1, int x2, int y2);

  // ---- picture, shape and frame -------------------------------------------
  // 0 when path is ImagePath already; −1 when the file is missing (nothing
  // changes); otherwise loads it (at most 800 × 600), the crop becomes the
  // whole picture and the refit flag is set; 0 (also when it cannot be
  // decoded: no picture then).
  int SetImage(const std::wstring& path);
  // ImagePath := empty and the picture goes; 0. Callers also MarkStale().
  int ClearImage();
  // 0 when path is RgnShapeType already; an empty path clears the shape (−1);
  // the file is found by ShapeFilePath (−1 when there is none) and becomes
  // RgnShapeType; otherwise loads the shape; 0.
  int SetShape(const std::wstring& path);
  // 0 when path is Frame already; −1 when the file is missing; otherwise
  // loads the frame picture and its mask (FrameMaskPath); a frame whose
  // picture or mask cannot be read leaves no frame picture (0).
  int SetFrame(const std::wstring& path);
  // Frame := empty, the frame picture goes; 0. Callers also MarkStale().
  int ClearFrame();
  // The region := rect; 0.
  int SetRegionRect(const RECT& rect);
  // The crop := the whole picture; −1 without a usable picture.
  int ResetImageRect();
  // The region at one page pixel per picture pixel, the whole picture shown;
  // from and to receive the last pass's drag. −1 without a picture.
  int FitRegionToImage(POINT& from, POINT& to);
  // Zoom steps on the crop (in: a smaller crop; out: a larger one).
  void NarrowImageRect();
  void WidenImageRect();
  void ZoomInImage() { NarrowImageRect(); }
  void ZoomOutImage() { WidenImageRect(); }

  // ---- drawing --------------------------------------------------------------
  // Draws the object into dc, whose area (0, 0, target size) is the page.
  void DrawPhoto(CDC* pDC, Gdiplus::Image* shape, const RECT* target);
  // The one 800 × 600 memory DC of the program, made compatible with pDC on
  // first use and filled white on every call.
  static CDC* GetScratchDC(CDC* pDC);
  // Frees the scratch DC (run by CTools::Release).
  static void ReleaseScratchDC();

  // ---- copies and the stores ------------------------------------------------
  // Copies into target what a stored row needs: angle, ImgAngle, region,
  // crop, ResvInt1, ImagePath, colour, Layer, colour mode, shape, the Frame
  // text (not loaded), ResvStr1, opacity, ornament and lock flags, and the
  // picture, shared (target does not own it). 0.
  int CopyForStore(CPhotoObj& target) const;
  // A new 32-bit ARGB copy of the picture as its file should hold it: the
  // flips the drawing applied to the picture in memory are undone, since the
  // flags word applies them again when the row is loaded. Null without a
  // picture. The caller deletes it.
  Gdiplus::Bitmap* GetPictureToSave() const;
  // The picture in memory (null when none); owned or shared.
  Gdiplus::Bitmap* GetPicture() const { return m_pImage; }
  BOOL OwnsPicture() const { return m_bOwnsImage; }
  // Drops the picture pointer; the picture is freed only when owned.
  void DetachPicture();
  // The flags word before a row is written: bit 2 from the ornament flag,
  // bit 4 from the lock flag, six bits kept. Returns it.
  int UpdateFlagsWord();
  // After a row is read: the word, and from it the ornament and lock flags.
  void ApplyFlagsWord(int word);
  // Asks the next draw to apply the flips the flags word names (bits 1, 16),
  // as a reloaded picture needs.
  void RequestStoredFlips();
  // The renders are rebuilt and the crop refitted at the next draw.
  void MarkStale() { m_bRefit = 1; }

  int GetOpacity() const { return m_nOpacity; }
  void SetOpacity(int percent) { m_nOpacity = percent; }
  int GetColorMode() const { return m_nColorMode; }
  const RECT& GetImageRect() const { return m_rcImage; }
  void SetImageRect(const RECT& rect) { m_rcImage = rect; }

  // ---- fields, in declaration order ---------------------------------------
  std::wstring ImagePath;              // full path of the picture file
  Gdiplus::Bitmap* m_pFrameImage;      // owned, from Frame
  Gdiplus::Bitmap* m_pImage;           // 32-bit ARGB, at most 800 × 600
  std::wstring Frame;                  // full path of the frame picture
  int PhotoNo;                         // row number read from the store
  int m_nResvInt[3];                   // carried (template ResvInt1..3)
  std::wstring ResvStr1, ResvStr2, ResvStr3;  // "1" in ResvStr1: a template slot
  int ResvInt1;                        // the flags word (PhotoFlagBits)
  int m_bFlipXRequest;                 // flip horizontally at the next draw
  int m_bShapeSet;                     // 1 once SetShape changed the shape
  int m_bFlipYRequest;                 // flip vertically at the next draw
  int m_bClampRequest;                 // keep the crop inside at the next draw
  int m_bOrnament;                     // bit 2 of ResvInt1
  std::wstring RgnShapeType;           // full path of the shape; empty: rectangle
  Gdiplus::Image* m_pShapeImage;       // owned, from RgnShapeType
  Gdiplus::Bitmap* m_pFrameMask;       // owned, FrameMaskPath(Frame)
  RECT m_rcImage;                      // the crop, in picture pixels
  double ImgAngle;                     // carried; not used for drawing
  Gdiplus::Bitmap* m_pCropRender;      // cached inputs of DrawPhoto
  Gdiplus::Bitmap* m_pShapeRender;
  Gdiplus::Bitmap* m_pFrameRender;
  Gdiplus::Bitmap* m_pMaskRender;
  int m_bRefit;                        // rebuild the renders and refit the crop
  int m_nColorMode;                    // 0 colour, 1 black and white
  int m_nOpacity;                      // percent, the photo only (not the frame)
  int m_nHeldFlips;                    // PHOTO_FLAG_FLIP_X/Y the picture holds
  BOOL m_bOwnsImage;                   // 0 for a store copy's shared picture

 private:
  void DropRenders();
  void DeleteOwned();
  void CopyFields(const CPhotoObj& other);
  // The crop against the region and the picture (refit and clamp steps).
  void FitImageRect(BOOL refit, BOOL clamp);
  void RebuildRenders(Gdiplus::Image* shape);
  void ApplyFlip(int bit);
  // The region and angle that TransformRegion with these arguments gives.
  void TransformedBox(int handle, int x1, int y1, int x2, int y2, RECT* box, double* angle) const;

  // What the renders were made from; DrawPhoto rebuilds them when anything
  // of it changed (or DropRenders cleared it).
  struct RenderKey {
    bool valid = false;
    const void* picture = nullptr;
    const void* shape = nullptr;
    const void* frame = nullptr;
    const void* mask = nullptr;
    RECT crop{};
    int width = 0, height = 0;
    int colorMode = 0;
    int opacity = 0;
    bool operator==(const RenderKey& o) const {
      return valid == o.valid && picture == o.picture && shape == o.shape && frame == o.frame && mask == o.mask &&
             crop.left == o.crop.left && crop.top == o.crop.top && crop.right == o.crop.right &&
             crop.bottom == o.crop.bottom && width == o.width && height == o.height && colorMode == o.colorMode &&
             opacity == o.opacity;
    }
  };
  RenderKey CurrentRenderKey(Gdiplus::Image* shape) const;
  RenderKey m_renderKey;
};
