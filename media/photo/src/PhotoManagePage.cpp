#include "media/PhotoManagePage.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "foundation/BackgroundDC.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "store/FolderBounds.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"

#if defined(OVELLE_HAVE_IMPORT_DIALOG)
#include "media/ImportImgDlg.h"
#endif

namespace {

constexpr wchar_t kProfileName[] = L"DiaryModule.xml";
// The headings of the notice of the files the import left out: no readable
// picture, a name no file function reads, a picture that was not filed.
constexpr UINT kUnreadableText = 1797;
constexpr UINT kBadNameText = 1798;
constexpr UINT kNotFiledText = 1799;

}  // namespace

IMPLEMENT_DYNAMIC(CPhotoManagePage, CBaseModulePage)

BEGIN_MESSAGE_MAP(CPhotoManagePage, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CLOSE()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(ID_LIST_FIRST_PAGE, &CPhotoManagePage::OnFirstPage)
  ON_MESSAGE(UWM_PHOTOVIEW_SELECT, &CPhotoManagePage::OnPhotoViewSelectMsg)
  ON_MESSAGE(UWM_THUMBVIEW_NOTIFY, &CPhotoManagePage::OnThumbViewNotifyMsg)
END_MESSAGE_MAP()

CPhotoManagePage::CPhotoManagePage() { m_nPageCode = kPageCode; }

CPhotoManagePage::CPhotoManagePage(GetBkDCProc proc) : CBaseModulePage(proc) { m_nPageCode = kPageCode; }

CPhotoManagePage::~CPhotoManagePage() {
  // The worker reads the grid: it ends before the grid goes.
  m_thumbThread.Stop();
  if (GetSafeHwnd()) DestroyWindow();
  CPhotoManagePage::DestroyCtrls();
}

// ---- the module's operations ---------------------------------------------------------------

int CPhotoManagePage::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"PhotoManagePage_");
  return CBaseModulePage::LoadLayout(profile);
}

HRESULT CPhotoManagePage::ShowModuleWnd(BOOL show, const RECT* rc) {
  if (show) {
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
      main->PostMessage(UWM_PAGE_ACTIVATED, kPageCode, 1);
  }
  return CBaseModulePage::ShowModuleWnd(show, rc);
}

void CPhotoManagePage::DestroyCtrls() {
  m_thumbThread.Stop();
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.SendMessage(WM_CLOSE);
  if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.SendMessage(WM_CLOSE);
  FreeBackground();
  CBaseModulePage::DestroyCtrls();
}

void CPhotoManagePage::FreeBackground() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
}

HRESULT CPhotoManagePage::OnPageMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
  switch (msg) {
    case UWM_MEDIA_COMMAND:
      ImportPictures();
      if (result) *result = 1;
      break;
    case UWM_PLAYBAR_MODE:
      if (wParam == 0)
        ShowGrid();
      else
        ShowTimeLine();
      break;
    default:
      break;
  }
  return S_OK;
}

CDC* CPhotoManagePage::GetBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CPhotoManagePage*>(owner);
  return page ? page->KeptBackground() : nullptr;
}

