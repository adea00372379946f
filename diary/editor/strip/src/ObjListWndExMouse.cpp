// What the mouse does in the resource strip: hover with a picture preview,
// press, the drag of a cell (a drag image the main window is told about,
// then an OLE drag of the cell's DragItemInfo on release), double click, the
// user photos' context menu, the Import cell, the delete badge of a user
// item, and the drop-target callbacks.
#include <algorithm>
#include <list>

#include "diary/DragDropTarget.h"
#include "diary/DragItemInfo.h"
#include "diary/ObjListWndEx.h"
#include "diary/ResItemInfo.h"
#include "diary/model/ExportImgThread.h"
#include "StripPaths.h"
#include "foundation/ImageListWnd.h"
#include "foundation/ProgressDlg.h"
#include "foundation/TrackMouse.h"
#include "foundation/ToolTipDlg.h"
#include "foundation/Tools.h"
#include "media/ImportImgDlg.h"
#include "mfc/OleDataObject.h"

namespace {

// The preview pop-up's dialog template.
constexpr UINT kPreviewTemplate = 104;
// Texts of the user photos' context menu.
constexpr UINT kLocateText = 770;
constexpr UINT kOpenText = 771;
constexpr UINT kEditText = 772;
constexpr UINT kPropertiesText = 773;
// What the menu says when the desktop has no program to do it.
constexpr UINT kLocateFailed = 1651;
constexpr UINT kOpenFailed = 1652;
constexpr UINT kPropertiesFailed = 1653;
// The question before a user item's file is deleted.
constexpr UINT kDeleteQuestion = 1140;
// The import's progress title, and the notice of chosen pictures that could
// not be imported.
constexpr UINT kImportTitle = 529;
constexpr UINT kUnreadablePicture = 453;
// TrackMouseEvent's hover time.
constexpr DWORD kHoverMs = 10;

// The import worker, started before its progress dialog opens: it begins
// once the dialog has its window, so that its last step, which closes the
// dialog, always finds one (or when it is asked to stop).
class CStripImportWorker : public CExportImgThread {
 public:
  ~CStripImportWorker() override { Stop(); }
  DWORD Run(LPVOID param) override {
    const auto* request = static_cast<const ExportImgParam*>(param);
    if (request && request->pProgressDlg &&
        !WaitForProgressWindow(request->pProgressDlg, 0, 5, [this] { return IsStopRequested(); }))
      return 0;
    return CExportImgThread::Run(param);
  }
};

std::wstring MouseLoadText(UINT id) {
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

void SetCursorTo(LPCWSTR id) { ::SetCursor(::LoadCursor(nullptr, id)); }

void PostToMainWnd(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd()) main->PostMessage(message, wParam, lParam);
}

bool FileExists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// ---- paths -------------------------------------------------------------------------------------

std::wstring CObjListWndEx::ResolveItemPath(const ResItemInfo& item) {
  if (m_bUserPhotoMode) return item.strName;
  std::wstring path;
  if (!m_pResLib) return path;
  if (m_bOnline)
    m_pResLib->GetItemPath(m_nKind, CACHE_SOURCE_ONLINE, item.nImgNo, path);
  else if (item.nSource == CACHE_SOURCE_USER)
    m_pResLib->GetItemPath(m_nKind, CACHE_SOURCE_USER, item.nImgNo, path);
  else
    m_pResLib->GetItemPathByIndex(m_nKind, item.nImgNo, path);
  return path;
}

// ---- preview -----------------------------------------------------------------------------------

void CObjListWndEx::ShowPreview(const std::wstring& path) {
  m_strCurPath = path;
  // A cell with no picture to preview shows no empty pop-up.
  if (path.empty()) {
    HidePreview();
    return;
  }
  if (!m_pPreview) {
    m_pPreview = new CToolTipDlg(kPreviewTemplate, this);
    m_pPreview->m_pAnchorWnd = this;
    if (!m_pPreview->Create(kPreviewTemplate, this)) {
      delete m_pPreview;
      m_pPreview = nullptr;
      return;
    }
    m_pPreview->SetTipImage(path);
    m_strPreviewPath = path;
  } else if (path != m_strPreviewPath) {
    m_pPreview->SetTipImage(path);
    m_strPreviewPath = path;
  }
  m_pPreview->FitToImage();
  m_pPreview->ShowWindow(SW_SHOWNOACTIVATE);
}

void CObjListWndEx::HidePreview() {
  if (m_pPreview && m_pPreview->GetSafeHwnd() && m_pPreview->IsWindowVisible()) m_pPreview->ShowWindow(SW_HIDE);
}

// ---- press -------------------------------------------------------------------------------------

void CObjListWndEx::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  if (m_bImportCell && !m_bUserPhotoMode && ::PtInRect(&m_rcImport, point)) {
    m_nImportState = OBJLIST_IMPORT_PRESSED;
    InvalidateRect(&m_rcImport, FALSE);
    SetCursorTo(IDC_HAND);
  } else {
    SetCursorTo(IDC_ARROW);
  }
  HidePreview();
  m_ptPress = point;
  SetCapture();
  const int hit = HitTest(point);
  if (hit >= 0) {
    const ResItemInfo& item = *m_listItems[hit];
    const RECT badge = BadgeRect(item.rect);
    if (item.nSource == CACHE_SOURCE_USER && !m_bUserPhotoMode && ::PtInRect(&badge, point)) {
      m_nDeleteArmed = hit;
      SetCursorTo(IDC_HAND);
    } else {
      m_bDragPending = TRUE;
      m_strCurPath = ResolveItemPath(item);
    }
  }
  Default();
}

