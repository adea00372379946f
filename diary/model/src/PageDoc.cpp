// The page document: its object list, selection, layer order, copy buffer,
// background and drawing.
#include "diary/model/PageDoc.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"

namespace {

// Holds the contents of one diary page and draws them. The object list is both the owner of the
// objects and their layer order: a higher index is drawn later among objects of the same drawing
// pass. Selection and highlight are plain pointers into that list, so they are cleared when their
// object leaves it. The copy buffer is a separate clone that the document also owns. Draw puts
// background, photos, other objects and selection marks on a device context, and MakeThumbnail
// runs the same drawing into a bitmap in memory.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The rectangle moved to start at (0, 0), its size kept.
void PlaceAtOrigin(CBaseObj* object) {
  const RECT r = object->GetRect();
  object->SetRect(RECT{0, 0, Width(r), Height(r)});
}

bool IsTemplateSlot(const CBaseObj* object) {
  // The kind is tested first because the cast is valid only for a photo.
  return object->GetKind() == OBJ_KIND_PHOTO && static_cast<const CPhotoObj*>(object)->ResvStr1 == L"1";
}

}  // namespace

CDiaryPageDoc::CDiaryPageDoc(int serial) { m_indexRecord.SerialNumber = serial; }

CDiaryPageDoc::~CDiaryPageDoc() {
  // The list owns its objects. The selection and highlight point at the same objects and are
  // therefore only reset, not deleted.
  for (CBaseObj*& object : m_objects) DeleteGuarded(object);
  m_objects.clear();
  m_pSelected = nullptr;
  m_pHighlighted = nullptr;
  DeleteGuarded(m_pBkImage);
  DeleteGuarded(m_pMaskImage);
  DeleteGuarded(m_pFillImage);
  DeleteGuarded(m_pClipboard);
}

void CDiaryPageDoc::PostToolButton(int id) {
  CWnd* main = AfxGetMainWnd();
  // Posted, not sent: the call returns at once and the window handles the message later. Without a
  // main window nothing happens.
  if (main && main->GetSafeHwnd()) ::PostMessageW(main->GetSafeHwnd(), UWM_ENABLE_TOOLBUTTON, 0, id);
}

// ---- object list ------------------------------------------------------------------

CBaseObj* CDiaryPageDoc::GetObjectAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_objects.size())) return nullptr;
  return m_objects[index];
}

// Compares pointers, not contents. The result is -1 for null or for an object that is not in the
// list.
int CDiaryPageDoc::IndexOf(const CBaseObj* object) const {
  if (!object) return -1;
  auto it = std::find(m_objects.begin(), m_objects.end(), object);
  return it == m_objects.end() ? -1 : static_cast<int>(it - m_objects.begin());
}

// Shifts rect until no object's corner is within dx horizontally or dy vertically; being close on
// one axis is enough. With objects at (0, 0) and (10, 10) and steps of 10, a rectangle at (0, 0)
// moves to (10, 10) and then to (20, 20). Both steps must be positive, so that each shift leads
// away from the objects.
void CDiaryPageDoc::CascadeRect(int dx, int dy, RECT& rect) const {
  for (const CBaseObj* object : m_objects) {
    const RECT& r = object->GetRect();
    if (std::abs(r.left - rect.left) < dx || std::abs(r.top - rect.top) < dy) {
      ::OffsetRect(&rect, dx, dy);
      // Starts again with the whole list, since the shifted place may now collide with an object
      // that was already passed.
      CascadeRect(dx, dy, rect);
    }
  }
}

// Makes an object, moves it clear of the others and adds it on top of the list, which owns it from
// then on. The rect parameter is applied to photos only. An unknown kind gives null and leaves the
// list unchanged.
CBaseObj* CDiaryPageDoc::CreateObject(int kind, const RECT& rect, CDC* pDC) {
  CBaseObj* object = nullptr;
  if (kind == OBJ_KIND_TEXT) {
    CTextObj* text = new CTextObj();
    text->m_nKind = OBJ_KIND_TEXT;
    // This sets only the object's own flag; m_pSelected changes through SetSelected.
    text->m_bSelected = 1;
    ApplyDefaultTextStyle(text);
    object = text;
  } else if (kind == OBJ_KIND_PHOTO) {
    CPhotoObj* photo = new CPhotoObj();
    photo->m_nKind = OBJ_KIND_PHOTO;
    photo->SetRect(rect);
    if (pDC) CPhotoObj::GetScratchDC(pDC);
    object = photo;
  } else {
    return nullptr;
  }
  RECT placed = object->GetRect();
  CascadeRect(10, 10, placed);
  object->SetRect(placed);
  m_objects.push_back(object);
  return object;
}

