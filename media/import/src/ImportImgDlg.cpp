#include "media/ImportImgDlg.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/PictureFiles.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "media/LoadImgFromFolderThread.h"

namespace {

constexpr wchar_t kProfileName[] = L"DiaryModule.xml";
constexpr wchar_t kButtonPrefix[] = L"Import_";
constexpr char kBackgroundSection[] = "Import_BK";
constexpr char kStatusFontSection[] = "Import_LogCtrlFont";
constexpr UINT kCountText = 761;
// The pictures of the folder left out as damaged or cut short, and the files
// named so that nothing reads them, beside the count.
constexpr UINT kUnreadableText = 1658;
constexpr UINT kBadNameText = 1800;
constexpr int kUnreadableWidth = 340;
constexpr int kCornerRound = 6;

// Pictures past these sizes are not offered: no list or import could take them.
constexpr UINT kMaxSide = 30000;
constexpr unsigned long long kMaxPixels = 300ULL * 1000 * 1000;
// Files past this size are never offered; past the smaller one only a
// file that starts as a common picture format does is read at all.
constexpr LONGLONG kMaxFileBytes = 512LL * 1024 * 1024;
constexpr LONGLONG kSniffFromBytes = 32LL * 1024 * 1024;

bool StartsAsPicture(const unsigned char* b, DWORD n) {
  auto starts = [&](const char* sig, DWORD len) { return n >= len && std::memcmp(b, sig, len) == 0; };
  return starts("\xFF\xD8\xFF", 3) || starts("\x89PNG", 4) || starts("GIF8", 4) || starts("BM", 2) ||
         starts("II*\0", 4) || starts("MM\0*", 4) || (starts("RIFF", 4) && n >= 12 && std::memcmp(b + 8, "WEBP", 4) == 0);
}

// Whether the file is worth decoding: not empty, not enormous, and a large
// one must start as a picture does (so a folder of videos is not read whole).
bool MayBePicture(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxFileBytes;
  if (ok && size.QuadPart > kSniffFromBytes) {
    unsigned char head[12] = {};
    DWORD read = 0;
    ok = ReadFile(file, head, sizeof head, &read, nullptr) && StartsAsPicture(head, read);
  }
  CloseHandle(file);
  return ok;
}

// A file that starts as a picture does, whether or not it can be shown.
bool HeadIsPicture(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char head[12] = {};
  DWORD read = 0;
  const bool picture = ReadFile(file, head, sizeof head, &read, nullptr) && StartsAsPicture(head, read);
  CloseHandle(file);
  return picture;
}

// A file whose name says it is a picture of a common format.
bool NamedAsPicture(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring extension = name.substr(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  for (const wchar_t* known : {L"jpg", L"jpeg", L"jpe", L"png", L"gif", L"bmp", L"tif", L"tiff", L"webp"})
    if (extension == known) return true;
  return false;
}

std::wstring SectionText(CXMLProfile* profile, const char* section, const char* key) {
  return profile ? CTools::AnsiToWide(profile->GetString(section, key, "")) : std::wstring();
}

}  // namespace

IMPLEMENT_DYNAMIC(CImportImgDlg, CDialog)

BEGIN_MESSAGE_MAP(CImportImgDlg, CDialog)
  ON_NOTIFY(TVN_SELCHANGED, IDC_IMPORT_TREE, &CImportImgDlg::OnTreeSelChanged)
  ON_NOTIFY(TVN_ITEMEXPANDING, IDC_IMPORT_TREE, &CImportImgDlg::OnTreeItemExpanding)
  ON_COMMAND(IDC_IMPORT_OK, &CImportImgDlg::OnImport)
  ON_COMMAND(IDC_IMPORT_CANCEL, &CImportImgDlg::OnCancelBtn)
  ON_COMMAND(IDC_IMPORT_CLOSE, &CImportImgDlg::OnCancelBtn)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(UWM_LIST_CHECKED, &CImportImgDlg::OnListChecked)
END_MESSAGE_MAP()

CImportImgDlg::CImportImgDlg(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pThread(nullptr),
      m_pBkImage(nullptr),
      m_nSelectedCount(0),
      m_pImportBtn(nullptr) {}

CImportImgDlg::~CImportImgDlg() {
  StopThread();
  for (CImageButton* button : m_arrButtons) {
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    if (button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
  }
  m_arrButtons.clear();
  m_pImportBtn = nullptr;
  if (m_hWnd) DestroyWindow();
  delete m_pBkImage;
  m_pBkImage = nullptr;
  m_imageList.DeleteImageList();
}

void CImportImgDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_IMPORT_LIST, m_listCtrl);
  DDX_Control(pDX, IDC_IMPORT_TREE, m_treeCtrl);
}

CDC* CImportImgDlg::GetBkDC(CWnd* owner) {
  auto* dlg = dynamic_cast<CImportImgDlg*>(owner);
  return dlg && dlg->m_memDC.GetSafeHdc() ? &dlg->m_memDC : nullptr;
}

BOOL CImportImgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_imageList.Create(THUMB_WIDTH, THUMB_HEIGHT, ILC_COLOR32, 0, 1);
  m_listCtrl.SetImageList(&m_imageList, LVSIL_NORMAL);
  m_treeCtrl.InitImageList();
  m_treeCtrl.PopulateRoot();  // selects the desktop, which fills the list
  LoadSkin();
  return TRUE;
}

