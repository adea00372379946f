#include "mfc/Dialog.h"

#include "WndMap.h"
#include "mfc/WinApp.h"
#include "user/MessageLoop.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_MESSAGE(platform::user::WM_SESSIONENDMODAL, &CDialog::HandleSessionEnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

// The dialog procedure of every framework dialog. Messages reach it through
// the dialog's default handling; it binds a dialog being created when no
// earlier message did, and runs OnInitDialog.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) {
    CWnd*& pending = platform::mfc::PendingWindow();
    if (pending && !pending->m_hWnd) {
      wnd = pending;
      pending = nullptr;
      platform::mfc::BindWindow(wnd, hwnd);
    }
  }
  if (message == WM_INITDIALOG) {
    if (auto* dialog = dynamic_cast<CDialog*>(wnd)) return dialog->RunInitDialogOnce();
    return TRUE;
  }
  return FALSE;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)),
      m_pParentWnd(pParentWnd),
      m_nIDTemplate(nIDTemplate) {
  m_nIDHelp = nIDTemplate;
}

CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDialog::RunInitDialogOnce() {
  if (!m_bInitDialogRun) {
    m_bInitDialogRun = TRUE;
    m_bInitDialogResult = OnInitDialog();
  }
  return m_bInitDialogResult;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // The default handling reaches AfxDlgProc, which runs OnInitDialog; run
  // it here when it did not.
  Default();
  return RunInitDialogOnce();
}

LRESULT CDialog::HandleSessionEnd(WPARAM, LPARAM) {
  if (m_bModal) OnSessionEnd();
  return 0;
}

BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd) {
  m_bInitDialogRun = FALSE;
  CWnd* outer = platform::mfc::PendingWindow();
  platform::mfc::HookWindowCreate(this);
  HWND hwnd = ::CreateDialogParamW(AfxGetInstanceHandle(),
                                   m_lpszTemplateName ? m_lpszTemplateName
                                                      : MAKEINTRESOURCEW(m_nIDTemplate),
                                   pParentWnd->GetSafeHwnd(), &AfxDlgProc, 0);
  const BOOL bound = platform::mfc::UnhookWindowCreate();
  platform::mfc::PendingWindow() = outer;
  if (!hwnd) return FALSE;
  if (!bound) platform::mfc::BindWindow(this, hwnd);
  RunInitDialogOnce();
  return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = nIDTemplate;
  m_lpszTemplateName = MAKEINTRESOURCEW(nIDTemplate);
  if (!m_nIDHelp) m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd ? pParentWnd : AfxGetMainWnd();
  m_bModal = FALSE;
  m_bEnded = FALSE;
  return CreateFromTemplate(m_pParentWnd);
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  // The owner is the parent's top-level window (a pop-up is owned by no
  // child); with no parent, the window the main window last handed the
  // activation to (a dialog already up over it), so that a box opened from a
  // modal dialog stays above that dialog; before there is a main window, the
  // thread's active window. The owner and the top of its chain of owners
  // take no input while the dialog runs.
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  const HWND start = parent ? parent->GetSafeHwnd() : ::GetActiveWindow();
  HWND owner = start ? ::GetAncestor(start, GA_ROOT) : nullptr;
  if (owner && !m_pParentWnd) owner = ::GetLastActivePopup(owner);
  HWND top = owner;
  for (int depth = 0; top && ::GetWindow(top, GW_OWNER) && depth < 16; ++depth) top = ::GetWindow(top, GW_OWNER);
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  const bool disableTop = top && top != owner && ::IsWindowEnabled(top);
  if (disableTop) ::EnableWindow(top, FALSE);

  m_bModal = TRUE;
  m_bEnded = FALSE;
  m_nModalResult = -1;
  INT_PTR result = -1;
  if (CreateFromTemplate(CWnd::FromHandle(owner))) {
    if (m_bEnded) {
      result = m_nModalResult;  // ended in OnInitDialog
    } else {
      if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
      result = platform::user::RunModalLoop(m_hWnd);
    }
  }
  m_bModal = FALSE;

  if (disableTop) ::EnableWindow(top, TRUE);
  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
  if (m_hWnd) {
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DestroyWindow();
  }
  return result;
}

void CDialog::EndDialog(int nResult) {
  if (!m_hWnd) return;
  if (m_bModal) {
    m_nModalResult = nResult;
    if (!platform::user::EndModalLoop(m_hWnd, nResult)) m_bEnded = TRUE;  // loop not started yet
  } else {
    ::EndDialog(m_hWnd, nResult);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();  // the check told the user already
    return FALSE;
  }
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Keys of the dialog and its controls get the dialog's keyboard handling
  // (Tab, Enter, Escape).
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessageW(m_hWnd, pMsg);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl && pWndCtrl->GetSafeHwnd()) ::SetFocus(pWndCtrl->GetSafeHwnd());
}
