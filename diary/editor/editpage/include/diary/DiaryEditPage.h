// CDiaryEditPage: the diary module's edit page (page code 4). It fills the
// module's client area with the edit canvas, on which one diary page is
// edited, and owns the diary information dialog that hosts the head bar
// (date, title, hint text, weather and mood). When shown it opens the diary
// the module names, or starts a new diary page from the template the module
// chose for the child's age; it asks whether to save before the page is
// left, saves on command, saves and uploads, and passes keys, commands,
// resource-strip notices and pop-up results on to the canvas.
//
// The module makes a new edit page each time page code 4 is shown and
// destroys it when another page is shown; so the flags and the dialog's
// headers live for one stay on the page.
#pragma once

#include <memory>

#include "foundation/BaseModulePage.h"
#include "store/DiaryIndexRecord.h"

class CBaseEditPanel;
class CDiaryEditInfoParentDlg;
class CPhotoObj;
class CXMLProfile;
class CXKliveDisk;
struct NetDiskRecord;

// The edit page's page code and its layout items.
#ifndef DIARY_EDIT_PAGE_CODE
#define DIARY_EDIT_PAGE_CODE 4
#endif
#ifndef ID_EDITPAGE_CANVAS
#define ID_EDITPAGE_CANVAS 10750
#endif
#ifndef ID_EDITPAGE_INFO
#define ID_EDITPAGE_INFO 10751
#endif

// Commands the page answers (UWM_MODULE_COMMAND wParam).
#ifndef ID_NEW_DIARY
#define ID_NEW_DIARY 10310
#endif
#ifndef ID_PAGE_BACK
#define ID_PAGE_BACK 10311
#endif
#ifndef ID_REPLACE_PICTURE
#define ID_REPLACE_PICTURE 10314
#endif
#ifndef ID_ADD_OBJECT
#define ID_ADD_OBJECT 10321
#endif
#ifndef ID_SET_DIARY_DATE
#define ID_SET_DIARY_DATE 10323
#endif
#ifndef ID_EDITPAGE_DRAGIMAGE
#define ID_EDITPAGE_DRAGIMAGE 10331
#endif
#ifndef ID_EDITPAGE_DRAGOVER
#define ID_EDITPAGE_DRAGOVER 10332
#endif
#ifndef ID_EDIT_UNDO_PAGE
#define ID_EDIT_UNDO_PAGE 10728
#endif
#ifndef ID_EDIT_REDO_PAGE
#define ID_EDIT_REDO_PAGE 10729
#endif
#ifndef ID_SAVE_DIARY
#define ID_SAVE_DIARY 10730
#endif
// The side panel's 预览: the diary story, opened at this diary.
#ifndef ID_PREVIEW_DIARY
#define ID_PREVIEW_DIARY 10355
#endif

// The resource strings the page shows.
enum DiaryEditPageString {
  IDS_EDITPAGE_IMAGE_FILTER = 330,  // the picture files' filter
  IDS_EDITPAGE_IMAGE_EXT = 331,     // their default extension
  IDS_EDITPAGE_ASK_SAVE = 370,      // save the diary? (yes / no / cancel)
  IDS_EDITPAGE_OPEN_FAILED = 371,   // the diary could not be opened
  IDS_EDITPAGE_ASK_TEMPLATE = 375,  // replace the page by the template? (yes / no)
  IDS_EDITPAGE_NEW_FAILED = 378,    // the new page could not be made
  IDS_EDITPAGE_UPLOAD_FAILED = 748, // the upload failed
};

class CDiaryEditPage : public CBaseModulePage {
  DECLARE_DYNAMIC(CDiaryEditPage)

 public:
  // newDiary: the module's new-diary flag when the page is made.
  explicit CDiaryEditPage(BOOL newDiary);
  ~CDiaryEditPage() override;

  // ---- overridden operations of the window base -------------------------------
  // Hiding: the canvas hides its object editors, then the page hides.
  // Showing: opens the module's diary or starts a new one, tells the main
  // window (page activated, caption) and, for a new diary, opens the
  // information dialog; then the page shows.
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override;
  // WM_CLOSE to the canvas, deletes it, then the base's lists.
  void DestroyCtrls() override;
  // Section prefix "DiaryEditPage_", then the base's reading.
  int LoadLayout(CXMLProfile* profile) override;
  // The canvas renders the page into the picture file; its result.
  BOOL SaveAsImage(CString path) override;
  // Makes the canvas from item 10750 (its layout from the diary module's
  // profile, asked of the main window); items 10750 and 10751 stay where
  // the layout puts them. Arguments unused; 0.
  int CreateChildWnds(int flag, int param) override;

