/*
 * Builds the tab page of one resource kind: a local and an online sheet, of which one shows at a
 * time, plus a category box for themes or a folder button for user photos. Creation posts the
 * local command, so ShowSheet makes the local sheet once the page exists. A new sheet sends its
 * category names back to the page, which fills the box; a choice in the box goes to the visible
 * sheet as a reset with the index. The children copy their background from m_pPageDC, so they have
 * to go before it is freed.
 */
#include "diary/DairyEditTabPage.h"

#include <algorithm>

#include "diary/SheetWnd.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/TransparentStatic.h"
#include "gdiplus/GdiPlus.h"
#include "user/CommDlg.h"
#include "user/ShellApi.h"

IMPLEMENT_DYNAMIC(CDairyEditTabPage, CDairyEditTab)

namespace {

constexpr UINT kFolderTitle = 316;
constexpr UINT kCategoryLabel = 525;

// The folder dialog starts at the current folder.
int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data) ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

void CloseAndDelete(CWnd*& wnd) {
  if (!wnd) return;
  if (wnd->GetSafeHwnd()) wnd->SendMessage(WM_CLOSE);
  delete wnd;
  wnd = nullptr;
}

// A reference to a derived pointer can't bind to CWnd*&, so a copy goes through CloseAndDelete and
// the caller's pointer is nulled here.
template <typename T>
void CloseAndDeleteAs(T*& wnd) {
  CWnd* plain = wnd;
  CloseAndDelete(plain);
  wnd = nullptr;
}

}  // namespace

// This map is searched before the panel's, so commands in the shared range reach OnPageCommand
// first; painting and the mouse fall through to CDairyEditTab.
BEGIN_MESSAGE_MAP(CDairyEditTabPage, CDairyEditTab)
  ON_WM_CREATE()
  ON_COMMAND_RANGE(ID_EDITTAB_FIRST, ID_EDITTAB_LAST, &CDairyEditTabPage::OnPageCommand)
  ON_MESSAGE(UWM_SHEET_PAGE, &CDairyEditTabPage::OnPageSheetPage)
  ON_MESSAGE(UWM_TABPAGE_SHEET, &CDairyEditTabPage::OnTabPageSheet)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CDairyEditTabPage::OnListBoxSelChange)
END_MESSAGE_MAP()

CDairyEditTabPage::CDairyEditTabPage(int kind, GetBkDCProc proc) : CDairyEditTab(proc), m_nKind(kind) {}

CDairyEditTabPage::~CDairyEditTabPage() {
  delete m_pFolderBtn;
  m_pFolderBtn = nullptr;
  delete m_pLocalSheet;
  m_pLocalSheet = nullptr;
  delete m_pOnlineSheet;
  m_pOnlineSheet = nullptr;
  delete m_pTypeCombo;
  m_pTypeCombo = nullptr;
  FreeMemDC(m_pPageDC, m_pPageBitmap, m_pPageOldBitmap);
}

int CDairyEditTabPage::LoadLayout(CXMLProfile* profile) {
  m_pProfile = profile;
  SetLayoutSection(L"DiaryEditTabPage_");
  // Calls the base class past CDairyEditTab, whose LoadLayout would set the panel's section again.
  return CBaseModuleWnd::LoadLayout(profile);
}

CDC* CDairyEditTabPage::GetPageBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CDairyEditTabPage*>(owner);
  return page ? page->m_pPageDC : nullptr;
}

BOOL CDairyEditTabPage::DrawSkin(CDC* dc) {
  if (m_nKind == RES_KIND_THEME) return CBaseModuleWnd::DrawSkin(dc);
  // The other pages show the panel under them and none of their pictures.
  if (dc && dc->GetSafeHdc()) DrawOwnerBackground(dc);
  return TRUE;
}

void CDairyEditTabPage::DrawWindow(CDC* dc) {
  CDairyEditTab::DrawWindow(dc);
  if (m_nKind != RES_KIND_THEME) return;
  CFont* old = m_fontLabel.GetSafeHandle() ? dc->SelectObject(&m_fontLabel) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_crLabel);
  RECT rc = m_rcStatic;
  const CString label(CTools::LoadResString(kCategoryLabel));
  dc->DrawText(label, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
}

// ---- creation and teardown -------------------------------------------------------------------

