/*
 * Hosts a growth chart and a vaccine window in one place and shows one of them at a time. The
 * children are built from the layout lists during window creation, so the layout must be loaded
 * before that. Tabs and tool bar commands both set m_nCurView and then call SelectView, which
 * switches the windows and moves the check mark. Messages from the time control are passed on to
 * the child they concern. Entered data is stored when the page is hidden or the session ends, and
 * DestroyCtrls takes the children and the skin buffer down.
 */
#include "growth/TrackMainPage.h"

#include "foundation/AppConfig.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "growth/BaccineWnd.h"
#include "growth/ChartControlWnd.h"
#include "growth/ChartWnd.h"

IMPLEMENT_DYNAMIC(CTrackMainPage, CBaseModulePage)

BEGIN_MESSAGE_MAP(CTrackMainPage, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(10524, 10533, &CTrackMainPage::OnCheckButton)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr UINT kTrackModule = 10381;
constexpr LPARAM kRefreshedButton = 10203;

// WM_CLOSE goes first so that the window can release what it holds while its handle still exists.
// The handle is tested again afterwards, because the close may already have destroyed it. The
// object is deleted here, so a class that deletes itself on destruction must not be passed.
template <class Wnd>
void CloseAndDelete(Wnd*& wnd) {
  if (!wnd) return;
  if (wnd->GetSafeHwnd()) wnd->SendMessage(WM_CLOSE);
  if (wnd->GetSafeHwnd()) wnd->DestroyWindow();
  delete wnd;
  wnd = nullptr;
}

// IsWindowVisible also requires the parents to be visible, so a child of a hidden page counts as
// not visible here.
bool Visible(CWnd* wnd) { return wnd && wnd->GetSafeHwnd() && wnd->IsWindowVisible(); }

// Both 0 and -1 count as no answer from the main window, and the layout file is used instead.
CXMLProfile* TrackProfile() {
  if (CWnd* main = AfxGetMainWnd()) {
    const LRESULT answer = main->SendMessage(UWM_QUERY_MODULE_VALUE, kTrackModule, 0);
    if (answer != 0 && answer != -1) return reinterpret_cast<CXMLProfile*>(answer);
  }
  return GetProfile(GetProfileMap(), L"TrackModule.xml");
}

void PostMain(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(msg, wParam, lParam);
}

}  // namespace

CTrackMainPage::CTrackMainPage(GetBkDCProc proc) : CBaseModulePage(proc) { m_nPageCode = kPageCode; }

// After DestroyCtrls the pointers are null and the button list is empty, so nothing is freed
// twice. The old bitmap is selected back first, because a bitmap should not be deleted while a
// device context holds it.
CTrackMainPage::~CTrackMainPage() {
  delete m_pBaccineWnd;
  delete m_pChartWnd;
  for (CImageCheckButton* button : m_checkButtons) delete button;
  if (m_pBkDC && m_pBkOld) m_pBkDC->SelectObject(m_pBkOld);
  delete m_pBkDC;
  delete m_pBkBitmap;
}

int CTrackMainPage::LoadLayout(CXMLProfile* profile) {
  // The prefix is set before the base class reads the profile, so that the read can use this
  // page's own section.
  SetLayoutSection(L"TrackMainWnd_");
  return CBaseModulePage::LoadLayout(profile);
}

int CTrackMainPage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;
  RECT client;
  GetClientRect(&client);
  {
    CClientDC window(this);
    m_pBkDC = new CDC;
    m_pBkDC->CreateCompatibleDC(&window);
    m_pBkBitmap = new CBitmap;
    // The bitmap is made compatible with the window and not with the new memory context, which
    // starts with a monochrome bitmap and would give a monochrome copy.
    m_pBkBitmap->CreateCompatibleBitmap(&window, client.right, client.bottom);
    m_pBkOld = m_pBkDC->SelectObject(m_pBkBitmap);
  }
  // The skin is drawn once into the buffer, and OnPaint just copies it from there.
  DrawSkin(m_pBkDC);
  TrackProfile();
  CreateChildWnds(0, 0);
  SelectView(TRUE);
  return 0;
}

