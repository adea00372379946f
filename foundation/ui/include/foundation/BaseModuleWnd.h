// CBaseModuleWnd: the base of every skinned child window of the program
// (module windows, tool bars, panels, views). It reads its child-window
// rectangles, skin pictures and control descriptions from the sections of a
// layout profile that begin with its own prefix, re-places its child windows
// from the 800 × 600 design whenever its client area changes size, and
// paints its skin over a copy of its owner's background, so that it looks
// transparent over the owner.
#pragma once

#include <string>

#include "foundation/LayoutDescriptions.h"
#include "mfc/Afx.h"

class CXMLProfile;
class IPlugInInterface;  // the module interface; the application shell defines it

// Gives the off-screen memory DC of an owner window (its finished
// background), or null. Windows that paint over their owner are handed one.
typedef CDC* (*GetBkDCProc)(CWnd* owner);

class CBaseModuleWnd : public CWnd {
  DECLARE_DYNAMIC(CBaseModuleWnd)

 public:
  CBaseModuleWnd();
  explicit CBaseModuleWnd(GetBkDCProc proc);
  // Frees the lists themselves; the items are freed by DestroyCtrls.
  ~CBaseModuleWnd() override;

  // Replaces the layout section prefix (a word followed by "_"); 0.
  int SetLayoutSection(std::wstring prefix);

  // Hides the window, or prepares, places (rc when given) and shows it.
  // E_FAIL without a window.
  virtual HRESULT ShowModuleWnd(BOOL show, const RECT* rc);
  // Module windows hand out their module interface; E_NOTIMPL here.
  virtual HRESULT GetPlugInInterface(IPlugInInterface** out);
  // Empties the picture, window and control lists, closing and deleting the
  // child windows. Harmless when the lists are already empty.
  virtual void DestroyCtrls();
  // Appends the items of the window's sections; -1 for a null profile, else 0.
  virtual int LoadLayout(CXMLProfile* profile);
  // Writes the window as a picture; FALSE (nothing written) here.
  virtual BOOL SaveAsImage(CString path);
  // Creates the controls and child windows of the items; nothing here.
  virtual int CreateChildWnds(int flag, int param);
  // Called just before the window is shown; TRUE.
  virtual BOOL PrepareShow();
  // The owner's background under the window, then the picture items; TRUE.
  virtual BOOL DrawSkin(CDC* dc);

  // The rectangle an item gets in a client area of cx × cy: FALSE when the
  // item is not re-placed (its ChangeType is not 1 to 3 or the rectangle
  // would be empty).
  static BOOL PlaceItem(const LayoutWndItem& item, int cx, int cy, RECT* out);

  LayoutWndList m_listWnd;
  LayoutPhotoList m_listPhoto;
  LayoutCtrlList m_listCtrl;
  std::wstring m_strSection;
  GetBkDCProc m_pfnGetBkDC = nullptr;
  CWnd* m_pOwner = nullptr;  // null: the parent window

 protected:
  // The layout's picture item of that index when it loaded; null for an
  // index past the list or a picture that could not be read.
  Gdiplus::Image* Picture(size_t index) const;
  // The window whose memory DC lies under this one.
  CWnd* GetBkOwner() const;
  // Copies the owner's background under the window into dc (nothing without
  // a background callback or a window).
  void DrawOwnerBackground(CDC* dc);
  // Opens the layout's pictures again from their files. A picture keeps its
  // decoded pixels once drawn, one opened afresh only its file's bytes until
  // it is drawn: a window that keeps what it drew in a memory DC calls this
  // once the DC is drawn, so its skin's pixels are held once, in that DC.
  void ReopenPictures();
  // Re-places the child windows of the wnd items for a client area cx × cy.
  void RepositionChildren(int cx, int cy);
  // A press at `point` (client coordinates) on the window's free area drags
  // the main window: WM_NCLBUTTONDOWN on its caption, posted or sent.
  void DragMainWindow(CPoint point, BOOL post);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
