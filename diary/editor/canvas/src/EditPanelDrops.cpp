// The edit canvas: resources and picture files dropped on the page, resources
// chosen in the edit page's pop-up, backgrounds the edit page applies, and
// saving the page as a theme.
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "diary/BaseEditPanel.h"
#include "diary/DragItemInfo.h"
#include "diary/model/EditCommands.h"
#include "diary/model/GetDiaryEditRes.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "mfc/OleDataObject.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"

namespace {

// The box a new object is made in: 300 × 160 centred in the client area.
constexpr int kBoxWidth = 300;
constexpr int kBoxHeight = 160;
// A font drop's text box, centred on the drop point.
constexpr int kTextWidth = 170;
constexpr int kTextHeight = 32;
constexpr wchar_t kNewText[] = L"请输入文字";
constexpr DWORD kNewTextColor = 0xFF000000;  // opaque black

// The host page in the main window, and its right tool bar.
constexpr UINT kHostPageId = 10604;
constexpr UINT kRightToolBarId = 10602;

bool DropIsPhoto(const CBaseObj* object) { return object && object->GetKind() == OBJ_KIND_PHOTO; }

// A photo object that may take a dropped photo, region or frame.
bool TakesResource(CBaseObj* object, int x, int y) {
  if (!DropIsPhoto(object) || !object->m_bVisible || object->IsLocked()) return false;
  if (static_cast<CPhotoObj*>(object)->m_bOrnament) return false;
  return object->HitTest(x, y) != FALSE;
}

// The top-most object under the point that may take a resource, or null.
CPhotoObj* ResourceTargetAt(CDiaryPageDoc* doc, int x, int y) {
  if (!doc) return nullptr;
  const std::vector<CBaseObj*>& objects = doc->GetObjects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (TakesResource(*it, x, y)) return static_cast<CPhotoObj*>(*it);
  return nullptr;
}

// The size and pixel format of a picture file; false when it does not open
// as a picture of some size.
bool ReadPicture(const std::wstring& path, int* width, int* height,
                 Gdiplus::PixelFormat* format = nullptr) {
  if (path.empty()) return false;
  Gdiplus::Bitmap picture(path.c_str());
  if (picture.GetLastStatus() != Gdiplus::Ok) return false;
  const UINT w = picture.GetWidth();
  const UINT h = picture.GetHeight();
  if (w == 0 || h == 0) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  if (format) *format = picture.GetPixelFormat();
  return true;
}

// Pixel formats a chosen resource may not have.
bool IsRefusedFormat(Gdiplus::PixelFormat format) {
  switch (format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
    case PixelFormat16bppGrayScale:
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat16bppARGB1555:
      return true;
    default:
      return false;
  }
}

void ShowPictureFailed() {
  const std::wstring text = CTools::LoadResString(IDS_PICTURE_LOAD_FAILED);
  CTools::ShowMsgBox(text.c_str(), MB_OK);
}

bool FileExists(const std::wstring& path) {
  return !path.empty() && ::PathFileExistsW(path.c_str());
}

// Offsets the rectangle so that its centre (cx, cy) lands on (x, y).
RECT CentredOn(RECT rect, int cx, int cy, int x, int y) {
  ::OffsetRect(&rect, x - cx, y - cy);
  return rect;
}

// A theme name typed by the user becomes a file name only when it names
// nothing outside the theme folder.
bool IsSafeThemeName(const std::wstring& name) {
  if (!platform::IsPlainName(name) || name.find(L"..") != std::wstring::npos) return false;
  return !CTools::HasBadNameChar(name.c_str());
}

// One name of a dropped file list.
std::wstring DroppedFileName(HDROP drop, UINT index) {
  const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
  std::wstring name(length + 1, L'\0');
  const UINT copied = ::DragQueryFileW(drop, index, name.data(), length + 1);
  name.resize(copied);
  return name;
}

// A new photo object of the page in the given box, filled by `fill`, which
// answers whether the object took its picture. An object that did not is
// taken out of the page again and deleted, so nothing of it remains.
CPhotoObj* MakePhotoObject(CDiaryPageDoc* doc, CWnd* canvas, const RECT& box,
                           const std::function<bool(CPhotoObj*)>& fill) {
  CClientDC dc(canvas);
  CBaseObj* object = doc->CreateObject(OBJ_KIND_PHOTO, box, &dc);
  if (!DropIsPhoto(object)) {
    if (object) {
      doc->RemoveObject(object);
      delete object;
    }
    return nullptr;
  }
  auto* photo = static_cast<CPhotoObj*>(object);
  if (!fill(photo)) {
    doc->RemoveObject(photo);
    delete photo;
    return nullptr;
  }
  return photo;
}

// The box AddObjectCmd asks for: 300 × 160 centred in the client area.
RECT DefaultBox(CWnd* canvas) {
  CRect client;
  canvas->GetClientRect(&client);
  const int cx = client.Width() / 2, cy = client.Height() / 2;
  return RECT{cx - kBoxWidth / 2, cy - kBoxHeight / 2, cx + kBoxWidth / 2, cy + kBoxHeight / 2};
}

// The add command of an object already in the page (which keeps it).
CAddCmd* NewAddCmd(CBaseObj* object, CDiaryPageDoc* doc) {
  auto* command = new CAddCmd;
  command->m_pObject = object;
  command->m_bOwnsObject = 0;
  command->m_pDoc = doc;
  return command;
}

// SetImage, SetShape and SetFrame answer 0 for a file that exists but does
// not decode too: the object must hold the picture afterwards.
bool SetPhotoImage(CPhotoObj* photo, const std::wstring& path) {
  return photo->SetImage(path) != -1 && photo->GetPicture() != nullptr;
}
bool SetPhotoShape(CPhotoObj* photo, const std::wstring& path) {
  return photo->SetShape(path) != -1 && photo->m_pShapeImage != nullptr;
}
bool SetPhotoFrame(CPhotoObj* photo, const std::wstring& path) {
  return photo->SetFrame(path) != -1 && photo->m_pFrameImage != nullptr;
}

// The crop of a photo whose picture was just set: the whole picture.
void ShowWholePicture(CPhotoObj* photo) {
  Gdiplus::Bitmap* picture = photo->GetPicture();
  if (!picture) return;
  photo->SetImageRect(RECT{0, 0, static_cast<LONG>(picture->GetWidth()),
                           static_cast<LONG>(picture->GetHeight())});
}

}  // namespace

