/*
 * Runs the system's open or save dialog and takes the chosen paths apart. The constructor points
 * m_ofn at buffers inside the object, DoModal has the system fill them, and the path methods
 * afterwards read that buffer. It holds either one full path or, with multiple selection, a folder
 * followed by names, each ended by a null. GetStartPosition and GetNextPathName step through it
 * using addresses in the buffer as positions; the name, extension, title and folder methods all
 * work on the first path only.
 */
#include "mfc/FileDialog.h"

#include <algorithm>

#include "mfc/WinApp.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Joins the folder of a multiple choice with one of its names.
CString JoinPath(const CString& folder, const CString& name) {
  // A name that starts with a slash is already a full path and is not joined to the folder.
  if (folder.IsEmpty() || name.GetAt(0) == L'/') return name;
  const wchar_t last = folder.GetAt(folder.GetLength() - 1);
  return last == L'/' || last == L'\\' ? folder + name : folder + L"/" + name;
}

int LastSeparator(const CString& path) {
  // ReverseFind gives -1 when nothing is found, so the larger value is the last separator of
  // either kind, or -1 for none.
  return std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize,
                         BOOL bVistaStyle)
    : CDialog(0U, pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  (void)dwSize;
  (void)bVistaStyle;
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.lpstrDefExt = lpszDefExt;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszFileName) {
    // A name too long for the buffer is cut, never written past it.
    const size_t length = std::min<size_t>(wcslen(lpszFileName), MAX_PATH - 1);
    std::wmemcpy(m_szFileName, lpszFileName, length);
    m_szFileName[length] = L'\0';
  }
  if (lpszFilter) {
    m_strFilter = lpszFilter;
    // The system wants null-separated pairs: "Text|*.txt" becomes the two strings "Text" and
    // "*.txt".
    std::replace(m_strFilter.begin(), m_strFilter.end(), L'|', L'\0');
    // Ended by an empty entry even when the caller left out the final "||".
    m_strFilter.push_back(L'\0');
    // Taken only after the last change to m_strFilter, since growing the string may move its
    // characters.
    m_ofn.lpstrFilter = m_strFilter.c_str();
  }
}

INT_PTR CFileDialog::DoModal() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_ofn.hwndOwner = owner->GetSafeHwnd();
  const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  if (!chosen && ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
    // A too-small buffer holds the size needed in its first character; it
    // is no path.
    m_ofn.lpstrFile[0] = L'\0';
  }
  return chosen ? IDOK : IDCANCEL;
}

POSITION CFileDialog::GetStartPosition() const {
  // A null position tells the caller's loop that there is nothing to read.
  if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0 || m_ofn.lpstrFile[0] == L'\0') return nullptr;
  return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const WCHAR* buffer = m_ofn.lpstrFile;
  if (!pos || !buffer) {
    pos = nullptr;
    return CString();
  }
  // Every read stays inside the nMaxFile characters the dialog was given.
  const WCHAR* end = buffer + m_ofn.nMaxFile;
  auto textAt = [end](const WCHAR* p) {
    return CString(p, static_cast<int>(std::find(p, end, L'\0') - p));
  };
  const CString first = textAt(buffer);
  const WCHAR* afterFirst = buffer + first.GetLength() + 1;
  // With "/tmp", "a.txt" and "b.txt" in the buffer, afterFirst is at offset 5 and not null, so
  // this is a list. A null there means a single path even when several were allowed.
  if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || afterFirst >= end || *afterFirst == L'\0') {
    pos = nullptr;  // one path
    return first;
  }
  // Several: the folder, then the names.
  auto p = reinterpret_cast<const WCHAR*>(pos);
  // The start position points at the folder, so the first call skips to the first name. In the
  // example above that is offset 5; the next name starts at 5 + 5 + 1 = 11, and the call returns
  // "/tmp/a.txt".
  if (p == buffer) p = afterFirst;
  // A position inside the folder text or past the buffer is refused and ends the walk.
  if (p < afterFirst || p >= end) {
    pos = nullptr;
    return CString();
  }
  const CString name = textAt(p);
  const WCHAR* next = p + name.GetLength() + 1;
  pos =
      next < end && *next != L'\0' ? reinterpret_cast<POSITION>(const_cast<WCHAR*>(next)) : nullptr;
  return JoinPath(first, name);
}

CString CFileDialog::GetPathName() const {
  POSITION pos = GetStartPosition();
  return pos ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const {
  const CString path = GetPathName();
  // Without a separator this is Mid(0), the whole path.
  return path.Mid(LastSeparator(path) + 1);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(L'.');
  // Only the last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar".
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  const CString path = GetPathName();
  const int sep = LastSeparator(path);
  // The separator is left off: "/tmp/a.txt" gives "/tmp".
  return sep < 0 ? CString() : path.Left(sep);
}
