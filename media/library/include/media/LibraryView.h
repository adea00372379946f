// CLibraryView: the window both library views are made on (the photo time
// line and the video library). It keeps the view's profile, the background
// drawn once from the skin and copied under every paint, the cursor, and the
// scroll bar sized to the content; it draws a year's heading bar, and it
// gives the view the focus on a click so that the wheel scrolls it a line.
// What the view draws, how tall that is and how it scrolls are its own.
#pragma once

#include <string>

#include "foundation/BaseModuleWnd.h"

class CXMLProfile;
namespace Gdiplus {
class Brush;
class Font;
class Graphics;
class Image;
class RectF;
}  // namespace Gdiplus

class CLibraryView : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CLibraryView)

 public:
  enum { kHeaderHeight = 31 };

  ~CLibraryView() override;

  // The view's section prefix, the profile kept, base LoadLayout.
  int LoadLayout(CXMLProfile* profile) override;

  // Shows or hides the vertical bar for the content height.
  void UpdateScrollBar();
  // The height of all the view lays out.
  virtual int ContentHeight() const = 0;

  CXMLProfile* m_pProfile = nullptr;  // not owned
  BOOL m_bTrackLeave = TRUE;          // leave-tracking needed
  HCURSOR m_hCursor = nullptr;

 protected:
  // section: the layout section prefix ("PhotoManagerView_").
  explicit CLibraryView(const wchar_t* section);
  CLibraryView(const wchar_t* section, GetBkDCProc proc);

  // Draws the content for a client cw × ch over the background.
  virtual void Paint(Gdiplus::Graphics& g, int cw, int ch) = 0;

  // True on the thread that made the window (or without a window).
  bool OnViewThread() const;

  // A year's heading: its bar (null: none) barWidth wide at (5, y), the
  // separator (null: none) on it, and "<year>年" centred across the bar.
  static void DrawYearHead(Gdiplus::Graphics& g, Gdiplus::Image* bar, int barWidth, Gdiplus::Image* separator, int y,
                           int year);
  // The separator of a heading whose top is at y, at its own width.
  static void DrawSeparator(Gdiplus::Graphics& g, Gdiplus::Image* separator, int y);
  // Text centred both ways in the rectangle; ellipsis trims a long one at a word.
  static void DrawCentred(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font,
                          const Gdiplus::Brush& brush, const Gdiplus::RectF& rect, bool ellipsis);
  // The resource string, empty when missing.
  static std::wstring Res(UINT id);

  static const wchar_t kFontName[];

  // Hides the layout's pictures (the view draws them itself) and takes the
  // arrow cursor.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  // A line up or down, while the content is taller than the client.
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar) = 0;
  afx_msg LRESULT OnRunOnView(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::wstring m_strLayoutSection;
};
