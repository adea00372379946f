/*
 * Wraps the month calendar in a dialog and opens that dialog for CTools. The owner, notify id and
 * mark flag are stored by SetOwner before the window exists, and OnInitDialog copies them into the
 * calendar before creating it, because the calendar posts its first notice while being created.
 * ShowFloatCalendar then sets the date and the place, and the resulting size message stretches the
 * calendar over the client area.
 */
#include "host/FloatCalerndar.h"

#include <string>

#include "../../../foundation/ui/src/ToolsPopups.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

BEGIN_MESSAGE_MAP(CFloatCalerndar, CDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CFloatCalerndar::CFloatCalerndar()
    : CDialog(IDD, nullptr), m_hOwner(nullptr), m_nNotifyId(0), m_pBackground(nullptr), m_bMarkDiary(1) {}

CFloatCalerndar::~CFloatCalerndar() {
  delete m_pBackground;
  m_pBackground = nullptr;
}

void CFloatCalerndar::SetOwner(HWND owner, int notifyId, BOOL markFlag) {
  m_hOwner = owner;
  m_nNotifyId = notifyId;
  m_bMarkDiary = markFlag;
  // Before creation the values are only stored; OnInitDialog hands them on.
  if (!GetSafeHwnd()) return;
  m_calendar.m_hOwner = owner;
  m_calendar.m_nNotifyId = notifyId;
  m_calendar.m_bMarkDiary = markFlag;
  m_calendar.m_stShown = m_calendar.m_stToday;
  if (m_calendar.GetSafeHwnd()) m_calendar.Invalidate(TRUE);
}

BOOL CFloatCalerndar::OnInitDialog() {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(folder);
  delete m_pBackground;
  m_pBackground = Gdiplus::Image::FromFile((folder + L"DiaryPage/Calendar-background.PNG").c_str());
  if (m_pBackground && m_pBackground->GetLastStatus() != Gdiplus::Ok) {
    delete m_pBackground;
    m_pBackground = nullptr;
  }
  m_calendar.LoadLayout(GetProfile(GetProfileMap(), L"ToolBarWnd.xml"));
  m_calendar.m_hOwner = m_hOwner;
  m_calendar.m_nNotifyId = m_nNotifyId;
  m_calendar.m_bMarkDiary = m_bMarkDiary;
  CRect client;
  GetClientRect(&client);
  return m_calendar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, client, this, IDC_CALENDAR) ? TRUE : FALSE;
}

void CFloatCalerndar::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Size messages can arrive before OnInitDialog has created the calendar.
  if (!m_calendar.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_calendar.MoveWindow(&client);
  m_calendar.Invalidate(TRUE);
}

BOOL CFloatCalerndar::OnEraseBkgnd(CDC* pDC) {
  if (m_pBackground && pDC) {
    CRect client;
    GetClientRect(&client);
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    g.DrawImage(m_pBackground, 0, 0, client.Width(), client.Height());
  }
  return TRUE;
}

void CFloatCalerndar::OnDestroy() {
  // A parent gets WM_DESTROY while its children still exist, so the calendar can stop its timer
  // and remove its combo boxes in OnClose.
  if (m_calendar.GetSafeHwnd()) m_calendar.SendMessage(WM_CLOSE);
  CDialog::OnDestroy();
}

// ---- the one floating calendar of the program ------------------------------------

int CTools::ShowFloatCalendar(CWnd* parent, const FILETIME* date, RECT where, CWnd* owner, int mode,
                              int value) {
  ClosePopups();
  auto* calendar = new CFloatCalerndar;
  // The slot is filled before Create, so that ClosePopups can also clear away a pop-up whose
  // creation failed.
  tools_popups::CalendarSlot() = calendar;
  calendar->SetOwner(owner ? owner->GetSafeHwnd() : nullptr, mode, value);
  if (!calendar->Create(CFloatCalerndar::IDD, parent)) {
    ClosePopups();
    return 0;
  }
  // SetDate needs the combo boxes, which exist only after Create. Without a date the current month
  // stays.
  if (date) calendar->m_calendar.SetDate(date);
  calendar->MoveWindow(where.left, where.top, where.right - where.left, where.bottom - where.top);
  calendar->ShowWindow(SW_SHOW);
  // The hook covers this thread only and is set last, once the pop-up is shown.
  tools_popups::MouseHookSlot() =
      SetWindowsHookExW(WH_MOUSE, &CTools::MouseHookProc, nullptr, GetCurrentThreadId());
  return 1;
}
