// CBaseEditPanel: the edit canvas of the diary edit page. A child window that
// shows one diary page (CDiaryPageDoc) and lets the user edit its text and
// photo objects with the mouse, the keys, the context menus, the floating
// text editor, the picture-edit bar and drag and drop. It owns the page
// document being edited and the page's undo controller; every change it
// makes to the page is recorded as an edit command (already applied when it
// is pushed), after which the main window is asked to refresh the undo and
// redo tool buttons.
//
// Page coordinates are client pixels: the document draws its 800 × 600 page
// into the client rectangle.
//
// The source is split by concern: EditPanel.cpp (creation, painting, mouse,
// editors, page life, undo, saving), EditPanelCommands.cpp (menus, keys,
// wheel, picture-edit bar commands) and EditPanelDrops.cpp (drops, resource
// files, theme saving).
#pragma once

#include <string>

#include "diary/DragDropTarget.h"
#include "foundation/BaseModuleWnd.h"
#include "user/Ole.h"
#include "user/ShellApi.h"

class CBaseObj;
class CTextObj;
class CPhotoObj;
class CDiaryPageDoc;
class COperationCtrl;
class CXMLProfile;
class CImageList;
class COleDataObject;
class CTextEditView;
class CImgEditWnd;

// The canvas's drag modes.
enum EditPanelDragMode {
  EDIT_DRAG_IDLE = 0,
  EDIT_DRAG_MOVE = 2,
  EDIT_DRAG_RESIZE = 3,
  EDIT_DRAG_ROTATE = 4,
};

// Program cursors the canvas shows over handles and bodies.
enum EditPanelCursor {
  IDC_PANEL_RESIZE = 126,
  IDC_PANEL_MOVE = 127,
  IDC_PANEL_ROTATE = 162,
};

// Command ids the canvas answers besides the object menus' (1001 to 1050).
enum EditPanelCommand {
  ID_PANEL_PASTE = 1003,
  ID_PANEL_SAVE_IMAGE = 1013,
  ID_PANEL_SAVE_THEME = 1021,
  ID_PANEL_BLACK_WHITE = 1030,
  ID_PANEL_MENU_FIRST = 1001,
  ID_PANEL_MENU_LAST = 1050,
  ID_PANEL_POPUP = 10334,  // the edit page's pop-up of resources
};

// The picture-edit bar's commands (UWM_IMAGE_EDITED wParam).
enum ImgEditCommand {
  ID_PANEL_BAR_ROTATE = 10865,
  ID_PANEL_BAR_MIRROR_H = 10866,
  ID_PANEL_BAR_MIRROR_V = 10867,
  ID_PANEL_BAR_WIDEN = 10868,
  ID_PANEL_BAR_NARROW = 10869,
  ID_PANEL_BAR_EFFECT = 10870,
  ID_PANEL_BAR_ALPHA = 10871,
  ID_PANEL_BAR_CROP = 10872,
  ID_PANEL_BAR_DELETE = 10873,
};

// Resource strings the canvas shows.
enum EditPanelString {
  IDS_PANEL_SAVE_FAILED = 700,    // the page could not be saved (yes / no)
  IDS_PANEL_KEPT_COPY = 749,      // the save kept another computer's version as "%s"
  IDS_PANEL_DELETE_PHOTO = 620,   // delete the photo? (yes / no)
  IDS_PANEL_MENU_COPY = 426,
  IDS_PANEL_MENU_PASTE = 427,
  IDS_PANEL_MENU_SAVE_IMAGE = 437,
  IDS_PANEL_MENU_SAVE_THEME = 447,
};