// Unlike CreateObject, this uses the rectangle exactly as given, with no shift away from other
// objects.
CTextObj* CDiaryPageDoc::AddTextObject(const RECT& rect, const std::wstring& fontFace,
                                       const std::wstring& text, DWORD argb) {
  CTextObj* object = new CTextObj();
  object->m_nKind = OBJ_KIND_TEXT;
  object->FontType = fontFace;
  object->FontSize = 26;
  object->SetRect(rect);
  object->TextContent = text;
  object->SetColor(argb);
  object->m_bSelected = 1;
  m_objects.push_back(object);
  return object;
}

// The list takes ownership. An object must not be added twice, because the destructor deletes
// every entry.
void CDiaryPageDoc::AppendObject(CBaseObj* object) {
  if (object) m_objects.push_back(object);
}

void CDiaryPageDoc::InsertObjectAt(CBaseObj* object, int index) {
  if (!object) return;
  // An index outside the list means the end, which is the top layer.
  if (index < 0 || index > static_cast<int>(m_objects.size())) index = static_cast<int>(m_objects.size());
  m_objects.insert(m_objects.begin() + index, object);
}

int CDiaryPageDoc::MoveObjectTo(CBaseObj* object, int index) {
  const int from = IndexOf(object);
  if (from < 0) return -1;
  // The index counts positions after the object has been taken out. In A, B, C, moving A to 2
  // leaves B, C and then gives B, C, A. The list cannot be empty here, so the upper bound is at
  // least 0.
  index = std::clamp(index, 0, static_cast<int>(m_objects.size()) - 1);
  m_objects.erase(m_objects.begin() + from);
  m_objects.insert(m_objects.begin() + index, object);
  return index;
}

// Takes the object out without deleting it, so the caller becomes its owner. That allows it to be
// put back later with InsertObjectAt.
int CDiaryPageDoc::RemoveObject(CBaseObj* object) {
  const int index = IndexOf(object);
  if (index < 0) return 0;
  m_objects.erase(m_objects.begin() + index);
  if (m_pSelected == object) m_pSelected = nullptr;
  // The highlight must stay a member of the list as well.
  if (m_pHighlighted == object) m_pHighlighted = nullptr;
  return 1;
}

// Deletes the objects but keeps the background pictures and the copy buffer.
void CDiaryPageDoc::Clear() {
  for (CBaseObj*& object : m_objects) DeleteGuarded(object);
  m_objects.clear();
  m_pHighlighted = nullptr;
  if (m_pSelected) {
    PostToolButton(ID_TOOL_SELECTION);
    m_pSelected = nullptr;
  }
}

// Keeps the pointer and the objects' flags in step, and null clears the selection. Choosing the
// same object again does nothing and posts no message.
void CDiaryPageDoc::SetSelected(CBaseObj* object) {
  if (object == m_pSelected) return;
  PostToolButton(ID_TOOL_SELECTION);
  if (m_pSelected) m_pSelected->m_bSelected = 0;
  m_pSelected = object;
  if (m_pSelected) m_pSelected->m_bSelected = 1;
}

// ---- layer order --------------------------------------------------------------------

int CDiaryPageDoc::SwapObjects(int i, int j) {
  const int count = static_cast<int>(m_objects.size());
  // Callers rely on this check: they pass index + 1 or index - 1 without testing for the ends of
  // the list.
  if (i < 0 || j < 0 || i >= count || j >= count) return 0;
  std::swap(m_objects[i], m_objects[j]);
  return 1;
}