// Builds the check buttons first and then the two child windows. A control that cannot be created
// is deleted and left out, and the rest of the layout is still built.
int CTrackMainPage::CreateChildWnds(int, int) {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"CkBtn") continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    auto* button = new CImageCheckButton;
    button->m_pfnGetBkDC = m_pfnGetBkDC;
    button->m_pOwner = this;
    if (!button->Create(L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW, rc, this,
                        static_cast<UINT>(item->WndID))) {
      delete button;
      continue;
    }
    button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
    button->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable,
                           skin + item->Click, skin + item->Click);
    button->SetState(item->InitState == L"Disable" ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
    // The list owns the buttons. The two tab pointers set below are further references to its
    // entries and are not deleted on their own.
    m_checkButtons.push_back(button);
    if (item->WndID == static_cast<int>(kFirstTab)) m_pFirstTab = button;
    if (item->WndID == static_cast<int>(kSecondTab)) m_pSecondTab = button;
  }

  CXMLProfile* profile = TrackProfile();
  for (LayoutWndItem* item : m_listWnd) {
    if (!item) continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    // The null test makes a second layout entry with the same id have no effect once the window
    // exists.
    if (item->WndID == static_cast<int>(kChartId) && !m_pChartWnd) {
      m_pChartWnd = new CChartWnd;
      m_pChartWnd->m_pfnGetBkDC = m_pfnGetBkDC;
      m_pChartWnd->m_pOwner = m_pOwner;
      // The layout is loaded before Create, so that it is there when the window's creation handler
      // runs.
      m_pChartWnd->LoadLayout(profile);
      if (!m_pChartWnd->Create(nullptr, L"Chartwnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this, kChartId)) {
        delete m_pChartWnd;
        m_pChartWnd = nullptr;
      }
    } else if (item->WndID == static_cast<int>(kVaccineId) && !m_pBaccineWnd) {
      m_pBaccineWnd = new CBaccineWnd;
      m_pBaccineWnd->m_pfnGetBkDC = m_pfnGetBkDC;
      m_pBaccineWnd->m_pOwner = m_pOwner;
      m_pBaccineWnd->LoadLayout(profile);
      // Created without WS_VISIBLE, unlike the chart, so the two do not show over each other
      // before SelectView runs.
      if (!m_pBaccineWnd->Create(nullptr, L"BaccineWnd", WS_CHILD | WS_CLIPSIBLINGS, rc, this, kVaccineId)) {
        delete m_pBaccineWnd;
        m_pBaccineWnd = nullptr;
      }
    }
  }
  return 0;
}

// Tries both windows even if the first one fails, so one failure does not keep the other's data
// from being stored. The children return 0 for success, and a window that does not exist counts as
// stored.
BOOL CTrackMainPage::SaveChanges() {
  BOOL stored = TRUE;
  if (m_pChartWnd && m_pChartWnd->Chart() && m_pChartWnd->Chart()->GetSafeHwnd() &&
      m_pChartWnd->Chart()->SaveChanges() != 0)
    stored = FALSE;
  if (m_pBaccineWnd && m_pBaccineWnd->GetSafeHwnd() && m_pBaccineWnd->SaveChanges() != 0) stored = FALSE;
  return stored;
}

void CTrackMainPage::DestroyCtrls() {
  if (m_pBkDC && m_pBkOld) m_pBkDC->SelectObject(m_pBkOld);
  delete m_pBkDC;
  delete m_pBkBitmap;
  m_pBkDC = nullptr;
  m_pBkBitmap = nullptr;
  m_pBkOld = nullptr;
  CloseAndDelete(m_pChartWnd);
  CloseAndDelete(m_pBaccineWnd);
  for (CImageCheckButton*& button : m_checkButtons) CloseAndDelete(button);
  m_checkButtons.clear();
  // These point at buttons that have just been deleted, and SelectView tests them before use.
  m_pFirstTab = nullptr;
  m_pSecondTab = nullptr;
  CBaseModulePage::DestroyCtrls();
}

