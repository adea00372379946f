/*
 * Runs the start page. Activate reads the layout, places and shows the window, makes the child
 * controls and picks the period picture, then posts its requests to the main frame. The memory DC
 * is the shared state: MakeBackground fills it with skin and period picture, OnPaint and the
 * children's GetBkDC callback use it, and hiding the page frees it. The picture and the age it was
 * chosen for outlive the DC, so showing the page again only has to redraw. Module buttons lead to
 * a posted switch request.
 */
#include "shell/MainHomePage.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "HomeShared.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/TransparentContainer.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "store/Person.h"

IMPLEMENT_DYNAMIC(CMainHomePage, CBaseModulePage)

namespace {

// Where the period picture lies on the page (Left, Top, Width, Heigh); a
// width or height of 0 takes the picture's own.
const char kPeriodSection[] = "MainHomePage_Period";

// The module each content button switches to; 0 for none.
UINT ModuleOfButton(UINT id) {
  switch (id) {
    case ID_HOME_BTN_DIARY:
      return ID_MODULE_DIARY;
    case ID_HOME_BTN_TRACK:
      return ID_MODULE_TRACK;
    case ID_HOME_BTN_PHOTO:
      return ID_MODULE_PHOTO;
    case ID_HOME_BTN_VIDEO:
      return ID_MODULE_VIDEO;
    default:
      return 0;  // 10702 and 10703 do nothing
  }
}

bool LessIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // towlower is applied to both sides one character at a time; when one name is the start of the
  // other, the shorter comes first.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](wchar_t x, wchar_t y) {
                                        return std::towlower(x) < std::towlower(y);
                                      });
}