// ---- the drop target's operations ---------------------------------------------------------

DROPEFFECT CBaseEditPanel::OnDataDragOver(CWnd* pWnd, COleDataObject* pDataObject,
                                          DWORD dwKeyState, CPoint point) {
  (void)pWnd;
  (void)dwKeyState;
  (void)point;
  // A file dragged from the file manager lands as a user photo.
  if (pDataObject && pDataObject->IsDataAvailable(CF_HDROP)) TrackDragOver(RES_KIND_USERPHOTO);
  return DROPEFFECT_MOVE;
}

BOOL CBaseEditPanel::TakeDroppedData(CWnd* pWnd, COleDataObject* pDataObject,
                                     DROPEFFECT dropEffect, CPoint point) {
  (void)pWnd;
  (void)dropEffect;
  if (!m_pPageDoc) m_pPageDoc = MakePageDoc(0);
  if (!m_pUndoCtrl) m_pUndoCtrl = new COperationCtrl;
  CDiaryPageDoc* doc = m_pPageDoc;
  CWnd* desktop = CWnd::GetDesktopWindow();

  const CLIPFORMAT itemFormat = DragItemInfo::GetClipFormat();
  if (pDataObject && pDataObject->IsDataAvailable(itemFormat)) {
    doc->SetHighlighted(nullptr);
    // The drop's end: the drag image belongs to the drag's source.
    auto finish = [&]() {
      m_pDragImage = nullptr;
      ShowObjectEditors(SW_SHOW);
      return TRUE;
    };
    DragItemInfo item;
    if (!item.ReadData(pDataObject)) return finish();
    if (m_pDragImage) CImageList::DragLeave(desktop);

    const std::wstring& path = item.strPath;
    const int kind = item.nKind;
    if (kind == RES_KIND_THEME) {
      // The edit page asks the user and rebuilds the page from the theme.
      const DiaryIndexRecord record = doc->GetIndexRecord();
      if (CWnd* parent = GetParent())
        parent->SendMessage(UWM_APPLY_THEME, static_cast<WPARAM>(item.nSerial),
                            static_cast<LPARAM>(record.SerialNumber));
      return finish();
    }

    int width = 0, height = 0;
    if (!path.empty() && kind != RES_KIND_FONT) {
      // A resource missing from its folder is fetched first; only what this
      // very fetch left behind is deleted when it fails.
      if (!FileExists(path)) {
        if (!CTools::DownLoadResource(kind, CString(path.c_str()))) {
          m_nBkFrame = 0;
          if (kind != RES_KIND_USERPHOTO && FileExists(path)) ::DeleteFileW(path.c_str());
          Invalidate(TRUE);
          return FALSE;
        }
      }
      if (!ReadPicture(path, &width, &height)) {
        m_nBkFrame = 0;
        Invalidate(TRUE);
        ShowPictureFailed();
        return FALSE;
      }
    }

    CPhotoObj* target = nullptr;
    if (kind == RES_KIND_USERPHOTO || kind == RES_KIND_REGION || kind == RES_KIND_PHOTOFRAME)
      target = ResourceTargetAt(doc, point.x, point.y);

    if (target && kind == RES_KIND_USERPHOTO) {
      auto* command = new CPhotoImageCmd(CPhotoImageCmd::kImage, target, doc);
      if (!SetPhotoImage(target, path)) {
        command->Undo();  // the photo gets its own picture back
        delete command;
        return FALSE;
      }
      ShowWholePicture(target);
      command->SetNewPath(path);
      RecordCommand(command);
      RefreshUndoButtons();
      if (doc->GetSelected() == target) ShowPictureBar(1);
    } else if (target && kind == RES_KIND_REGION) {
      std::wstring shape = path;
      if (shape.empty()) {
        CAppConfig* config = CAppConfig::GetCurrent();
        if (config) config->GetRegionFolder(shape);
        shape += L"/rectangle.png";
      }
      auto* command = new CPhotoImageCmd(CPhotoImageCmd::kShape, target, doc);
      if (!SetPhotoShape(target, shape)) {
        command->Undo();
        delete command;
        return FALSE;
      }
      command->SetNewPath(shape);
      RecordCommand(command);
      RefreshUndoButtons();
    } else if (target && kind == RES_KIND_PHOTOFRAME) {
      auto* command = new CPhotoImageCmd(CPhotoImageCmd::kFrame, target, doc);
      if (path.empty() && !target->GetPicture() && !target->m_bShapeSet) {
        // The no-frame cell on an empty slot takes the slot away.
        delete command;
        auto* deletion = new CDelCmd;
        deletion->m_pObject = target;
        deletion->m_pDoc = doc;
        deletion->m_nIndex = doc->IndexOf(target);
        doc->RemoveObject(target);
        doc->SetModified(1);
        RecordCommand(deletion);
        RefreshUndoButtons();
        ShowPictureBar(0);
      } else {
        if (path.empty()) {
          target->ClearFrame();
          target->MarkStale();
        } else if (!SetPhotoFrame(target, path)) {
          command->Undo();
          delete command;
          return FALSE;
        }
        command->SetNewPath(path);
        RecordCommand(command);
        RefreshUndoButtons();
      }
    } else if (kind >= RES_KIND_USERPHOTO && kind <= RES_KIND_ORNAMENT) {
      // A new object (an ornament always; the others when no photo takes it).
      if (!path.empty()) {
        const RECT box = DefaultBox(this);
        CPhotoObj* photo = MakePhotoObject(doc, this, box, [&](CPhotoObj* p) {
          switch (kind) {
            case RES_KIND_USERPHOTO:
            case RES_KIND_ORNAMENT:
              if (!SetPhotoImage(p, path)) return false;
              p->m_bOrnament = kind == RES_KIND_ORNAMENT ? 1 : 0;
              if (kind == RES_KIND_USERPHOTO) ShowWholePicture(p);
              return true;
            case RES_KIND_REGION:
              return SetPhotoShape(p, path);
            default:
              return SetPhotoFrame(p, path);
          }
        });
        if (!photo) return FALSE;
        const RECT fitted = FitPictureRect(box, width, height);
        photo->SetRegionRect(CentredOn(fitted, (box.left + box.right) / 2,
                                       (box.top + box.bottom) / 2, point.x, point.y));
        RecordCommand(NewAddCmd(photo, doc));
        RefreshUndoButtons();
      }
    } else if (kind == RES_KIND_BKGROUND) {
      m_nBkFrame = 0;
      auto* command = new CPhotoImageCmd(CPhotoImageCmd::kBackground, nullptr, doc);
      if (!doc->SetBackground(path)) {  // the document has said why
        delete command;
        return FALSE;
      }
      doc->GetIndexRecord().ReservInt2 = 0;
      command->SetNewPath(path);
      RecordCommand(command);
      RefreshUndoButtons();
    } else if (kind == RES_KIND_FONT) {
      AddTextObjectCmd(point, path);
    }
    Invalidate(TRUE);
    return finish();
  }

  if (pDataObject && pDataObject->IsDataAvailable(CF_HDROP)) {
    // A strip's drag image is deleted by the strip; the canvas only forgets it.
    m_pDragImage = nullptr;
    HGLOBAL block = pDataObject->GetGlobalData(CF_HDROP);
    if (!block) return FALSE;
    const UINT count = ::DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFF, nullptr, 0);
    // The drop point travels in the block, as with WM_DROPFILES.
    if (auto* header = static_cast<DROPFILES*>(::GlobalLock(block))) {
      header->pt = POINT{point.x, point.y};
      header->fNC = FALSE;
      ::GlobalUnlock(block);
    }
    if (count == 1) {
      const std::wstring name = DroppedFileName(static_cast<HDROP>(block), 0);
      if (!IsImageFile(name)) {
        doc->SetHighlighted(nullptr);
        ::DragFinish(static_cast<HDROP>(block));
        return FALSE;
      }
      CBaseObj* highlighted = doc->GetHighlighted();
      const bool replaces = highlighted && DropIsPhoto(highlighted) &&
                            highlighted->HitTest(point.x, point.y);
      OnDropFiles(static_cast<HDROP>(block));
      if (replaces) {
        auto* photo = static_cast<CPhotoObj*>(highlighted);
        return doc->IndexOf(photo) >= 0 && photo->ImagePath == name && photo->GetPicture();
      }
      return TRUE;
    }
    OnDropFiles(static_cast<HDROP>(block));
    ShowObjectEditors(SW_SHOW);
    return TRUE;
  }

  ShowObjectEditors(SW_SHOW);
  return TRUE;
}

