#include "host/SelBackMusicDlg.h"

#include <algorithm>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/ImageButton.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"

IMPLEMENT_DYNAMIC(CSelBackMusicDlg, CDialog)

namespace {

constexpr UINT kIdsChosenCount = 761;  // "%d" chosen files
constexpr int kStatusFontHeight = 15;
constexpr int kMusicCornerRound = 6;
// The tree's place; the two lists share the room right of it.
constexpr int kTreeLeft = 3;
constexpr int kTop = 38;
constexpr int kTreeWidth = 177;
constexpr int kListsLeft = 183;
constexpr int kListGap = 3;
constexpr int kFootRoom = 78;  // under the lists: the status line and the buttons
const wchar_t kFilesColumn[] = L"选择 mp3 文件列表";
const wchar_t kChosenColumn[] = L"播放 mp3 文件列表";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The last component of a path (after the last separator of either kind).
CString LastComponent(const CString& path) {
  const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return cut >= 0 ? path.Mid(cut + 1) : path;
}

// The separator a folder is written with: a slash for a path that has only
// slashes, else the backslash.
wchar_t SeparatorOf(const CString& folder) {
  return folder.Find(L'/') >= 0 && folder.Find(L'\\') < 0 ? L'/' : L'\\';
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelBackMusicDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_SYSCOMMAND()
  ON_NOTIFY(TVN_SELCHANGED, IDC_MUSIC_TREE, &CSelBackMusicDlg::OnTreeSelChanged)
  ON_NOTIFY(TVN_ITEMEXPANDING, IDC_MUSIC_TREE, &CSelBackMusicDlg::OnTreeItemExpanding)
  ON_MESSAGE(UWM_LIST_CHECKED, &CSelBackMusicDlg::OnListChecked)
  ON_COMMAND(ID_MUSIC_OK, &CSelBackMusicDlg::OnMusicOK)
  ON_COMMAND(ID_MUSIC_CANCEL, &CSelBackMusicDlg::OnMusicCancel)
  ON_COMMAND(ID_MUSIC_CLOSE, &CSelBackMusicDlg::OnMusicCancel)
END_MESSAGE_MAP()

CSelBackMusicDlg::CSelBackMusicDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CSelBackMusicDlg::~CSelBackMusicDlg() {
  if (m_hWnd) DestroyWindow();
  for (CImageButton* button : m_arrButtons) delete button;
  m_arrButtons.clear();
  delete m_pBkImage;
  m_pBkImage = nullptr;
}

CDC* CSelBackMusicDlg::GetBkDC(CWnd* owner) {
  auto* dlg = dynamic_cast<CSelBackMusicDlg*>(owner);
  return dlg && dlg->m_memDC.GetSafeHdc() ? &dlg->m_memDC : nullptr;
}

// ---- paths --------------------------------------------------------------------------------

CString CSelBackMusicDlg::AbbreviatePath(const CString& folder, const CString& name) {
  int first = -1;
  for (int i = 0; i < folder.GetLength(); ++i) {
    if (IsSeparator(folder[i])) {
      first = i;
      break;
    }
  }
  const wchar_t sep = first >= 0 ? folder[first] : L'\\';
  CString text = folder.Left(first + 1);
  text += L"....";
  text += sep;
  text += name;
  return text;
}

CString CSelBackMusicDlg::ShownFolderWithSeparator() const {
  CString folder = m_strShownFolder;
  if (folder.IsEmpty() || !IsSeparator(folder[folder.GetLength() - 1])) folder += SeparatorOf(folder);
  return folder;
}

int CSelBackMusicDlg::FindChosen(const CString& fullPath) const {
  if (!m_listChosen.GetSafeHwnd()) return -1;
  const int count = m_listChosen.GetItemCount();
  for (int i = 0; i < count; ++i) {
    const CString text = m_listChosen.GetItemText(i, 0);
    const DWORD_PTR folder = m_listChosen.GetItemData(i);
    if (text.IsEmpty() || folder >= m_arrFolders.size()) continue;
    const CString path = m_arrFolders[folder] + LastComponent(text);
    if (path.CompareNoCase(fullPath) == 0) return i;
  }
  return -1;
}

void CSelBackMusicDlg::CollectChosen(std::vector<CString>& out) const {
  out.clear();
  if (!m_listChosen.GetSafeHwnd()) return;
  const int count = m_listChosen.GetItemCount();
  for (int i = 0; i < count; ++i) {
    const CString text = m_listChosen.GetItemText(i, 0);
    const DWORD_PTR folder = m_listChosen.GetItemData(i);
    if (text.IsEmpty() || folder >= m_arrFolders.size()) continue;
    out.push_back(m_arrFolders[folder] + LastComponent(text));
  }
}

// ---- the two lists ------------------------------------------------------------------------

void CSelBackMusicDlg::LoadMp3Folder(const CString& folder) {
  if (!m_listFiles.GetSafeHwnd()) return;
  m_listFiles.DeleteAllItems();
  m_strShownFolder = folder;
  const CString shown = ShownFolderWithSeparator();

  WIN32_FIND_DATAW found{};
  const CString pattern = shown + L"*.mp3";
  HANDLE find = ::FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  int next = 0;
  do {
    const CString name(found.cFileName);
    // Only what this folder holds: a name the file functions would read as
    // a path is no file of it.
    if (!platform::IsPlainName(found.cFileName)) continue;
    // A folder whose name ends in ".mp3" is no music.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const int item = m_listFiles.InsertItem(next, name);
    if (item < 0) continue;
    ++next;
    if (FindChosen(shown + name) != -1) m_listFiles.SetCheck(item, TRUE);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

void CSelBackMusicDlg::OnCheckChanged(const CString& name, BOOL checked) {
  if (!m_listChosen.GetSafeHwnd() || name.IsEmpty()) return;
  const CString folder = ShownFolderWithSeparator();
  const int found = FindChosen(folder + name);
  if (!checked) {
    if (found != -1) m_listChosen.DeleteItem(found);
  } else if (found == -1) {
    const int item = m_listChosen.InsertItem(m_listChosen.GetItemCount(), AbbreviatePath(folder, name));
    if (item >= 0) {
      m_arrFolders.push_back(folder);
      m_listChosen.SetItemData(item, static_cast<DWORD_PTR>(m_arrFolders.size() - 1));
    }
  }
  if (m_hWnd) InvalidateRect(StatusRect(), FALSE);
}

LRESULT CSelBackMusicDlg::OnListChecked(WPARAM wParam, LPARAM lParam) {
  const int item = static_cast<int>(wParam);
  if (!m_listFiles.GetSafeHwnd() || item < 0 || item >= m_listFiles.GetItemCount()) return 0;
  // The notice is posted: when the list was filled anew before it came, the
  // item may be another folder's file now, whose box says otherwise.
  const BOOL checked = lParam != 0;
  if ((m_listFiles.GetCheck(item) != FALSE) != (checked != FALSE)) return 0;
  OnCheckChanged(m_listFiles.GetItemText(item, 0), checked);
  return 0;
}

// ---- the tree -----------------------------------------------------------------------------

void CSelBackMusicDlg::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  CString path;
  // A folder without a file-system path keeps the files shown before.
  if (m_treeFolders.GetSafeHwnd() && m_treeFolders.GetSelectedPath(pNMHDR, path)) LoadMp3Folder(path);
  if (pResult) *pResult = 0;
}

void CSelBackMusicDlg::OnTreeItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  LRESULT ignored = 0;
  if (m_treeFolders.GetSafeHwnd()) m_treeFolders.OnItemExpanding(pNMHDR, &ignored);
  if (pResult) *pResult = 0;  // the expansion goes on
}

// ---- set-up -------------------------------------------------------------------------------

BOOL CSelBackMusicDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_arrFolders.clear();
  m_strShownFolder.Empty();
  m_treeFolders.SubclassDlgItem(IDC_MUSIC_TREE, this);
  m_listFiles.SubclassDlgItem(IDC_MUSIC_FILES, this);
  m_listChosen.SubclassDlgItem(IDC_MUSIC_CHOSEN, this);

  // The skin sizes the dialog and places the controls; the lists take
  // their columns from the widths they then have. Both are ready before the
  // tree selects the desktop, which loads its files into the file list.
  LoadSkin();
  if (m_listFiles.GetSafeHwnd()) {
    m_listFiles.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOLABELWRAP);
    m_listFiles.SetExtendedStyle(m_listFiles.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    CRect rc;
    m_listFiles.GetClientRect(&rc);
    m_listFiles.InsertColumn(0, kFilesColumn, LVCFMT_LEFT, rc.Width());
    if (m_listChosen.GetSafeHwnd()) {
      m_listChosen.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
      m_listChosen.InsertColumn(0, kChosenColumn, LVCFMT_LEFT, rc.Width());
    }
  }
  if (m_treeFolders.GetSafeHwnd()) {
    m_treeFolders.InitImageList();
    m_treeFolders.PopulateRoot();
  }
  if (CWnd* parent = GetParent()) CenterWindow(parent);
  return TRUE;
}

void CSelBackMusicDlg::LoadSkin() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"DiaryModule.xml");
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  CTools* tools = CTools::GetInstance();

  // Background.
  std::wstring background = skin;
  if (profile && tools) tools->ReadBkImagePath(profile, "Search_BK", background);
  delete m_pBkImage;
  m_pBkImage = nullptr;
  if (background.size() > skin.size()) {
    auto* picture = new Gdiplus::Bitmap(background.c_str());
    if (picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0)
      m_pBkImage = picture;
    else
      delete picture;
  }
  const int width = m_pBkImage ? static_cast<int>(m_pBkImage->GetWidth()) : 0;
  const int height = m_pBkImage ? static_cast<int>(m_pBkImage->GetHeight()) : 0;

  // The status line's font.
  m_lfStatus = LOGFONTW{};
  if (profile && tools) tools->ReadLayoutFont(profile, "Search_LogCtrlFont", &m_lfStatus);
  m_lfStatus.lfHeight = kStatusFontHeight;
  m_lfStatus.lfCharSet = 134;  // GB2312
  m_lfStatus.lfQuality = ANTIALIASED_QUALITY;
  m_lfStatus.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;

  if (width > 0 && height > 0) {
    // The dialog takes the picture's size: centred on the desktop without a
    // parent, else at the parent's client origin (the caller centres it
    // afterwards).
    CWnd* parent = GetParent();
    int x = 0, y = 0;
    if (parent && parent->GetSafeHwnd()) {
      POINT origin = {0, 0};
      parent->ClientToScreen(&origin);
      x = origin.x;
      y = origin.y;
    } else {
      x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    // The buttons copy their background from the painted picture.
    PaintPictureDC(this, m_memDC, m_memBitmap, m_pBkImage, width, height);

    const int room = width - kListsLeft - kListGap;
    const int listWidth = (room - kListGap) / 2;
    const int listHeight = height - kFootRoom;
    if (m_treeFolders.GetSafeHwnd())
      m_treeFolders.SetWindowPos(nullptr, kTreeLeft, kTop, kTreeWidth, listHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_listFiles.GetSafeHwnd())
      m_listFiles.SetWindowPos(nullptr, kListsLeft, kTop, listWidth, listHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_listChosen.GetSafeHwnd())
      m_listChosen.SetWindowPos(nullptr, kListsLeft + listWidth + kListGap, kTop, listWidth, listHeight,
                                SWP_NOZORDER | SWP_NOACTIVATE);

    HRGN region = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, kMusicCornerRound, kMusicCornerRound);
    if (region && !SetWindowRgn(region, TRUE)) ::DeleteObject(region);
  }

  // The buttons of the "Search_ObjBtn<n>" sections.
  LayoutCtrlList items;
  LoadButtonLayouts(profile, items, L"Search_");
  for (LayoutCtrlItem* item : items) {
    if (!item) continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    auto* button = new CImageButton(&CSelBackMusicDlg::GetBkDC, this);
    if (button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                       static_cast<UINT>(item->WndID))) {
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      button->SetState(item->InitState == L"Disable" ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
      m_arrButtons.push_back(button);
    } else {
      delete button;
    }
    delete item;
  }
}