// The file names (no folders, no dot entries) of a folder, in name order.
std::vector<std::wstring> FileNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  // The pattern is appended directly, so the folder must end with a separator. A folder that does
  // not exist gives an empty list, and the page then shows no period picture.
  HANDLE find = ::FindFirstFileW((folder + L"*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (data.cFileName[0] == L'.' || !platform::IsPlainName(data.cFileName)) continue;
    names.emplace_back(data.cFileName);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  // FindFirstFileW promises no order. Sorting makes the outcome of FindPeriodFile, which takes the
  // first match, the same on every file system.
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

// Takes the pointer by reference and sets it to null even when closing throws. Uninitialize and
// the destructor can therefore both call it for the same panel, and the second call returns at
// once.
template <class T>
void CloseAndDelete(T*& window) {
  if (!window) return;
  try {
    if (window->GetSafeHwnd()) window->SendMessage(WM_CLOSE);
    delete window;
  } catch (...) {
  }
  window = nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainHomePage, CBaseModulePage)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_COMMAND_RANGE(10700, 10705, &CMainHomePage::OnModuleButton)
END_MESSAGE_MAP()

CMainHomePage::CMainHomePage() {
  m_info.dwModuleId = ID_MODULE_HOME;
  std::wcscpy(m_info.szDescription, L"Main Home Page");
  std::wcscpy(m_info.szName, L"MainHomePage");
  m_nPageCode = HOME_PAGE_CODE;
  // The page is the module's only page: its code answers for the module.
  m_pCurrentPage = this;
}

CMainHomePage::~CMainHomePage() {
  // A page torn down without the module host's shutdown still frees its own.
  CloseAndDelete(m_pPreviewArea);
  CloseAndDelete(m_pCaptionBox);
  for (CImageButton* button : m_arrButtons) delete button;
  m_arrButtons.clear();
  delete m_pPeriodImage;
  m_pPeriodImage = nullptr;
  FreeBackground();
}

// ---- the window side ----------------------------------------------------

HRESULT CMainHomePage::GetPlugInInterface(IPlugInInterface** out) {
  // The page has two base classes, so the interface part may lie at another address than the page
  // itself; the cast makes that adjustment. No reference is counted.
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

void CMainHomePage::DestroyCtrls() {
  try {
    delete m_pPeriodImage;
  } catch (...) {
  }
  m_pPeriodImage = nullptr;
  // The buttons are closed one by one, each in its own try block, so that one failing does not
  // keep the rest from being freed. The panels are not touched here; they go in Uninitialize.
  for (CImageButton* button : m_arrButtons) {
    try {
      if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
      delete button;
    } catch (...) {
    }
  }
  m_arrButtons.clear();
  CBaseModuleWnd::DestroyCtrls();
}

int CMainHomePage::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"MainHomePage_");
  // Kept even when the reading below is skipped, since DrawBackground takes the period picture's
  // place from the profile at each redraw.
  m_pProfile = profile;
  if (!m_listPhoto.empty()) return 0;
  return CBaseModuleWnd::LoadLayout(profile);
}

CDC* CMainHomePage::GetBkDC(CWnd* owner) {
  CMainHomePage* page = dynamic_cast<CMainHomePage*>(owner);
  // The member's address does not change when the background is freed and made again. While the
  // page is hidden the DC behind it has no handle.
  return page ? &page->m_memDC : nullptr;
}

// ---- the module interface -----------------------------------------------

HRESULT CMainHomePage::Initialize() {
  // A second call is answered with success without running the base's setup again.
  if (m_nInitialized) return S_OK;
  return IPlugInInterface::Initialize();
}

void CMainHomePage::Uninitialize() {
  FreeBackground();
  CloseAndDelete(m_pPreviewArea);
  CloseAndDelete(m_pCaptionBox);
  m_bControlsMade = FALSE;
  m_pCurrentPage = nullptr;
  IPlugInInterface::Uninitialize();
}

HRESULT CMainHomePage::Activate(CWnd* host, const RECT* area) {
  if (FAILED(IPlugInInterface::Activate(host, area))) return E_UNEXPECTED;
  // Must run before CreateControls, which builds panels and buttons from the lists the layout
  // fills. On later activations LoadLayout returns early when picture items are already there.
  LoadLayout(m_pProfile);
  if (GetSafeHwnd()) {
    PrepareShow();
    // Moved before it is shown, so the background made on showing has the final size at once.
    if (area)
      MoveWindow(area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  CreateControls();
  // Comes after CreateControls, which makes sure of a memory DC, so a new picture can be drawn
  // into it straight away.
  CheckPeriodImage();

  if (CWnd* main = AfxGetMainWnd()) {
    // Posted, so the frame handles these requests only after this activation has returned.
    main->PostMessage(UWM_PAGE_ACTIVATED, HOME_PAGE_CODE, 1);
    main->PostMessage(UWM_HOME_PREVIEW, 0, 1);
    CAppConfig* config = CAppConfig::GetCurrent();
    if (config && config->IsGuideUnseen(HOME_PAGE_CODE)) {
      main->PostMessage(UWM_SHOW_GUIDE, HOME_PAGE_CODE, 0);
      // Marked as seen as soon as the guide is requested, so the next activation does not ask for
      // it again.
      config->SetGuideSeen(HOME_PAGE_CODE);
    }
  }
  return S_OK;
}

HRESULT CMainHomePage::Deactivate() {
  if (FAILED(IPlugInInterface::Deactivate())) return E_UNEXPECTED;
  // Hiding the window brings OnShowWindow, which frees the background.
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  return S_OK;
}

HRESULT CMainHomePage::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  (void)wParam;
  (void)lParam;
  if (result) *result = 0;
  // After the settings dialog the birthday may have changed.
  if (msg == UWM_CHART_REFRESH) CheckPeriodImage();
  return S_OK;
}

const wchar_t* CMainHomePage::GetLayoutFile() { return L"MainPage.xml"; }

HRESULT CMainHomePage::GetPreviewItems(CPreviewDataList* list, const FILETIME* from,
                                       const FILETIME* to, int mode) {
  (void)list;
  (void)from;
  (void)to;
  (void)mode;
  return E_FAIL;
}

HRESULT CMainHomePage::LoadPreviewThumbnail(CPreviewData* entry, WPARAM a, LPARAM b, LPARAM c) {
  (void)entry;
  (void)a;
  (void)b;
  (void)c;
  return E_FAIL;
}

void CMainHomePage::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- controls, background and the period picture ------------------------

void CMainHomePage::CreateControls() {
  if (!GetSafeHwnd()) return;
  // Stands before the check below because the background is freed at each hiding, while the
  // controls are made only once.
  MakeBackground();
  // Made once; a layout without panels must not make a second set either.
  if (m_bControlsMade) return;
  m_bControlsMade = TRUE;

  for (LayoutWndItem* item : m_listWnd) {
    if (!item || (item->WndID != ID_HOME_PREVIEW_AREA && item->WndID != ID_HOME_CAPTION_BOX))
      continue;
    // A reference to the member itself, so the assignment below fills the right panel pointer. A
    // second layout item with the same id finds the slot taken and is skipped.
    CTransparentContainer*& slot =
        item->WndID == ID_HOME_PREVIEW_AREA ? m_pPreviewArea : m_pCaptionBox;
    if (slot) continue;
    slot = new CTransparentContainer(&CMainHomePage::GetBkDC);
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    slot->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this,
                 static_cast<UINT>(item->WndID));
  }

  const std::wstring skin = home::SkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    CImageButton* button = new CImageButton(&CMainHomePage::GetBkDC);
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW,
                   rc, this, static_cast<UINT>(item->WndID));
    button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal,
                      skin + item->Disable);
    button->SetState(item->InitState == L"Disable" ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
    m_arrButtons.push_back(button);
  }
}

