#include "diary/DiaryEditInfoParentDlg.h"

#include "diary/DiaryEditInfo.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"

namespace {
constexpr UINT kDefaultTitle = 521;
constexpr WPARAM kDiaryModule = 10380;
constexpr WPARAM kEscapeKey = 27;
}  // namespace

IMPLEMENT_DYNAMIC(CDiaryEditInfoParentDlg, CDialog)

CDiaryEditInfoParentDlg::CDiaryEditInfoParentDlg() : CDialog(IDD, nullptr) {}

CDiaryEditInfoParentDlg::~CDiaryEditInfoParentDlg() { CloseEditInfo(); }

void CDiaryEditInfoParentDlg::SetDiaryInfo(DiaryIndexRecord& record) {
  DiaryIndexRecord::CopyHeader(m_record, record);
  if (m_record.DiaryName.empty()) {
    m_record.DiaryName = CTools::LoadResString(kDefaultTitle);
    record.DiaryName = m_record.DiaryName;
  }
}

void CDiaryEditInfoParentDlg::GetDiaryInfo(DiaryIndexRecord& record) const {
  DiaryIndexRecord::CopyHeader(record, m_record);
}

BOOL CDiaryEditInfoParentDlg::OnInitDialog() {
  m_bShown = TRUE;
  CDialog::OnInitDialog();
  MoveWindow(m_rcPlacement.left, m_rcPlacement.top, m_rcPlacement.right - m_rcPlacement.left,
             m_rcPlacement.bottom - m_rcPlacement.top, TRUE);

  // The head bar's layout is the diary module's profile; a main window that
  // has none answers null or -1, and the bar then keeps its defaults.
  CXMLProfile* profile = nullptr;
  if (CWnd* main = AfxGetMainWnd()) {
    if (main->GetSafeHwnd()) {
      const LRESULT answer = main->SendMessage(UWM_QUERY_MODULE_VALUE, kDiaryModule, 0);
      if (answer != 0 && answer != -1) profile = reinterpret_cast<CXMLProfile*>(answer);
    }
  }
  CRect client;
  GetClientRect(&client);
  CloseEditInfo();
  m_pEditInfo = new CDiaryEditInfo;
  if (profile) m_pEditInfo->LoadLayout(profile);
  if (!m_pEditInfo->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, client, this, IDC_EDITINFO_BAR)) {
    delete m_pEditInfo;
    m_pEditInfo = nullptr;
  }
  if (m_pEditInfo) m_pEditInfo->SetDiaryInfo(m_record);
  m_recordOpened = m_record;

  CRgn region;
  region.CreateRoundRectRgn(client.left, client.top, client.right + 1, client.bottom + 1, kCornerEllipse,
                            kCornerEllipse);
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return TRUE;
}

BOOL CDiaryEditInfoParentDlg::PreTranslateMessage(MSG* pMsg) {
  // Escape never closes the dialog: it ends only through its own buttons.
  if (pMsg && pMsg->wParam == kEscapeKey) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CDiaryEditInfoParentDlg::OnOK() {
  if (m_pEditInfo && m_pEditInfo->GetSafeHwnd()) {
    // Enter in the title box ends the dialog as the OK button does, so the
    // header the bar shows is the header the page keeps.
    DiaryIndexRecord header = m_pEditInfo->m_record;
    m_pEditInfo->CollectDiaryInfo(header);
    SetDiaryInfo(header);
    m_pEditInfo->m_record.DiaryName = header.DiaryName;
    m_pEditInfo->SendMessage(UWM_DIARYINFO_TEXT, 1, 0);
    m_pEditInfo->CommitDiaryName();
  }
  CloseEditInfo();
  CDialog::OnOK();
}

void CDiaryEditInfoParentDlg::OnCancel() {
  CloseEditInfo();
  CDialog::OnCancel();
}

void CDiaryEditInfoParentDlg::CloseEditInfo() {
  if (!m_pEditInfo) return;
  if (m_pEditInfo->GetSafeHwnd()) m_pEditInfo->SendMessage(WM_CLOSE);
  if (m_pEditInfo->GetSafeHwnd()) m_pEditInfo->DestroyWindow();
  delete m_pEditInfo;
  m_pEditInfo = nullptr;
}