// ---- hover and drag ----------------------------------------------------------------------------

void CObjListWndEx::OnMouseMove(UINT, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  if (m_bDragPending) {
    if (point != m_ptPress) {
      m_bDragPending = FALSE;
      EndDragImage();
      if (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_listItems.size()) &&
          m_listItems[m_nSelected]->pImage && CreateDragImage()) {
        m_pDragImage->BeginDrag(0, m_ptDragHotSpot);
        CImageList::DragEnter(GetDesktopWindow(), screen);
      }
    }
  } else if (m_pDragImage) {
    CImageList::DragMove(screen);
    PostToMainWnd(UWM_MODULE_COMMAND, OBJLIST_CMD_DRAGIMAGE, reinterpret_cast<LPARAM>(m_pDragImage));
    PostToMainWnd(UWM_MODULE_COMMAND, OBJLIST_CMD_DRAGOVER, m_nKind);
  } else {
    const int hit = HitTest(point);
    if (hit >= 0) {
      const ResItemInfo& item = *m_listItems[hit];
      if (hit != m_nSelected) {
        bool preview = true;
        std::wstring path;
        if (m_nKind == RES_KIND_BKGROUND || m_nKind == RES_KIND_USERPHOTO) {
          path = item.strName;
          // Local rows store a bare name: the preview shows the file in the
          // kind folder when it is there (never fetched for a hover).
          if (!objlist::IsAbsolutePath(path) && m_pResLib && !m_bUserPhotoMode) {
            std::wstring folder;
            m_pResLib->GetRootFolder(m_nKind, folder);
            m_pResLib->AppendKindFolder(m_nKind, folder);
            if (FileExists(folder + path)) path = folder + path;
          }
        } else if (m_nKind == RES_KIND_THEME && m_pResLib) {
          m_pResLib->GetItemPath(RES_KIND_THEME, CACHE_SOURCE_LOCAL, item.nImgNo, path);
          preview = !path.empty();
        }
        if (preview) ShowPreview(path);
        m_nSelected = hit;
        Invalidate(FALSE);
      }
      if (m_nKind != RES_KIND_THEME) {
        const ResItemInfo& selected = *m_listItems[m_nSelected];
        if (selected.nSource != CACHE_SOURCE_LOCAL && !m_bUserPhotoMode) {
          const RECT badge = BadgeRect(selected.rect);
          SetCursorTo(::PtInRect(&badge, point) ? IDC_HAND : IDC_ARROW);
        }
      }
    } else {
      if (m_nSelected != -1) {
        m_nSelected = -1;
        Invalidate(FALSE);
      }
      HidePreview();
    }
  }

  if (!m_pDragImage && m_bImportCell) {
    if (::PtInRect(&m_rcImport, point)) {
      if (m_nImportState != OBJLIST_IMPORT_PRESSED) {
        m_nImportState = OBJLIST_IMPORT_HOVER;
        InvalidateRect(&m_rcImport, FALSE);
      }
      SetCursorTo(IDC_HAND);
    } else if (m_nImportState != OBJLIST_IMPORT_NORMAL) {
      if (m_nImportState != OBJLIST_IMPORT_PRESSED) {
        m_nImportState = OBJLIST_IMPORT_NORMAL;
        InvalidateRect(&m_rcImport, FALSE);
      }
      SetCursorTo(IDC_ARROW);
    }
  }

  TrackHoverAndLeave(m_hWnd, m_bTrackMouse, kHoverMs);
  Default();
}

