// The video manage page: the library view, the empty-library picture and the
// import of video files.
#include "media/VideoManagePage.h"

#include <algorithm>
#include <vector>

#include "foundation/BackgroundDC.h"
#include "foundation/PendingMessages.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "media/GrabVideoImgThread.h"
#include "mfc/FileDialog.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"

namespace {

const wchar_t kProfileName[] = L"DiaryModule.xml";
// The bottom bar's commands that the page swallows while it is current.
constexpr WPARAM kSwallowedCommands[] = {10722, 10723};
// The file dialog's buffer, and the part of it the dialog is told about.
constexpr DWORD kFileBufferChars = 4000;
constexpr DWORD kFileBufferAnnounced = 2000;

// True while the view's grab worker still runs.
bool GrabRunning(const CVideoManagerView& view) {
  const THREAD::CGrabVideoImgThread* worker = view.m_pGrabThread;
  if (!worker || !worker->m_hThread) return false;
  return ::WaitForSingleObject(worker->m_hThread, 0) != WAIT_OBJECT_0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CVideoManagePage, CBaseModulePage)

BEGIN_MESSAGE_MAP(CVideoManagePage, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(UWM_VIDEOPAGE_REFRESH, &CVideoManagePage::OnRefresh)
  ON_COMMAND(ID_LIST_FIRST_PAGE, &CVideoManagePage::OnListFirstPage)
  ON_COMMAND_RANGE(10765, 10769, &CVideoManagePage::OnIgnoredCommand)
END_MESSAGE_MAP()

CVideoManagePage::CVideoManagePage() { m_nPageCode = kPageCode; }

CVideoManagePage::CVideoManagePage(GetBkDCProc proc) : CBaseModulePage(proc) { m_nPageCode = kPageCode; }

CVideoManagePage::~CVideoManagePage() {
  if (GetSafeHwnd()) DestroyWindow();
  CVideoManagePage::DestroyCtrls();
}

// ---- the module's operations ------------------------------------------------------

HRESULT CVideoManagePage::ShowModuleWnd(BOOL show, const RECT* rc) {
  if (show) {
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
      main->PostMessage(UWM_PAGE_ACTIVATED, kPageCode, 1);
    if (GetSafeHwnd()) PostMessage(UWM_VIDEOPAGE_REFRESH, 0, 0);
  }
  return CBaseModulePage::ShowModuleWnd(show, rc);
}

void CVideoManagePage::DestroyCtrls() {
  // The view is a member: the base must not delete it with the window items.
  for (LayoutWndItem* item : m_listWnd)
    if (item && item->pWnd == &m_wndView) item->pWnd = nullptr;
  FreeBackground();
  CBaseModulePage::DestroyCtrls();
}

int CVideoManagePage::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"VideoManagePage_");
  return CBaseModulePage::LoadLayout(profile);
}

HRESULT CVideoManagePage::ExecCmd(UINT, int, int) { return E_FAIL; }

HRESULT CVideoManagePage::OnPageMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
  if (msg == UWM_MEDIA_COMMAND) {
    RunImport();
    if (result) *result = 1;
  } else if (std::find(std::begin(kSwallowedCommands), std::end(kSwallowedCommands), wParam) !=
             std::end(kSwallowedCommands)) {
    if (result) *result = 1;
  }
  return S_OK;
}

CDC* CVideoManagePage::GetBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CVideoManagePage*>(owner);
  return page ? page->m_pBkDC : nullptr;
}

int CVideoManagePage::CountAllVideos() {
  CPerson* person = CPerson::GetCurrent();
  void* object = nullptr;
  if (!person || FAILED(person->GetDBObject(&object, kVideoDB)) || !object) return 0;
  int count = 0;
  if (static_cast<CVideoDBInfo*>(object)->CountVideos(&count, 0, 0) != 0) return 0;
  return count;
}

// ---- the import ---------------------------------------------------------------------