void CDiaryPageDoc::BringForward(CBaseObj* object) {
  const int index = IndexOf(object);
  if (index >= 0) SwapObjects(index, index + 1);
}

void CDiaryPageDoc::SendBackward(CBaseObj* object) {
  const int index = IndexOf(object);
  if (index >= 0) SwapObjects(index, index - 1);
}

// Moves up by neighbouring swaps, so the other objects keep their order: A, B, C becomes B, C, A,
// where one swap with the last would give C, B, A. Returns the new index.
int CDiaryPageDoc::BringToFront(CBaseObj* object) {
  int index = IndexOf(object);
  if (index < 0) return -1;
  while (SwapObjects(index, index + 1)) ++index;
  return index;
}

void CDiaryPageDoc::SendToBack(CBaseObj* object) {
  int index = IndexOf(object);
  if (index < 0) return;
  while (SwapObjects(index, index - 1)) --index;
}

// ---- copy buffer -------------------------------------------------------------------

int CDiaryPageDoc::CopyObject(const CBaseObj* object) {
  if (!object) return 0;
  // The old copy is deleted before the new one is made, so object must not be the buffer itself.
  DeleteGuarded(m_pClipboard);
  m_pClipboard = object->Clone();
  return 1;
}

CBaseObj* CDiaryPageDoc::PasteObject() {
  // The buffer is cloned again, so one copy can be pasted many times.
  return m_pClipboard ? DuplicateObject(m_pClipboard) : nullptr;
}

CBaseObj* CDiaryPageDoc::DuplicateObject(const CBaseObj* object) {
  if (!object) return nullptr;
  CBaseObj* copy = object->Clone();
  if (!copy) return nullptr;
  PlaceAtOrigin(copy);
  // The clone may carry the flag of a selected original, but the copy is not the document's
  // selection.
  copy->m_bSelected = 0;
  m_objects.push_back(copy);
  return copy;
}

// ---- background and container pictures ------------------------------------------

int CDiaryPageDoc::SetBackground(const std::wstring& path) {
  auto* picture = new Gdiplus::Bitmap(path.c_str());
  // The new picture is tested before the old one is deleted, so a failed load keeps the current
  // background and its path.
  if (picture->GetLastStatus() != Gdiplus::Ok) {
    delete picture;
    std::wstring message = CTools::LoadResString(IDS_PICTURE_LOAD_FAILED);
    CTools::ShowMsgBox(message.c_str(), MB_ICONERROR);
    return 0;
  }
  DeleteGuarded(m_pBkImage);
  m_pBkImage = picture;
  m_strBkPath = path;
  return 1;
}

// Replaces the picture without a message and without touching m_strBkPath. A picture that fails to
// load is kept, and DrawBackground then draws nothing.
void CDiaryPageDoc::LoadBackgroundPicture(const std::wstring& path) {
  DeleteGuarded(m_pBkImage);
  m_pBkImage = new Gdiplus::Bitmap(path.c_str());
}

void CDiaryPageDoc::LoadContainerImages(const std::wstring& maskName, const std::wstring& fillName) {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  DeleteGuarded(m_pMaskImage);
  DeleteGuarded(m_pFillImage);
  // The names are joined directly, so the skin folder must bring its own separator at the end.
  // Pictures that fail to load are skipped when drawing.
  m_pMaskImage = new Gdiplus::Bitmap((skin + maskName).c_str());
  m_pFillImage = new Gdiplus::Bitmap((skin + fillName).c_str());
}

// ---- drawing ----------------------------------------------------------------------