BOOL CObjListWndEx::CreateDragImage() {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_listItems.size())) return FALSE;
  Gdiplus::Bitmap* thumb = m_listItems[m_nSelected]->pImage;
  if (!thumb) return FALSE;
  const int w = static_cast<int>(thumb->GetWidth());
  const int h = static_cast<int>(thumb->GetHeight());
  HBITMAP hbm = nullptr;
  if (w <= 0 || h <= 0 || thumb->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &hbm) != Gdiplus::Ok || !hbm) return FALSE;
  CBitmap bitmap;
  bitmap.Attach(hbm);
  auto* list = new CImageList;
  if (!list->Create(w, h, ILC_COLOR24 | ILC_MASK, 0, 1) || list->Add(&bitmap, RGB(0, 0, 0)) < 0) {
    delete list;
    return FALSE;
  }
  m_pDragImage = list;
  m_ptDragHotSpot = CPoint(w / 2, h / 2);
  m_nDragItem = m_nSelected;
  PostToMainWnd(UWM_OBJLIST_NOTIFY, 1, 0);
  return TRUE;
}

void CObjListWndEx::EndDragImage() {
  if (!m_pDragImage) return;
  CImageList::DragLeave(GetDesktopWindow());
  CImageList::EndDrag();
  delete m_pDragImage;
  m_pDragImage = nullptr;
}

// ---- release -----------------------------------------------------------------------------------

void CObjListWndEx::OnLButtonUp(UINT, CPoint point) {
  m_bDragPending = FALSE;
  const int armed = m_nDeleteArmed;
  m_nDeleteArmed = -1;
  if (m_bImportCell && ::PtInRect(&m_rcImport, point)) {
    if (m_nImportState == OBJLIST_IMPORT_PRESSED) {
      m_nImportState = OBJLIST_IMPORT_HOVER;
      InvalidateRect(&m_rcImport, FALSE);
      PostMessage(WM_COMMAND, ID_OBJLIST_IMPORT, 0);
    }
  } else {
    if (m_nImportState == OBJLIST_IMPORT_PRESSED) {
      // Pressed on the Import cell and released elsewhere: no import.
      m_nImportState = OBJLIST_IMPORT_NORMAL;
      InvalidateRect(&m_rcImport, FALSE);
    }
    if (armed >= 0 && armed < static_cast<int>(m_listItems.size())) {
      const RECT badge = BadgeRect(m_listItems[armed]->rect);
      if (::PtInRect(&badge, point)) {
        // The question is a modal box: the strip holds no capture over it.
        ReleaseCapture();
        m_nDeleteArmed = armed;
        DeleteUserItem();
        m_nDeleteArmed = -1;
      }
    }
  }

  if (m_pDragImage) {
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* main = AfxGetMainWnd();
    CRect mainRect(0, 0, 0, 0);
    if (main && main->GetSafeHwnd()) main->GetWindowRect(&mainRect);
    if (mainRect.PtInRect(screen)) StartOleDrag();
    EndDragImage();
    m_nDragItem = -1;
    PostToMainWnd(UWM_OBJLIST_NOTIFY, 0, 0);
  }
  ReleaseCapture();
  Default();
}