BOOL CVideoManagePage::AskImportFiles(std::vector<CString>* files) {
  const CString filter = CTools::LoadResString(kFilterString);
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter,
                     nullptr, 0, TRUE);
  std::vector<WCHAR> buffer(kFileBufferChars, L'\0');
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = kFileBufferAnnounced;
  if (dialog.DoModal() != IDOK) return FALSE;
  POSITION pos = dialog.GetStartPosition();
  while (pos) {
    const CString path = dialog.GetNextPathName(pos);
    if (!path.IsEmpty() && files) files->push_back(path);
  }
  return TRUE;
}

void CVideoManagePage::RunImport() {
  std::vector<CString> files;
  if (!AskImportFiles(&files)) return;
  ImportFiles(files, FALSE);
}

BOOL CVideoManagePage::ImportFiles(const std::vector<CString>& files, BOOL waitForGrabs) {
  if (files.empty()) return FALSE;
  m_wndView.StartImport(files);
  SetEmpty(FALSE);
  if (!waitForGrabs) return TRUE;
  // The grabs answer through the view's messages, and the end of the import
  // may hand the view a reload that starts a further grab: dispatch until no
  // worker runs and nothing is left in the queue.
  for (;;) {
    DispatchPendingMessages();
    if (!GrabRunning(m_wndView)) {
      MSG msg;
      if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
      if (msg.message == WM_QUIT) break;
      continue;
    }
    ::Sleep(10);
  }
  return TRUE;
}

// ---- creation and painting --------------------------------------------------------

int CVideoManagePage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(0, WS_CHILD);
  CreateChildren();
  // A store that cannot be counted counts as empty. The view stays visible
  // until the refresh that showing the page posts.
  if (CountAllVideos() <= 0) m_nEmpty = 1;
  return 0;
}

void CVideoManagePage::CreateChildren() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kProfileName);
  CRect client;
  GetClientRect(&client);

  FreeBackground();
  // The empty-library picture is painted by the page itself, only while needed.
  MakeKeptBackground(kEmptyPicture, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);

  for (LayoutWndItem* item : m_listWnd) {
    if (!item || item->WndID != kViewItemId || m_wndView.GetSafeHwnd()) continue;
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    m_wndView.LoadLayout(profile);
    m_wndView.m_pfnGetBkDC = &CVideoManagePage::GetBkDC;
    m_wndView.m_pOwner = this;
    if (m_wndView.Create(nullptr, L"VideoThumbview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this,
                         kViewCtrlId))
      item->pWnd = &m_wndView;
  }
  RepositionChildren(client.Width(), client.Height());
}

void CVideoManagePage::FreeBackground() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
}

void CVideoManagePage::SetEmpty(BOOL empty) {
  m_nEmpty = empty ? 1 : 0;
  if (m_wndView.GetSafeHwnd()) m_wndView.ShowWindow(empty ? SW_HIDE : SW_SHOW);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

BOOL CVideoManagePage::OnEraseBkgnd(CDC*) { return TRUE; }

void CVideoManagePage::OnPaint() {
  CPaintDC dc(this);
  PaintKeptBackground(&dc, m_pBkDC, m_nEmpty, kEmptyPicture);
}

void CVideoManagePage::OnClose() {
  if (m_wndView.GetSafeHwnd()) m_wndView.SendMessage(WM_CLOSE);
  DestroyCtrls();
  CBaseModulePage::OnClose();
}

void CVideoManagePage::OnLButtonDown(UINT flags, CPoint pt) {
  DragMainWindow(pt, FALSE);
  CBaseModulePage::OnLButtonDown(flags, pt);
}

LRESULT CVideoManagePage::OnRefresh(WPARAM, LPARAM) {
  SetEmpty(CountAllVideos() <= 0);
  return 0;
}

void CVideoManagePage::OnListFirstPage() {
  if (CWnd* module = GetParent()) module->PostMessage(UWM_SHOW_MODULE_PAGE, 0, 1);
}

void CVideoManagePage::OnIgnoredCommand(UINT) {}