void CBaseEditPanel::OnDropFiles(HDROP hDropInfo) {
  if (!hDropInfo) return;
  POINT point{0, 0};
  ::DragQueryPoint(hDropInfo, &point);
  CDiaryPageDoc* doc = m_pPageDoc;
  if (!doc) {
    ::DragFinish(hDropInfo);
    return;
  }
  const UINT count = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
  bool failed = false;  // a picture file that would not open
  if (count == 1) {
    const std::wstring name = DroppedFileName(hDropInfo, 0);
    if (IsImageFile(name)) {
      CBaseObj* highlighted = doc->GetHighlighted();
      if (highlighted && DropIsPhoto(highlighted) && highlighted->HitTest(point.x, point.y)) {
        // The picture replaces the photo's, as a dropped user photo does.
        auto* photo = static_cast<CPhotoObj*>(highlighted);
        int width = 0, height = 0;
        auto* command = new CPhotoImageCmd(CPhotoImageCmd::kImage, photo, doc);
        if (!ReadPicture(name, &width, &height)) {
          delete command;
          failed = true;
        } else if (!SetPhotoImage(photo, name)) {
          command->Undo();  // the photo gets its own picture back
          delete command;
          failed = true;
        } else {
          ShowWholePicture(photo);
          command->SetNewPath(name);
          RecordCommand(command);
          RefreshUndoButtons();
          if (doc->GetSelected() == photo) ShowPictureBar(1);
        }
      } else {
        const int before = doc->GetObjectCount();
        AddPictureFileAt(name, point.x, point.y);
        failed = doc->GetObjectCount() == before;
      }
    }
    doc->SetHighlighted(nullptr);
  } else if (count > 1) {
    doc->SetHighlighted(nullptr);
    for (UINT i = 0; i < count; ++i) {
      const std::wstring name = DroppedFileName(hDropInfo, i);
      if (!IsImageFile(name)) continue;
      const int before = doc->GetObjectCount();
      AddPictureFileAt(name, point.x, point.y);
      if (doc->GetObjectCount() == before) failed = true;
    }
  }
  Invalidate(TRUE);
  ::DragFinish(hDropInfo);
  if (failed) ShowPictureFailed();
}

