// CSelBackMusicDlg: the modal dialog in which the user builds the story's
// background-music list. On the left the shell folder tree, in the middle
// the MP3 files of the chosen folder with check boxes, on the right the
// chosen files in the order they were checked. OK replaces the program's
// music list (CAppConfig::m_arrMusic) with the chosen files; the other
// buttons leave it as it was. The dialog plays nothing itself.
#pragma once

#include <vector>

#include "foundation/CheckListCtrl.h"
#include "host/FoldersTreeCtrl.h"
#include "mfc/Afx.h"

class CImageButton;
namespace Gdiplus {
class Image;
}

class CSelBackMusicDlg : public CDialog {
  DECLARE_DYNAMIC(CSelBackMusicDlg)

 public:
  enum { IDD = 190 };
  // Controls of the template.
  enum { IDC_MUSIC_TREE = 1030, IDC_MUSIC_FILES = 1045, IDC_MUSIC_CHOSEN = 1046 };
  // The buttons of the layout: OK, cancel and the close mark.
  enum { ID_MUSIC_OK = 11230, ID_MUSIC_CANCEL = 11231, ID_MUSIC_CLOSE = 11232 };

  explicit CSelBackMusicDlg(CWnd* pParent = nullptr);
  ~CSelBackMusicDlg() override;

  // Lists the MP3 files of the folder (no trailing separator needed) in the
  // file list, checking those already chosen; the folder becomes the shown
  // folder.
  void LoadMp3Folder(const CString& folder);
  // The chosen-list item whose file is fullPath (case ignored), or -1.
  int FindChosen(const CString& fullPath) const;
  // A file of the shown folder was checked or unchecked: appends it to, or
  // removes it from, the chosen list.
  void OnCheckChanged(const CString& name, BOOL checked);
  // The full paths of the chosen list, in list order.
  void CollectChosen(std::vector<CString>& out) const;
  // How the chosen list shows a file of folder (ending with a separator):
  // the folder up to its first separator, "....", the separator, the name.
  static CString AbbreviatePath(const CString& folder, const CString& name);

  // Enter and Escape reach the focused control without the dialog's own
  // handling; the system close command is dropped.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- members, in the dialog's order ------------------------------------------
  Gdiplus::Image* m_pBkImage = nullptr;      // the skin background, owned
  std::vector<CImageButton*> m_arrButtons;   // owned, from the "Search_" button sections
  // The folder (ending with a separator) of each file ever chosen while the
  // dialog lives; the chosen list's item data index it.
  std::vector<CString> m_arrFolders;
  CFoldersTreeCtrl m_treeFolders;            // control 1030
  CCheckListCtrl m_listFiles;                // control 1045: the shown folder's MP3 files
  CListCtrl m_listChosen;                    // control 1046: the chosen files
  CString m_strShownFolder;                  // empty at the start

 protected:
  BOOL OnInitDialog() override;
  // The buttons, background, size, place and window region from the skin.
  void LoadSkin();
  // The shown folder followed by its separator.
  CString ShownFolderWithSeparator() const;
  // The status line's rectangle at the foot of the dialog.
  CRect StatusRect() const;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  // wParam the file list's item, lParam non-zero when it is now checked.
  afx_msg LRESULT OnListChecked(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMusicOK();
  afx_msg void OnMusicCancel();
  DECLARE_MESSAGE_MAP()

 private:
  // The painted background, which the image buttons copy from under them.
  static CDC* GetBkDC(CWnd* owner);
  CDC m_memDC;
  CBitmap m_memBitmap;
  LOGFONTW m_lfStatus{};  // the status line's font
};