HRESULT CTrackMainPage::ShowModuleWnd(BOOL show, const RECT* rc) {
  if (show) {
    PostMain(UWM_PAGE_ACTIVATED, kPageCode, 1);
    PostMain(UWM_ENABLE_TOOLBUTTON, 0, kRefreshedButton);
    // The person may have changed while the page was hidden, so the chart reads the person again
    // on each showing.
    if (m_pChartWnd) m_pChartWnd->RefreshPerson();
  } else {
    // The page has no save button: what was entered is stored as the person
    // leaves it, not only when the program closes.
    SaveChanges();
  }
  CBaseModulePage::ShowModuleWnd(show, rc);
  return S_OK;
}

// The growth and vaccine states are opposites taken from the chart alone: a visible chart gives 3
// and 2, any other situation 2 and 3. A command not listed leaves the caller's value as it was.
HRESULT CTrackMainPage::GetCmdState(UINT command, int* state) {
  if (!state) return S_OK;
  const bool chart = Visible(m_pChartWnd);
  switch (command) {
    case ID_RIGHTBAR_GROWTH:
      *state = chart ? 3 : 2;
      break;
    case ID_RIGHTBAR_VACCINE:
      *state = chart ? 2 : 3;
      break;
    case 10351:
      *state = 3;
      break;
    default:
      break;
  }
  return S_OK;
}

// A null result is redirected to a local variable, so the cases can write without testing. The
// result starts at 0, which for the session query means that everything was stored.
HRESULT CTrackMainPage::OnPageMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
  LRESULT scratch = 0;
  if (!result) result = &scratch;
  *result = 0;
  switch (msg) {
    case UWM_MODULE_COMMAND:
      m_nCurView = static_cast<UINT>(wParam);
      SelectView(TRUE);
      break;
    case UWM_TIMESHIFT_NOTIFY:
      // wParam holds the months that the time control posted, counted from its base date.
      if (m_pChartWnd && m_pChartWnd->Chart()) m_pChartWnd->Chart()->SetStartMonth(static_cast<int>(wParam));
      *result = 1;
      break;
    case UWM_CHART_REFRESH:
      // The person's profile changed (the settings dialog): the chart
      // starts again from the birthday.
      if (m_pChartWnd) m_pChartWnd->RefreshPerson();
      break;
    case UWM_TIMESHIFT_VACCINE:
      if (m_pBaccineWnd) m_pBaccineWnd->ShowAgeGroup(static_cast<int>(wParam));
      *result = 1;
      break;
    case WM_QUERYENDSESSION:
      // The session manager's save: what was entered is stored now; the
      // answer says whether it could be.
      if (!SaveChanges()) *result = 1;
      break;
    default:
      break;
  }
  return S_OK;
}