void CDiaryPageDoc::DrawBackground(CDC* pDC, const RECT& rect) {
  const int w = Width(rect);
  const int h = Height(rect);
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  if (m_pBkImage) {
    if (m_pBkImage->GetLastStatus() != Gdiplus::Ok) return;
    const int W = static_cast<int>(m_pBkImage->GetWidth());
    const int H = static_cast<int>(m_pBkImage->GetHeight());
    if (W <= 0 || H <= 0) return;
    int dw = W, dh = H;
    if (W > w || H > h) {
      // Scaled down to fit with its aspect kept; never scaled up.
      if (static_cast<long long>(W) * h >= static_cast<long long>(H) * w) {
        dw = w;
        dh = static_cast<int>(static_cast<long long>(H) * w / W);
      } else {
        dh = h;
        dw = static_cast<int>(static_cast<long long>(W) * h / H);
      }
    }
    const int x = rect.left + (w - dw) / 2;
    const int y = rect.top + (h - dh) / 2;
    g.DrawImage(m_pBkImage, x, y, dw, dh);
    return;
  }
  // The fill comes first so that the mask lies over it.
  if (m_pFillImage && m_pFillImage->GetLastStatus() == Gdiplus::Ok)
    g.DrawImage(m_pFillImage, rect.left, rect.top, w, h);
  if (m_pMaskImage && m_pMaskImage->GetLastStatus() == Gdiplus::Ok)
    g.DrawImage(m_pMaskImage, rect.left, rect.top, w, h);
}

// Draws from bottom to top: background, photos, the other objects, then the marks. An object that
// is not a photo thus lies above every photo, whatever their order in the list. With selectionOnly
// set, just the marks are drawn.
int CDiaryPageDoc::Draw(CDC* pDC, const RECT* rect, int selectionOnly) {
  if (!pDC || !rect) return 0;
  if (!selectionOnly) {
    auto drawPhoto = [&](CBaseObj* object) {
      auto* photo = static_cast<CPhotoObj*>(object);
      photo->DrawPhoto(pDC, photo->m_pShapeImage, rect);
    };
    if (m_indexRecord.ReservInt2 != 0) {
      // Template mode: the template's slots lie under the background, which
      // shows them through its transparent parts.
      for (CBaseObj* object : m_objects)
        if (IsTemplateSlot(object)) drawPhoto(object);
      DrawBackground(pDC, *rect);
      for (CBaseObj* object : m_objects)
        if (object->GetKind() == OBJ_KIND_PHOTO && !IsTemplateSlot(object)) drawPhoto(object);
    } else {
      DrawBackground(pDC, *rect);
      for (CBaseObj* object : m_objects)
        if (object->GetKind() == OBJ_KIND_PHOTO) drawPhoto(object);
    }
    for (CBaseObj* object : m_objects)
      if (object->GetKind() != OBJ_KIND_PHOTO) object->Draw(pDC);
  }
  // Pointer and flag must both be set, which lets MakeThumbnail hide the frame by clearing the
  // flag alone.
  if (m_pSelected && m_pSelected->m_bVisible && m_pSelected->m_bSelected) m_pSelected->DrawSelection(pDC, 0);
  if (m_pHighlighted && m_pHighlighted->m_bVisible && m_pHighlighted->GetKind() == OBJ_KIND_PHOTO)
    static_cast<CPhotoObj*>(m_pHighlighted)->DrawHighlight(pDC);
  return 1;
}

// Renders the page at its full size. The caller owns the returned bitmap.
Gdiplus::Bitmap* CDiaryPageDoc::MakeThumbnail() {
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, kPageWidth, kPageHeight);
  CBitmap* old = memory.SelectObject(&bitmap);

  CBaseObj* selected = m_pSelected;
  // The flag is cleared directly instead of through SetSelected, so no message is posted and the
  // selection pointer stays. It is set again after drawing.
  if (selected) selected->m_bSelected = 0;
  const RECT page{0, 0, kPageWidth, kPageHeight};
  Draw(&memory, &page, 0);
  if (selected) selected->m_bSelected = 1;

  // The bitmap must be out of the device context before GDI+ reads it and before it is deleted.
  memory.SelectObject(old);
  Gdiplus::Bitmap* picture = Gdiplus::Bitmap::FromHBITMAP(static_cast<HBITMAP>(bitmap), nullptr);
  bitmap.DeleteObject();
  return picture;
}

// Requests the scratch context for each photo in the list; a page without photos requests none.
void CDiaryPageDoc::PreparePhotoObjects(CDC* pDC) {
  for (CBaseObj* object : m_objects)
    if (object->GetKind() == OBJ_KIND_PHOTO) CPhotoObj::GetScratchDC(pDC);
}
