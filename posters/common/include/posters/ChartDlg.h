// CChartDlg: the posting dialog. It shows the picture to be posted, lets the
// user edit the text against a limit of 140 UTF-16 units with a live
// counter, and hands the text over to the program on publish. One
// implementation serves both posters, configured by their PosterBuild.
#pragma once

#include <memory>

#include "foundation/ImageButton.h"
#include "mfc/Afx.h"
#include "posters/ClickStatic.h"
#include "posters/DialogFace.h"
#include "posters/PosterBuild.h"

namespace Gdiplus {
class Image;
}

// The longest text a post may carry, in UTF-16 units.
constexpr int kPosterTextLimit = 140;

// Where a picture of w x h goes in the preview box of a client box spanning
// the width clientWidth from clientLeft: the box is 135 high from y = 97.
RECT PreviewPlacement(int clientLeft, int clientWidth, int w, int h);

class CChartDlg : public CDialog {
  DECLARE_DYNAMIC(CChartDlg)

 public:
  // parent null: the desktop window when the build says so, else none.
  explicit CChartDlg(const PosterBuild& build, CWnd* parent = nullptr);
  ~CChartDlg() override;

  // Plovan sets the fields through these; SetText also fills the edit when
  // the window exists. Kestrix may write the fields directly.
  void SetUserName(const CString& name) { m_strUserName = name; }
  void SetPicturePath(const CString& path) { m_strPicturePath = path; }
  void SetText(const CString& text);
  // The text as last read from the edit (at publish) or set.
  const CString& GetText() const { return m_strText; }
  const PosterBuild& Build() const { return m_build; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;

  // Picture path, initial text (and, after publish, the text handed over),
  // user name and background path.
  CString m_strPicturePath;
  CString m_strText;
  CString m_strUserName;
  CString m_strBkImage;

  HRGN m_hRgn = nullptr;  // the window region, kept for the dialog's life

  CEdit m_editText;
  CImageButton m_btnFace;
  CImageButton m_btnClose;
  CImageButton m_btnPublish;
  CStatic m_stcPrompt;
  CStatic m_stcCount;
  CStatic m_stcUnit;
  CStatic m_stcUser;
  CClickStatic m_stcSwitch;

  CFont m_fontNumber;
  CFont m_fontUser;
  CFont m_fontLabel;
  CFont m_fontText;

  // Counter state: over the limit (1) or not (0); label state now and when
  // last repainted (1 within, 2 over).
  int m_nOverLimit = 0;
  int m_nLabelState = 1;
  int m_nPaintedState = 1;

  // The dialog's face: background, preview and caption, drawn once on
  // opening; painting and the transparent labels copy from it.
  posters::CDialogFace m_face;

 protected:
  // Shows a message box with the build's caption.
  virtual void ShowMessage(const CString& text);
  // Ends the dialog as cancelled (close button, close request, Esc); in a
  // build that says so, the program's main frame is asked to close too.
  void CloseDialog();
  void Repaint(CWnd& label);
  void DrawFace();
  void CreateLabel(CStatic& label, const CString& text, DWORD style, const RECT& rect, UINT id, CFont& font);
  void CreateButton(CImageButton& button, const CString& caption, DWORD style, const RECT& rect, UINT id,
                    const CString& hover, const CString& pressed, const CString& normal);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnEnChangeText();
  afx_msg void OnFace();
  afx_msg void OnCloseButton();
  afx_msg void OnSwitchUser();
  afx_msg void OnPublish();
  DECLARE_MESSAGE_MAP()

  PosterBuild m_build;
};
