#include "shell/DamagedFileNotice.h"

#include <deque>
#include <mutex>

#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "user/WinUser.h"

namespace {

// The window's own message: there are noted files to show.
constexpr UINT kShowNotices = WM_APP + 1;
// A box taken down unanswered (its owner, the start-up window, went when a
// login ended) is shown again a moment later, a few times at the most.
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryDelayMs = 300;
constexpr int kMostRetries = 10;
// "This data file is damaged …": the file's path follows the text.
constexpr UINT kDamagedFileString = 1671;

std::mutex g_mutex;
std::deque<std::wstring> g_pending;  // noted, not shown yet
HWND g_target = nullptr;             // the window that shows them

}  // namespace

BEGIN_MESSAGE_MAP(CDamagedFileNotice, CWnd)
  ON_MESSAGE(kShowNotices, &CDamagedFileNotice::OnShowNotices)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CDamagedFileNotice::~CDamagedFileNotice() { DestroyNotice(); }

BOOL CDamagedFileNotice::CreateNotice() {
  if (GetSafeHwnd()) return TRUE;
  CWnd* desktop = CWnd::FromHandle(::GetDesktopWindow());
  if (!Create(nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), desktop, 0)) return FALSE;
  bool pending = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_target = m_hWnd;
    pending = !g_pending.empty();
  }
  if (pending) PostMessage(kShowNotices);
  return TRUE;
}

void CDamagedFileNotice::DestroyNotice() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (m_hWnd && g_target == m_hWnd) {
      g_target = nullptr;
      g_pending.clear();  // nobody is left to tell
    }
  }
  if (GetSafeHwnd()) DestroyWindow();
}

void CDamagedFileNotice::ReportUnreadableFile(const std::wstring& path) {
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pending.push_back(path);
    target = g_target;
  }
  if (target) ::PostMessageW(target, kShowNotices, 0, 0);
}

LRESULT CDamagedFileNotice::OnShowNotices(WPARAM, LPARAM) {
  // A box's own message loop brings the messages of files noted meanwhile:
  // the box that is up shows them after itself, one at a time.
  if (m_bShowing) return 0;
  m_bShowing = TRUE;
  for (;;) {
    std::wstring path;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_pending.empty()) break;
      path = g_pending.front();
      g_pending.pop_front();
    }
    const wchar_t* format = CTools::LoadResString(kDamagedFileString);
    CString text;
    // The path as this system writes it, whatever separators the store used.
    text.Format(format && *format ? format : L"%s", platform::NormalizePath(path).c_str());
    const int answer = CTools::ShowMsgBox(text, MB_OK | MB_ICONWARNING);
    if (!GetSafeHwnd()) break;  // the program ended while the box was up
    if (answer == -1 && m_nRetries < kMostRetries) {
      // Nobody read it: the file is told again once the windows have settled.
      ++m_nRetries;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_pending.push_front(path);
      }
      SetTimer(kRetryTimer, kRetryDelayMs, nullptr);
      break;
    }
  }
  m_bShowing = FALSE;
  return 0;
}

void CDamagedFileNotice::OnTimer(UINT_PTR id) {
  if (id != kRetryTimer) return;
  KillTimer(kRetryTimer);
  PostMessage(kShowNotices);
}