void CImportImgDlg::LoadSkin() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kProfileName);
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);

  LayoutCtrlList layouts;
  LoadButtonLayouts(profile, layouts, kButtonPrefix);
  for (LayoutCtrlItem* item : layouts) {
    auto* button = new CImageButton(GetBkDC, this);
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    if (button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                       static_cast<UINT>(item->WndID))) {
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      if (item->WndID == IDC_IMPORT_OK) {
        button->SetState(IMAGEBTN_DISABLED);
        m_pImportBtn = button;
      }
    }
    m_arrButtons.push_back(button);
    delete item;
  }

  delete m_pBkImage;
  m_pBkImage = nullptr;
  const std::wstring background = SectionText(profile, kBackgroundSection, "BkImage");
  if (!background.empty()) {
    auto* picture = new Gdiplus::Bitmap((skin + background).c_str());
    if (picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
      m_pBkImage = picture;
    } else {
      delete picture;
    }
  }
  if (!m_pBkImage) return;

  const int width = static_cast<int>(m_pBkImage->GetWidth());
  const int height = static_cast<int>(m_pBkImage->GetHeight());
  CPoint origin;
  if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) {
    m_pParentWnd->ClientToScreen(&origin);
  } else {
    origin.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    origin.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetWindowPos(nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  m_treeCtrl.MoveWindow(3, 38, 177, height - 78);
  m_listCtrl.MoveWindow(183, 38, width - 186, height - 78);

  // The buttons copy the background from under themselves.
  m_memDC.DeleteDC();
  m_memBitmap.DeleteObject();
  PaintPictureDC(this, m_memDC, m_memBitmap, m_pBkImage, width, height);

  HRGN region = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, kCornerRound, kCornerRound);
  if (region && !SetWindowRgn(region, TRUE)) ::DeleteObject(region);
}

BOOL CImportImgDlg::IsImageFile(const CString& strPath) {
  // The decoder reads a file whole: what no picture could be is not handed to it.
  if (!MayBePicture(strPath)) return FALSE;
  Gdiplus::Bitmap picture(static_cast<LPCWSTR>(strPath));
  if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetFlags() == 0) return FALSE;
  const UINT width = picture.GetWidth();
  const UINT height = picture.GetHeight();
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<unsigned long long>(width) * height > kMaxPixels)
    return FALSE;
  return IsJpegCutShort(strPath) ? FALSE : TRUE;
}

void CImportImgDlg::StopThread() {
  if (!m_pThread) return;
  m_pThread->Stop();
  delete m_pThread;
  m_pThread = nullptr;
}

void CImportImgDlg::LoadFolder(const CString& strFolder) {
  StopThread();
  if (m_listCtrl.GetSafeHwnd()) m_listCtrl.DeleteAllItems();
  m_strFolder = strFolder;
  m_arrFileNames.clear();
  m_arrUnreadable.clear();
  m_arrBadNames.clear();

  if (m_listCtrl.GetSafeHwnd()) m_listCtrl.SendMessage(WM_SETREDRAW, FALSE);
  const std::wstring folder(static_cast<LPCWSTR>(m_strFolder));
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(platform::JoinPath(folder, L"*.*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // A file of this folder is read from this folder only: a name that
      // the file functions would take for a path ("..\\x.jpg") is not
      // offered, but named, so the person can rename it.
      const std::wstring listed = platform::JoinListedName(folder, name);
      if (listed.empty()) {
        if (NamedAsPicture(name)) m_arrBadNames.push_back(name);
        continue;
      }
      const CString path = listed.c_str();
      if (!IsImageFile(path)) {
        // A picture cut short or damaged, or a file named as a picture that
        // no codec reads, is not offered, but noted, so that the person
        // learns which are missing and why.
        if (HeadIsPicture(path) || NamedAsPicture(name)) m_arrUnreadable.push_back(path.GetString());
        continue;
      }
      // The name as it is: on this system two names that differ only in
      // letter case are two files.
      const int index = static_cast<int>(m_arrFileNames.size());
      m_arrFileNames.push_back(name);
      if (m_listCtrl.GetSafeHwnd()) m_listCtrl.InsertItem(index, name.c_str(), index);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  if (m_imageList.GetSafeHandle()) m_imageList.SetImageCount(static_cast<UINT>(m_arrFileNames.size()));
  if (m_listCtrl.GetSafeHwnd()) {
    m_listCtrl.SendMessage(WM_SETREDRAW, TRUE);
    m_listCtrl.Invalidate();
    m_listCtrl.UpdateWindow();
  }
  if (GetSafeHwnd()) {
    CRect band = StatusRect();
    band.right += kUnreadableWidth;
    InvalidateRect(&band);
  }

  m_pThread = new THREAD::CLoadImgFromFolderThread(this);
  if (!m_pThread->Start(nullptr)) {
    delete m_pThread;
    m_pThread = nullptr;
  }
}

void CImportImgDlg::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // The worker stops before the names it reads change; until then the
  // items it addresses are gone and its writes fall through.
  if (m_listCtrl.GetSafeHwnd()) m_listCtrl.DeleteAllItems();
  if (m_imageList.GetSafeHandle()) m_imageList.SetImageCount(0);
  CString path;
  if (m_treeCtrl.GetSelectedPath(pNMHDR, path)) {
    LoadFolder(path);
  } else {
    // A folder without a place on disk shows nothing.
    StopThread();
    m_arrFileNames.clear();
    m_strFolder.Empty();
  }
}

void CImportImgDlg::OnTreeItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  m_treeCtrl.OnItemExpanding(pNMHDR, pResult);
  *pResult = 0;
}

