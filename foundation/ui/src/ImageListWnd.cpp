#include "foundation/ImageListWnd.h"

#include <cwchar>

#include "PaintBuffer.h"
#include "foundation/Tools.h"
#include "foundation/TransparentDlg.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"

namespace {
// Text ids of the tips: six weather names, then six moods.
constexpr UINT kWeatherText = 481;
constexpr UINT kMoodText = 487;
// The longest folder path that still leaves room for "\*.png" in MAX_PATH.
constexpr size_t kMaxFolderLength = 253;
}  // namespace

BEGIN_MESSAGE_MAP(CImageListWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CImageListWnd::CImageListWnd() : CBaseModuleWnd() {}

CImageListWnd::~CImageListWnd() {
  if (m_tip.GetSafeHwnd()) m_tip.DestroyWindow();
  DestroyCtrls();
}

int CImageListWnd::LoadFolder(LPCTSTR folder) {
  if (!folder || std::wcslen(folder) > kMaxFolderLength) return 0;
  m_arrFiles.RemoveAll();
  const CString base = CString(folder) + L"\\";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(base + L"*.png", &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // Read from this folder only: a name the file functions would take for
    // a path is left out.
    if (!platform::IsPlainName(data.cFileName)) continue;
    m_arrFiles.Add(base + data.cFileName);
  } while (m_arrFiles.GetSize() < kMaxPictures && FindNextFileW(find, &data));
  FindClose(find);
  return static_cast<int>(m_arrFiles.GetSize());
}

int CImageListWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_tip.m_bTextOnly = TRUE;
  m_tip.Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 50, 20), this, IDC_INFO_TIP);
  return 0;
}

BOOL CImageListWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CImageListWnd::OnPaint() {
  CPaintBuffer buffer(this);
  CDC& memory = buffer.Memory();
  const CRect& client = buffer.Client();
  memory.FillSolidRect(&client, RGB(255, 255, 255));

  // The pop-up's picture under the strip, so that the strip looks like part of it.
  if (auto* popup = dynamic_cast<CTransparentDlg*>(GetParent())) {
    if (popup->m_memDC.GetSafeHdc()) {
      CRect rc;
      GetWindowRect(&rc);
      popup->ScreenToClient(&rc);
      memory.BitBlt(0, 0, client.Width(), client.Height(), &popup->m_memDC, rc.left, rc.top, SRCCOPY);
    }
  }

  m_vecRects.clear();
  const int step = (client.Width() - kCellLeft) / kMaxPictures;
  {
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
      const int x = kCellLeft + static_cast<int>(i) * step;
      Gdiplus::Image picture(m_arrFiles[i]);
      graphics.DrawImage(&picture, x, static_cast<int>(kCellTop), static_cast<int>(kCellSize),
                         static_cast<int>(kCellSize));
      m_vecRects.push_back(RECT{x, kCellTop, x + kCellSize, kCellTop + kCellSize});
    }
  }
}

void CImageListWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  CBaseModuleWnd::OnShowWindow(bShow, nStatus);
  if (bShow) {
    SetCapture();
  } else if (GetCapture() == this) {
    ReleaseCapture();
  }
}

int CImageListWnd::HitTest(CPoint point) const {
  for (size_t i = 0; i < m_vecRects.size(); ++i)
    if (::PtInRect(&m_vecRects[i], point)) return static_cast<int>(i);
  return -1;
}

void CImageListWnd::OnMouseMove(UINT nFlags, CPoint point) {
  // A strip whose pop-up was hidden keeps no capture and shows no tip.
  const int cell = IsWindowVisible() ? HitTest(point) : -1;
  if (cell < 0) {
    if (m_tip.GetSafeHwnd()) m_tip.ShowWindow(SW_HIDE);
    if (GetCapture() == this) ReleaseCapture();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  } else {
    m_tip.SetText(CTools::LoadResString((m_bWeather ? kWeatherText : kMoodText) + static_cast<UINT>(cell)));
    ShowTip(m_vecRects[static_cast<size_t>(cell)]);
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    if (GetCapture() != this) SetCapture();
  }
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

void CImageListWnd::ShowTip(const RECT& cell) {
  // One remembered cell for the process, as there is one pointer.
  static RECT s_lastCell = cell;
  if (!m_tip.GetSafeHwnd()) return;
  if (!::EqualRect(&cell, &s_lastCell)) m_tip.ShowWindow(SW_HIDE);
  if (!m_tip.IsWindowVisible()) {
    CRect tip(cell.left + 20, cell.top + 40, cell.left + 90, cell.top + 60);
    CRect client;
    GetClientRect(&client);
    if (tip.right > client.right) tip.OffsetRect(-(tip.right - client.right + 5), 0);
    if (tip.bottom > client.bottom) tip.OffsetRect(0, -(tip.bottom - client.bottom + 5));
    m_tip.MoveWindow(&tip, TRUE);
    m_tip.ShowWindow(SW_SHOW);
  }
  s_lastCell = cell;
}

void CImageListWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  const int cell = HitTest(point);
  if (cell >= 0 && cell < m_arrFiles.GetSize()) {
    m_nSelected = cell;
    CWnd* parent = GetParent();
    const int id = GetDlgCtrlID();
    if (parent && (id == IDC_WEATHER_LIST || id == IDC_MOOD_LIST)) {
      // The path is valid for the duration of the call.
      LPCTSTR path = m_arrFiles[cell];
      parent->SendMessage(UWM_POPUP_RESULT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(path));
    }
    // The pop-up usually hides itself on the pick: a hidden strip holds no capture.
    if (!IsWindowVisible() && GetCapture() == this) ReleaseCapture();
  }
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}