// ---- marking what a drag would land on ----------------------------------------------------

void CBaseEditPanel::TrackDragOver(int kind) {
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  POINT point = cursor;
  ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  CWnd* desktop = CWnd::GetDesktopWindow();
  // Repaints at once with the drag image lifted off the screen meanwhile.
  auto repaint = [&]() {
    if (m_pDragImage) CImageList::DragLeave(desktop);
    Invalidate(TRUE);
    UpdateWindow();
    if (m_pDragImage) CImageList::DragEnter(desktop, CPoint(cursor.x, cursor.y));
  };

  if (!client.PtInRect(point)) {
    if (m_nBkFrame) {
      m_nBkFrame = 0;
      repaint();
    } else if (m_pPageDoc && m_pPageDoc->GetHighlighted()) {
      m_pPageDoc->SetHighlighted(nullptr);
      repaint();
    }
    ShowObjectEditors(SW_SHOW);
    return;
  }
  ShowObjectEditors(SW_HIDE);
  switch (kind) {
    case RES_KIND_USERPHOTO:
    case RES_KIND_REGION:
    case RES_KIND_PHOTOFRAME: {
      if (!m_pPageDoc) break;
      CPhotoObj* target = ResourceTargetAt(m_pPageDoc, point.x, point.y);
      if (target != m_pPageDoc->GetHighlighted()) {
        m_pPageDoc->SetHighlighted(target);
        repaint();
      }
      break;
    }
    case RES_KIND_BKGROUND:
      if (!m_nBkFrame) {
        m_nBkFrame = 1;
        repaint();
      }
      break;
    default:
      break;
  }
}

