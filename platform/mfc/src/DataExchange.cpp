/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate, and checks them on the way in. The DDX functions look up their control
 * through the exchange object, which remembers it as the last one used. A DDV check therefore
 * belongs right after the DDX call for the same control: when it fails, Fail puts the focus on
 * that remembered control. Fail leaves by exception, so nothing after it in the exchange runs.
 */
#include "mfc/DataExchange.h"

#include <cerrno>
#include <climits>
#include <cwchar>

#include "mfc/WinApp.h"
#include "mfc/Wnd.h"

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  // A failed lookup keeps the previous control as the one to focus.
  if (control) m_hWndLastControl = control;
  return control;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) ::SetFocus(m_hWndLastControl);
  // Thrown as a pointer to a heap object: whoever catches it has to call Delete, as
  // CDialog::UpdateData does.
  throw new CUserException;
}

namespace {

// Reads a whole number from a control's text; FALSE when the text is not one
// (spaces around it are allowed) or does not fit.
bool ParseNumber(const CString& text, bool isSigned, long long* out) {
  const wchar_t* begin = text.GetString();
  while (*begin == L' ' || *begin == L'\t') ++begin;
  // The minus sign is refused here because the unsigned range test below has only an upper bound
  // and would let -5 through.
  if (*begin == 0 || (!isSigned && *begin == L'-')) return false;
  wchar_t* end = nullptr;
  // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  const long long value = std::wcstoll(begin, &end, 10);
  if (errno == ERANGE || end == begin) return false;
  while (*end == L' ' || *end == L'\t') ++end;
  if (*end != 0) return false;
  // 3000000000 passes as unsigned but fails as signed, being above INT_MAX.
  if (isSigned ? (value < INT_MIN || value > INT_MAX) : (value > static_cast<long long>(UINT_MAX))) {
    return false;
  }
  *out = value;
  return true;
}

void ExchangeNumber(CDataExchange* pDX, int nIDC, long long* value, bool isSigned) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  CString text;
  if (pDX->m_bSaveAndValidate) {
    CWnd::FromHandle(control)->GetWindowText(text);
    if (!ParseNumber(text, isSigned, value)) {
      AfxMessageBox(isSigned ? L"请输入一个整数。" : L"请输入一个正整数。", MB_OK | MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else {
    text.Format(L"%lld", *value);
    ::SetWindowTextW(control, text.GetString());
  }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    CWnd::FromHandle(control)->GetWindowText(value);
  } else {
    ::SetWindowTextW(control, value.GetString());
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  // A long long holds the full range of both int and UINT. When the text is refused, Fail throws
  // before the assignment back, so the caller's variable keeps its value.
  long long number = value;
  ExchangeNumber(pDX, nIDC, &number, true);
  value = static_cast<int>(number);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  long long number = value;
  ExchangeNumber(pDX, nIDC, &number, false);
  value = static_cast<UINT>(number);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // The exchange runs again with each UpdateData; a control already bound must not be subclassed a
  // second time.
  if (rControl.m_hWnd) return;
  if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) pDX->Fail();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both bounds are allowed values, and nothing is checked while the controls are being filled.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString prompt;
  prompt.Format(L"请输入 %d 到 %d 之间的整数。", minVal, maxVal);
  AfxMessageBox(prompt.GetString(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (!pDX->m_bSaveAndValidate || value.GetLength() <= nChars) return;
  CString prompt;
  prompt.Format(L"输入的内容不能超过 %d 个字符。", nChars);
  AfxMessageBox(prompt.GetString(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  (void)nIDHelp;
  CWinApp* app = AfxGetApp();
  CWnd* main = AfxGetMainWnd();
  HWND owner = main ? main->GetSafeHwnd() : nullptr;
  if (owner && !::IsWindowEnabled(owner)) owner = ::GetActiveWindow();  // a modal dialog is up
  return ::MessageBoxW(owner, lpszText, app && app->m_pszAppName ? app->m_pszAppName : L"", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  // Zeroed so that a string that cannot be loaded gives an empty prompt.
  wchar_t text[1024] = {};
  ::LoadStringW(nullptr, nIDPrompt, text, 1024);
  // The default help ID of -1 is replaced by the prompt's own ID.
  return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