void CObjListWndEx::StartOleDrag() {
  // The dragged cell stays the selected one while the drag runs.
  const int index = m_nSelected >= 0 ? m_nSelected : m_nDragItem;
  if (index < 0 || index >= static_cast<int>(m_listItems.size())) return;
  const ResItemInfo& item = *m_listItems[index];
  DragItemInfo info;
  info.strPath = m_strCurPath;
  info.nKind = m_nKind;
  info.nSerial = item.nSerial;
  // The default cell stands for no resource: its payload has no path.
  if (!m_bUserPhotoMode && item.nSerial == -1 && !item.pThumb && item.nImgNo == -1) info.strPath.clear();
  info.DoDragDrop();
}

void CObjListWndEx::DeleteUserItem() {
  if (!m_pResLib || m_nDeleteArmed < 0 || m_nDeleteArmed >= static_cast<int>(m_listItems.size())) return;
  const ResItemInfo item = *m_listItems[m_nDeleteArmed];
  if (CTools::ShowMsgBox(MouseLoadText(kDeleteQuestion).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // A user item stores its file's full path, except a theme, which stores
  // its name in the theme folder: the library says where the file is, so a
  // bare name is never deleted from wherever the program happens to run.
  std::wstring file;
  m_pResLib->GetItemPath(m_nKind, CACHE_SOURCE_USER, item.nImgNo, file);
  if (file.empty() && objlist::IsAbsolutePath(item.strName)) file = item.strName;
  if (!file.empty()) DeleteFileW(file.c_str());
  ResImgNoList numbers;
  numbers.push_back(item.nImgNo);
  m_pResLib->DeleteUserItem(m_nKind, numbers);
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_SHEET_REMOVED, 0, 0);
}

// ---- double click, context menu, leave, wheel ---------------------------------------------------

void CObjListWndEx::OnLButtonDblClk(UINT, CPoint point) {
  if (!m_bUserPhotoMode) {
    m_bDragPending = FALSE;
    const int hit = HitTest(CPoint(point.x + m_nScrollPos, point.y));
    const std::wstring path = hit >= 0 ? ResolveItemPath(*m_listItems[hit]) : std::wstring();
    if (CWnd* parent = GetParent())
      parent->SendMessage(UWM_POPUP_RESULT, static_cast<WPARAM>(m_nKind), reinterpret_cast<LPARAM>(path.c_str()));
  }
  Default();
}

void CObjListWndEx::OnRButtonDown(UINT, CPoint point) {
  if (m_bUserPhotoMode) {
    SetFocus();
    HidePreview();
    const int hit = HitTest(point);
    if (hit >= 0) {
      m_strCurPath = ResolveItemPath(*m_listItems[hit]);
      CMenu menu;
      menu.CreatePopupMenu();
      menu.AppendMenu(MF_STRING, ID_OBJLIST_LOCATE, MouseLoadText(kLocateText).c_str());
      menu.AppendMenu(MF_SEPARATOR);
      menu.AppendMenu(MF_STRING, ID_OBJLIST_OPEN, MouseLoadText(kOpenText).c_str());
      menu.AppendMenu(MF_STRING | MF_GRAYED, ID_OBJLIST_EDIT, MouseLoadText(kEditText).c_str());
      menu.AppendMenu(MF_SEPARATOR);
      menu.AppendMenu(MF_STRING, ID_OBJLIST_PROPERTIES, MouseLoadText(kPropertiesText).c_str());
      CPoint screen = point;
      ClientToScreen(&screen);
      menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
      menu.DestroyMenu();
    }
  }
  Default();
}

void CObjListWndEx::OnMenuCommand(UINT nID) {
  const std::wstring& path = m_strCurPath;
  auto started = [](HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; };
  // What the desktop could not do is said, never passed over in silence.
  UINT failure = 0;
  switch (nID) {
    case ID_OBJLIST_LOCATE:
      if (!started(ShellExecuteW(m_hWnd, L"open", L"explorer.exe", (L"/select," + path).c_str(), nullptr,
                                 SW_SHOWNORMAL)))
        failure = kLocateFailed;
      break;
    case ID_OBJLIST_OPEN:
      if (!started(ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)))
        failure = kOpenFailed;
      break;
    case ID_OBJLIST_EDIT:
      if (!started(ShellExecuteW(m_hWnd, L"open", L"mspaint.exe", path.c_str(), nullptr, SW_SHOWNORMAL)))
        failure = kOpenFailed;
      break;
    case ID_OBJLIST_PROPERTIES: {
      SHELLEXECUTEINFOW info = {};
      info.cbSize = 60;
      info.fMask = SEE_MASK_INVOKEIDLIST;
      info.lpVerb = L"properties";
      info.lpFile = path.c_str();
      if (!ShellExecuteExW(&info)) failure = kPropertiesFailed;
      break;
    }
    default:
      break;
  }
  if (failure) CTools::ShowMsgBox(MouseLoadText(failure).c_str(), MB_OK | MB_ICONERROR);
}

