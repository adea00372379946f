// CDiaryEditInfo: the head bar of a diary page, in which the user sees and
// changes the page's index data: its date (picked in the floating
// calendar), its name, a free multi-line hint text, its weather and its mood
// (picked from icon grids that pop up under their icons). It edits a working
// copy of the index record; its owner dialog takes the header back and the
// edit page saves it.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "mfc/Afx.h"
#include "mfc/RichEditCtrl.h"
#include "store/DiaryIndexRecord.h"

class CTransparentEdit;
class CImageButton;
class CImageCheckButton;
class CTransparentDlg;
class CImageListWnd;

class CDiaryEditInfo : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CDiaryEditInfo)

 public:
  enum {
    IDC_EDITINFO_DATE = 10331,
    IDC_EDITINFO_WEATHER = 10752,
    IDC_EDITINFO_MOOD = 10753,
    IDC_EDITINFO_NAME = 10754,
    IDC_EDITINFO_HINT = 10756,
    IDC_EDITINFO_CHECK = 10757,
    IDC_EDITINFO_OK = 10758,
    IDC_EDITINFO_CANCEL = 10759,
  };
  // The floating calendar's size and its gap under the date button; the
  // pop-ups' offset left of their button.
  enum { kCalendarWidth = 159, kCalendarHeight = 189, kCalendarGap = 2, kPopupShift = 28 };

  CDiaryEditInfo();
  ~CDiaryEditInfo() override;

  // Closes and deletes the controls, pop-ups and grids, frees the
  // background DC and empties the layout lists.
  void DestroyCtrls() override;
  // Reads the "EditInfo_" sections.
  int LoadLayout(CXMLProfile* profile) override;
  // Turns the layout's "Edit" and "Btn" items into controls.
  int CreateChildWnds(int flag, int param) override;

  // Shows a diary: copies record, finds the weather and mood icons, sets the
  // date button's caption and fills the name and hint controls.
  void SetDiaryInfo(const DiaryIndexRecord& record);
  // Takes the name from the name control into the working record and tells
  // the main window the new caption (UWM_SET_CAPTION).
  void CommitDiaryName();
  // Reads the texts back from the controls, then copies the working
  // record's header into out (key, flags and spare fields stay).
  void CollectDiaryInfo(DiaryIndexRecord& out);

  // The head bar's background DC for its transparent children and pop-ups.
  static CDC* GetBkDC(CWnd* owner);
  // The hint editor's window procedure: Ctrl+C and Ctrl+X go to the head bar
  // as UWM_CLIPBOARD_TEXT, and only there.
  static LRESULT CALLBACK HintEditProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Hides the open pop-up at a left press outside it and removes itself.
  static LRESULT CALLBACK PopupMouseHookProc(int code, WPARAM wParam, LPARAM lParam);

  // The icon file name of a weather or mood value ("01.png" for 0), and the
  // value an icon path gives (the number of its file name less one; -1 when
  // the name is not a number).
  static std::wstring IconFileName(int value);
  static int ValueFromIconPath(const std::wstring& path);
  // The icon path of value in folder: the candidate folder\NN.png when the
  // folder lists it and it loads as a picture, else empty.
  static std::wstring FindIconPath(const std::wstring& folder, int value);
  // "%d.%02d.%02d" of the local date of seconds since 1970.
  static CString FormatDate(int seconds);

  CRichEditCtrl* m_pHintEdit = nullptr;       // 10756
  std::vector<CTransparentEdit*> m_vecEdits;  // every other "Edit"
  std::vector<CImageButton*> m_vecButtons;    // every other "Btn"
  CImageCheckButton* m_pCheckBtn = nullptr;   // 10757
  CDC* m_pBkDC = nullptr;                     // the skin, drawn once
  DiaryIndexRecord m_record;                  // the working record
  CTransparentDlg* m_pWeatherPopup = nullptr;
  CTransparentDlg* m_pMoodPopup = nullptr;
  CTransparentDlg* m_pOpenPopup = nullptr;  // shown last, not owned
  RECT m_rcWeather = {71, 90, 106, 120};
  RECT m_rcMood = {180, 90, 215, 120};
  std::wstring m_strWeatherPath;
  std::wstring m_strMoodPath;
  HHOOK m_hHook = nullptr;
  CImageListWnd* m_pWeatherGrid = nullptr;
  CImageListWnd* m_pMoodGrid = nullptr;

  // The hint editor's previous window procedure and the head bar that owns
  // the mouse hook; only one head bar lives at a time.
  static WNDPROC s_pfnHintEditProc;
  static CDiaryEditInfo* s_pHookOwner;

  // The name control: the first 10754 among the edits, else the buttons.
  CWnd* GetNameCtrl() const;
  CImageButton* GetDateButton() const;

 protected:
  // Opens or closes the weather (or mood) pop-up, building it first.
  void TogglePopup(BOOL weather);
  // Builds a pop-up and its grid; FALSE when the grid cannot be made.
  BOOL BuildPopup(BOOL weather);
  // Moves the pop-ups under their buttons.
  void PlacePopups();
  void HidePopups();
  void RemoveHook();
  void DrawIcon(CDC* dc, const std::wstring& path, const RECT& rc);

  CBitmap m_bkBitmap;
  CBitmap* m_pOldBkBitmap = nullptr;
  CFont m_dateFont;
  CFont m_hintFont;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDateButton();
  afx_msg void OnCommandRange(UINT nID);
  afx_msg LRESULT OnDatePicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiaryInfoText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPopupResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClipboardText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