int CDairyEditTabPage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Goes past CDairyEditTab::OnCreate, which would also make the panel's buttons and post the
  // themes command, and so nest a page in this page.
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;

  CTools tools;
  LOGFONTW font = {};
  tools.ReadLayoutFont(m_pProfile, "DiaryEditTabPage_PaintTypeFont", &font);
  font.lfCharSet = GB2312_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = 0x12;
  m_fontLabel.CreateFontIndirect(&font);
  m_crLabel = tools.ReadLayoutColor(m_pProfile, "DiaryEditTabPage_PaintTypeFont");
  // Made before the button and the category box, which take their background from it through
  // GetPageBkDC.
  MakeMemDC(m_pPageDC, m_pPageBitmap, m_pPageOldBitmap);

  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    if (item->Type == L"CkBtn") {
      m_arrTabs.push_back(MakeTabItem(*item));
    } else if (item->Type == L"Static") {
      m_rcStatic = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    } else if (item->Type == L"Btn" && m_nKind == RES_KIND_USERPHOTO && !m_pFolderBtn) {
      m_pFolderBtn = MakeButton(*item, &CDairyEditTabPage::GetPageBkDC);
    }
  }
  if (m_nKind == RES_KIND_THEME) MakeCategoryBox();
  if (!m_arrTabs.empty()) m_arrTabs.front()->nState = 2;
  // Goes by position: the second tab in the layout is taken to be the online one.
  if (m_nKind == RES_KIND_USERPHOTO && m_arrTabs.size() > 1) {
    // User photos have no online source.
    FreeTabItem(m_arrTabs[1]);
    m_arrTabs.erase(m_arrTabs.begin() + 1);
  }
  PostMessage(WM_COMMAND, ID_EDITTAB_LOCAL, 0);
  // Overrides the selected state set above: source tabs draw their disabled picture and keep it,
  // since the mouse loops stop at them.
  for (EditTabItem* item : m_arrTabs)
    if (item->nID == ID_EDITTAB_LOCAL || item->nID == ID_EDITTAB_ONLINE) item->nState = 3;
  return 0;
}

void CDairyEditTabPage::DestroyCtrls() {
  delete m_pFolderBtn;
  m_pFolderBtn = nullptr;
  if (m_pLocalSheet) {
    m_pLocalSheet->DestroyCtrls();
    CloseAndDeleteAs(m_pLocalSheet);
  }
  CloseAndDeleteAs(m_pOnlineSheet);
  CloseAndDeleteAs(m_pTypeCombo);
  // The children went first because they copy their background from this DC; the tabs are left to
  // the base's teardown.
  FreeMemDC(m_pPageDC, m_pPageBitmap, m_pPageOldBitmap);
  CDairyEditTab::DestroyCtrls();
}

// ---- the category box ------------------------------------------------------------------------

void CDairyEditTabPage::MakeCategoryBox() {
  const LayoutCtrlItem* found = nullptr;
  for (LayoutCtrlItem* item : m_listCtrl)
    if (item && item->Type == L"Combox") {
      found = item;
      break;
    }
  if (!found) return;
  auto* combo = new COvelleComboBox(&CDairyEditTabPage::GetPageBkDC);
  combo->SetLayout(L"Frame.xml", L"DiaryEditTabPageCBB_");
  const RECT rc = {found->Left, found->Top, found->Left + found->Width, found->Top + found->Heigh};
  if (!combo->Create(nullptr, L"ImageType", WS_CHILD | WS_VISIBLE, rc, this, found->WndID)) {
    delete combo;
    return;
  }
  combo->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  combo->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  CTools tools;
  LOGFONTW font = {};
  tools.ReadLayoutFont(m_pProfile, "DiaryEditTabPageCBB_PaintTypeFont", &font);
  const COLORREF colour = tools.ReadLayoutColor(m_pProfile, "DiaryEditTabPageCBB_PaintTypeFont");
  combo->SetComboFont(font.lfHeight, CString(font.lfFaceName), colour, colour, font.lfWeight);
  if (found->WndID != ID_EDITTAB_CATEGORY) {
    // Only the box of the category id serves the page.
    combo->SendMessage(WM_CLOSE);
    delete combo;
    return;
  }
  m_pTypeCombo = combo;
  // The text part sits one pixel right and four up of its place.
  CWnd* text = combo->m_pStatic ? static_cast<CWnd*>(combo->m_pStatic) : static_cast<CWnd*>(combo->m_pEdit);
  if (text && text->GetSafeHwnd()) {
    RECT trc;
    text->GetWindowRect(&trc);
    // MoveWindow wants coordinates of the parent's client area, so the screen rectangle is
    // converted first; a text part at (5, 6) ends at (6, 2).
    combo->ScreenToClient(&trc);
    ::OffsetRect(&trc, 1, -4);
    text->MoveWindow(&trc, FALSE);
  }
}

// Selects the last name when last is set, else the first: with four names, index 3 or 0. The
// notice is then posted to the box with that index in lParam, the form OnListBoxSelChange reads.
// Does nothing on pages without a box.
void CDairyEditTabPage::FillCategories(const SheetTypeNames* names, BOOL last) {
  if (!m_pTypeCombo || !names) return;
  m_pTypeCombo->ResetContent();
  for (const std::wstring& name : *names) m_pTypeCombo->AddString(name.c_str());
  const int index = names->empty() ? 0 : (last ? static_cast<int>(names->size()) - 1 : 0);
  m_pTypeCombo->SetCurSel(index);
  if (m_pTypeCombo->GetSafeHwnd()) m_pTypeCombo->PostMessage(UWM_LISTBOX_SELCHANGE, static_cast<WPARAM>(-1), index);
}