// The argument decides the check mark just when neither window has the visible style. For a tool
// bar request for the vaccine view, the call comes with TRUE, the chart is hidden and the vaccine
// window shown, and the mark still goes to the second tab. The style bit is read instead of
// IsWindowVisible because the page itself may be hidden at the time. A view code other than the
// two leaves both windows as they are.
void CTrackMainPage::SelectView(BOOL first) {
  CWnd* chart = m_pChartWnd && m_pChartWnd->GetSafeHwnd() ? m_pChartWnd : nullptr;
  CWnd* vaccine = m_pBaccineWnd && m_pBaccineWnd->GetSafeHwnd() ? m_pBaccineWnd : nullptr;
  CWnd* shown = m_nCurView == ID_RIGHTBAR_GROWTH ? chart : m_nCurView == ID_RIGHTBAR_VACCINE ? vaccine : nullptr;
  CWnd* hidden = m_nCurView == ID_RIGHTBAR_GROWTH ? vaccine : m_nCurView == ID_RIGHTBAR_VACCINE ? chart : nullptr;
  if (m_nCurView == ID_RIGHTBAR_GROWTH || m_nCurView == ID_RIGHTBAR_VACCINE) {
    if (hidden) hidden->ShowWindow(SW_HIDE);
    if (shown) shown->ShowWindow(SW_SHOW);
  }
  // The check mark goes to the tab of the view shown, whichever way the view
  // was asked for (tab or tool bar).
  if (chart && (chart->GetStyle() & WS_VISIBLE))
    first = TRUE;
  else if (vaccine && (vaccine->GetStyle() & WS_VISIBLE))
    first = FALSE;
  if (m_pFirstTab) {
    m_pFirstTab->m_bChecked = first ? TRUE : FALSE;
    if (m_pFirstTab->GetSafeHwnd()) m_pFirstTab->Invalidate(FALSE);
  }
  if (m_pSecondTab) {
    m_pSecondTab->m_bChecked = first ? FALSE : TRUE;
    if (m_pSecondTab->GetSafeHwnd()) m_pSecondTab->Invalidate(FALSE);
  }
  PostMain(UWM_ENABLE_TOOLBUTTON, 0, ID_RIGHTBAR_GROWTH);
  PostMain(UWM_ENABLE_TOOLBUTTON, 0, ID_RIGHTBAR_VACCINE);
}

// The message map sends a whole range of ids here, and those other than the two tabs are ignored.
void CTrackMainPage::OnCheckButton(UINT id) {
  // A tab sets its view first, so that the tab shown and the view agree.
  if (id == kFirstTab) {
    m_nCurView = ID_RIGHTBAR_GROWTH;
    SelectView(TRUE);
  } else if (id == kSecondTab) {
    m_nCurView = ID_RIGHTBAR_VACCINE;
    SelectView(FALSE);
  }
}

BOOL CTrackMainPage::SaveAsImage(CString path) {
  // Non-zero only when the picture was written: sharing starts no poster
  // without one.
  if (!GetSafeHwnd()) return 0;
  BOOL saved = 0;
  CClientDC window(this);
  CDC memory;
  memory.CreateCompatibleDC(&window);
  RECT rc = {0, 0, 0, 0};
  CBitmap bitmap;
  // If neither window is visible, nothing is drawn or written and the result stays 0.
  if (Visible(m_pChartWnd)) {
    m_pChartWnd->GetClientRect(&rc);
    bitmap.CreateCompatibleBitmap(&window, rc.right, rc.bottom);
    CBitmap* old = memory.SelectObject(&bitmap);
    m_pChartWnd->PaintTo(&memory);
    saved = CTools::SaveWndImage(&memory, rc.right, rc.bottom, path);
    // The bitmap is declared after the memory context and so is destroyed before it. It has to be
    // deselected here while both still exist.
    memory.SelectObject(old);
  } else if (Visible(m_pBaccineWnd)) {
    m_pBaccineWnd->GetClientRect(&rc);
    bitmap.CreateCompatibleBitmap(&window, rc.right, rc.bottom);
    CBitmap* old = memory.SelectObject(&bitmap);
    m_pBaccineWnd->CopyToDC(&memory);
    saved = CTools::SaveWndImage(&memory, rc.right, rc.bottom, path);
    memory.SelectObject(old);
  }
  return saved;
}

// OnPaint covers the whole client area from the buffer, so no erasing is needed.
BOOL CTrackMainPage::OnEraseBkgnd(CDC*) { return TRUE; }

void CTrackMainPage::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  if (m_pBkDC) paint.BitBlt(0, 0, client.right, client.bottom, m_pBkDC, 0, 0, SRCCOPY);
}

void CTrackMainPage::OnLButtonDown(UINT, CPoint point) { DragMainWindow(point, TRUE); }
