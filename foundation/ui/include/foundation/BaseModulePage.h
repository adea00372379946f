// CBaseModulePage: the base of every page of a module. Beside the window
// base it reports and runs the tool-bar commands of the page.
#pragma once

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"

class CBaseModulePage : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CBaseModulePage)

 public:
  CBaseModulePage() = default;
  explicit CBaseModulePage(GetBkDCProc proc) : CBaseModuleWnd(proc) {}

  // The state of a command's tool button (2 normal, 3 disabled); E_NOTIMPL here.
  virtual HRESULT GetCmdState(UINT command, int* state);
  // Runs a command; x and y are the two halves of its argument. E_NOTIMPL here.
  virtual HRESULT ExecCmd(UINT command, int x, int y);
  // A message the module hands its current page: UWM_MODULE_COMMAND runs
  // ExecCmd; *handled tells whether it succeeded. Others: S_OK, unhandled.
  virtual HRESULT OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* handled);

  // The page's code (2 diary list, 4 diary edit, 11 home page …), which the
  // modules keep in their page history and the tool bars ask for.
  int m_nPageCode = 0;

 protected:
  // Makes the page's kept background: a memory DC of the client size with the
  // skin drawn into it, the picture item `ownPicture` hidden first (the page
  // paints that one itself, only while needed). What the pointers held
  // before is not freed here.
  void MakeKeptBackground(int ownPicture, CDC*& bkDC, CBitmap*& bkBitmap, CBitmap*& oldBitmap);
  // Paints the client area into dc: the kept background (nothing without
  // one); or, while `withPicture`, the owner's background with the picture
  // item `picture` over it.
  void PaintKeptBackground(CDC* dc, CDC* kept, BOOL withPicture, int picture);
};
