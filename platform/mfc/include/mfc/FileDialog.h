// CFileDialog: the system's open or save dialog. The filter is written as
// "name|patterns|name|patterns||"; m_ofn may be adjusted before DoModal
// (a bigger lpstrFile for several files, lpstrInitialDir, a title).
#pragma once

#include "kernel/String.h"
#include "mfc/Dialog.h"
#include "user/CommDlg.h"

#ifndef OVELLE_MFC_POSITION
#define OVELLE_MFC_POSITION
// An iterator of the framework's lists: null at the end.
struct OvellePosition;
typedef OvellePosition* POSITION;
#endif

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  OPENFILENAME m_ofn{};
  BOOL m_bOpenFileDialog;

  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                       LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0,
                       BOOL bVistaStyle = TRUE);

  // IDOK with a choice, IDCANCEL when cancelled or the dialog failed.
  INT_PTR DoModal() override;

  // ---- the choice ----
  // The (first) chosen path.
  CString GetPathName() const;
  CString GetFileName() const;   // its name with extension
  CString GetFileExt() const;    // its extension without the dot
  CString GetFileTitle() const;  // its name without extension
  CString GetFolderPath() const;
  // Walks the chosen paths; null when nothing was chosen.
  POSITION GetStartPosition() const;
  // The path at pos; moves pos on, to null after the last path.
  CString GetNextPathName(POSITION& pos) const;

 private:
  std::wstring m_strFilter;  // the filter with its '|' turned into '\0'
  WCHAR m_szFileName[MAX_PATH]{};
  WCHAR m_szFileTitle[MAX_PATH]{};
};