void CMainHomePage::MakeBackground() {
  // Does nothing when a DC exists, so OnShowWindow and CreateControls may both call it in either
  // order.
  if (m_memDC.GetSafeHdc() || !GetSafeHwnd()) return;
  RECT client;
  GetClientRect(&client);
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  // The lower bound of 1 keeps the bitmap usable while the window still has an empty client area.
  m_memBitmap.CreateCompatibleBitmap(&dc, std::max<int>(client.right, 1),
                                     std::max<int>(client.bottom, 1));
  m_pOldBitmap = m_memDC.SelectObject(&m_memBitmap);
  DrawBackground();
}

void CMainHomePage::FreeBackground() {
  if (m_memDC.GetSafeHdc()) {
    // The first bitmap goes back in before the DC and m_memBitmap are deleted, as GDI keeps a
    // bitmap that is still selected. Calling this without a background does no harm.
    if (m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
    m_pOldBitmap = nullptr;
    m_memDC.DeleteDC();
  }
  m_memBitmap.DeleteObject();
}

void CMainHomePage::DrawBackground() {
  if (!m_memDC.GetSafeHdc()) return;
  // The skin is drawn over everything first, which also wipes out a period picture of an earlier
  // age.
  DrawSkin(&m_memDC);
  ReopenPictures();
  if (!m_pPeriodImage || !m_pProfile) return;
  const int left = m_pProfile->GetInt(kPeriodSection, "Left", 0);
  const int top = m_pProfile->GetInt(kPeriodSection, "Top", 0);
  int width = m_pProfile->GetInt(kPeriodSection, "Width", 0);
  int height = m_pProfile->GetInt(kPeriodSection, "Heigh", 0);
  // One missing measure replaces both: Width 200 with Heigh 0 draws the picture at its own width
  // and height, not at 200.
  if (width <= 0 || height <= 0) {
    width = static_cast<int>(m_pPeriodImage->GetWidth());
    height = static_cast<int>(m_pPeriodImage->GetHeight());
  }
  Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
  graphics.DrawImage(m_pPeriodImage, left, top, width, height);
}

int CMainHomePage::AgeInYears(const SYSTEMTIME& birthday, const SYSTEMTIME& today) {
  const auto key = [](const SYSTEMTIME& t) {
    // Packs a date into one number that sorts by year, month and day, so a single comparison finds
    // a birthday in the future. The time of day plays no part.
    return (static_cast<long>(t.wYear) * 100 + t.wMonth) * 100 + t.wDay;
  };
  if (key(birthday) > key(today)) return -1;
  int years = today.wYear - birthday.wYear;
  // Not yet this year's birthday.
  if (today.wMonth * 100 + today.wDay < birthday.wMonth * 100 + birthday.wDay) --years;
  return years;
}

int CMainHomePage::GetPersonAge() {
  PersonRecord record;
  if (CPerson* person = CPerson::GetCurrent()) person->GetBasicInfo(record);
  // The stored birthday is a local date and time.
  FILETIME stored;
  stored.dwLowDateTime = static_cast<DWORD>(record.LowBirthday);
  stored.dwHighDateTime = static_cast<DWORD>(record.HighBirthday);
  SYSTEMTIME birthday = {};
  // A value that is no valid file time is reported as -1, the same answer as for a future
  // birthday.
  if (!::FileTimeToSystemTime(&stored, &birthday)) return -1;
  SYSTEMTIME today = {};
  ::GetLocalTime(&today);
  return AgeInYears(birthday, today);
}

std::wstring CMainHomePage::FindPeriodFile(const std::vector<std::wstring>& names, int age) {
  for (const std::wstring& name : names) {
    // The length check also makes sure that both two-character pieces exist.
    if (name.size() <= 5) continue;
    const int from = static_cast<int>(std::wcstol(name.substr(0, 2).c_str(), nullptr, 10));
    const int to = static_cast<int>(std::wcstol(name.substr(2, 2).c_str(), nullptr, 10));
    // "1825.png" covers ages 18 to 24: 18 matches, 25 does not. Pieces that are not numbers read
    // as 0, and a range from 0 to 0 fits no age. With two digits the upper end is at most 99, so
    // ages from 99 on find no picture.
    if (from <= age && age < to) return name;
  }
  return std::wstring();
}

void CMainHomePage::CheckPeriodImage() {
  const int age = GetPersonAge();
  if (age == m_nAgeShown) return;
  // Noted before the file is looked for, so an age without a picture is not searched again on each
  // activation.
  m_nAgeShown = age;

  // A picture for another age no longer fits.
  delete m_pPeriodImage;
  m_pPeriodImage = nullptr;
  const std::wstring folder = home::SkinFolder() + L"DiaryPage/Period/";
  const std::wstring name = FindPeriodFile(FileNames(folder), age);
  if (!name.empty()) {
    Gdiplus::Image* image = new Gdiplus::Image((folder + name).c_str());
    if (image->GetLastStatus() == Gdiplus::Ok) m_pPeriodImage = image;
    else delete image;
  }

  // Without a memory DC this draws nothing, but the image is kept and MakeBackground draws it when
  // the page is next shown.
  DrawBackground();
  // The children copy their background from the memory DC, so they have to repaint along with the
  // page.
  if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---- messages -----------------------------------------------------------

void CMainHomePage::OnPaint() {
  CPaintDC dc(this);
  if (!m_memDC.GetSafeHdc()) return;
  RECT client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.right, client.bottom, &m_memDC, 0, 0, SRCCOPY);
}

BOOL CMainHomePage::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

// The skin is kept only while the page shows: a page left for a module
// lets it go, and it is drawn again (with the period picture of the day)
// before the page shows once more.
void CMainHomePage::OnShowWindow(BOOL bShow, UINT nStatus) {
  CBaseModulePage::OnShowWindow(bShow, nStatus);
  if (bShow) MakeBackground();
  else FreeBackground();
}

void CMainHomePage::OnSize(UINT nType, int cx, int cy) {
  CBaseModuleWnd::OnSize(nType, cx, cy);
  // The background follows the page's size once it has been made.
  if (!m_memDC.GetSafeHdc() || cx <= 0 || cy <= 0) return;
  BITMAP info = {};
  // An unchanged size keeps the bitmap and saves redrawing the skin.
  if (m_memBitmap.GetBitmap(&info) && info.bmWidth == cx && info.bmHeight == cy) return;
  // The old handles must go first, because m_memDC and m_memBitmap can each hold only one.
  FreeBackground();
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  m_memBitmap.CreateCompatibleBitmap(&dc, cx, cy);
  m_pOldBitmap = m_memDC.SelectObject(&m_memBitmap);
  DrawBackground();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CMainHomePage::OnModuleButton(UINT id) {
  const UINT module = ModuleOfButton(id);
  // The message map passes on the whole range 10700 to 10705; ids without a module end here.
  if (!module) return;
  // A module still to come would not be found by the switch: say so.
  if (!home::ModuleExists(module)) {
    home::ShowNotYetAvailable();
    return;
  }
  // Posted, so the button's click is fully handled before the frame starts to switch modules.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(UWM_SWITCH_MODULE, module, 0);
}
