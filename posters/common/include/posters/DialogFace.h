// What the posters' skinned dialogs share: the dialog's face drawn once into
// a picture of its client size, copied to the screen at each paint and under
// each transparent label; their pictures read from the skin; the drag that a
// press on the dialog's surface starts; and the three arguments the main
// program starts a poster with.
#pragma once

#include <memory>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

namespace posters {

class CDialogFace {
 public:
  CDialogFace() = default;
  ~CDialogFace() { Release(); }
  CDialogFace(const CDialogFace&) = delete;
  CDialogFace& operator=(const CDialogFace&) = delete;

  // A fresh picture of the window's client size (the old one let go); the
  // caller draws the face into the device context returned.
  HDC Begin(CWnd* wnd);
  void Release();
  // The whole face onto the window's paint context.
  void Paint(CDC& dc, const CRect& client) const;
  // The part of the face under a child window, into that child's context.
  void PaintUnder(CDC* dc, CWnd* owner, CWnd* child) const;

 private:
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOld = nullptr;
};

// A picture file; null when it is missing or cannot be read.
std::unique_ptr<Gdiplus::Image> LoadPicture(const CString& path);

// A press at `point` (client coordinates) moves the window as its caption would.
void DragWindow(CWnd* wnd, CPoint point);

// The arguments after the program's name, split by the Windows rules: the
// picture, the text, then the delete flag (the last one wins).
void ReadPosterArguments(LPCWSTR commandLine, CString& picture, CString& text, CString& deleteFlag);

}  // namespace posters