class CBaseEditPanel : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CBaseEditPanel)

 public:
  CBaseEditPanel();
  ~CBaseEditPanel() override;

  // ---- overridden operations of the window base -------------------------------
  // With show = 0 the picture-edit bar is destroyed; the canvas itself is
  // never shown, hidden or moved here. 0.
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override;
  // Closes the text editor, frees the history, the page, the drop target and
  // the picture-edit bar, then the base's lists.
  void DestroyCtrls() override;
  // Keeps the profile (the container pictures come from it) and reads the
  // "_" sections.
  int LoadLayout(CXMLProfile* profile) override;
  // Renders the page without the selection into a picture file; 1, or 0
  // without a page.
  BOOL SaveAsImage(CString path) override;

  // ---- virtual operations of the canvas, in slot order --------------------------
  // The mouse wheel scales the selected object. *result := 0; 0.
  virtual LRESULT FilterPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual DROPEFFECT OnDataDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                    CPoint point);
  // Never called for the canvas; 1.
  virtual DROPEFFECT OnDataDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                  DROPEFFECT dropList, CPoint point);
  virtual BOOL TakeDroppedData(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                               CPoint point);
  virtual void OnDataDragLeave(CWnd* pWnd);
  virtual DROPEFFECT OnDataDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                     CPoint point);

  // ---- page life ----------------------------------------------------------------
  // Opens a saved page: 0, or the default XML template's result when it does
  // not load; -1 for serial 0.
  int OpenDiary(int serial);
  // After a sync: an unchanged page that the sync replaced in the store is
  // shown anew, or where it went when the sync moved it to another number;
  // a changed one stays (its save keeps the other version). True when the
  // page was opened anew.
  bool ReloadIfReplaced();
  // A new page from a stored template; -1 leaves the current page untouched.
  int NewFromTemplate(int templateId, int serial);
  // A new page from the "default" entry of an XML template file; 0 or -1.
  int NewFromXmlTemplate(const std::wstring& file);
  // Saves the page; the page save's result, 0 on failure (string 700 asked).
  int Save();
  void Undo();
  void Redo();
  // Either history stack non-empty, or the page's modified flag.
  BOOL IsModified();
  // A default-sized object (1 text, 2 photo) with its add command; or null.
  CBaseObj* AddObjectCmd(int kind);
  // Copies the editor's working copy into the page's object of the same
  // identity (the lock stays the page's) and marks the page modified; a copy
  // that changes nothing leaves the page as it is. Not undoable.
  void ApplyTextObject(CTextObj* text);
  // Re-places the picture-edit bar beside its photo; 1.
  int FollowWindowMove();
  // Shows (SW_SHOW) or hides (SW_HIDE) the editor of the selected object.
  void ShowObjectEditors(int nCmdShow);

  // ---- commands, menus and keys (EditPanelCommands.cpp) --------------------------
  // The canvas's own menu over empty page space, at a screen point.
  void ShowPageMenu(CPoint screen);
  // A key press the edit page passes on; *result := 0 (never consumed).
  // kSaveKey for the save keys (Ctrl+S, Ctrl+F4): the page saves the diary
  // with its header, as its save command does; else 0.
  static constexpr int kSaveKey = 1;
  int OnKeyCommand(UINT code, LRESULT* result);
  // Turns the object by angle degrees (or to it when absolute) with its
  // command; 1, or 0 without a visible object.
  int RotateSelected(CBaseObj* object, int angle, BOOL absolute);
  // Grows or shrinks the selected object by a tenth on every side; 1 or 0.
  int ScaleSelected(BOOL grow);
  // Moves the selected object 2 pixels in an arrow key's direction; 1 or 0.
  int MoveByKey(UINT key);
  // Moves an edge of the selected object 2 pixels (Ctrl: the edge the arrow
  // points to outward, else the opposite edge toward the arrow); 1 or 0.
  int ResizeByKey(UINT key, BOOL ctrl);

  // ---- drops, resource files and theme saving (EditPanelDrops.cpp) ---------------
  // Marks the photo object or the page that a resource of this kind would
  // land on if the drag ended now.
  void TrackDragOver(int kind);
  // On: the drop target takes drags and WM_DROPFILES is refused; off: the
  // reverse.
  void SetDropMode(BOOL on);
  // jpg, jpeg, bmp, png, ico, gif, tiff, ignoring case.
  static BOOL IsImageFile(const std::wstring& name);
  // A new photo object of the file, centred on (x, y); nothing remains when
  // the picture does not load.
  void AddPictureFileAt(const std::wstring& path, int x, int y);
  // A resource chosen in the edit page's pop-up; 0, or -1 for an empty path.
  int AddResourceFile(const std::wstring& path, int kind);
  // A background applied by the edit page, recorded whatever the load gives.
  void SetBackgroundCmd(const std::wstring& path);
  // A 170 × 32 text object centred on the point; or null.
  CTextObj* AddTextObjectCmd(CPoint point, const std::wstring& fontFace);
  // Saves the page as a theme; the template save's result, 0 on failure.
  int SaveAsTemplate(const std::wstring& name, const std::wstring& summary, int youngestAge,
                     int oldestAge);
  // The rectangle a new object made from a w × h picture gets inside the
  // box (never enlarged; the aspect kept), centred on the box's centre.
  static RECT FitPictureRect(const RECT& box, int w, int h);

  // ---- state the edit page and the tests read --------------------------------------
  COperationCtrl* GetUndoCtrl() const { return m_pUndoCtrl; }
  CDiaryPageDoc* GetPageDoc() const { return m_pPageDoc; }
  CTextEditView* GetTextEditor() const { return m_pTextEditView; }
  CImgEditWnd* GetImgEditWnd() const { return m_pImgEditWnd; }
  // The edit page hands over the drag image of a strip drag (not owned).
  void SetDragImage(CImageList* image) { m_pDragImage = image; }
  CImageList* GetDragImage() const { return m_pDragImage; }
  int GetBkFrameFlag() const { return m_nBkFrame; }
  int GetDragMode() const { return m_nDragMode; }
  int GetActiveHandle() const { return m_nActiveHandle; }

  // The anchor of a handle (6 to 14) on the object's unturned rectangle,
  // turned about its centre by its whole angle: what resize and turn
  // commands record.
  static POINT GetHandleAnchor(const CBaseObj* object, int handle);

 protected:
  // ---- helpers ------------------------------------------------------------------
  // Handle code (6 to 14), 15 for a body, or 0; selects what it hits and
  // starts the matching drag mode.
  int HitTestAt(CPoint point);
  // The resize, rotate or move cursor for a code, else the arrow.
  void SetHandleCursor(int code);
  // Mode 1: shows the editor on the object (made when needed); mode 2 hides
  // it. 0.
  int OpenTextEditor(CTextObj* text, int mode);
  // Shows (create = 1) and places the picture-edit bar beside the selected
  // photo, or hides it when the selection does not want it.
  void ShowPictureBar(int create);
  // The text editor is visible and the focus is one of its children.
  BOOL IsTextEditorFocused();
  // Makes the page document for the serial and gives it the container
  // pictures of the layout profile.
  CDiaryPageDoc* MakePageDoc(int serial);
  void LoadContainerImages(CDiaryPageDoc* doc);
  // Prepares the photo objects' scratch surface for a client DC.
  void PreparePhotoObjects();
  // Clears the history, or makes it.
  void ResetUndoCtrl();
  // Posts the undo and redo tool buttons' refresh to the main window.
  void RefreshUndoButtons();
  // Drops the selection without the document's notice, so nothing of it is
  // rendered (posts the selection tools' refresh when there was one).
  void DropSelectionForRender();
  // The page (white, the page, the green frame when flagged) into the DC.
  void RenderPage(CDC* dc, const RECT& client, BOOL frame);
  // The page without its selection marks, drawn at the client size and saved
  // as a picture file.
  BOOL SavePagePicture(const CString& path, BOOL frame);
  // Records a command with the history (made when missing).
  void RecordCommand(class CAbstractCmd* command);

  // ---- message handlers ------------------------------------------------------------
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg LRESULT OnDropFilesMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMenuCommand(UINT nID);
  afx_msg void OnEditPopupCommand();
  afx_msg LRESULT OnTextEditorKey(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImageEdited(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // ---- members, in their order ------------------------------------------------------
  CPoint m_ptStart;                        // where the left button went down
  CPoint m_ptLast;                         // the last point seen during a drag
  int m_nDragMode = EDIT_DRAG_IDLE;        // EditPanelDragMode
  int m_nActiveHandle = 0;                 // handle being dragged, 0 when none
  COperationCtrl* m_pUndoCtrl = nullptr;   // owned
  CDiaryPageDoc* m_pPageDoc = nullptr;     // owned
  CDragDropTarget m_dropTarget;            // forwards drags over the canvas
  int m_nBkFrame = 0;                      // 1 while a background is dragged over
  CXMLProfile* m_pProfile = nullptr;       // not owned
  CImageList* m_pDragImage = nullptr;      // not owned
  CImgEditWnd* m_pImgEditWnd = nullptr;    // owned, made on demand
  CTextEditView* m_pTextEditView = nullptr;  // owned, made on demand

  // Where the object under a move drag was last moved to, so the release
  // records exactly the displacement applied.
  CPoint m_ptMoved;
};