// The skin under the views is drawn when something first needs it: an empty
// library shows its prompt over the owner's background and keeps none.
CDC* CPhotoManagePage::KeptBackground() {
  if (!m_pBkDC && GetSafeHwnd()) MakeKeptBackground(kEmptyPicture, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  return m_pBkDC;
}

CPhotoDBInfo* CPhotoManagePage::PhotoStore() {
  CPerson* person = CPerson::GetCurrent();
  if (!person) return nullptr;
  void* object = nullptr;
  if (FAILED(person->GetDBObject(&object, kPhotoDB)) || !object) return nullptr;
  return static_cast<CPhotoDBInfo*>(object);
}

int CPhotoManagePage::CountLibraryPhotos() {
  CPhotoDBInfo* store = PhotoStore();
  if (!store) return -1;
  int count = 0;
  if (store->CountPhotos(&count, 0, 0) != 0) return -1;
  return count;
}

// ---- switching between the views -----------------------------------------------------------

void CPhotoManagePage::ShowGrid() {
  if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.ShowWindow(SW_HIDE);
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.ShowWindow(SW_SHOW);
}

void CPhotoManagePage::ShowTimeLine() {
  // The worker reads the grid's items: it ends before they go.
  m_thumbThread.Stop();
  m_wndThumbView.ClearPhotos();
  if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.ShowWindow(SW_SHOW);
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.ShowWindow(SW_HIDE);
  if (CountLibraryPhotos() <= 0) {
    m_bLibraryEmpty = TRUE;
    if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.ShowWindow(SW_HIDE);
    FreeBackground();
    if (GetSafeHwnd()) Invalidate();
  }
}

// ---- the import ------------------------------------------------------------------------------

BOOL CPhotoManagePage::ChooseImportFiles(std::vector<std::wstring>* files, ImportLeftOut* leftOut) {
#if defined(OVELLE_HAVE_IMPORT_DIALOG)
  CImportImgDlg dialog(AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return FALSE;
  if (files) *files = dialog.m_arrResult;
  if (leftOut) {
    leftOut->unreadable = dialog.m_arrUnreadable;
    leftOut->badNames = dialog.m_arrBadNames;
  }
  return TRUE;
#else
  (void)files;
  (void)leftOut;
  return FALSE;
#endif
}

void CPhotoManagePage::ImportPictures() {
  std::vector<std::wstring> files;
  ImportLeftOut leftOut;
  if (!ChooseImportFiles(&files, &leftOut)) return;
  ImportFiles(files, leftOut);
}

void CPhotoManagePage::ImportFiles(const std::vector<std::wstring>& files, const ImportLeftOut& leftOut) {
  if (files.empty()) return;
  if (GetSafeHwnd()) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  // The worker and its modal progress dialog run to the end in here.
  m_wndManagerView.StartImport(files);
  ImportLeftOut told = leftOut;
  const ImportLeftOut& refused = m_wndManagerView.LeftOutOfImport();
  told.unreadable.insert(told.unreadable.end(), refused.unreadable.begin(), refused.unreadable.end());
  told.notFiled.insert(told.notFiled.end(), refused.notFiled.begin(), refused.notFiled.end());
  TellLeftOut(told);
  // The page shows its own background again, no longer the empty library's
  // picture, under the time line.
  if (m_bLibraryEmpty && GetSafeHwnd()) Invalidate(FALSE);
  m_bLibraryEmpty = FALSE;
  m_bNothingImported = FALSE;
  if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.ShowWindow(SW_SHOW);
}

CString CPhotoManagePage::LeftOutText(const ImportLeftOut& leftOut) {
  CString text;
  const std::pair<UINT, const std::vector<std::wstring>*> groups[] = {
      {kUnreadableText, &leftOut.unreadable}, {kBadNameText, &leftOut.badNames}, {kNotFiledText, &leftOut.notFiled}};
  for (const auto& [heading, files] : groups) {
    if (files->empty()) continue;
    if (!text.IsEmpty()) text += L"\n\n";
    CString line;
    line.Format(CTools::LoadResString(heading), static_cast<int>(files->size()));
    text += line;
    // Every name, whole: only '/' parts a path here, and a backslash is part of
    // the name.
    for (const std::wstring& file : *files) {
      const size_t separator = file.find_last_of(L'/');
      text += L"\n";
      text += file.substr(separator == std::wstring::npos ? 0 : separator + 1).c_str();
    }
  }
  return text;
}

void CPhotoManagePage::TellLeftOut(const ImportLeftOut& leftOut) {
  if (leftOut.Empty()) return;
  const CString text = LeftOutText(leftOut);
  // Through the main window, which shows the program's message boxes.
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd())
    main->SendMessage(UWM_SHOW_NOTICE, MB_ICONEXCLAMATION, reinterpret_cast<LPARAM>(text.GetString()));
  else
    CTools::ShowMsgBox(text.GetString(), MB_ICONEXCLAMATION);
}

// ---- the two views' requests -----------------------------------------------------------------

LRESULT CPhotoManagePage::OnPhotoViewSelect(WPARAM wParam, LPARAM lParam) {
  auto* group = reinterpret_cast<PhotoMonthGroup*>(wParam);
  // The frame hands grid mode back to this page and switches the play bar.
  if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) main->SendMessage(UWM_PLAYBAR_MODE, 0, 0);
  CWaitCursor wait;
  m_wndThumbView.UpdateScrollBar();

  if (group) {
    if (lParam) {
      for (const PhotoRecord& record : group->vecPhotos) m_wndThumbView.AddPhoto(new PhotoThumbItem(record));
    } else {
      // The key is the year followed by the two-digit month ("201209").
      wchar_t* end = nullptr;
      const long key = std::wcstol(group->strKey.c_str(), &end, 10);
      const bool whole = end && *end == L'\0' && group->strKey.size() >= 3;
      const int year = whole ? static_cast<int>(key / 100) : 0;
      const int month = whole ? static_cast<int>(key % 100) : 0;
      int from = 0;
      int to = 0;
      CPhotoDBInfo* store = PhotoStore();
      if (store && year > 0 && month >= 1 && month <= 12) {
        CPhotoManagerView::MonthRange(year, month, &from, &to);
        std::vector<PhotoRecord> photos;
        store->QueryPhotos(&photos, from, to);
        for (const PhotoRecord& record : photos) m_wndThumbView.AddPhoto(new PhotoThumbItem(record));
      }
    }
  }
  m_wndThumbView.UpdateScrollBar();
  if (!m_thumbThread.m_hThread) m_thumbThread.Start(&m_wndThumbView);
  return 0;
}

