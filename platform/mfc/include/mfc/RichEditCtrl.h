// CRichEditCtrl: the rich edit control ("RichEdit20W"): the edit control's
// text handling plus character formats, event masks and extended
// selections. One character format holds for the whole text.
#pragma once

#include "kernel/String.h"
#include "mfc/Wnd.h"
#include "user/RichEdit.h"

// Turns method calls into window messages to the rich edit control, so text, selection and formats
// live in the control and not in this object. The window must therefore exist before the calls
// have an effect. Structures travel as addresses in LPARAM and are read or filled before
// SendMessage returns, which is why locals can be passed.
class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  CRichEditCtrl() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- selection and editing ----
  void GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
  void GetSel(long& nStartChar, long& nEndChar) const;
  // (0, -1) selects everything.
  void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
  void SetSel(long nStartChar, long nEndChar);
  CString GetSelText() const;
  // With the default FALSE the replacement cannot be undone; pass TRUE for edits the user should
  // be able to take back. An empty selection makes this an insertion at the caret.
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo),
                reinterpret_cast<LPARAM>(lpszNewText));
  }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL bModified = TRUE) {
    SendMessage(EM_SETMODIFY, static_cast<WPARAM>(bModified));
  }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
  }
  // 0 sets the control's default limit.
  void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
  long GetLimitText() const { return static_cast<long>(SendMessage(EM_GETLIMITTEXT)); }
  long GetTextLength() const { return GetWindowTextLength(); }

  // ---- lines and positions ----
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  // The index of the line's first character; -1 stands for the line with the caret.
  int LineIndex(int nLine = -1) const {
    return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(nLine)));
  }
  // The value goes out unchanged, and EM_LINELENGTH reads it as a character index: for the line
  // numbered 3, pass LineIndex(3).
  int LineLength(int nLine = -1) const {
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(nLine)));
  }
  long LineFromChar(long nIndex) const {
    return static_cast<long>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex)));
  }
  int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  void LineScroll(int nLines, int nChars = 0) {
    // The message takes the horizontal amount in WPARAM and the vertical one in LPARAM, the
    // reverse of the parameter order here.
    SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines);
  }
  CPoint GetCharPos(long lChar) const;
  int CharFromPos(CPoint pt) const {
    // A rich edit control reads the point through a pointer, unlike the plain edit control, which
    // takes both coordinates packed into LPARAM.
    POINT p = pt;
    return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
  }
  void GetRect(LPRECT lpRect) const {
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
  }
  void SetRect(LPCRECT lpRect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }

  // ---- formats and events ----
  // Each returns the mask of the format parts that hold.
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  BOOL SetWordCharFormat(CHARFORMAT& cf);
  DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
  // Replaces the whole mask and returns the old one. To add one event, combine it with
  // GetEventMask() first, or the events already asked for stop arriving.
  DWORD SetEventMask(DWORD dwEventMask) {
    return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
  }
  // bSysColor TRUE goes back to the system's window colour; returns the old colour.
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(bSysColor), cr));
  }

 private:
  BOOL SetCharFormat(WPARAM scope, CHARFORMAT& cf);
};
