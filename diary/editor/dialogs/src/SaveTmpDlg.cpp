#include "diary/SaveTmpDlg.h"

#include <string>

#include "foundation/Tools.h"

namespace {
// Messages of the refusals, by number.
constexpr UINT kThemeExists = 454;
constexpr UINT kNameEmpty = 1180;
constexpr UINT kNameBad = 1181;
constexpr UINT kAgesReversed = 1182;
}  // namespace

IMPLEMENT_DYNAMIC(CSaveTmpDlg, CDialog)

CSaveTmpDlg::CSaveTmpDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CSaveTmpDlg::~CSaveTmpDlg() = default;

void CSaveTmpDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TMP_MAXAGE, m_nMaxAge);
  DDV_MinMaxInt(pDX, m_nMaxAge, 0, 200);
  DDX_Text(pDX, IDC_TMP_MINAGE, m_nMinAge);
  DDV_MinMaxInt(pDX, m_nMinAge, 0, 200);
  DDX_Text(pDX, IDC_TMP_NAME, m_strTmpName);
  DDX_Text(pDX, IDC_TMP_DESC, m_strTmpDesc);
  DDX_Text(pDX, IDC_TMP_THUMBNAME, m_strThumbName);
}

UINT CSaveTmpDlg::CheckTemplateName(const CString& name) {
  const std::wstring text(name.GetString());
  if (text.empty()) return kNameEmpty;
  // The name becomes a file name in the theme folder: no separator, no way
  // up, nothing the file system refuses.
  if (text.find(L'/') != std::wstring::npos || text.find(L'\\') != std::wstring::npos ||
      text.find(L"..") != std::wstring::npos || CTools::HasBadNameChar(text.c_str()))
    return kNameBad;
  const std::wstring path = CTools::GetThemeFolder(L"") + text + L".tmp";
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return kThemeExists;
  return 0;
}

void CSaveTmpDlg::OnOK() {
  CString name;
  GetDlgItemText(IDC_TMP_NAME, name);
  if (UINT refusal = CheckTemplateName(name)) {
    const CString text = CTools::LoadResString(refusal);
    CTools::ShowMsgBox(text, MB_OK);
    if (CWnd* edit = GetDlgItem(IDC_TMP_NAME)) GotoDlgCtrl(edit);
    return;
  }
  if (!UpdateData(TRUE)) return;
  if (m_nMinAge > m_nMaxAge) {
    // A template for no age at all would never be offered.
    const CString text = CTools::LoadResString(kAgesReversed);
    CTools::ShowMsgBox(text, MB_OK);
    if (CWnd* edit = GetDlgItem(IDC_TMP_MINAGE)) GotoDlgCtrl(edit);
    return;
  }
  EndDialog(IDOK);
}
