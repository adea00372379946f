// CCusMessageBox: the program's message box, a skinned per-pixel-alpha
// (layered) dialog drawn entirely by the program: background picture, icon,
// the text and a row of self-drawn buttons chosen by the type word, plus a
// Close button in the top-right corner. CTools::ShowMsgBox runs it.
//
// Results: IDOK 1, IDCANCEL 2 (Cancel, Later, Escape), IDRETRY 4, IDYES 6,
// IDNO 7, IDCLOSE 8 (the Close button), and 20 / 21 for the Play and
// Open-folder buttons of type MB_PLAYOPENLATER.
#pragma once

#include <vector>

#include "foundation/DialogTemplates.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

class CXMLProfile;

// The program's own button sets beside the standard MB_* codes.
#define MB_PLAYOPENLATER 0xC001  // Play, Open folder, Later
#define MB_YESLATER 0xC002       // Yes, Later
#define IDPLAY 20
#define IDOPENFOLDER 21
#ifndef MB_ABORTRETRYIGNORE
#define MB_ABORTRETRYIGNORE 0x00000002L
#endif
#ifndef MB_CANCELTRYCONTINUE
#define MB_CANCELTRYCONTINUE 0x00000006L
#endif
#ifndef IDCLOSE
#define IDCLOSE 8
#endif

class CCusMessageBox : public CDialog {
  static constexpr int kTextLineStep = 16;

 public:
  // Button states: one picture each.
  enum { kStatePlain = 0, kStateHighlight = 1, kStatePressed = 2, kStateDisabled = 3 };

  CCusMessageBox(UINT type, LPCTSTR text);
  ~CCusMessageBox() override;

  // Loads a PNG as the box's picture (its size is the box's size); only a
  // successful load replaces the previous one. 0.
  int SetBkImage(CString path);
  // Appends a button: four state pictures, the id it ends the box with, and
  // its place; the right and bottom edges follow the state-0 picture.
  void AddButton(const CString& path0, const CString& path1, const CString& path2,
                 const CString& path3, int result, RECT rc);
  // Rebuilds the layered picture at the client size and pushes it.
  void Redraw();

  // While set, a left-button press presses a button or drags the box; a
  // derived box clears it to turn both off.
  BOOL m_bDragAndPress = TRUE;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The answer of a box of this type that nobody can answer (the display is
  // gone, the session ends): the one that keeps (platform::KeepingAnswer),
  // its last button unless the type names another with MB_KEEPS.
  static int KeepingAnswer(UINT type);
  // A box on screen when the session ends answers as one opened after.
  void OnSessionEnd() override { EndWith(KeepingAnswer(m_nType)); }

  // What the box shows, for its owner and derived boxes.
  int GetButtonCount() const { return static_cast<int>(m_listRect.size()); }
  const RECT& GetButtonRect(int index) const { return m_listRect[index]; }
  int GetButtonState(int index) const { return m_listState[index]; }
  int GetButtonResult(int index) const { return m_listResult[index]; }
  int GetFocusIndex() const { return m_nFocus; }
  const CString& GetText() const { return m_strText; }
  const RECT& GetIconRect() const { return m_rcIcon; }
  // A text too long for its rectangle at the smallest size scrolls (wheel,
  // arrow and page keys, the bar at its right): how far it can scroll, in
  // pixels (0 when it fits), and how far it is scrolled now.
  int GetTextOverflow() const { return m_nTextOverflow; }
  int GetTextScroll() const { return m_nTextScroll; }
  // The bar's track in client coordinates (empty while the text fits).
  const RECT& GetScrollTrack() const { return m_rcTrack; }

 protected:
  virtual void DestroyButtons();
  virtual void CreateButtons();
  virtual void LoadIcon();
  virtual void CreateTextFont(CXMLProfile* profile);
  virtual void ClickButtonAt(UINT flags, POINT pt);
  // Keyboard handling: 0 consumes the key, 1 lets it go on.
  virtual BOOL OnNavigateKey(UINT vk);

  void MoveFocus(BOOL next);
  void EndWith(int result);
  // Scrolls the text to offset (clamped) and redraws.
  void ScrollTextTo(int offset);
  // A press on the scroll bar: the thumb is dragged, the track pages. False
  // when the press is not on the bar.
  bool OnScrollBarPress(POINT point);
  RECT ThumbRect() const;
  void DrawScrollBar(Gdiplus::Graphics& graphics, const Gdiplus::RectF& text);
  // The skin folder of the current settings (with its separator), or "".
  static std::wstring SkinFolder();

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnIgnoredCommand(UINT nID);
  void OnOK() override {}
  void OnCancel() override {}
  DECLARE_MESSAGE_MAP()

  Gdiplus::Image* m_pIcon = nullptr;
  RECT m_rcIcon{50, 50, 50, 50};
  UINT m_nType;
  Gdiplus::Image* m_pBkImage = nullptr;
  HFONT m_hTextFont = nullptr;
  std::vector<RECT> m_listRect;
  std::vector<int> m_listState;
  std::vector<int> m_listResult;
  CString m_strText;
  std::vector<Gdiplus::Image*> m_listImages[4];
  HBITMAP m_hLayeredBitmap = nullptr;
  CDC m_memDC;
  CDC* m_pScreenDC = nullptr;
  int m_nFocus = 0;
  HMODULE m_hUser32 = nullptr;
  int m_nTextOverflow = 0;  // pixels the text reaches below its rectangle
  int m_nTextScroll = 0;    // pixels scrolled, 0 … m_nTextOverflow
  int m_nLineStep = kTextLineStep;
  int m_nTextPage = kTextLineStep;
  RECT m_rcTrack{0, 0, 0, 0};
  BOOL m_bDraggingThumb = FALSE;
  int m_nDragFromY = 0;
  int m_nDragFromScroll = 0;
};