// ---- painting -----------------------------------------------------------------------------

CRect CSelBackMusicDlg::StatusRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(10, client.bottom - 35, 150, client.bottom);
}

BOOL CSelBackMusicDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers the window
}

void CSelBackMusicDlg::OnPaint() {
  CPaintDC dc(this);
  if (m_pBkImage) {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.DrawImage(m_pBkImage, 0, 0, static_cast<INT>(m_pBkImage->GetWidth()),
                static_cast<INT>(m_pBkImage->GetHeight()));
  }
  CString status;
  status.Format(CTools::LoadResString(kIdsChosenCount),
                m_listChosen.GetSafeHwnd() ? m_listChosen.GetItemCount() : 0);
  CFont font;
  font.CreateFontIndirect(&m_lfStatus);
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  CRect rc = StatusRect();
  dc.DrawText(status, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc.SelectObject(old);
}

// ---- keys and ending ----------------------------------------------------------------------

BOOL CSelBackMusicDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return FALSE;  // to the focused control, never to the dialog
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE) pMsg->message = WM_NULL;
  return CDialog::PreTranslateMessage(pMsg);
}

void CSelBackMusicDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // The system close command (sent as well as posted) leaves the dialog.
  if ((nID & 0xFFF0) == SC_CLOSE) return;
  CDialog::OnSysCommand(nID, lParam);
}

void CSelBackMusicDlg::OnMusicOK() {
  std::vector<CString> chosen;
  CollectChosen(chosen);
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->m_arrMusic = chosen;
  EndDialog(IDOK);
}

void CSelBackMusicDlg::OnMusicCancel() { EndDialog(IDCANCEL); }

void CSelBackMusicDlg::OnDestroy() {
  // The buttons go with the window, so a dialog run again makes its own.
  for (CImageButton* button : m_arrButtons) {
    if (button && button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    if (button && button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
  }
  m_arrButtons.clear();
  CDialog::OnDestroy();
}
