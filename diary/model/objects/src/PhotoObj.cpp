/*
 * Sets up a photo object without pictures and forwards its shared work: both copy operations hand
 * over to CopyFields, the destructor to DeleteOwned and Transform to TransformRegion. The calls
 * that set an image, shape or frame answer -1 and leave the object as it was, while those that
 * clear an image or frame answer 0.
 */
#include "diary/objects/PhotoObj.h"

// The suffix goes onto the path as given, with nothing cut off first: "rose" gives "roseMask.png".
std::wstring FrameMaskPath(const std::wstring& framePath) { return framePath + L"Mask.png"; }
void GrayscaleBitmap(Gdiplus::Bitmap*, const Gdiplus::Rect&) {}
void CopyAlphaChannel(Gdiplus::Bitmap*, Gdiplus::Bitmap*, const Gdiplus::Rect&) {}
void ApplyMaskAlpha(const Gdiplus::Rect&, Gdiplus::Bitmap*, Gdiplus::Bitmap*) {}

// Every picture pointer starts null and the opacity at 100. The copy constructor delegates here,
// so CopyFields starts from a fully initialised object and not from stray pointers.
CPhotoObj::CPhotoObj()
    : m_pFrameImage(nullptr), m_pImage(nullptr), PhotoNo(0), m_nResvInt{}, ResvInt1(0),
      m_bFlipXRequest(0), m_bShapeSet(0), m_bFlipYRequest(0), m_bClampRequest(0), m_bOrnament(0),
      m_pShapeImage(nullptr), m_pFrameMask(nullptr), m_rcImage{}, ImgAngle(0.0),
      m_pCropRender(nullptr), m_pShapeRender(nullptr), m_pFrameRender(nullptr),
      m_pMaskRender(nullptr), m_bRefit(0), m_nColorMode(0), m_nOpacity(100), m_nHeldFlips(0),
      m_bOwnsImage(TRUE) {
  // The base constructor leaves the kind at 0, so it is set in the body. CPhotoImageCmd::Apply
  // tests this value before it casts a CBaseObj to CPhotoObj.
  m_nKind = OBJ_KIND_PHOTO;
}
CPhotoObj::CPhotoObj(const CPhotoObj& other) : CPhotoObj() { CopyFields(other); }
CPhotoObj& CPhotoObj::operator=(const CPhotoObj& other) {
  // Assigning a photo to itself changes nothing.
  if (this != &other) CopyFields(other);
  return *this;
}
CPhotoObj::~CPhotoObj() { DeleteOwned(); }
CBaseObj* CPhotoObj::Clone() const { return new CPhotoObj(); }
void CPhotoObj::DrawTracker(CDC*, int, int, int, int, int) {}
void CPhotoObj::Move(int, int) {}
void CPhotoObj::Transform(int handle, int x1, int y1, int x2, int y2) {
  TransformRegion(handle, x1, y1, x2, y2);
}
BOOL CPhotoObj::HitTest(int, int) { return FALSE; }
int CPhotoObj::SetColorMode(int mode) { m_nColorMode = mode; return 0; }
bool CPhotoObj::IsEqual(const CBaseObj& other) const { return CBaseObj::IsEqual(other); }
void CPhotoObj::BuildContextMenu(CMenu&) {}
void CPhotoObj::DrawHighlight(CDC*) {}
void CPhotoObj::TransformRegion(int, int, int, int, int) {}
int CPhotoObj::SetImage(const std::wstring&) { return -1; }
int CPhotoObj::ClearImage() { return 0; }
int CPhotoObj::SetShape(const std::wstring&) { return -1; }
int CPhotoObj::SetFrame(const std::wstring&) { return -1; }
int CPhotoObj::ClearFrame() { return 0; }
// The rect is stored as given, neither normalised nor clipped to the page.
int CPhotoObj::SetRegionRect(const RECT& rect) { m_rect = rect; return 0; }
int CPhotoObj::ResetImageRect() { return -1; }
int CPhotoObj::FitRegionToImage(POINT&, POINT&) { return -1; }
void CPhotoObj::NarrowImageRect() {}
void CPhotoObj::WidenImageRect() {}
void CPhotoObj::DrawPhoto(CDC*, Gdiplus::Image*, const RECT*) {}
CDC* CPhotoObj::GetScratchDC(CDC*) { return nullptr; }
void CPhotoObj::ReleaseScratchDC() {}
int CPhotoObj::CopyForStore(CPhotoObj&) const { return 0; }
Gdiplus::Bitmap* CPhotoObj::GetPictureToSave() const { return nullptr; }
// Drops the pointer without deleting the bitmap, so someone else must hold it by then and delete
// it later.
void CPhotoObj::DetachPicture() { m_pImage = nullptr; }
int CPhotoObj::UpdateFlagsWord() { return ResvInt1; }
// Stores the word whole, so UpdateFlagsWord hands the same value back.
void CPhotoObj::ApplyFlagsWord(int word) { ResvInt1 = word; }
void CPhotoObj::RequestStoredFlips() {}
void CPhotoObj::DropRenders() {}
void CPhotoObj::DeleteOwned() {}
void CPhotoObj::CopyFields(const CPhotoObj&) {}
void CPhotoObj::FitImageRect(BOOL, BOOL) {}
void CPhotoObj::RebuildRenders(Gdiplus::Image*) {}
void CPhotoObj::ApplyFlip(int) {}