LRESULT CDairyEditTabPage::OnTabPageSheet(WPARAM wParam, LPARAM lParam) {
  // lParam points at the sheet's own list, so the message has to be sent while that list lives.
  // The sheet's OnCreate passes 1, so the box of a new sheet starts on its last category.
  FillCategories(reinterpret_cast<const SheetTypeNames*>(lParam), wParam != 0);
  return 0;
}

// Shown among the page's children, whether or not the page itself shows.
static bool IsShown(CWnd* wnd) {
  return wnd && wnd->GetSafeHwnd() && (::GetWindowLongPtrW(wnd->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
}

CSheetWnd* CDairyEditTabPage::VisibleSheet() const {
  if (IsShown(m_pLocalSheet)) return m_pLocalSheet;
  if (IsShown(m_pOnlineSheet)) return m_pOnlineSheet;
  return nullptr;
}

LRESULT CDairyEditTabPage::OnListBoxSelChange(WPARAM, LPARAM lParam) {
  if (CSheetWnd* sheet = VisibleSheet()) sheet->PostMessage(UWM_SHEET_RESET, 0, lParam);
  return 0;
}

LRESULT CDairyEditTabPage::OnPageSheetPage(WPARAM wParam, LPARAM lParam) {
  if (m_pLocalSheet && m_pLocalSheet->GetSafeHwnd()) m_pLocalSheet->PostMessage(UWM_SHEET_PAGE, wParam, lParam);
  return 0;
}

// ---- sheets and commands ---------------------------------------------------------------------

void CDairyEditTabPage::ShowSheet(BOOL online) {
  // A reference to the member, so the sheet is stored before Create and a failure nulls the member
  // below.
  CSheetWnd*& sheet = online ? m_pOnlineSheet : m_pLocalSheet;
  CSheetWnd* other = online ? m_pLocalSheet : m_pOnlineSheet;
  if (!sheet) {
    sheet = new CSheetWnd(&CDairyEditTabPage::GetPageBkDC);
    sheet->LoadLayout(m_pProfile);
    sheet->m_pOwner = this;
    // Kind and source have to be set before Create: the sheet's OnCreate picks the strip's shape,
    // folder and item count by them.
    sheet->m_nKind = m_nKind;
    sheet->m_bOnline = online;
    RECT rc = {0, 0, 0, 0};
    if (!m_listWnd.empty() && m_listWnd[0]) {
      const LayoutWndItem& item = *m_listWnd[0];
      rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
    }
    DWORD style = WS_CHILD | WS_VISIBLE;
    // A window item of (0, 100, 300, 400) gives a local sheet of (10, 75, 298, 375), and on the
    // user-photo page (10, 75, 293, 355).
    if (!online) {
      ::OffsetRect(&rc, 0, -25);
      if (m_nKind == RES_KIND_USERPHOTO) {
        rc.right -= 5;
        rc.bottom -= 20;
      }
      ::OffsetRect(&rc, 10, 0);
      rc.right -= 12;
    } else {
      if (m_nKind == RES_KIND_THEME) ::OffsetRect(&rc, 0, -25);
      style |= WS_CLIPCHILDREN;
    }
    if (!sheet->Create(nullptr, nullptr, style, rc, this, ID_OBJLIST)) {
      delete sheet;
      sheet = nullptr;
      return;
    }
  } else if (sheet->GetSafeHwnd() && !IsShown(sheet)) {
    sheet->ShowWindow(SW_SHOW);
    if (m_nKind == RES_KIND_THEME) {
      // Each sheet has category names of its own, so the box is rebuilt with this sheet's and
      // starts on the first.
      CloseAndDeleteAs(m_pTypeCombo);
      MakeCategoryBox();
      FillCategories(&sheet->m_arrTypeNames, FALSE);
    }
    // Index 0 resets the reshown sheet to all categories and its first page.
    sheet->PostMessage(UWM_SHEET_RESET, 0, 0);
  }
  if (other && other->GetSafeHwnd()) other->ShowWindow(SW_HIDE);
}

void CDairyEditTabPage::ChooseFolder() {
  CString current;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetUserPhotoFolder(current);
  const CString title(CTools::LoadResString(kFolderTitle));
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = m_hWnd;
  info.pszDisplayName = display;
  info.lpszTitle = title.GetString();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = &BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(current.GetString());
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  // The path is copied out before the item list, which the caller owns, is freed. Folders without
  // a file-system path end at the check below.
  const BOOL ok = ::SHGetPathFromIDListW(chosen, path);
  ::ILFree(chosen);
  if (!ok || !path[0]) return;
  // The sheet shows the folder now; the setting is what the next sheet's OnCreate starts from.
  if (m_pLocalSheet) m_pLocalSheet->SetPhotoFolder(CString(path));
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->SetUserPhotoFolder(CString(path));
}

void CDairyEditTabPage::OnPageCommand(UINT id) {
  switch (id) {
    case ID_EDITTAB_LOCAL:
      ShowSheet(FALSE);
      break;
    case ID_EDITTAB_ONLINE:
      ShowSheet(TRUE);
      break;
    case ID_EDITTAB_PHOTOFOLDER:
      ChooseFolder();
      break;
    default:
      CDairyEditTab::OnCommandRange(id);
      break;
  }
}