void CObjListWndEx::OnImport() {
  std::list<CString> files;
  {
    CImportImgDlg dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK) return;
    for (const std::wstring& file : dialog.m_arrResult) files.emplace_back(file.c_str());
  }
  if (files.empty()) return;

  CProgressDlg progress(TRUE, nullptr);
  SetBusyLook(progress, CString(MouseLoadText(kImportTitle).c_str()));

  ExportImgParam request;
  request.files = files;
  request.pResLib = m_pResLib;
  request.nKind = m_nKind;
  request.pProgressDlg = &progress;
  CStripImportWorker worker;
  if (worker.Start(&request)) progress.DoModal();
  worker.Stop();  // the worker may still be on its last file when the dialog closes

  if (CWnd* parent = GetParent()) {
    int full = m_nCols * m_nRows;
    if (m_bImportCell) --full;
    parent->PostMessage(UWM_SHEET_ADD, static_cast<WPARAM>(files.size()),
                        static_cast<int>(m_listItems.size()) >= full);
  }
  // A chosen file that did not become an item is not passed over in silence.
  if (!request.failedFiles.empty()) CTools::ShowMsgBox(MouseLoadText(kUnreadablePicture).c_str(), MB_OK | MB_ICONERROR);
}

void CObjListWndEx::OnMouseLeave() {
  HidePreview();
  if (m_nImportState != OBJLIST_IMPORT_NORMAL) {
    m_nImportState = OBJLIST_IMPORT_NORMAL;
    InvalidateRect(&m_rcImport, FALSE);
  }
  // A cell being dragged stays selected until its drag ends.
  if (m_nSelected != -1 && !m_pDragImage) {
    InvalidateRect(&m_listItems[m_nSelected]->rect, FALSE);
    m_nSelected = -1;
  }
  m_bTrackMouse = TRUE;
  Default();
}

BOOL CObjListWndEx::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }

LRESULT CObjListWndEx::OnPopupResult(WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  const int id = GetDlgCtrlID();
  if (id == IDC_WEATHER_LIST || id == IDC_MOOD_LIST) wParam = static_cast<WPARAM>(id);
  parent->SendMessage(UWM_POPUP_RESULT, wParam, lParam);
  return 0;
}

// ---- drop-target callbacks ------------------------------------------------------------------------

DROPEFFECT CObjListWndEx::DragEnterItem(CWnd*, COleDataObject* pDataObject, DWORD, CPoint point) {
  DragItemInfo info;
  if (pDataObject && info.ReadData(pDataObject)) {
    EndDragImage();
    CPoint hotSpot;
    m_pDragImage = ::CreateDragImage(&hotSpot, info.strPath.c_str());
    if (m_pDragImage) {
      m_ptDragHotSpot = hotSpot;
      m_pDragImage->BeginDrag(0, hotSpot);
      CPoint screen = point;
      ClientToScreen(&screen);
      CImageList::DragEnter(GetDesktopWindow(), screen);
    }
  }
  return DROPEFFECT_MOVE;
}

DROPEFFECT CObjListWndEx::DragOverItem(CWnd*, COleDataObject*, DWORD, CPoint point) {
  if (m_pDragImage) {
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
  }
  return DROPEFFECT_MOVE;
}

DROPEFFECT CObjListWndEx::DropExItem(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return 1; }

BOOL CObjListWndEx::DropItem(CWnd*, COleDataObject* pDataObject, DROPEFFECT, CPoint) {
  EndDragImage();
  DragItemInfo info;
  if (pDataObject) info.ReadData(pDataObject);
  return 1;
}

void CObjListWndEx::DragLeaveItem(CWnd*) { EndDragImage(); }