void CImportImgDlg::DoImport() {
  m_arrResult.clear();
  const std::wstring folder(static_cast<LPCWSTR>(m_strFolder));
  for (int item = m_listCtrl.GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = m_listCtrl.GetNextItem(item, LVNI_SELECTED)) {
    if (static_cast<size_t>(item) >= m_arrFileNames.size()) break;
    m_arrResult.push_back(platform::JoinListedName(folder, m_arrFileNames[static_cast<size_t>(item)]));
  }
  EndDialog(IDOK);
}

void CImportImgDlg::OnImport() { DoImport(); }

void CImportImgDlg::OnCancelBtn() {
  StopThread();
  m_arrResult.clear();
  m_arrFileNames.clear();
  EndDialog(IDCANCEL);
}

BOOL CImportImgDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    if (pMsg->wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
      m_listCtrl.SelectAllItems();
      return TRUE;
    }
    if (pMsg->wParam == VK_RETURN) {
      if (m_listCtrl.GetSafeHwnd() && m_listCtrl.GetSelectedCount() > 0) {
        DoImport();
        return TRUE;
      }
      return FALSE;
    }
    if (pMsg->wParam == VK_ESCAPE) return FALSE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CImportImgDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  (void)point;
  SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

BOOL CImportImgDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers the window
}

CRect CImportImgDlg::StatusRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(10, client.Height() - 35, 150, client.Height());
}

void CImportImgDlg::OnPaint() {
  CPaintDC dc(this);
  if (m_pBkImage) {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.DrawImage(m_pBkImage, 0, 0, static_cast<INT>(m_pBkImage->GetWidth()),
                static_cast<INT>(m_pBkImage->GetHeight()));
  }
  CXMLProfile* profile = GetProfile(GetProfileMap(), kProfileName);
  LOGFONTW lf{};
  lf.lfHeight = 15;
  if (profile) {
    lf.lfWidth = profile->GetInt(kStatusFontSection, "Width", 0);
    lf.lfWeight = profile->GetInt(kStatusFontSection, "Weight", 0);
    const std::wstring face = SectionText(profile, kStatusFontSection, "FaceName");
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  }
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  CString text;
  const wchar_t* format = CTools::LoadResString(kCountText);
  text.Format(format ? format : L"%d", m_nSelectedCount);
  CRect status = StatusRect();
  dc.DrawText(text, &status, DT_SINGLELINE | DT_VCENTER);
  // What the folder holds and the list does not show, each with its count
  // on a line of its own, beside the count and clear of the buttons.
  std::vector<CString> notes;
  const std::pair<UINT, size_t> counted[] = {{kUnreadableText, m_arrUnreadable.size()},
                                             {kBadNameText, m_arrBadNames.size()}};
  for (const auto& [id, count] : counted) {
    if (count == 0) continue;
    const wchar_t* note = CTools::LoadResString(id);
    CString line;
    line.Format(note ? note : L"%d", static_cast<int>(count));
    notes.push_back(line);
  }
  if (!notes.empty()) {
    CRect beside = status;
    beside.left = status.right;
    beside.right = status.right + kUnreadableWidth;
    if (m_pImportBtn && m_pImportBtn->GetSafeHwnd()) {
      CRect button;
      m_pImportBtn->GetWindowRect(&button);
      ScreenToClient(&button);
      if (button.left - 8 > beside.left) beside.right = std::min<LONG>(beside.right, button.left - 8);
    }
    dc.SetTextColor(RGB(0xC0, 0x39, 0x2B));
    const int lineHeight = beside.Height() / static_cast<int>(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      CRect line = beside;
      line.top = beside.top + static_cast<int>(i) * lineHeight;
      line.bottom = line.top + lineHeight;
      dc.DrawText(notes[i], &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
  }
  dc.SelectObject(old);
}

LRESULT CImportImgDlg::OnListChecked(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  m_nSelectedCount = static_cast<int>(wParam);
  InvalidateRect(StatusRect());
  if (m_pImportBtn && m_pImportBtn->GetSafeHwnd()) {
    const int state = m_nSelectedCount > 0 ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED;
    if (m_pImportBtn->GetImageState() != state) m_pImportBtn->SetState(state);
  }
  return 0;
}