void CBaseEditPanel::SetDropMode(BOOL on) {
  m_dropTarget.Revoke();
  if (on) {
    m_dropTarget.Register(this);
    ::DragAcceptFiles(m_hWnd, FALSE);
  } else {
    ::DragAcceptFiles(m_hWnd, TRUE);
    // The strip's drag has ended and the strip has deleted its drag image.
    m_pDragImage = nullptr;
  }
}

// ---- pictures and resources ----------------------------------------------------------------

BOOL CBaseEditPanel::IsImageFile(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  std::wstring extension = dot == std::wstring::npos ? name : name.substr(dot + 1);
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  static const wchar_t* const kExtensions[] = {L"jpg", L"jpeg", L"bmp", L"png",
                                               L"ico", L"gif", L"tiff"};
  for (const wchar_t* known : kExtensions)
    if (extension == known) return 1;
  return 0;
}

RECT CBaseEditPanel::FitPictureRect(const RECT& box, int w, int h) {
  const int boxW = box.right - box.left;
  const int boxH = box.bottom - box.top;
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  RECT rect = box;
  if (w <= 0 || h <= 0) return rect;
  if (w < boxW && h < boxH) {
    rect.left = cx - w / 2;
    rect.top = cy - h / 2;
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
  } else if (static_cast<float>(boxW) / static_cast<float>(boxH) >
             static_cast<float>(w) / static_cast<float>(h)) {
    const int width = static_cast<int>(static_cast<float>(boxH) * static_cast<float>(w) /
                                       static_cast<float>(h));
    rect.left = cx - width / 2;
    rect.right = rect.left + width;
  } else {
    const int height = static_cast<int>(static_cast<float>(boxW) * static_cast<float>(h) /
                                        static_cast<float>(w));
    rect.top = cy - height / 2;
    rect.bottom = rect.top + height;
  }
  return rect;
}

void CBaseEditPanel::AddPictureFileAt(const std::wstring& path, int x, int y) {
  if (!m_pPageDoc) return;
  int width = 0, height = 0;
  if (!ReadPicture(path, &width, &height)) return;
  const RECT box = DefaultBox(this);
  CPhotoObj* photo = MakePhotoObject(m_pPageDoc, this, box, [&](CPhotoObj* p) {
    if (!SetPhotoImage(p, path)) return false;
    ShowWholePicture(p);
    return true;
  });
  if (!photo) return;
  photo->SetRegionRect(CentredOn(FitPictureRect(box, width, height), (box.left + box.right) / 2,
                                 (box.top + box.bottom) / 2, x, y));
  RecordCommand(NewAddCmd(photo, m_pPageDoc));
  RefreshUndoButtons();
}

