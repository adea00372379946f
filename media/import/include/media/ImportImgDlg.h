// CImportImgDlg: the modal dialog in which the user picks pictures on disk:
// the shell folder tree on the left, the pictures of the chosen folder as
// thumbnails on the right (filled in the background), and an import button
// enabled while pictures are selected. After DoModal returned IDOK the
// caller reads m_arrResult: the full paths of the selected pictures, in list
// order; it is empty after a cancel.
#pragma once

#include <string>
#include <vector>

#include "foundation/CusListCtrl.h"
#include "foundation/ImageButton.h"
#include "host/FoldersTreeCtrl.h"
#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}
namespace THREAD {
class CLoadImgFromFolderThread;
}

class CImportImgDlg : public CDialog {
  DECLARE_DYNAMIC(CImportImgDlg)

 public:
  enum { IDD = 189 };
  enum { IDC_IMPORT_LIST = 1027, IDC_IMPORT_TREE = 1030 };
  enum { IDC_IMPORT_OK = 11230, IDC_IMPORT_CANCEL = 11231, IDC_IMPORT_CLOSE = 11232 };
  enum { THUMB_WIDTH = 120, THUMB_HEIGHT = 90 };

  explicit CImportImgDlg(CWnd* pParent = nullptr);
  ~CImportImgDlg() override;

  // Whether GDI+ decodes the file as a picture, whatever its extension.
  static BOOL IsImageFile(const CString& strPath);

  // Empties the list and shows the pictures of the folder (no trailing
  // "\"), restarting the thumbnail worker.
  void LoadFolder(const CString& strFolder);

  CCusListCtrl m_listCtrl;                       // control 1027
  CFoldersTreeCtrl m_treeCtrl;                   // control 1030
  CImageList m_imageList;                        // 120 x 90, 32-bit; the list's normal images
  std::vector<std::wstring> m_arrFileNames;      // item i shows name i with image i
  std::vector<std::wstring> m_arrResult;         // filled by the import button
  std::vector<CImageButton*> m_arrButtons;       // owned
  THREAD::CLoadImgFromFolderThread* m_pThread;   // owned; null when none
  Gdiplus::Image* m_pBkImage;                    // owned
  CString m_strFolder;                           // the shown folder, no trailing "\"
  int m_nSelectedCount;                          // as the list reported last
  // The full paths of the folder's pictures that cannot be shown (damaged
  // or cut short, or named as pictures and none), in folder order; they are
  // not listed, and the dialog says how many. After IDOK the caller names
  // them with what the import itself leaves out.
  std::vector<std::wstring> m_arrUnreadable;
  // The names of the folder's files named as pictures that hold a backslash:
  // every file function here reads it as a separator, so such a name would
  // name another file, maybe in another folder. They are not listed, and
  // the dialog says how many; the caller names them too.
  std::vector<std::wstring> m_arrBadNames;
  CImageButton* m_pImportBtn;                    // the button 11230, null when the layout has none

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Buttons, background, placement and window region from the layout.
  void LoadSkin();
  // Stops and deletes a running thumbnail worker.
  void StopThread();
  // The result list from the list's selection, then IDOK.
  void DoImport();
  CRect StatusRect() const;

  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnImport();
  afx_msg void OnCancelBtn();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnListChecked(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static CDC* GetBkDC(CWnd* owner);
  CDC m_memDC;
  CBitmap m_memBitmap;
};