  // ---- overridden operations of the page base ---------------------------------
  // -1 without a canvas or its history; else 0 with 10314 -> 2 and the undo
  // (10728) and redo (10729) buttons 2 or 3 by their stacks.
  HRESULT GetCmdState(UINT command, int* state) override;
  // The command table (leave prompt, replace picture, undo, redo, save);
  // E_FAIL for the rest. The strip's drag notices (10331, 10332) are taken
  // whole in OnPageMessage, never here.
  HRESULT ExecCmd(UINT command, int x, int y) override;
  // Keys, close and switch prompts, wheel, add object, pop-up results, the
  // information dialog, save and upload, strip drags; the base runs after
  // whenever *result is still 0.
  HRESULT OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // ---- own operations ------------------------------------------------------------
  // With ask, the save prompt first (any answer but IDYES returned at once;
  // right after a close or switch was answered, 7 without asking again);
  // then the dialog's header into the page and the page saved. The answer:
  // 6 IDYES, 7 IDNO, 2 IDCANCEL, 8 the box's close button.
  int SaveDiary(BOOL ask);
  // Uploads the saved diary to the cloud disk with the person's stored
  // authorisation: 1 done (a failed upload is reported, and the next sync
  // sends the page), -1 when the cloud disk refused the authorisation.
  int SaveAndUpload();

  // ---- state the module and the tests read ---------------------------------------
  CBaseEditPanel* GetEditPanel() const { return m_pEditPanel; }
  CDiaryEditInfoParentDlg* GetInfoDlg() const { return m_pInfoDlg.get(); }
  BOOL IsSavedByCommand() const { return m_bSavedByCmd; }
  BOOL IsNewDiary() const { return m_bNewDiary; }

 protected:
  // ---- helpers --------------------------------------------------------------------
  // The prompt's conditions; 7 when nothing asks for a save, else the box's
  // answer to string 370.
  int AskSave();
  // Whether the page shown holds what is not stored: changes, a header
  // changed in the information box, or a new page.
  BOOL HoldsUnsaved();
  // The dialog has been opened at least once (so its header counts).
  BOOL InfoDlgOpened() const;
  // The dialog's header, then the canvas saves the page; TRUE when it was
  // stored (kept for the caller). A page the sync replaced or moved since is
  // followed first (FollowStoredPage), so the header goes to the page shown.
  BOOL SavePage();
  // After a sync: an unchanged page shows as it is stored now, or where the
  // sync moved it (another computer's page took its number); the module
  // then opens that page.
  void FollowStoredPage();
  // The page document's serial number, 0 without one.
  int CurrentSerial() const;
  // 10314: a picture file chosen in an Open dialog replaces the selected
  // photo's picture.
  void ReplaceSelectedPicture();
  // The dialog's edited header into the page document (its save writes the
  // index row); nothing before the dialog was opened.
  void ApplyEditedHeader();
  // The save command (10730).
  void SaveByCommand();
  // The leave prompt of the module commands 10310, 10311, 10323.
  HRESULT LeaveForCommand();
  // 10355: the leave prompt (Cancel stays), then the diary story is asked
  // for; the main frame opens it at this diary.
  void PreviewDiary();
  // The leave prompt of WM_CLOSE and UWM_SWITCH_MODULE; TRUE when refused.
  BOOL LeaveForClose();
  // Opens the diary to open, or starts a new page (template, then the XML
  // "default" template, then string 378).
  void OpenModuleDiary();
  // UWM_EDIT_POPUP: wParam 0 commits the head bar's name; else the modal
  // dialog over a matte.
  void ShowInfoDialog(WPARAM wParam);
  // The crop dialog for a picture object; *done = 1 after an accepted crop.
  void CropPicture(BOOL* done, CPhotoObj* photo);
  // A dropped template replaces the page after asking (string 375).
  void ReplaceByTemplate(int templateSerial, int serial);
  // The program's message box with a resource string; its answer.
  int ShowMessage(UINT stringId, UINT type);
  // Signs the client in for the record: 0 signed in, else not.
  virtual int AuthorizeDisk(CXKliveDisk& disk, NetDiskRecord& record);
  // The page's module (its parent) and the main window.
  CWnd* GetModuleWnd() const;
  // The canvas shows the page at its own pixels. Where the page's client
  // area is smaller than the canvas's layout rectangle (the module area at
  // the main window's normal size is shorter than a diary page), scroll bars
  // show, and the canvas stands moved by their positions, so that every part
  // of the page can be brought into view; where it fits, the bars go and
  // the canvas stands where the layout puts it.
  void UpdateScrollBars();
  // The canvas at its layout place less the scroll bars' positions; the
  // picture-edit bar follows its photo.
  void PlaceCanvas();
  // One step of a scroll bar (SB_HORZ or SB_VERT) by its code.
  void ScrollBy(int bar, UINT code);

  // ---- message handlers ------------------------------------------------------------
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnApplyTemplateFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnApplyResourceFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTextChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEditPanelNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteObject(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEditPopup(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // ---- members, in their order -------------------------------------------------------
  CBaseEditPanel* m_pEditPanel = nullptr;  // owned, made with the children
  // The information dialog (dialog 105), run modally on demand: the edited
  // and the starting header, the head bar while open, the opened flag.
  std::unique_ptr<CDiaryEditInfoParentDlg> m_pInfoDlg;
  BOOL m_bSavedByCmd = FALSE;  // set by the save command
  BOOL m_bNewDiary = FALSE;    // the module's flag at construction; the save command clears it
  BOOL m_bLastSaveOk = FALSE;  // the last save reached the store
  // A close or switch was just answered; the deactivation that follows does
  // not ask again.
  BOOL m_bLeaveAnswered = FALSE;
  RECT m_rcCanvas = {0, 0, 0, 0};  // the canvas's layout rectangle
  BOOL m_bPlacingBars = FALSE;     // the bars are being shown or hidden (their WM_SIZE)
};