int CBaseEditPanel::AddResourceFile(const std::wstring& path, int kind) {
  if (path.empty()) return -1;
  int width = 0, height = 0;
  Gdiplus::PixelFormat format = PixelFormatUndefined;
  if (!ReadPicture(path, &width, &height, &format) || IsRefusedFormat(format)) {
    m_nBkFrame = 0;
    Invalidate(TRUE);
    ShowPictureFailed();
    return 0;
  }
  CDiaryPageDoc* doc = m_pPageDoc;
  if (!doc) {
    Invalidate(TRUE);
    return 0;
  }
  if (kind == RES_KIND_USERPHOTO || kind == RES_KIND_REGION || kind == RES_KIND_PHOTOFRAME) {
    const RECT box = DefaultBox(this);
    CPhotoObj* photo = MakePhotoObject(doc, this, box, [&](CPhotoObj* p) {
      switch (kind) {
        case RES_KIND_USERPHOTO:
          if (!SetPhotoImage(p, path)) return false;
          p->m_bOrnament = 0;
          ShowWholePicture(p);
          return true;
        case RES_KIND_REGION:
          return SetPhotoShape(p, path);
        default:
          return SetPhotoFrame(p, path);
      }
    });
    if (!photo) return 0;
    RECT fitted = FitPictureRect(box, width, height);
    ::OffsetRect(&fitted, box.left - fitted.left, box.top - fitted.top);
    photo->SetRegionRect(fitted);
    RecordCommand(NewAddCmd(photo, doc));
    RefreshUndoButtons();
  } else if (kind == RES_KIND_BKGROUND) {
    SetBackgroundCmd(path);
    return 0;
  }
  Invalidate(TRUE);
  return 0;
}

void CBaseEditPanel::SetBackgroundCmd(const std::wstring& path) {
  CDiaryPageDoc* doc = m_pPageDoc;
  if (!doc) return;
  auto* command = new CPhotoImageCmd(CPhotoImageCmd::kBackground, nullptr, doc);
  m_nBkFrame = 0;
  doc->SetBackground(path);
  command->SetNewPath(path);
  RecordCommand(command);
  RefreshUndoButtons();
  Invalidate(TRUE);
}

CTextObj* CBaseEditPanel::AddTextObjectCmd(CPoint point, const std::wstring& fontFace) {
  CDiaryPageDoc* doc = m_pPageDoc;
  if (!doc) return nullptr;
  CRect client;
  GetClientRect(&client);
  RECT rect;
  rect.left = point.x - kTextWidth / 2 < 0 ? 0 : point.x - kTextWidth / 2;
  rect.right = rect.left + kTextWidth;
  if (rect.right > client.right) {
    rect.right = client.right;
    rect.left = rect.right - kTextWidth;
  }
  rect.top = point.y - kTextHeight / 2 < 0 ? 0 : point.y - kTextHeight / 2;
  rect.bottom = rect.top + kTextHeight;
  if (rect.bottom > client.bottom) {
    rect.bottom = client.bottom;
    rect.top = rect.bottom - kTextHeight;
  }
  CTextObj* text = doc->AddTextObject(rect, fontFace, kNewText, kNewTextColor);
  if (text) {
    RecordCommand(NewAddCmd(text, doc));
    RefreshUndoButtons();
  }
  Invalidate(TRUE);
  return text;
}

// ---- the page as a theme -------------------------------------------------------------------

int CBaseEditPanel::SaveAsTemplate(const std::wstring& name, const std::wstring& summary,
                                   int youngestAge, int oldestAge) {
  if (!m_pPageDoc) return 0;
  if (!IsSafeThemeName(name)) return 0;

  const std::wstring folder = CTools::GetThemeFolder(std::wstring());
  CTools::CreateFolder(folder.c_str());
  const std::wstring picture = folder + name + L".jpg";
  const std::wstring theme = folder + name + L".tmp";
  // The theme file is the JPEG picture of the page under the theme's name.
  SavePagePicture(CString(picture.c_str()), FALSE);
  ::CopyFileW(picture.c_str(), theme.c_str(), FALSE);
  ::DeleteFileW(picture.c_str());

  {
    CGetDiaryEditRes library;
    std::wstring themeFolder;
    if (library.GetRootFolder(RES_KIND_THEME, themeFolder) == 0 &&
        library.AppendKindFolder(RES_KIND_THEME, themeFolder) == 0) {
      const ResPathList files{theme};
      library.UpdateUserCache(RES_KIND_THEME, CACHE_SOURCE_LOCAL, files);
    }
  }
  const int result = m_pPageDoc->SaveAsTemplate(name, summary, youngestAge, oldestAge);
  if (!result) return 0;

  // The right tool bar shows its theme sheet again.
  if (CWnd* main = AfxGetMainWnd()) {
    if (CWnd* page = main->GetDlgItem(kHostPageId)) {
      if (CWnd* bar = page->GetDlgItem(kRightToolBarId)) bar->PostMessage(UWM_SHEET_PAGE, 1, 0);
    }
  }
  return result;
}