LRESULT CPhotoManagePage::OnThumbViewNotify(WPARAM, LPARAM lParam) {
  const auto* relative = reinterpret_cast<const std::wstring*>(lParam);
  if (!relative) return 1;
  // The row goes first: a photo whose row the store kept keeps its file and
  // its cell, so the library never lists a picture that is gone.
  CPhotoDBInfo* store = PhotoStore();
  if (!store || store->DeletePhotoByPath(*relative) != 0) return 1;
  CPerson* person = CPerson::GetCurrent();
  // Only a file inside the person's folder goes; a row naming anything
  // outside loses just its row.
  if (person) pagefiles::DeleteInside(person->GetDataFolder(), person->GetDataFolder() + *relative);
  if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.SendMessage(UWM_THUMBVIEW_NOTIFY, 0, lParam);
  return 0;
}

LRESULT CPhotoManagePage::OnPhotoViewSelectMsg(WPARAM wParam, LPARAM lParam) {
  return OnPhotoViewSelect(wParam, lParam);
}

LRESULT CPhotoManagePage::OnThumbViewNotifyMsg(WPARAM wParam, LPARAM lParam) {
  return OnThumbViewNotify(wParam, lParam);
}

// ---- creation and painting -------------------------------------------------------------------

int CPhotoManagePage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(0, WS_CHILD);
  m_bNothingImported = TRUE;
  CreateViews();
  // A library not made yet (or that cannot be read) holds no photo.
  if (CountLibraryPhotos() <= 0) {
    m_bLibraryEmpty = TRUE;
    if (m_wndManagerView.GetSafeHwnd()) m_wndManagerView.ShowWindow(SW_HIDE);
  }
  return 0;
}

void CPhotoManagePage::CreateViews() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kProfileName);
  CRect client;
  GetClientRect(&client);

  // The empty-library picture is painted by the page itself, only while needed.
  if (m_listPhoto.size() > static_cast<size_t>(kEmptyPicture) && m_listPhoto[kEmptyPicture])
    m_listPhoto[kEmptyPicture]->bVisible = FALSE;

  // Both views keep the rectangles the layout gives them.
  for (LayoutWndItem* item : m_listWnd) {
    if (!item) continue;
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    if (item->WndID == kTimeLineItem && !m_wndManagerView.GetSafeHwnd()) {
      m_wndManagerView.LoadLayout(profile);
      m_wndManagerView.m_pfnGetBkDC = &CPhotoManagePage::GetBkDC;
      m_wndManagerView.m_pOwner = this;
      m_wndManagerView.Create(nullptr, L"PhotoThumbview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this,
                              kViewId);
    } else if (item->WndID == kGridItem && !m_wndThumbView.GetSafeHwnd()) {
      m_wndThumbView.LoadLayout(profile);
      m_wndThumbView.m_pfnGetBkDC = &CPhotoManagePage::GetBkDC;
      m_wndThumbView.m_pOwner = this;
      m_wndThumbView.Create(nullptr, L"PhotoThumbview", WS_CHILD | WS_CLIPCHILDREN, rc, this, kViewId);
    }
  }
}

BOOL CPhotoManagePage::OnEraseBkgnd(CDC*) { return TRUE; }

void CPhotoManagePage::OnPaint() {
  CPaintDC dc(this);
  PaintKeptBackground(&dc, m_bLibraryEmpty ? m_pBkDC : KeptBackground(), m_bLibraryEmpty, kEmptyPicture);
}

void CPhotoManagePage::OnClose() {
  DestroyCtrls();
  CWnd::OnClose();
}

void CPhotoManagePage::OnLButtonDown(UINT flags, CPoint pt) {
  CBaseModulePage::OnLButtonDown(flags, pt);
  DragMainWindow(pt, TRUE);
}

void CPhotoManagePage::OnFirstPage() {
  if (CWnd* module = GetParent()) module->PostMessage(UWM_SHOW_MODULE_PAGE, 0, 1);
}
